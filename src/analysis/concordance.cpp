/*
 * Finds the forms of a text that match a pattern or a predicate, and builds concordance lines and
 * sort orders around them. parcourir walks the text once, cuts maximal runs of letters, counts
 * lines as it goes, and hands each matching run's position to a callback; the public finders
 * forward or collect those positions. Contexts are cut later, only from the kept positions,
 * stepping by code point, and flattened so that line breaks and tabs become spaces. TrierPassages
 * sorts passage indices in two levels: the neutral letters packed as bytes, then the raw units,
 * which only break ties.
 */
#include "analysis/concordance.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "lecture/encodages.h"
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
    // A CR LF or a well-formed high-low surrogate pair is one step of two units; a lone surrogate,
    // or a high surrogate on the last unit, is a step of one.
    if (k + 1 < t.size() && ((t[k] == u'\r' && t[k + 1] == u'\n') || (estHaute(t[k]) && estBasse(t[k + 1])))) return 2;
    return 1;
}

// Units taken by the code point that ends just before k.
std::size_t tailleAvant(std::u16string_view t, std::size_t k) {
    // The mirror of tailleEn: it looks at k - 1 and k - 2, so stepping back never splits a CR LF
    // or a valid pair.
    if (k >= 2 && ((t[k - 1] == u'\n' && t[k - 2] == u'\r') || (estBasse(t[k - 1]) && estHaute(t[k - 2])))) return 2;
    return 1;
}

// Flattens t[debut, fin), which starts and ends on code point boundaries.
std::u16string aplatir(std::u16string_view t, std::size_t debut, std::size_t fin) {
    std::u16string r;
    // Each step writes at most as many units as it reads (CR LF becomes one space), so the output
    // never outgrows this reservation.
    r.reserve(fin - debut);
    for (std::size_t k = debut; k < fin;) {
        const std::size_t taille = tailleEn(t, k);
        const char16_t u = t[k];
        // A pair is copied whole and a lone surrogate becomes U+FFFD, so the result is always
        // well-formed UTF-16.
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

namespace {

template <class Correspond>
void parcourir(std::u16string_view texte, const Correspond& correspond,
               const std::function<void(const PassageConcordance&)>& trouve) {
    const std::size_t n = texte.size();
    const char16_t* p = texte.data();
    std::uint32_t ligne = 1;
    std::size_t k = 0;
    while (k < n) {
        // The continue after a form skips the final ++k, so the unit that ends the form, possibly
        // a line break, is still examined below.
        if (EstLettre(p[k])) {
            const std::size_t debut = k;
            while (k < n && EstLettre(p[k])) ++k;
            const std::u16string_view forme(p + debut, k - debut);
            // ligne is one plus the line breaks seen before the form's first unit.
            if (correspond(forme)) trouve({debut, static_cast<std::uint32_t>(forme.size()), ligne});
            continue;
        }
        if (p[k] == u'\n') {
            ++ligne;
        } else if (p[k] == u'\r') {
            ++ligne;
            // A CR followed by LF counts as one line: the LF is skipped here so that the next pass
            // does not count it again.
            if (k + 1 < n && p[k + 1] == u'\n') ++k;
        }
        ++k;
    }
}

}  // namespace

void ParcourirPassages(std::u16string_view texte, const Motif& motif,
                       const std::function<void(const PassageConcordance&)>& trouve) {
    // An empty pattern would match nothing anyway; returning here spares the scan.
    if (motif.estVide()) return;
    parcourir(texte, [&](std::u16string_view forme) { return motif.correspond(forme); }, trouve);
}

std::vector<PassageConcordance> TrouverPassages(std::u16string_view texte,
                                                const std::function<bool(std::u16string_view)>& correspond) {
    std::vector<PassageConcordance> passages;
    parcourir(texte, correspond, [&](const PassageConcordance& p) { passages.push_back(p); });
    return passages;
}

std::vector<PassageConcordance> TrouverPassages(std::u16string_view texte, const Motif& motif) {
    std::vector<PassageConcordance> passages;
    ParcourirPassages(texte, motif, [&](const PassageConcordance& p) { passages.push_back(p); });
    return passages;
}

std::u16string ContexteAvant(std::u16string_view texte, std::size_t debut, std::size_t largeur) {
    // debut is clamped to the text's size, so a position past the end gives an empty context
    // instead of a read beyond it.
    std::size_t k = std::min(debut, texte.size());
    // Steps back at most largeur code points. Example: "ab\r\nc" with debut 5 and largeur 2 steps
    // over 'c' to 4, then over CR LF to 2, and aplatir gives " c".
    for (std::size_t compte = 0; compte < largeur && k > 0; ++compte) k -= tailleAvant(texte, k);
    return aplatir(texte, k, std::min(debut, texte.size()));
}

std::u16string ContexteApres(std::u16string_view texte, std::size_t fin, std::size_t largeur) {
    std::size_t k = std::min(fin, texte.size());
    // Steps forward the same way, stopping at the end of the text.
    for (std::size_t compte = 0; compte < largeur && k < texte.size(); ++compte) k += tailleEn(texte, k);
    return aplatir(texte, std::min(fin, texte.size()), k);
}

LigneConcordance LigneDe(std::u16string_view fichier, std::u16string_view texte, const PassageConcordance& passage,
                         std::size_t largeur, const TableCitations* citations) {
    const std::size_t fin = passage.debut + passage.longueur;
    // Without a citation table, or with an empty one, the citation stays empty and Passage falls
    // back to the line number.
    return {fichier,
            passage.ligne,
            ContexteAvant(texte, passage.debut, largeur),
            texte.substr(passage.debut, passage.longueur),
            ContexteApres(texte, fin, largeur),
            citations && !citations->vide() ? citations->citationA(passage.debut) : std::string_view()};
}

std::u16string Passage(const LigneConcordance& ligne) {
    std::u16string r;
    if (ligne.citation.empty()) {
        // The line number's ASCII digits are widened unit by unit to UTF-16.
        for (char c : std::to_string(ligne.ligne)) r.push_back(static_cast<char16_t>(c));
    } else {
        DecoderUtf8(ligne.citation, r, false);
    }
    return r;
}

std::u16string CleTriContexte(std::u16string_view contexte, bool aRebours) {
    std::u16string lu(contexte);
    if (aRebours) std::reverse(lu.begin(), lu.end());
    std::u16string cle;
    // At most one key unit per context unit, the 0 separator, then the units again: 2n + 1.
    cle.reserve(2 * lu.size() + 1);
    bool coupure = false;
    for (char16_t u : lu) {
        // NeutreDe returns 0 for a unit that is no letter, so every run of such units, however
        // long, adds a single 1.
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

namespace {

// The text a column sorts on, in reading order (the left context is read from right to left).
std::u16string texteDeTri(std::u16string_view texte, const PassageConcordance& p, ColonneTri colonne,
                          std::size_t largeur) {
    std::u16string t;
    if (colonne == ColonneTri::Avant) {
        t = ContexteAvant(texte, p.debut, largeur);
        std::reverse(t.begin(), t.end());
    } else if (colonne == ColonneTri::Forme) {
        t = texte.substr(p.debut, p.longueur);
    } else {
        // The right context starts one past the form's last unit.
        t = ContexteApres(texte, p.debut + p.longueur, largeur);
    }
    return t;
}

}  // namespace

std::vector<std::uint32_t> TrierPassages(std::u16string_view texte, const std::vector<PassageConcordance>& passages,
                                         ColonneTri colonne, std::size_t largeur, bool descendant) {
    // The first level of CleTriContexte, one byte per character, end to end: memcmp compares it.
    std::string lettres;
    // Passage i's byte key is lettres[debuts[i], debuts[i + 1]); debuts[0] stays 0.
    std::vector<std::size_t> debuts(passages.size() + 1, 0);
    for (std::size_t i = 0; i < passages.size(); ++i) {
        bool coupure = false;
        // The same first level as CleTriContexte builds, without its 0 and units, so the texts can
        // be compared with memcmp.
        for (char16_t u : texteDeTri(texte, passages[i], colonne, largeur)) {
            if (const char neutre = NeutreDe(u)) {
                lettres.push_back(neutre);
                coupure = false;
            } else if (!coupure) {
                lettres.push_back('\x01');
                coupure = true;
            }
        }
        debuts[i + 1] = lettres.size();
    }
    auto comparer = [&](std::uint32_t a, std::uint32_t b) {
        // Comparing the common length, then putting the shorter key first, orders the keys as
        // CleTriContexte's first level orders them, its 0 terminator ranking below any byte.
        const std::size_t la = debuts[a + 1] - debuts[a], lb = debuts[b + 1] - debuts[b];
        if (const int c = std::memcmp(lettres.data() + debuts[a], lettres.data() + debuts[b], std::min(la, lb)))
            return c;
        return la == lb ? 0 : la < lb ? -1 : 1;
    };
    std::vector<std::uint32_t> ordre(passages.size());
    std::iota(ordre.begin(), ordre.end(), 0u);
    // Equal keys fall back to the index, so within equal letters the text order holds in both
    // directions; descending only flips the letter comparison.
    std::sort(ordre.begin(), ordre.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int c = comparer(a, b);
        if (c != 0) return descendant ? c > 0 : c < 0;
        return a < b;
    });
    // Runs with the same letters: the units decide, each text cut once. Repeated passages make
    // such runs common, so the texts are not cut again at every comparison.
    std::vector<std::pair<std::u16string, std::uint32_t>> groupe;
    // After the sort, passages with equal letter keys are adjacent, so a run is found by comparing
    // each one with its first.
    for (std::size_t debut = 0; debut < ordre.size();) {
        std::size_t fin = debut + 1;
        while (fin < ordre.size() && comparer(ordre[debut], ordre[fin]) == 0) ++fin;
        if (fin - debut > 1) {
            groupe.clear();
            for (std::size_t k = debut; k < fin; ++k)
                groupe.emplace_back(texteDeTri(texte, passages[ordre[k]], colonne, largeur), ordre[k]);
            // Units are compared lexicographically; stable_sort keeps the index order left by the
            // first sort among wholly equal texts.
            std::stable_sort(groupe.begin(), groupe.end(), [&](const auto& a, const auto& b) {
                return descendant ? b.first < a.first : a.first < b.first;
            });
            for (std::size_t k = debut; k < fin; ++k) ordre[k] = groupe[k - debut].second;
        }
        debut = fin;
    }
    return ordre;
}

}  // namespace pelvaro
