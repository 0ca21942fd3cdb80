// The build of a vocabulary list on a worker thread, so that its window stays responsive.
// The window polls the counters; the list and the grouping order may be read once the phase
// is Regroupement (they no longer change), the table once it is Pret.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "analysis/table_vocabulaire.h"

namespace pelvaro {

class ConstructionListe {
public:
    enum class Phase { Analyse, Regroupement, Pret, Annulee, Echec };

    explicit ConstructionListe(std::u16string texte);
    ~ConstructionListe();  // cancels and waits (a few units of work at most)
    ConstructionListe(const ConstructionListe&) = delete;
    ConstructionListe& operator=(const ConstructionListe&) = delete;

    Phase phase() const { return phase_.load(std::memory_order_acquire); }
    double pourcentage() const { return pourcentage_.load(std::memory_order_relaxed); }
    std::size_t occurrencesTrouvees() const { return occurrences_.load(std::memory_order_relaxed); }
    std::size_t lignesAjoutees() const { return lignes_.load(std::memory_order_acquire); }

    void annuler();

    // From phase Regroupement on.
    const ListeOccurrences& liste() const { return liste_; }
    const std::vector<std::uint32_t>& regroupement() const { return regroupement_; }
    // In phase Pret: hands the table over (once) and frees the rest.
    TableVocabulaire prendreTable();

private:
    class Observateur;
    void executer();

    std::u16string texte_;
    ListeOccurrences liste_;
    std::vector<std::uint32_t> regroupement_;
    TableVocabulaire table_;
    std::atomic<Phase> phase_{Phase::Analyse};
    std::atomic<double> pourcentage_{0};
    std::atomic<std::size_t> occurrences_{0};
    std::atomic<std::size_t> lignes_{0};
    std::atomic<bool> annuler_{false};
    std::thread fil_;
};

}  // namespace pelvaro
