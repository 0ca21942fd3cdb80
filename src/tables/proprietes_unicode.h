// The few Unicode properties and normal forms that the lexicon's spellings need, without ICU
// (WebAssembly): case mappings and letter classes of the BMP from a table generated from ICU
// (tools/generer_table_nfc.cpp --proprietes), NFD and NFC of Greek from the NFC table. Code
// points beyond the BMP are left as they are. Test test_table_nfc checks them against ICU.
#pragma once

#include <string>
#include <string_view>

namespace pelvaro {

// As ICU's u_tolower, u_toupper, u_isalpha and (u_isupper || u_istitle), on the BMP.
char32_t MinusculeUnicode(char32_t c);
char32_t MajusculeUnicode(char32_t c);
bool EstLettreUnicode(char32_t c);
bool EstCapitaleUnicode(char32_t c);

// NFD and NFC where the text's letters are Greek (those that may begin a letter of the table,
// with the marks of U+0300..U+036F); other letters and their marks are left as they are.
std::u16string NfdGrec(std::u16string_view texte);
std::u16string NfcGrec(std::u16string_view texte);

// The code point at `i` of a UTF-16 text (a lone surrogate as itself), moving `i` past it; and
// the one before `i`, moving `i` back.
char32_t PointSuivant(std::u16string_view texte, std::size_t& i);
char32_t PointPrecedent(std::u16string_view texte, std::size_t& i);
// Appends a code point as UTF-16.
void AjouterPointUtf16(std::u16string& s, char32_t c);

}  // namespace pelvaro
