#include "tables/table_nfc.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace pelvaro {
namespace {

struct Decomposition {
    char16_t unite;
    char16_t suite[4];
};
struct Paire {
    char16_t premiere;
    char16_t marque;
    char16_t composee;
};

#include "tables/table_nfc.inc"

unsigned classe(char16_t u) { return u >= 0x0300 && u <= 0x036F ? kClasses[u - 0x0300] : 0; }

// Appends the full decomposition of `u` (itself when it has none in the table).
void decomposer(char16_t u, std::u16string& sortie) {
    const auto* d = std::lower_bound(std::begin(kDecompositions), std::end(kDecompositions), u,
                                     [](const Decomposition& x, char16_t v) { return x.unite < v; });
    if (d == std::end(kDecompositions) || d->unite != u) {
        sortie.push_back(u);
        return;
    }
    for (char16_t s : d->suite)
        if (s != 0) sortie.push_back(s);
}

// The primary composite of a starter and a mark, or 0.
char16_t composer(char16_t premiere, char16_t marque) {
    const auto* p = std::lower_bound(std::begin(kPaires), std::end(kPaires), std::pair{premiere, marque},
                                     [](const Paire& x, std::pair<char16_t, char16_t> v) {
                                         return x.premiere != v.first ? x.premiere < v.first : x.marque < v.second;
                                     });
    return p != std::end(kPaires) && p->premiere == premiere && p->marque == marque ? p->composee : 0;
}

}  // namespace

namespace {

// The rest of the run decomposed after its first unit's decomposition, in canonical order.
void decomposerSuite(std::u16string_view run, std::u16string& sortie) {
    for (std::size_t i = 1; i < run.size(); ++i) decomposer(run[i], sortie);
    // Canonical order: marks of a lower class move before those of a higher one; a mark of
    // class 0 stops them.
    for (std::size_t i = 2; i < sortie.size(); ++i)
        for (std::size_t j = i; j > 1 && classe(sortie[j]) != 0 && classe(sortie[j - 1]) > classe(sortie[j]); --j)
            std::swap(sortie[j - 1], sortie[j]);
}

}  // namespace

void DecomposerRunNfd(std::u16string_view run, std::u16string& sortie) {
    sortie.clear();
    if (run.empty()) return;
    decomposer(run[0], sortie);
    decomposerSuite(run, sortie);
}

void NormaliserRunNfc(std::u16string_view run, std::u16string& sortie) {
    sortie.clear();
    if (run.empty()) return;
    decomposer(run[0], sortie);
    if (!std::binary_search(std::begin(kPremieres), std::end(kPremieres), sortie[0])) {
        sortie.assign(run);  // its NFC form cannot begin with a letter of the table
        return;
    }
    decomposerSuite(run, sortie);
    // Composition: each mark that no mark of the same or a higher class (nor one of class 0)
    // separates from the last starter composes with it when a composite exists.
    std::size_t starter = 0, ecrits = 1;
    unsigned derniere = 0;
    for (std::size_t i = 1; i < sortie.size(); ++i) {
        const char16_t c = sortie[i];
        const unsigned cc = classe(c);
        const char16_t compose = composer(sortie[starter], c);
        if (compose != 0 && (derniere < cc || derniere == 0)) {
            sortie[starter] = compose;
            continue;
        }
        if (cc == 0) starter = ecrits;
        derniere = cc;
        sortie[ecrits++] = c;
    }
    sortie.resize(ecrits);
}

}  // namespace pelvaro
