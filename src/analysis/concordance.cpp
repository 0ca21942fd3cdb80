#include "analysis/concordance.h"

#include <algorithm>

#include "tables/tables_grecques.h"

namespace pelvaro {
namespace {

bool estHaute(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool estBasse(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Units that the flattening turns into one space (CR LF is handled as a pair).
bool devientEspace(char16_t u) {
    switch (u) {
        case u'\t':
        case u'\n':
        case 0x000B:
        case 0x000C:
        case u'\r':
        case 0x0085:
        case 0x2028:
        case 0x2029: return true;
        default: return false;
    }
}

// Units taken by the code point that starts at k (CR LF and surrogate pairs take two).
std::size_t tailleEn(std::u16string_view t, std::size_t k) {
    if (k + 1 < t.size() && ((t[k] == u'\r' && t[k + 1] == u'\n') || (estHaute(t[k]) && estBasse(t[k + 1])))) return 2;
    return 1;
}

// Units taken by the code point that ends just before k.
std::size_t tailleAvant(std::u16string_view t, std::size_t k) {
    if (k >= 2 && ((t[k - 1] == u'\n' && t[k - 2] == u'\r') || (estBasse(t[k - 1]) && estHaute(t[k - 2])))) return 2;
    return 1;
}

// Flattens t[debut, fin), which starts and ends on code point boundaries.
std::u16string aplatir(std::u16string_view t, std::size_t debut, std::size_t fin) {
    std::u16string r;
    r.reserve(fin - debut);
    for (std::size_t k = debut; k < fin;) {
        const std::size_t taille = tailleEn(t, k);
        const char16_t u = t[k];
        if (devientEspace(u))
            r.push_back(u' ');
        else if (taille == 2)
            r.append(t.substr(k, 2));
        else
            r.push_back(estHaute(u) || estBasse(u) ? char16_t(0xFFFD) : u);
        k += taille;
    }
    return r;
}

}  // namespace

void ParcourirPassages(std::u16string_view texte, const Motif& motif,
                       const std::function<void(const PassageConcordance&)>& trouve) {
    if (motif.estVide()) return;
    const std::size_t n = texte.size();
    const char16_t* p = texte.data();
    std::uint32_t ligne = 1;
    std::size_t k = 0;
    while (k < n) {
        if (EstLettre(p[k])) {
            const std::size_t debut = k;
            while (k < n && EstLettre(p[k])) ++k;
            const std::u16string_view forme(p + debut, k - debut);
            if (motif.correspond(forme)) trouve({debut, static_cast<std::uint32_t>(forme.size()), ligne});
            continue;
        }
        if (p[k] == u'\n') {
            ++ligne;
        } else if (p[k] == u'\r') {
            ++ligne;
            if (k + 1 < n && p[k + 1] == u'\n') ++k;
        }
        ++k;
    }
}

std::vector<PassageConcordance> TrouverPassages(std::u16string_view texte, const Motif& motif) {
    std::vector<PassageConcordance> passages;
    ParcourirPassages(texte, motif, [&](const PassageConcordance& p) { passages.push_back(p); });
    return passages;
}

std::u16string ContexteAvant(std::u16string_view texte, std::size_t debut, std::size_t largeur) {
    std::size_t k = std::min(debut, texte.size());
    for (std::size_t compte = 0; compte < largeur && k > 0; ++compte) k -= tailleAvant(texte, k);
    return aplatir(texte, k, std::min(debut, texte.size()));
}

std::u16string ContexteApres(std::u16string_view texte, std::size_t fin, std::size_t largeur) {
    std::size_t k = std::min(fin, texte.size());
    for (std::size_t compte = 0; compte < largeur && k < texte.size(); ++compte) k += tailleEn(texte, k);
    return aplatir(texte, std::min(fin, texte.size()), k);
}

LigneConcordance LigneDe(std::u16string_view fichier, std::u16string_view texte, const PassageConcordance& passage,
                         std::size_t largeur) {
    const std::size_t fin = passage.debut + passage.longueur;
    return {fichier, passage.ligne, ContexteAvant(texte, passage.debut, largeur),
            texte.substr(passage.debut, passage.longueur), ContexteApres(texte, fin, largeur)};
}

std::u16string CleTriContexte(std::u16string_view contexte, bool aRebours) {
    std::u16string lu(contexte);
    if (aRebours) std::reverse(lu.begin(), lu.end());
    std::u16string cle;
    cle.reserve(2 * lu.size() + 1);
    bool coupure = false;
    for (char16_t u : lu) {
        if (const char neutre = NeutreDe(u)) {
            cle.push_back(static_cast<char16_t>(neutre));
            coupure = false;
        } else if (!coupure) {
            cle.push_back(1);  // below every letter: a shorter word sorts first
            coupure = true;
        }
    }
    cle.push_back(0);  // the letters decide first; the units only break their ties
    cle += lu;
    return cle;
}

}  // namespace pelvaro
