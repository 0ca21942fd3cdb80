#include "analysis/analyse_texte.h"

#include <cstring>
#include <system_error>

#include "analysis/composition.h"

namespace pelvaro {

AnalyseTranches::AnalyseTranches(ListeOccurrences& liste, std::function<void(std::u16string_view)> lues)
    : liste_(liste), lues_(std::move(lues)) {}

AnalyseTranches::~AnalyseTranches() { arreter(true); }

void AnalyseTranches::annoncer(std::size_t unites) {
    liste_.prevoir(unites);
    if (unites < SeuilSecondFil || std::thread::hardware_concurrency() < 2 || fil_.joinable()) return;
    try {
        fil_ = std::thread([this] { ajouterLots(); });
    } catch (const std::system_error&) {
        // No second thread: the caller's does it all.
    }
}

void AnalyseTranches::tranche(char16_t* unites, std::size_t nombre) {
    if (lues_) lues_({unites, nombre});
    if (!fil_.joinable()) {
        ExtraireOccurrences(ComposerSurPlace(unites, nombre, debordement_), liste_);
        return;
    }
    std::unique_lock verrou(m_);
    cv_.wait(verrou, [&] { return prepares_ - ajoutes_ < kLots || erreur_; });
    if (erreur_) {
        verrou.unlock();
        arreter(true);
        std::rethrow_exception(erreur_);
    }
    Lot& lot = lots_[prepares_ % kLots];  // free: the second thread is done with it
    verrou.unlock();
    if (lot.capacite < nombre) {
        lot.unites = std::make_unique_for_overwrite<char16_t[]>(nombre);
        lot.capacite = nombre;
    }
    std::memcpy(lot.unites.get(), unites, nombre * sizeof(char16_t));
    lot.texte = ComposerSurPlace(lot.unites.get(), nombre, lot.debordement);
    lot.formes.clear();
    TrouverFormes(lot.texte, lot.formes);
    verrou.lock();
    ++prepares_;
    cv_.notify_all();
}

void AnalyseTranches::ajouterLots() {
    try {
        for (;;) {
            std::unique_lock verrou(m_);
            cv_.wait(verrou, [&] { return ajoutes_ < prepares_ || fini_ || abandon_; });
            if (abandon_ || ajoutes_ == prepares_) return;
            Lot& lot = lots_[ajoutes_ % kLots];
            verrou.unlock();
            liste_.prevoir(lot.texte.size());
            liste_.ajouterTrouvees(lot.texte.data(), lot.formes.data(), lot.formes.size());
            verrou.lock();
            ++ajoutes_;
            cv_.notify_all();
        }
    } catch (...) {
        const std::lock_guard verrou(m_);
        erreur_ = std::current_exception();
        cv_.notify_all();
    }
}

void AnalyseTranches::arreter(bool abandon) {
    if (!fil_.joinable()) return;
    {
        const std::lock_guard verrou(m_);
        fini_ = true;
        abandon_ = abandon_ || abandon;
    }
    cv_.notify_all();
    fil_.join();
}

void AnalyseTranches::terminer() {
    arreter(false);
    if (erreur_) std::rethrow_exception(erreur_);
}

void AnalyserFichier(const std::string& chemin, ListeOccurrences& liste) {
    AnalyseTranches analyse(liste);
    LireParTranches(chemin, analyse);
    analyse.terminer();
}

void AnalyserFichier(int descripteur, const std::string& nom, ListeOccurrences& liste) {
    AnalyseTranches analyse(liste);
    LireParTranches(descripteur, nom, analyse);
    analyse.terminer();
}

}  // namespace pelvaro
