// The vocabulary table: one row per distinct form, with its count and keys, in one of two orders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/occurrences.h"
#include "analysis/progression.h"

namespace pelvaro {

enum class OrdreTri { Alphabetique, Frequences };

// Columns of a row; row 0 holds the header texts.
enum Colonne : int { ColNumero = 0, ColForme, ColNbAttestations, ColCleNeutre, ColCleTri, ColCodeAffichage };
inline constexpr int NombreColonnes = 6;

class TableVocabulaire {
public:
    // Rows counted with the header row: nbFormesDifferentes() + 1.
    std::size_t nbLignes() const { return lignes_.size() + 1; }
    std::size_t nbOccurrences() const { return nbOccurrences_; }
    std::size_t nbFormesDifferentes() const { return lignes_.size(); }
    OrdreTri ordreTri() const { return ordre_; }

    static std::u16string_view enTete(int colonne);

    // Text of any cell, header row included (ligne 0..nbLignes()-1, colonne 0..5).
    std::u16string texteCellule(std::size_t ligne, int colonne) const;

    // Direct access to rows 1..nbFormesDifferentes(), in the current order, without copies.
    std::uint32_t numero(std::size_t ligne) const { return rang(ligne) + 1; }
    std::uint32_t nbAttestations(std::size_t ligne) const { return lignes_[rang(ligne)].nbAttestations; }
    std::u16string_view forme(std::size_t ligne) const;
    std::string_view cleNeutre(std::size_t ligne) const;
    std::string_view cleTri(std::size_t ligne) const;
    std::string_view codeAffichage(std::size_t ligne) const;

private:
    friend TableVocabulaire ConstruireTable(const ListeOccurrences&, const std::vector<std::uint32_t>&,
                                            ObservateurProgression*);
    friend void TrierAlphabetique(TableVocabulaire&);
    friend void TrierFrequences(TableVocabulaire&);

    // A distinct form; its place in lignes_ is its grouping rank (numero - 1).
    struct Ligne {
        std::size_t debutForme;
        std::size_t debutCles;  // cleTri, then cleNeutre, then codeAffichage, end to end in cles_
        std::uint32_t longueurForme;
        std::uint32_t longueurCleNeutre;
        std::uint32_t longueurCode;
        std::uint32_t nbAttestations;
    };

    std::uint32_t rang(std::size_t ligne) const {
        return (ordre_ == OrdreTri::Frequences ? ordreFrequences_ : ordreAlphabetique_)[ligne - 1];
    }
    const Ligne& ligneEn(std::size_t ligne) const { return lignes_[rang(ligne)]; }

    std::u16string unites_;
    std::string cles_;
    std::vector<Ligne> lignes_;
    std::vector<std::uint32_t> ordreAlphabetique_;  // ranks, computed once at the build
    std::vector<std::uint32_t> ordreFrequences_;    // ranks, computed at the first use
    std::size_t nbOccurrences_ = 0;
    OrdreTri ordre_ = OrdreTri::Alphabetique;
};

// Whether CodeAffichageDe(a) < CodeAffichageDe(b) as text, without spelling the codes out.
bool CodeAffichageAvant(std::u16string_view a, std::u16string_view b);

// The grouping order: the distinct forms of the list (indices into it) in ascending order of
// display code. Row k of the table, numero k, is the k-th form of this order.
std::vector<std::uint32_t> OrdreRegroupement(const ListeOccurrences& occurrences);

// Groups the occurrences (rows numbered in grouping order), then sorts alphabetically.
// Reports the grouping's progress to `observateur` when one is given.
TableVocabulaire ConstruireTable(const ListeOccurrences& occurrences, ObservateurProgression* observateur = nullptr);
// The same with the grouping order already computed (by OrdreRegroupement on the same list).
TableVocabulaire ConstruireTable(const ListeOccurrences& occurrences, const std::vector<std::uint32_t>& regroupement,
                                 ObservateurProgression* observateur = nullptr);

// Ascending (cleNeutre, cleTri, codeAffichage).
void TrierAlphabetique(TableVocabulaire& table);
// Descending nbAttestations, then the alphabetical order.
void TrierFrequences(TableVocabulaire& table);
// Applies the other order; returns the caption naming the order the next call will apply.
std::u16string BasculerOrdre(TableVocabulaire& table);

}  // namespace pelvaro
