/*
 * Writes numbers the French way. QString::number gives the digits, groupes puts thin spaces
 * between groups of three from the right, and the other functions swap in the comma, the minus
 * sign and, for spreadsheets, plain separators.
 */
#include "ui/commun/nombres_francais.h"

#include <cmath>

namespace pelvaro {
namespace {

QString groupes(QString chiffres) {
    // Working from the right keeps the earlier positions valid: "1234567" gets a space at 4, then
    // at 1, giving "1 234 567". The condition i > 0 keeps a space from coming before the first
    // digit.
    for (qsizetype i = chiffres.size() - 3; i > 0; i -= 3) chiffres.insert(i, QChar(kEspaceFine));
    return chiffres;
}

}  // namespace

QString EntierFrancais(std::uint64_t n) {
    return groupes(QString::number(n));
}

QString DecimalFrancais(double x, int decimales) {
    // Rounded once, then split, so that 9.999 gives "10,00" and not "9,100".
    QString texte = QString::number(std::fabs(x), 'f', decimales);
    const qsizetype point = texte.indexOf(QLatin1Char('.'));
    QString entiere = groupes(point < 0 ? texte : texte.left(point));
    if (point >= 0) entiere += QLatin1Char(',') + texte.mid(point + 1);
    // Zero once rounded means every character other than the point is "0", as "0.00" from −0.001
    // with 2 decimals. Such a value gets no minus sign.
    const bool nul = texte.count(QLatin1Char('0')) + (point >= 0 ? 1 : 0) == texte.size();
    return (x < 0 && !nul ? QStringLiteral("\u2212") : QString()) + entiere;
}

QString DecimalTableur(double x, int decimales, const QString& separateur) {
    QString texte = DecimalFrancais(x, decimales);
    texte.remove(QChar(kEspaceFine));
    texte.replace(QChar(u'\u2212'), QLatin1Char('-'));
    texte.replace(QLatin1Char(','), separateur);
    return texte;
}

QString PourcentageFrancais(double x) {
    return DecimalFrancais(x, 2) + QStringLiteral("\u00A0%");
}

}  // namespace pelvaro
