/*
 * Runs one lemma-list build on its own thread, started in the constructor and joined in the
 * destructor. executer builds the lemmatiser and the full table, or reuses them from the request.
 * It then hides known headwords and sorts the rows. It stores the result before setting phase Pret
 * with release order, so a caller that sees Pret through phase() also sees resultat_. Cancelling
 * is cooperative: the destructor raises annuler_, and the Observateur throws Annulation at the
 * next checkpoint or progress report.
 */
#include "ui/lemmes/construction_lemmes.h"

#include <new>

#include "fichiers/erreur_fichier.h"
#include "lexique/glossaire.h"
#include "lexique/lexique.h"

namespace pelvaro {
namespace {

// Thrown only by the observer to unwind the worker; caught in executer, so it never leaves the
// thread.
struct Annulation {};

}  // namespace

class ConstructionLemmes::Observateur : public ObservateurProgression {
public:
    explicit Observateur(ConstructionLemmes& c) : c_(c) {}
    void pourcentage(double valeur) override {
        // Each progress report also checks for cancelling, so a long step that reports often can
        // be stopped partway.
        pointAnnulation();
        c_.pourcentage_.store(valeur, std::memory_order_relaxed);
    }
    void pointAnnulation() override {
        if (c_.annuler_.load(std::memory_order_relaxed)) throw Annulation{};
    }

private:
    ConstructionLemmes& c_;
};

ConstructionLemmes::ConstructionLemmes(DemandeLemmes demande) : demande_(std::move(demande)) {
    // The thread is started in the body, after every member has been initialised, so the worker
    // never sees a partly built object.
    fil_ = std::thread([this] { executer(); });
}

ConstructionLemmes::~ConstructionLemmes() {
    // Relaxed order is enough here, because join() waits for the worker to finish before the
    // members are destroyed.
    annuler_.store(true, std::memory_order_relaxed);
    if (fil_.joinable()) fil_.join();
}

void ConstructionLemmes::executer() {
    Observateur observateur(*this);
    try {
        ResultatLemmes r;
        r.lemmatiseur = demande_.lemmatiseur;
        // Without a lemmatiser from an earlier build, one is built here. If the lexicon cannot be
        // read, lexique stays null and only a warning is added.
        if (!r.lemmatiseur) {
            std::shared_ptr<const Lexique> lexique;
            try {
                lexique = LexiquePartage(demande_.cheminLexique);
            } catch (const ErreurFichier& e) {
                // Without the shipped lexicon the list still shows every form, and the user's own entries.
                r.avertissement = e.what();
            }
            auto lemmatiseur = std::make_shared<Lemmatiseur>(std::move(lexique), std::move(demande_.personnel));
            lemmatiseur->definirRegroupement(demande_.regrouper);
            r.lemmatiseur = std::move(lemmatiseur);
        }
        observateur.pointAnnulation();
        // From this point the window shows progress instead of the lexicon-loading message.
        phase_.store(Phase::Lemmes, std::memory_order_release);
        r.complete = demande_.complete;
        if (!r.complete)
            r.complete = std::make_shared<const TableLemmes>(
                ConstruireTableLemmes(*demande_.formes, *r.lemmatiseur, &observateur));
        // The shared full table is const, so rows are hidden and sorted on a copy. complete keeps
        // every row for later builds.
        auto table = std::make_shared<TableLemmes>(*r.complete);
        MotsConnus connus;
        // Frequent headwords can be hidden only when a lexicon was loaded.
        if (demande_.frequentsMasques > 0 && r.lemmatiseur->lexique())
            connus.ajouterFrequents(*r.lemmatiseur->lexique(), demande_.frequentsMasques);
        if (demande_.baseMasquee > 0) {
            try {
                // The loop stops at the shorter of the two counts. For example, asking for 50 when
                // the core list holds 30 headwords adds 30.
                if (const auto base = VocabulaireDeBase(demande_.cheminLexique))
                    for (std::size_t i = 0; i < demande_.baseMasquee && i < base->ordre().size(); ++i)
                        connus.ajouter(base->ordre()[i]);
            } catch (const ErreurFichier& e) {
                // Warnings from the several sources are joined, one per line.
                if (!r.avertissement.empty()) r.avertissement += "\n";
                r.avertissement += e.what();
            }
        }
        if (!demande_.cheminConnus.empty()) {
            try {
                connus.lireFichier(demande_.cheminConnus, *r.lemmatiseur);
            } catch (const ErreurFichier& e) {
                if (!r.avertissement.empty()) r.avertissement += "\n";
                r.avertissement += e.what();
            }
        }
        if (!connus.vide()) table->masquer(connus);
        observateur.pointAnnulation();
        table->trier(demande_.ordre, &observateur);
        r.table = std::move(table);
        // Stored before the Pret release below, and never written again.
        resultat_ = std::move(r);
        phase_.store(Phase::Pret, std::memory_order_release);
    } catch (const Annulation&) {
        phase_.store(Phase::Annulee, std::memory_order_release);
    } catch (const std::bad_alloc&) {
        phase_.store(Phase::Echec, std::memory_order_release);
    }
}

}  // namespace pelvaro
