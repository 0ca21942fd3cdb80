/*
 * Runs the vocabulary build on its own thread, started by either constructor. It scans the text
 * for occurrences or takes a list already found, then computes the grouping order and builds the
 * table. Progress goes to atomics the window polls, and each report is also passed on to the
 * optional espion. The phase publishes the results: regroupement_ is written before the release
 * store of Regroupement and table_ before Pret, and phase() reads with acquire. Cancelling sets a
 * flag that the observer checks at its reports, throwing Annulation to unwind the work into
 * Annulee.
 */
#include "ui/vocabulaire/construction_liste.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>

#include "analysis/chargement.h"
#include "analysis/composition.h"

namespace pelvaro {
namespace {

// An empty type thrown only to unwind on cancellation, caught in executer apart from any library
// exception.
struct Annulation {};

std::u16string_view vueUnites(const QString& texte) {
    // A view over the QString's UTF-16 units without a copy, valid only while texte_ holds that
    // data.
    return {reinterpret_cast<const char16_t*>(texte.utf16()), static_cast<std::size_t>(texte.size())};
}

}  // namespace

class ConstructionListe::Observateur : public ObservateurProgression {
public:
    explicit Observateur(ConstructionListe& c) : c_(c) {}
    void pourcentage(double valeur) override {
        if (c_.annuler_.load(std::memory_order_relaxed)) throw Annulation{};
        c_.pourcentage_.store(valeur, std::memory_order_relaxed);
        if (c_.espion_) c_.espion_->pourcentage(valeur);
    }
    void occurrencesTrouvees(std::size_t nombre) override {
        c_.occurrences_.store(nombre, std::memory_order_relaxed);
        if (c_.espion_) c_.espion_->occurrencesTrouvees(nombre);
    }
    void lignesAjoutees(std::size_t nombre) override {
        // Release pairs with the acquire in lignesAjoutees(), so the window never shows rows
        // before they are written.
        c_.lignes_.store(nombre, std::memory_order_release);
        if (c_.espion_) c_.espion_->lignesAjoutees(nombre);
    }
    void pointAnnulation() override {
        if (c_.annuler_.load(std::memory_order_relaxed)) throw Annulation{};
        if (c_.espion_) c_.espion_->pointAnnulation();
    }

private:
    ConstructionListe& c_;
};

ConstructionListe::ConstructionListe(QString texte, std::shared_ptr<ObservateurProgression> espion)
    : texte_(std::move(texte)), espion_(std::move(espion)) {
    // The thread starts in the body, after every member, the atomics included, has been built.
    fil_ = std::thread([this] { executer(); });
}

ConstructionListe::ConstructionListe(std::shared_ptr<const ListeOccurrences> liste,
                                     std::shared_ptr<ObservateurProgression> espion)
    : dejaTrouvees_(std::move(liste)), espion_(std::move(espion)) {
    fil_ = std::thread([this] { executer(); });
}

ConstructionListe::~ConstructionListe() {
    // Setting the flag first lets the worker stop at its next report, so the join does not wait
    // for the whole build.
    annuler();
    if (fil_.joinable()) fil_.join();
}

void ConstructionListe::annuler() { annuler_.store(true, std::memory_order_relaxed); }

std::shared_ptr<const InstantaneRegroupement> ConstructionListe::regroupement() const {
    // regroupement_ is read only once the acquire load shows a later phase, which orders this read
    // after the worker's write.
    return phase() == Phase::Analyse ? nullptr : regroupement_;
}

std::shared_ptr<const ListeOccurrences> ConstructionListe::analyser(ObservateurProgression& observateur) {
    auto liste = std::make_shared<ListeOccurrences>();
    const std::u16string_view unites = vueUnites(texte_);
    // Decomposed letters are composed in a copy of our own, only when that changes something; the
    // text we were given may be shared. The copy lies in huge pages: a fault every 4 KiB of a large
    // text would cost more than the scan, with no point where closing could stop it.
    if (CompositionChange(unites)) {
        // Cancellation is checked before and after the large allocation and the copy, which report
        // nothing.
        observateur.pointAnnulation();
        TexteCharge copie;
        std::memcpy(copie.redimensionner(unites.size()), unites.data(), unites.size() * sizeof(char16_t));
        observateur.pointAnnulation();
        std::u16string debordement;
        ExtraireOccurrences(ComposerSurPlace(copie.donnees(), unites.size(), debordement), *liste, &observateur);
    } else {
        ExtraireOccurrences(unites, *liste, &observateur);
    }
    // Clearing texte_ ends the view taken above; nothing reads it after this.
    texte_ = QString();  // the text is of no more use: free our share before the table is built
    return liste;
}

void ConstructionListe::executer() {
    Observateur observateur(*this);
    try {
        auto instantane = std::make_shared<InstantaneRegroupement>();
        if (dejaTrouvees_) {
            instantane->liste = std::move(dejaTrouvees_);
            // With no scan, progress jumps straight to 100 % and the count is known at once.
            observateur.pourcentage(100);
            observateur.occurrencesTrouvees(instantane->liste->nbOccurrences());
        } else {
            instantane->liste = analyser(observateur);
        }
        if (annuler_.load()) throw Annulation{};
        instantane->ordre = OrdreRegroupement(*instantane->liste, &observateur);
        regroupement_ = std::move(instantane);
        // The grouping phase reports its own percentage from zero.
        pourcentage_.store(0, std::memory_order_relaxed);
        phase_.store(Phase::Regroupement, std::memory_order_release);
        table_ = std::make_shared<TableVocabulaire>(
            ConstruireTable(*regroupement_->liste, regroupement_->ordre, &observateur));
        phase_.store(Phase::Pret, std::memory_order_release);
    } catch (const Annulation&) {
        phase_.store(Phase::Annulee, std::memory_order_release);
    } catch (const std::bad_alloc&) {
        phase_.store(Phase::Echec, std::memory_order_release);
    } catch (const std::length_error&) {  // a vector asked for more than it can hold
        phase_.store(Phase::Echec, std::memory_order_release);
    }
}

std::shared_ptr<TableVocabulaire> ConstructionListe::prendreTable() {
    // Joining first makes the worker's writes complete; after the move table_ is null, so a second
    // call returns null.
    if (fil_.joinable()) fil_.join();
    regroupement_.reset();  // whoever still shows it keeps it alive
    return std::move(table_);
}

}  // namespace pelvaro
