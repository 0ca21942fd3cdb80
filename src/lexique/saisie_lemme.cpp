#include "lexique/saisie_lemme.h"

#include "lecture/betacode.h"
#include "lexique/normalisation.h"
#include "tables/tables_grecques.h"

namespace pelvaro {
namespace {

// Greek and Coptic, combining marks, Greek Extended, and the surrogates of the Ancient Greek
// numbers (U+10140-U+1018F) that some headwords of the lexicon carry.
bool estGrec(char16_t u) {
    return (u >= 0x0300 && u <= 0x03FF) || (u >= 0x1F00 && u <= 0x1FFF) || u == 0xD800 || (u >= 0xDD40 && u <= 0xDD8F);
}

bool estLatine(char16_t u) {
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

}  // namespace

SaisieLemme LireSaisieLemme(std::u16string_view saisie) {
    SaisieLemme r;
    const std::u16string_view texte = RognerEspaces(saisie);
    if (texte.empty()) return r;
    const auto refuser = [&] {
        r = SaisieLemme{};
        r.refus = "« " + Utf8De(texte) + " » n'est ni un mot grec ni du Beta Code (ei)=pon pour εἶπον, par exemple).";
        return r;
    };
    for (char16_t u : texte) r.betaCode |= estLatine(u);
    std::u16string grec(texte);
    if (r.betaCode) {
        RapportBetaCode rapport;
        grec = ConvertirBetaCode(texte, &rapport);
        if (!rapport.vide()) return refuser();
    }
    bool lettre = false;
    for (char16_t u : grec) {
        if (!estGrec(u)) return refuser();
        lettre |= EstLettre(u);
    }
    if (!lettre) return refuser();
    r.lemme = NfcDe(grec);
    return r;
}

}  // namespace pelvaro
