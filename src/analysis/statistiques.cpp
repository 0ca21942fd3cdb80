/*
 * Derives a vocabulary's headline figures from a TableVocabulaire without reordering it: counts
 * and ratios in one pass over the rows, the commonest forms, the rank-frequency curve as runs of
 * equal frequency, and a weighted log-log line fitted to that curve. CalculerStatistiques runs
 * these in turn, and ChiffresStatistiques and TexteStatistiques turn the result into labelled
 * figures and tab-separated text. Every loop starts at row 1, leaving out row 0.
 */
#include "analysis/statistiques.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <tuple>
#include <unordered_map>

namespace pelvaro {
namespace {

// Rows (1..G, current order) ranked by descending count, then alphabetically.
bool avantEnFrequence(const TableVocabulaire& t, std::size_t a, std::size_t b) {
    const std::uint64_t na = t.nbAttestations(a), nb = t.nbAttestations(b);
    if (na != nb) return na > nb;
    // In the alphabetical order the row number is the alphabetical rank: no key to spell out.
    if (t.ordreTri() == OrdreTri::Alphabetique) return a < b;
    // Outside the alphabetical order, ties are broken by the three spelled-out keys in turn:
    // neutral key, then sort key, then display code.
    return std::make_tuple(t.cleNeutre(a), t.cleTri(a), t.codeAffichage(a)) <
           std::make_tuple(t.cleNeutre(b), t.cleTri(b), t.codeAffichage(b));
}

std::vector<FormeFrequente> plusFrequentes(const TableVocabulaire& t) {
    std::vector<std::size_t> lignes(t.nbFormesDifferentes());
    for (std::size_t i = 0; i < lignes.size(); ++i) lignes[i] = i + 1;
    // With fewer forms than kNbFormesFrequentes, every row is listed; with none, the result is
    // empty and nothing is divided.
    const std::size_t k = std::min(kNbFormesFrequentes, lignes.size());
    if (t.ordreTri() != OrdreTri::Frequences) {  // otherwise the first rows are the answer
        std::partial_sort(lignes.begin(), lignes.begin() + static_cast<std::ptrdiff_t>(k), lignes.end(),
                          [&t](std::size_t a, std::size_t b) { return avantEnFrequence(t, a, b); });
    }
    std::vector<FormeFrequente> r;
    r.reserve(k);
    for (std::size_t i = 0; i < k; ++i) {
        // part is the count over all occurrences, in percent: 50 of 2,000 occurrences gives 2.5.
        const std::uint64_t n = t.nbAttestations(lignes[i]);
        r.push_back({std::u16string(t.forme(lignes[i])), n,
                     100.0 * static_cast<double>(n) / static_cast<double>(t.nbOccurrences())});
    }
    return r;
}

std::vector<PalierRangs> courbe(const TableVocabulaire& t) {
    std::unordered_map<std::uint64_t, std::size_t> formesParFrequence;
    // Tallies rows per count in a map, so the cost follows the number of rows, not the size of the
    // largest count.
    for (std::size_t l = 1; l < t.nbLignes(); ++l) ++formesParFrequence[t.nbAttestations(l)];
    std::vector<std::pair<std::uint64_t, std::size_t>> frequences(formesParFrequence.begin(), formesParFrequence.end());
    std::sort(frequences.begin(), frequences.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<PalierRangs> r;
    r.reserve(frequences.size());
    std::size_t rang = 1;
    for (const auto& [frequence, nombre] : frequences) {
        // Ranks are handed out run by run: counts 5, 2, 2, 1, 1, 1 give runs (1, 1, 5), (2, 3, 2)
        // and (4, 6, 1), ending at the number of forms.
        r.push_back({rang, rang + nombre - 1, frequence});
        rang += nombre;
    }
    return r;
}

// Weighted least squares over every rank, in two passes (means first) for accuracy.
void ajuster(const std::vector<PalierRangs>& paliers, Statistiques& s) {
    // Under two forms, pente and ordonneeOrigine stay empty. Once ranks 1 and 2 are present,
    // ln(rank) takes two values, so sxx below is positive.
    if (s.formes < 2) return;
    double sw = 0, swx = 0, swy = 0;
    for (const PalierRangs& p : paliers) {
        const double y = std::log(static_cast<double>(p.frequence));
        for (std::size_t r = p.premierRang; r <= p.dernierRang; ++r) {
            const double w = 1.0 / static_cast<double>(r);
            sw += w;
            swx += w * std::log(static_cast<double>(r));
            swy += w * y;
        }
    }
    // These are the weighted means of ln(rank) and ln(frequency); the second pass sums products of
    // deviations from them instead of subtracting large raw sums.
    const double mx = swx / sw, my = swy / sw;
    double sxx = 0, sxy = 0;
    for (const PalierRangs& p : paliers) {
        const double dy = std::log(static_cast<double>(p.frequence)) - my;
        for (std::size_t r = p.premierRang; r <= p.dernierRang; ++r) {
            const double w = 1.0 / static_cast<double>(r);
            const double dx = std::log(static_cast<double>(r)) - mx;
            sxx += w * dx * dx;
            sxy += w * dx * dy;
        }
    }
    // The slope is the weighted covariance over the weighted variance of ln(rank); the intercept
    // puts the line through the two means.
    s.pente = sxy / sxx;
    s.ordonneeOrigine = my - *s.pente * mx;
}

}  // namespace

Statistiques CalculerStatistiques(const TableVocabulaire& table) {
    Statistiques s;
    s.occurrences = table.nbOccurrences();
    s.formes = table.nbFormesDifferentes();
    for (std::size_t l = 1; l < table.nbLignes(); ++l) {
        const std::uint64_t n = table.nbAttestations(l);
        s.hapax += n == 1;
        s.disLegomena += n == 2;
    }
    if (s.occurrences > 0)
        s.formesParOccurrences = 100.0 * static_cast<double>(s.formes) / static_cast<double>(s.occurrences);
    // Two full chunks holding 600 and 500 distinct forms give 1,100 over 2,000, that is 55%; a
    // last partial chunk never enters.
    if (const std::size_t blocs = table.nbBlocsComplets(); blocs > 0) {
        // Mean of each chunk's distinct forms over TailleBloc, in percent.
        s.formesParOccurrencesStandardise = 100.0 * static_cast<double>(table.sommeFormesBlocs()) /
                                            (static_cast<double>(blocs) * static_cast<double>(TailleBloc));
    }
    s.plusFrequentes = plusFrequentes(table);
    s.courbe = courbe(table);
    // ajuster reads s.formes and s.courbe, so it must run after both are set.
    ajuster(s.courbe, s);
    return s;
}

std::vector<ChiffreStatistique> ChiffresStatistiques(const Statistiques& s) {
    auto compte = [](std::size_t n) { return std::optional<double>(static_cast<double>(n)); };
    return {{"Occurrences", compte(s.occurrences), false},
            {"Formes différentes", compte(s.formes), false},
            {"Hapax", compte(s.hapax), false},
            {"Dis legomena", compte(s.disLegomena), false},
            {"Formes/occurrences (%)", s.formesParOccurrences, true},
            {"Formes/occurrences standardisé 1000 (%)", s.formesParOccurrencesStandardise, true}};
}

std::string TexteStatistiques(const Statistiques& s) {
    std::string texte;
    for (const ChiffreStatistique& c : ChiffresStatistiques(s)) {
        texte += c.libelle;
        texte += '\t';
        if (!c.valeur) {
            texte += '-';
        } else {
            char tampon[64];
#ifdef __EMSCRIPTEN__
            // Its library has no floating-point to_chars; the locale there is always "C".
            const int n = c.pourcentage ? std::snprintf(tampon, sizeof tampon, "%.2f", *c.valeur)
                                        : std::snprintf(tampon, sizeof tampon, "%llu",
                                                        static_cast<unsigned long long>(*c.valeur));
            texte.append(tampon, static_cast<std::size_t>(n));
#else
            // to_chars with fixed format and precision 2 always writes a point; counts go back to
            // uint64 so they print without a fraction.
            const auto fin = c.pourcentage
                                 ? std::to_chars(tampon, tampon + sizeof tampon, *c.valeur, std::chars_format::fixed, 2)
                                 : std::to_chars(tampon, tampon + sizeof tampon, static_cast<std::uint64_t>(*c.valeur));
            texte.append(tampon, fin.ptr);
#endif
        }
        texte += '\n';
    }
    return texte;
}

}  // namespace pelvaro
