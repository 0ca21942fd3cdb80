#include "lecture/nature_texte.h"

#include <algorithm>

namespace pelvaro {
namespace {

// A binary file read as UTF-16 gives these by the hundred (NUL pairs, lone surrogates); a text,
// none but by accident (a NUL, a stray control).
constexpr std::size_t kSuspectesMin = 8;

bool suspecte(char16_t u) {
    if (u < 0x20) return !(u >= u'\t' && u <= u'\r') && u != 0x1A;  // white space; DOS's end-of-file mark
    return (u >= 0x7F && u <= 0x9F) || u == 0xFFFE || u == 0xFFFF;
}

bool haute(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool basse(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

void NatureTexte::voir(std::u16string_view unites) {
    const std::size_t n = std::min(unites.size(), Echantillon - std::min(vues_, Echantillon));
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t u = unites[i];
        if (hautSeul_) {
            hautSeul_ = false;
            if (basse(u)) continue;
            ++suspectes_;
        }
        if (haute(u))
            hautSeul_ = true;
        else
            suspectes_ += basse(u) || suspecte(u);
    }
    vues_ += unites.size();
}

bool NatureTexte::binaire() const {
    const std::size_t vues = std::min(vues_, Echantillon);
    return suspectes_ >= kSuspectesMin && suspectes_ * 100 >= vues;
}

std::optional<std::string> RaisonNature(const NatureTexte& nature, bool formesTrouvees) {
    if (nature.vide()) return kRaisonVide;
    if (nature.binaire()) return kRaisonBinaire;
    if (!formesTrouvees) return kRaisonAucuneForme;
    return std::nullopt;
}

}  // namespace pelvaro
