#include "analysis/analyse_texte.h"

#include <sys/stat.h>

#include <cstring>
#include <system_error>

#include "analysis/composition.h"
#include "fichiers/erreur_fichier.h"

namespace pelvaro {

AnalyseTranches::AnalyseTranches(ListeOccurrences& liste, std::function<void(std::u16string_view)> lues,
                                 std::function<void()> reprise)
    : liste_(liste), lues_(std::move(lues)), reprise_(std::move(reprise)) {}

AnalyseTranches::~AnalyseTranches() { arreter(true); }

void AnalyseTranches::annoncer(std::size_t unites) {
    // With the second thread at work (the next file of several), the list is that thread's:
    // sizing it here would move its records under it. The thread sizes it lot by lot.
    if (fil_.joinable()) return;
    liste_.prevoir(unites);
    if (unites < SeuilSecondFil || std::thread::hardware_concurrency() < 2) return;
    try {
        fil_ = std::thread([this] { ajouterLots(); });
    } catch (const std::system_error&) {
        // No second thread: the caller's does it all.
    }
}

void AnalyseTranches::tranche(char16_t* unites, std::size_t nombre) {
    nature_.voir({unites, nombre});
    if (betaCode_) nombre = ConvertirBetaCode(unites, nombre, rapport_);
    if (lues_) lues_({unites, nombre});
    if (!fil_.joinable()) {
        const std::size_t avant = liste_.nbOccurrences();
        ExtraireOccurrences(ComposerSurPlace(unites, nombre, debordement_), liste_);
        trouvees_ += liste_.nbOccurrences() - avant;
        return;
    }
    std::unique_lock verrou(m_);
    // Every lot in use: rather than wait, cut those that no thread has taken yet.
    for (;;) {
        if (erreur_) leverErreur(verrou);
        if (copies_ - ajoutes_ < kLots) break;
        if (Lot* l = aAnalyser())
            analyser(*l, verrou);
        else
            cv_.wait(verrou);
    }
    Lot& lot = lots_[copies_ % kLots];  // free: the second thread is done with it
    verrou.unlock();
    if (lot.capacite < nombre) {
        lot.unites = std::make_unique_for_overwrite<char16_t[]>(nombre);
        lot.capacite = nombre;
    }
    if (nombre > 0) std::memcpy(lot.unites.get(), unites, nombre * sizeof(char16_t));
    lot.nombre = nombre;
    verrou.lock();
    lot.etat = Etat::Copie;
    ++copies_;
    // The second thread idle, or about to be (at most one lot ready for it to add): this lot
    // is for it to cut, while this thread reads the next. When every lot is in use, this
    // thread cuts those still waiting (above), so neither thread waits on the other for long.
    std::size_t prets = 0;
    for (std::size_t i = ajoutes_; i < copies_; ++i) prets += lots_[i % kLots].etat == Etat::Pret;
    if (filAttend_ || prets <= 1) {
        cv_.notify_all();
        return;
    }
    analyser(lot, verrou);
}

AnalyseTranches::Lot* AnalyseTranches::aAnalyser() {
    for (std::size_t i = ajoutes_; i < copies_; ++i)
        if (lots_[i % kLots].etat == Etat::Copie) return &lots_[i % kLots];
    return nullptr;
}

void AnalyseTranches::analyser(Lot& lot, std::unique_lock<std::mutex>& verrou) {
    lot.etat = Etat::Analyse;
    verrou.unlock();
    try {
        lot.texte = ComposerSurPlace(lot.unites.get(), lot.nombre, lot.debordement);
        lot.formes.clear();
        TrouverFormes(lot.texte, lot.formes);
    } catch (...) {
        verrou.lock();
        throw;
    }
    verrou.lock();
    lot.etat = Etat::Pret;
    trouvees_ += lot.formes.size();
    cv_.notify_all();
}

void AnalyseTranches::leverErreur(std::unique_lock<std::mutex>& verrou) {
    verrou.unlock();
    arreter(true);
    std::rethrow_exception(erreur_);
}

void AnalyseTranches::avertir(const std::string& raison) { raisons_.push_back(raison); }

void AnalyseTranches::attendreLots() {
    if (!fil_.joinable()) return;
    std::unique_lock verrou(m_);
    cv_.wait(verrou, [&] { return ajoutes_ == copies_ || erreur_; });
    if (erreur_) leverErreur(verrou);
}

void AnalyseTranches::pointDeReprise() {
    attendreLots();
    // A list still empty is not copied: its hash table alone takes 1 MiB, held the whole text.
    if (liste_.nbFormes() == 0 && liste_.nbOccurrences() == 0)
        pointReprise_.emplace(Reprise{ListeOccurrences{}, trouvees_});
    else
        pointReprise_.emplace(Reprise{liste_, trouvees_});
}

void AnalyseTranches::recommencer() {
    attendreLots();
    if (pointReprise_) {
        liste_ = std::move(pointReprise_->liste);
        trouvees_ = pointReprise_->trouvees;
        pointReprise_.reset();
    }
    rapport_ = RapportBetaCode{};
    nature_ = NatureTexte{};  // the text comes again from its start
    if (reprise_) reprise_();
}

std::vector<std::string> AnalyseTranches::finirTexte() {
    if (fil_.joinable()) {  // the text's forms counted: every lot of it cut
        std::unique_lock verrou(m_);
        for (;;) {
            if (erreur_) leverErreur(verrou);
            if (Lot* l = aAnalyser()) {
                analyser(*l, verrou);
                continue;
            }
            bool enCours = false;
            for (std::size_t i = ajoutes_; i < copies_; ++i) enCours = enCours || lots_[i % kLots].etat == Etat::Analyse;
            if (!enCours) break;
            cv_.wait(verrou);
        }
    }
    std::vector<std::string> raisons = std::move(raisons_);
    raisons_.clear();
    if (!rapport_.vide()) raisons.push_back(rapport_.texte());
    if (auto r = RaisonNature(nature_, trouvees_ != trouveesAvant_)) raisons.push_back(std::move(*r));
    rapport_ = RapportBetaCode{};
    nature_ = NatureTexte{};
    trouveesAvant_ = trouvees_;
    pointReprise_.reset();
    return raisons;
}

void AnalyseTranches::ajouterLots() {
    try {
        std::unique_lock verrou(m_);
        for (;;) {
            if (abandon_) return;
            Lot& suivant = lots_[ajoutes_ % kLots];
            if (ajoutes_ < copies_ && suivant.etat == Etat::Pret) {
                verrou.unlock();
                liste_.prevoir(suivant.texte.size());
                liste_.ajouterTrouvees(suivant.texte.data(), suivant.formes.data(), suivant.formes.size());
                verrou.lock();
                suivant.etat = Etat::Libre;
                ++ajoutes_;
                cv_.notify_all();
            } else if (Lot* l = aAnalyser()) {
                analyser(*l, verrou);
            } else if (fini_ && ajoutes_ == copies_) {
                return;
            } else {
                filAttend_ = true;
                cv_.wait(verrou);
                filAttend_ = false;
            }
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

namespace {

OptionsLecture optionsDe(bool betaCode, bool tei, const PassageDemande* passage = nullptr) {
    OptionsLecture o;
    if (betaCode) o.decoupage = Decoupage::BetaCode;
    o.tei = tei;
    o.passage = passage;
    return o;
}

}  // namespace

std::vector<std::string> AnalyserFichier(const std::string& chemin, ListeOccurrences& liste, bool betaCode, bool tei) {
    AnalyseTranches analyse(liste);
    analyse.lireBetaCode(betaCode);
    LireParTranches(chemin, analyse, optionsDe(betaCode, tei));
    analyse.terminer();
    return analyse.finirTexte();
}

std::vector<std::string> AnalyserFichier(int descripteur, const std::string& nom, ListeOccurrences& liste,
                                         bool betaCode, bool tei) {
    AnalyseTranches analyse(liste);
    analyse.lireBetaCode(betaCode);
    LireParTranches(descripteur, nom, analyse, optionsDe(betaCode, tei));
    analyse.terminer();
    return analyse.finirTexte();
}

std::vector<std::string> AnalyserFichiers(const std::vector<std::string>& chemins, ListeOccurrences& liste,
                                          bool betaCode, bool tei, const PassageDemande* passage) {
    AnalyseTranches analyse(liste);
    analyse.lireBetaCode(betaCode);
    // The whole size, so that the second thread starts for many small files as for one large.
    std::size_t octets = 0;
    for (const std::string& chemin : chemins) {
        struct stat st {};
        if (chemin != "-" && ::stat(chemin.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            octets += static_cast<std::size_t>(st.st_size);
    }
    if (chemins.size() > 1) analyse.annoncer(octets / 2);
    std::vector<std::string> avertissements;
    const std::string* enCours = nullptr;
    try {
        for (const std::string& chemin : chemins) {
            enCours = &chemin;
            if (chemin == "-")
                LireParTranches(0, NomTexte(chemin), analyse, optionsDe(betaCode, tei, passage));
            else
                LireParTranches(chemin, analyse, optionsDe(betaCode, tei, passage));
            for (const std::string& raison : analyse.finirTexte())
                avertissements.push_back(MessageAvertissement(NomTexte(chemin), raison));
        }
        analyse.terminer();
    } catch (const std::bad_alloc&) {
        if (!enCours) throw;
        throw ErreurFichier(*enCours, "mémoire insuffisante pour analyser « " + NomTexte(*enCours) + " ».");
    }
    return avertissements;
}

}  // namespace pelvaro
