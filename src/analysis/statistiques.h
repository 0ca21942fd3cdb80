// The size and shape of a vocabulary in a few figures: shared by the statistics window and
// pelvaro-liste.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/table_vocabulaire.h"

namespace pelvaro {

// How many of the commonest forms are listed.
inline constexpr std::size_t kNbFormesFrequentes = 20;

struct FormeFrequente {
    std::u16string forme;
    std::uint64_t nbAttestations;
    double part;  // percent of all occurrences
    bool operator==(const FormeFrequente&) const = default;
};

// A run of consecutive ranks (from 1, in frequency order) that share one frequency.
struct PalierRangs {
    std::size_t premierRang;
    std::size_t dernierRang;
    std::uint64_t frequence;
    bool operator==(const PalierRangs&) const = default;
};

struct Statistiques {
    std::size_t occurrences = 0;
    std::size_t formes = 0;
    std::size_t hapax = 0;        // forms seen once
    std::size_t disLegomena = 0;  // forms seen twice
    // Percentages; empty where the figure does not exist (no occurrence, fewer than one full chunk).
    std::optional<double> formesParOccurrences;
    std::optional<double> formesParOccurrencesStandardise;
    // Frequency order: descending count, then the alphabetical order.
    std::vector<FormeFrequente> plusFrequentes;
    // The rank-frequency curve, descending frequency; ranks 1 to `formes` without a gap.
    std::vector<PalierRangs> courbe;
    // Least-squares slope of ln(frequency) against ln(rank), each rank weighted by 1/rank so that
    // every decade of ranks weighs alike (the long tail of hapax would otherwise decide it alone).
    // Empty under two forms.
    std::optional<double> pente;
    // Intercept of that line: ln(frequency) at rank 1.
    std::optional<double> ordonneeOrigine;
};

// Reads the table without changing its order; linear in the number of rows.
Statistiques CalculerStatistiques(const TableVocabulaire& table);

// The headline figures with their labels (UTF-8), in the order they are printed.
struct ChiffreStatistique {
    const char* libelle;
    std::optional<double> valeur;  // empty where the figure does not exist
    bool pourcentage;              // a ratio rather than a count
};
std::vector<ChiffreStatistique> ChiffresStatistiques(const Statistiques& s);

// "label<TAB>value" lines ending in LF: counts in plain decimal, ratios with two decimals and a
// point whatever the locale, "-" for a figure that does not exist.
std::string TexteStatistiques(const Statistiques& s);

}  // namespace pelvaro
