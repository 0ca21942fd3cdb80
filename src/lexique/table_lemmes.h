// The lemma table: the rows of a vocabulary table grouped by headword.
//
// One row per headword: its total count, its forms (by decreasing count, then in the
// alphabetical order of forms) and a status, the weakest of its forms'. A form the lemmatiser
// does not know is a row of its own (headword = the form, status `inconnu`): the counts of all
// rows add up to the table's number of occurrences. Each distinct form is looked up once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/progression.h"
#include "analysis/table_vocabulaire.h"
#include "fichiers/memoire.h"
#include "lexique/lemmatiseur.h"

namespace pelvaro {

class TableLemmes {
public:
    struct FormeDuLemme {
        std::u16string_view forme;
        std::uint64_t nbAttestations;
        StatutLemme statut;
        std::uint32_t numero;         // the form's numero in the vocabulary table
        std::u16string_view entree;   // its headword before grouping (empty when unknown)
        std::u16string_view regle;    // for a guessed headword, the rule that made it
        bool dernierRecours = false;  // guessed by a last-resort rule
    };

    TableLemmes() = default;

    // The rows shown (hidden ones left out), 0 .. nbLignes()-1 in the current order.
    std::size_t nbLignes() const { return visibles_.size(); }
    std::u16string_view lemme(std::size_t ligne) const { return lemmeDeRang(visibles_[ligne]); }
    std::uint64_t nbAttestations(std::size_t ligne) const { return rangs_[visibles_[ligne]].nbAttestations; }
    std::size_t nbFormes(std::size_t ligne) const { return rangs_[visibles_[ligne]].nbFormes; }
    StatutLemme statut(std::size_t ligne) const { return rangs_[visibles_[ligne]].statut; }
    // How many distinct forms of the text occur before the row's first form (reading order).
    std::uint32_t apparition(std::size_t ligne) const { return apparition_[visibles_[ligne]]; }
    // Form i (0 .. nbFormes(ligne)-1) of a row.
    FormeDuLemme forme(std::size_t ligne, std::size_t i) const;
    // The forms joined by ", ".
    std::u16string listeFormes(std::size_t ligne) const;
    // The headwords grouped into the row, in alphabetical order, joined by ", " (empty when none).
    std::u16string_view regroupes(std::size_t ligne) const {
        const Rangee& r = rangs_[visibles_[ligne]];
        return {unites_.data() + r.debutRegroupes, r.longueurRegroupes};
    }
    // Whether the row's headword comes only from last-resort guesses (it may be no headword the
    // lexicon knows).
    bool dernierRecours(std::size_t ligne) const { return rangs_[visibles_[ligne]].dernierRecours; }

    // Totals over every row, hidden ones included.
    std::size_t nbLemmes() const { return nbLemmes_; }                    // rows with a headword
    std::size_t nbInconnus() const { return rangs_.size() - nbLemmes_; }  // rows of unknown forms
    std::size_t nbFormesDifferentes() const { return formes_.size(); }
    std::uint64_t nbOccurrences() const { return nbOccurrences_; }

    // The headword and status of form `numero` of the vocabulary table the lemma table was built
    // from (1-based, as TableVocabulaire::numero); an empty headword when the form is unknown.
    std::u16string_view lemmeDeForme(std::uint32_t numero) const;
    StatutLemme statutDeForme(std::uint32_t numero) const;
    // The headword before grouping (empty when unknown), and the rule of a guessed headword.
    std::u16string_view entreeDeForme(std::uint32_t numero) const;
    std::u16string_view regleDeForme(std::uint32_t numero) const;

    // Leaves out the rows whose headword is known (an empty set shows every row again).
    void masquer(const MotsConnus& connus);
    std::size_t nbLignesMasquees() const { return rangs_.size() - visibles_.size(); }
    std::uint64_t attestationsMasquees() const { return attestationsMasquees_; }
    // Share of the occurrences (0..1) that the rows shown cover; 1 for an empty table.
    double couverture() const;

    // The orders of the vocabulary list, on the headword: alphabetical (the program's Greek
    // order and tie rules), decreasing count then alphabetical, a tergo, reading order (the
    // first occurrence of any of its forms). Calls the observer's
    // pointAnnulation() when one is given.
    void trier(OrdreTri ordre, ObservateurProgression* observateur = nullptr);
    OrdreTri ordreTri() const { return ordre_; }

private:
    friend TableLemmes ConstruireTableLemmes(const TableVocabulaire&, const Lemmatiseur&, ObservateurProgression*);

    struct Rangee {
        std::uint32_t debutLemme, longueurLemme;  // in unites_
        std::uint32_t premiereForme, nbFormes;    // in formes_
        std::uint64_t nbAttestations;
        StatutLemme statut;
        std::uint32_t debutRegroupes = 0, longueurRegroupes = 0;  // in unites_
        bool dernierRecours = false;
    };
    struct Forme {
        std::uint32_t debut, longueur;  // in unites_
        std::uint64_t nbAttestations;
        std::uint32_t numero;
        StatutLemme statut;
        bool dernierRecours = false;
        // In unites_; an entry of length 0 is the row's headword.
        std::uint32_t debutEntree = 0, longueurEntree = 0, debutRegle = 0, longueurRegle = 0;
    };
    FormeDuLemme formeDuLemme(const Forme& f, std::uint32_t rangee) const;
    std::u16string_view lemmeDeRang(std::uint32_t r) const {
        return {unites_.data() + rangs_[r].debutLemme, rangs_[r].longueurLemme};
    }
    void appliquerOrdre();

    // Headwords and forms end to end; on a large text, tens of megabytes written once.
    using Unites = std::basic_string<char16_t, std::char_traits<char16_t>, AllocateurSansMiseAZero<char16_t>>;
    Unites unites_;
    // Written whole by ConstruireTableLemmes, row by row.
    VecteurSansMiseAZero<Rangee> rangs_;                 // in alphabetical order of headword
    VecteurSansMiseAZero<Forme> formes_;                 // grouped by row, each row's forms in their order
    VecteurSansMiseAZero<std::uint32_t> rangeeDeForme_;  // by vocabulary numero - 1: the form's row
    VecteurSansMiseAZero<std::uint32_t> formeDeNumero_;  // by vocabulary numero - 1: index in formes_
    VecteurSansMiseAZero<std::uint32_t> ordreCourant_;   // all rows in the current order
    VecteurSansMiseAZero<std::uint32_t> visibles_;       // rows shown, in the current order
    std::vector<bool> masquees_;
    std::vector<std::uint32_t> apparition_;  // by row: the place of its first form in the reading order
    std::size_t nbLemmes_ = 0;
    std::uint64_t nbOccurrences_ = 0;
    std::uint64_t attestationsMasquees_ = 0;
    OrdreTri ordre_ = OrdreTri::Alphabetique;
};

// Looks up each distinct form of the table once and groups them. Reports to `observateur`
// when one is given: the percentage of forms looked up, cancellation points throughout.
TableLemmes ConstruireTableLemmes(const TableVocabulaire& formes, const Lemmatiseur& lemmatiseur,
                                  ObservateurProgression* observateur = nullptr);

// Whether headword a comes before b in the program's alphabetical order (neutral letters, then
// breathings and accents, then display code), or read from the end for the a tergo order.
bool LemmeAvant(std::u16string_view a, std::u16string_view b);
bool LemmeAvantATergo(std::u16string_view a, std::u16string_view b);

}  // namespace pelvaro
