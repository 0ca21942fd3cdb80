/*
 * Runs the vocabulary build on a thread started by the constructor and publishes its progress
 * through atomics that the window polls. executer() extracts the occurrences, computes the
 * grouping order and builds the table. It advances phase_ with release stores, so a reader that
 * sees Regroupement or Pret through an acquire load also sees the data written before.
 * Cancellation is a flag checked in the observer's callbacks, which throw Annulation to unwind the
 * build.
 */
#include "ui/construction_liste.h"

#include <new>

namespace pelvaro {
namespace {

struct Annulation {};

}  // namespace

class ConstructionListe::Observateur : public ObservateurProgression {
public:
    explicit Observateur(ConstructionListe& c) : c_(c) {}
    void pourcentage(double valeur) override {
        // Throwing from the progress callback is what stops the analysis functions partway through
        // when cancellation is requested.
        if (c_.annuler_.load(std::memory_order_relaxed)) throw Annulation{};
        c_.pourcentage_.store(valeur, std::memory_order_relaxed);
    }
    void occurrencesTrouvees(std::size_t nombre) override { c_.occurrences_.store(nombre, std::memory_order_relaxed); }
    // Release store pairing with the acquire load in lignesAjoutees().
    void lignesAjoutees(std::size_t nombre) override { c_.lignes_.store(nombre, std::memory_order_release); }
    void pointAnnulation() override {
        if (c_.annuler_.load(std::memory_order_relaxed)) throw Annulation{};
    }

private:
    ConstructionListe& c_;
};

ConstructionListe::ConstructionListe(std::u16string texte) : texte_(std::move(texte)) {
    // Started in the body, once every member is initialised, because executer() uses them straight
    // away.
    fil_ = std::thread([this] { executer(); });
}

ConstructionListe::~ConstructionListe() {
    annuler();
    if (fil_.joinable()) fil_.join();
}

void ConstructionListe::annuler() { annuler_.store(true, std::memory_order_relaxed); }

void ConstructionListe::executer() {
    Observateur observateur(*this);
    try {
        ExtraireOccurrences(texte_, liste_, &observateur);
        // The source text is freed as soon as the occurrences have been extracted.
        std::u16string().swap(texte_);
        if (annuler_.load()) throw Annulation{};
        regroupement_ = OrdreRegroupement(liste_, &observateur);
        pourcentage_.store(0, std::memory_order_relaxed);
        phase_.store(Phase::Regroupement, std::memory_order_release);
        table_ = ConstruireTable(liste_, regroupement_, &observateur);
        phase_.store(Phase::Pret, std::memory_order_release);
    } catch (const Annulation&) {
        phase_.store(Phase::Annulee, std::memory_order_release);
    } catch (const std::bad_alloc&) {
        // Running out of memory ends the build in Echec instead of leaving the worker thread
        // through an exception.
        phase_.store(Phase::Echec, std::memory_order_release);
    }
}

TableVocabulaire ConstructionListe::prendreTable() {
    // Joining first ensures the worker has finished writing the members read and freed below.
    if (fil_.joinable()) fil_.join();
    liste_ = ListeOccurrences();
    std::vector<std::uint32_t>().swap(regroupement_);
    return std::move(table_);
}

}  // namespace pelvaro
