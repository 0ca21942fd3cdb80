// The build of a vocabulary list on a worker thread, so that its window stays responsive.
// The window polls the counters. What it shows it shares: the frozen list and grouping order
// from phase Regroupement on, the table from phase Pret on; neither dies under the grid.
#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "analysis/table_vocabulaire.h"

namespace pelvaro {

// The occurrence list and its grouping order, which no longer change once published.
struct InstantaneRegroupement {
    std::shared_ptr<const ListeOccurrences> liste;
    std::vector<std::uint32_t> ordre;
};

class ConstructionListe {
public:
    enum class Phase { Analyse, Regroupement, Pret, Annulee, Echec };

    // `texte` is shared with the caller, not copied (QString is implicitly shared).
    // `espion` (tests) hears every report after the window's own observer and may throw.
    explicit ConstructionListe(QString texte, std::shared_ptr<ObservateurProgression> espion = {});
    // From the forms found already (as the text was read): no scan.
    explicit ConstructionListe(std::shared_ptr<const ListeOccurrences> liste,
                               std::shared_ptr<ObservateurProgression> espion = {});
    ~ConstructionListe();  // cancels and waits (a few units of work at most)
    ConstructionListe(const ConstructionListe&) = delete;
    ConstructionListe& operator=(const ConstructionListe&) = delete;

    Phase phase() const { return phase_.load(std::memory_order_acquire); }
    double pourcentage() const { return pourcentage_.load(std::memory_order_relaxed); }
    std::size_t occurrencesTrouvees() const { return occurrences_.load(std::memory_order_relaxed); }
    std::size_t lignesAjoutees() const { return lignes_.load(std::memory_order_acquire); }

    void annuler();

    // Null until phase Regroupement.
    std::shared_ptr<const InstantaneRegroupement> regroupement() const;
    // In phase Pret: the table, handed over once.
    std::shared_ptr<TableVocabulaire> prendreTable();

private:
    class Observateur;
    void executer();
    std::shared_ptr<const ListeOccurrences> analyser(ObservateurProgression& observateur);

    QString texte_;
    std::shared_ptr<const ListeOccurrences> dejaTrouvees_;
    std::shared_ptr<ObservateurProgression> espion_;
    // Written by the worker before the phase that publishes it, never after.
    std::shared_ptr<const InstantaneRegroupement> regroupement_;
    std::shared_ptr<TableVocabulaire> table_;
    std::atomic<Phase> phase_{Phase::Analyse};
    std::atomic<double> pourcentage_{0};
    std::atomic<std::size_t> occurrences_{0};
    std::atomic<std::size_t> lignes_{0};
    std::atomic<bool> annuler_{false};
    std::thread fil_;
};

}  // namespace pelvaro
