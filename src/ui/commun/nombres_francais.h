// Numbers written the French way: a decimal comma, thin spaces between thousands.
#pragma once

#include <QString>
#include <cstdint>

namespace pelvaro {

// U+202F, the narrow no-break space that French puts between groups of three digits.
inline constexpr char16_t kEspaceFine = u'\u202F';

// 1234567 -> "1 234 567" (thin spaces).
QString EntierFrancais(std::uint64_t n);
// 19.9547, 2 -> "19,95"; negative numbers take a true minus sign (U+2212).
QString DecimalFrancais(double x, int decimales);
// 19.9547 -> "19,95 %" (no-break space before the sign).
QString PourcentageFrancais(double x);

// For a spreadsheet, which takes thin spaces and the true minus for text: plain digits, an ASCII
// minus and the given decimal separator. -0.7777, 2, "," -> "-0,78".
QString DecimalTableur(double x, int decimales, const QString& separateur);

}  // namespace pelvaro
