// The vocabulary table: one row per distinct form, with its count and keys, in one of three orders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/occurrences.h"
#include "analysis/progression.h"
#include "fichiers/memoire.h"

namespace pelvaro {

// Apparition: the order in which the forms first occur in the text (the reading order).
enum class OrdreTri { Alphabetique, Frequences, ATergo, Apparition };

// Columns of a row; row 0 holds the header texts.
enum Colonne : int { ColNumero = 0, ColForme, ColNbAttestations, ColCleNeutre, ColCleTri, ColCodeAffichage };
inline constexpr int NombreColonnes = 6;

// Rows built between two progress reports (and cancellation points) of the grouping.
inline constexpr std::size_t PasRapportTable = 4096;

class TableVocabulaire {
public:
    // A distinct form; its place among the rows is its grouping rank (numero - 1).
    struct Ligne {
        std::uint32_t debut;  // in unites()
        std::uint32_t longueur;
        std::uint64_t nbAttestations;  // a corpus can hold a form more than 2^32 times
    };

    TableVocabulaire() = default;
    TableVocabulaire(const TableVocabulaire& t);
    TableVocabulaire(TableVocabulaire&& t) noexcept { *this = std::move(t); }
    TableVocabulaire& operator=(const TableVocabulaire& t) { return *this = TableVocabulaire(t); }
    TableVocabulaire& operator=(TableVocabulaire&& t) noexcept;

    // Rows counted with the header row: nbFormesDifferentes() + 1.
    std::size_t nbLignes() const { return nbFormes_ + 1; }
    std::size_t nbOccurrences() const { return nbOccurrences_; }
    std::size_t nbFormesDifferentes() const { return nbFormes_; }
    OrdreTri ordreTri() const { return ordre_; }
    // As in ListeOccurrences, from the list the table was built from.
    std::size_t nbBlocsComplets() const { return nbBlocs_; }
    std::uint64_t sommeFormesBlocs() const { return sommeFormesBlocs_; }

    static std::u16string_view enTete(int colonne);

    // Text of any cell, header row included (ligne 0..nbLignes()-1, colonne 0..5).
    std::u16string texteCellule(std::size_t ligne, int colonne) const;

    // Rows 1..nbFormesDifferentes(), in the current order. The form and the numbers are read in
    // place; the keys and the display code are spelled out on each call.
    std::uint32_t numero(std::size_t ligne) const { return rang(ligne) + 1; }
    std::uint64_t nbAttestations(std::size_t ligne) const { return lignes()[rang(ligne)].nbAttestations; }
    std::u16string_view forme(std::size_t ligne) const {
        const Ligne& l = lignes()[rang(ligne)];
        return {unites() + l.debut, l.longueur};
    }
    // Form `numero` (1-based) and its count, and the numero of the i-th form (0-based) in
    // alphabetical order, whatever the current order.
    std::u16string_view formeDeNumero(std::uint32_t numero) const {
        const Ligne& l = lignes()[numero - 1];
        return {unites() + l.debut, l.longueur};
    }
    std::uint64_t nbAttestationsDeNumero(std::uint32_t numero) const { return lignes()[numero - 1].nbAttestations; }
    std::uint32_t numeroAlphabetique(std::size_t i) const { return ordreAlphabetique()[i] + 1; }
    // How many distinct forms occur before the first occurrence of form `numero` (its place in
    // the reading order), and of the form on row `ligne`.
    std::uint32_t apparitionDeNumero(std::uint32_t numero) const { return apparition_[numero - 1]; }
    std::uint32_t apparition(std::size_t ligne) const { return apparition_[rang(ligne)]; }
    std::string cleNeutre(std::size_t ligne) const { return CleNeutreDe(forme(ligne)); }
    std::string cleTri(std::size_t ligne) const { return CleTriDe(forme(ligne)); }
    std::string codeAffichage(std::size_t ligne) const { return CodeAffichageDe(forme(ligne)); }
    // The display code appended to `dest`, for writers that gather many rows.
    void ajouterCodeAffichage(std::size_t ligne, std::string& dest) const { AjouterCodeAffichage(forme(ligne), dest); }

private:
    friend TableVocabulaire ConstruireTable(const ListeOccurrences&, const std::vector<std::uint32_t>&,
                                            ObservateurProgression*);
    friend void TrierAlphabetique(TableVocabulaire&);
    friend void TrierFrequences(TableVocabulaire&);
    friend void TrierATergo(TableVocabulaire&);
    friend void TrierApparition(TableVocabulaire&);

    std::uint32_t rang(std::size_t ligne) const {
        switch (ordre_) {
        case OrdreTri::Frequences: return ordreFrequences_[ligne - 1];
        case OrdreTri::ATergo: return ordreATergo_[ligne - 1];
        case OrdreTri::Apparition: return ordreApparition_[ligne - 1];
        default: return ordreAlphabetique()[ligne - 1];
        }
    }

    // One block, sized exactly at the build: the rows in grouping order, the alphabetical
    // order (ranks), then the forms' units end to end.
    static std::size_t tailleBloc(std::size_t nbFormes, std::size_t nbUnites) {
        return nbFormes * (sizeof(Ligne) + sizeof(std::uint32_t)) + nbUnites * sizeof(char16_t);
    }
    Ligne* lignes() const { return static_cast<Ligne*>(bloc_.data()); }
    std::uint32_t* ordreAlphabetique() const { return reinterpret_cast<std::uint32_t*>(lignes() + nbFormes_); }
    char16_t* unites() const { return reinterpret_cast<char16_t*>(ordreAlphabetique() + nbFormes_); }

    BlocGrandesPages bloc_;
    std::size_t nbFormes_ = 0;
    std::size_t nbUnites_ = 0;
    std::vector<std::uint32_t> ordreFrequences_;  // ranks, computed at the first use
    std::vector<std::uint32_t> ordreATergo_;      // ranks, computed at the first use
    std::vector<std::uint32_t> apparition_;       // by rank: the form's index in the list (order of first occurrence)
    std::vector<std::uint32_t> ordreApparition_;  // ranks, computed at the first use
    std::size_t nbOccurrences_ = 0;
    std::size_t nbBlocs_ = 0;
    std::uint64_t sommeFormesBlocs_ = 0;
    OrdreTri ordre_ = OrdreTri::Alphabetique;
};

// Whether CodeAffichageDe(a) < CodeAffichageDe(b) as text, without spelling the codes out.
bool CodeAffichageAvant(std::u16string_view a, std::u16string_view b);

// The grouping order: the distinct forms of the list (indices into it) in ascending order of
// display code. Row k of the table, numero k, is the k-th form of this order. Calls the
// observer's pointAnnulation() every few thousand forms when one is given.
std::vector<std::uint32_t> OrdreRegroupement(const ListeOccurrences& occurrences,
                                             ObservateurProgression* observateur = nullptr);

// Groups the occurrences (rows numbered in grouping order), then sorts alphabetically.
// Reports to `observateur` when one is given: percentage 0 at the start; then after every
// PasRapportTable rows and after the last row, the percentage of the occurrences grouped so
// far and the number of rows appended so far; cancellation points throughout.
TableVocabulaire ConstruireTable(const ListeOccurrences& occurrences, ObservateurProgression* observateur = nullptr);
// The same with the grouping order already computed (by OrdreRegroupement on the same list).
TableVocabulaire ConstruireTable(const ListeOccurrences& occurrences, const std::vector<std::uint32_t>& regroupement,
                                 ObservateurProgression* observateur = nullptr);

// Ascending (cleNeutre, cleTri, codeAffichage).
void TrierAlphabetique(TableVocabulaire& table);
// Descending nbAttestations, then the alphabetical order.
void TrierFrequences(TableVocabulaire& table);
// Reverse order: ascending cleNeutre read unit by unit from the end (one letter, or "000" for
// U+00B4, per unit), then cleTri likewise from the end (three digits per unit), then codeAffichage.
void TrierATergo(TableVocabulaire& table);
// The order of first occurrence in the text (forms of several texts: the texts one after the other).
void TrierApparition(TableVocabulaire& table);
// Between the alphabetical and the frequency orders, applies the other one; from the a tergo
// order, applies the alphabetical one. Returns the caption naming the order the next call applies.
std::u16string BasculerOrdre(TableVocabulaire& table);

}  // namespace pelvaro
