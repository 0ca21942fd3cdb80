// The lemma list built on a worker thread: the shipped lexicon loaded (once for the program, at
// the first lemma list), each distinct form looked up, known headwords hidden, the rows sorted.
// The window polls the phase and the percentage; the result is shared, never changed again.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "analysis/table_vocabulaire.h"
#include "lexique/lemmatiseur.h"
#include "lexique/table_lemmes.h"

namespace pelvaro {

// What a build starts from. The steps already done are handed over and skipped: a new order
// or other known words reuse the lemmatised table, a correction reuses the loaded lexicon.
struct DemandeLemmes {
    std::shared_ptr<const TableVocabulaire> formes;  // a copy of the window's: its order may change
    std::string cheminLexique;
    LexiquePersonnel personnel;                       // when `lemmatiseur` is null
    std::shared_ptr<const Lemmatiseur> lemmatiseur;  // null: built from the lexicon and `personnel`
    std::shared_ptr<const TableLemmes> complete;      // null: looked up again with the lemmatiser
    bool regrouper = true;  // related headwords grouped (for a new lemmatiser)
    std::size_t frequentsMasques = 0;
    std::size_t baseMasquee = 0;  // the first N headwords of the core vocabulary hidden
    std::string cheminConnus;  // empty: none
    OrdreTri ordre = OrdreTri::Alphabetique;
};

struct ResultatLemmes {
    std::shared_ptr<const Lemmatiseur> lemmatiseur;
    std::shared_ptr<const TableLemmes> complete;  // every row, alphabetical: the start of the next builds
    std::shared_ptr<const TableLemmes> table;     // the rows shown, in the asked order
    std::string avertissement;  // French: the lexicon or the known words could not be read
};

class ConstructionLemmes {
public:
    enum class Phase { Lexique, Lemmes, Pret, Annulee, Echec };

    explicit ConstructionLemmes(DemandeLemmes demande);
    ~ConstructionLemmes();  // cancels and waits
    ConstructionLemmes(const ConstructionLemmes&) = delete;
    ConstructionLemmes& operator=(const ConstructionLemmes&) = delete;

    Phase phase() const { return phase_.load(std::memory_order_acquire); }
    double pourcentage() const { return pourcentage_.load(std::memory_order_relaxed); }
    // In phase Pret.
    const ResultatLemmes& resultat() const { return resultat_; }

private:
    class Observateur;
    void executer();

    DemandeLemmes demande_;
    ResultatLemmes resultat_;  // written by the worker before phase Pret, never after
    std::atomic<Phase> phase_{Phase::Lexique};
    std::atomic<double> pourcentage_{0};
    std::atomic<bool> annuler_{false};
    std::thread fil_;
};

}  // namespace pelvaro
