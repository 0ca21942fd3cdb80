#include "ui/principale/lecture_fond.h"

#include <sys/stat.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

#include "analysis/analyse_texte.h"
#include "fichiers/erreur_fichier.h"
#include "lecture/chargement.h"
#include "lecture/citations.h"
#include "lecture/tranches.h"

namespace pelvaro {
namespace {

// Slices read for the box but not yet taken: the second reading waits beyond this, so memory
// stays bounded however slowly the window takes them.
constexpr std::size_t kUnitesEnAttente = 16 * UnitesParTranche;

struct Abandon {};

}  // namespace

struct LectureFond::Partage {
    std::mutex m;
    std::condition_variable place;
    std::deque<std::u16string> tranches;
    std::size_t enAttente = 0;
    bool borne = false;  // the box's slices wait for room (a second reading)
    std::size_t annoncees = 0;
    std::size_t lues = 0;    // units scanned
    std::size_t prises = 0;  // units the window has taken
    bool abandon = false;
    bool recommence = false;  // the text started over since the window last took slices
    bool analyse = false;     // the forms and warnings are known
    Etat etat = Etat::EnCours;
    std::vector<std::string> raisons;
    QString erreur;
    std::shared_ptr<ListeOccurrences> liste = std::make_shared<ListeOccurrences>();
    bool tei = true;
    std::optional<PassageDemande> passage;
    std::shared_ptr<TableCitations> citations = std::make_shared<TableCitations>();
};

namespace {

// Hands each slice to the window (when `pourLaBoite`), as read, then to the scan, if any (which
// may rewrite it in place).
class Relais : public RecepteurTranches {
public:
    Relais(LectureFond::Partage& p, AnalyseTranches* analyse, bool pourLaBoite)
        : p_(p), analyse_(analyse), pourLaBoite_(pourLaBoite) {}
    void annoncer(std::size_t unites) override {
        {
            std::lock_guard verrou(p_.m);
            p_.annoncees = unites;
        }
        if (analyse_) analyse_->annoncer(unites);
    }
    void tranche(char16_t* unites, std::size_t nombre) override {
        {
            std::unique_lock verrou(p_.m);
            p_.place.wait(verrou, [&] { return p_.abandon || !p_.borne || p_.enAttente < kUnitesEnAttente; });
            if (p_.abandon) throw Abandon{};
            if (pourLaBoite_) {
                p_.tranches.emplace_back(unites, nombre);
                p_.enAttente += nombre;
            }
            if (analyse_) p_.lues += nombre;
        }
        if (analyse_) analyse_->tranche(unites, nombre);
    }
    void avertir(const std::string& raison) override {
        if (analyse_) analyse_->avertir(raison);
    }
    // The window can forget what it was given, so a text without a mark is never held whole.
    bool peutRecommencer() const override { return true; }
    void pointDeReprise() override {
        if (analyse_) analyse_->pointDeReprise();
    }
    void recommencer() override {
        {
            std::lock_guard verrou(p_.m);
            if (pourLaBoite_) {
                p_.tranches.clear();
                p_.enAttente = 0;
                p_.prises = 0;
                p_.recommence = true;
            }
            if (analyse_) p_.lues = 0;
            p_.place.notify_all();
        }
        if (analyse_) analyse_->recommencer();
    }

private:
    LectureFond::Partage& p_;
    AnalyseTranches* analyse_;
    bool pourLaBoite_;
};

bool FichierOrdinaire(const std::string& chemin) {
    struct stat etat {};
    return ::stat(chemin.c_str(), &etat) == 0 && S_ISREG(etat.st_mode);
}

// A regular file is read twice: once for its forms, at full speed, as pelvaro-liste reads it, so
// that the list is ready as soon as the text is read; then for the box, no faster than the
// window takes it, so that memory stays at the document's. Anything else (a pipe) is read once,
// its slices kept for the box until the window takes them.
void lire(const std::shared_ptr<LectureFond::Partage>& p, const std::string& chemin) {
    QString erreur;
    try {
        const bool deuxFois = FichierOrdinaire(chemin);
        {
            AnalyseTranches analyse(*p->liste);
            Relais relais(*p, &analyse, !deuxFois);
            OptionsLecture options;
            options.tei = p->tei;
            options.citations = p->citations.get();
            options.passage = p->passage ? &*p->passage : nullptr;
            LireParTranches(chemin, relais, options);
            analyse.terminer();
            std::vector<std::string> raisons = analyse.finirTexte();
            std::lock_guard verrou(p->m);
            p->raisons = std::move(raisons);
            p->analyse = true;
            p->borne = true;
        }
        if (deuxFois) {
            Relais relais(*p, nullptr, true);
            OptionsLecture options;
            options.tei = p->tei;
            options.passage = p->passage ? &*p->passage : nullptr;
            LireParTranches(chemin, relais, options);
        }
    } catch (const Abandon&) {
        return;
    } catch (const ErreurFichier& e) {
        erreur = QString::fromStdString(e.what());
    } catch (const PassageIntrouvable& e) {
        erreur = QString::fromStdString(e.what());
    } catch (const std::bad_alloc&) {
        erreur = QString::fromStdString(MessageMemoireInsuffisante(chemin));
    }
    std::lock_guard verrou(p->m);
    p->erreur = erreur;
    p->etat = erreur.isEmpty() ? LectureFond::Etat::Fini : LectureFond::Etat::Echec;
}

}  // namespace

LectureFond::LectureFond(std::string chemin, bool tei, std::optional<PassageDemande> passage)
    : partage_(std::make_shared<Partage>()) {
    partage_->tei = tei;
    partage_->passage = std::move(passage);
    // Detached: the thread shares what it fills, so giving up never waits for a blocked read.
    std::thread([p = partage_, chemin = std::move(chemin)] { lire(p, chemin); }).detach();
}

LectureFond::~LectureFond() { abandonner(); }

LectureFond::Etat LectureFond::prendre(QString& texte, bool* recommence, std::size_t maximum) {
    std::lock_guard verrou(partage_->m);
    if (recommence) *recommence = partage_->recommence;
    partage_->recommence = false;
    std::deque<std::u16string>& tranches = partage_->tranches;
    std::size_t prises = 0;
    while (!tranches.empty() && prises < maximum) {
        const std::u16string& t = tranches.front();
        texte.append(reinterpret_cast<const QChar*>(t.data()), static_cast<qsizetype>(t.size()));
        prises += t.size();
        tranches.pop_front();
    }
    partage_->prises += prises;
    partage_->enAttente -= std::min(partage_->enAttente, prises);
    partage_->place.notify_all();
    if (partage_->etat == Etat::Fini && !tranches.empty()) return Etat::EnCours;
    return partage_->etat;
}

bool LectureFond::luEnEntier() const {
    std::lock_guard verrou(partage_->m);
    return partage_->analyse && partage_->etat != Etat::Echec;
}

double LectureFond::avancement() const {
    std::lock_guard verrou(partage_->m);
    if (partage_->annoncees == 0) return -1;
    // Reading takes about a tenth of the time of filling the box.
    const double n = static_cast<double>(partage_->annoncees);
    return std::min(1.0, 0.1 * static_cast<double>(partage_->lues) / n + 0.9 * static_cast<double>(partage_->prises) / n);
}

QString LectureFond::erreur() const {
    std::lock_guard verrou(partage_->m);
    return partage_->erreur;
}

std::shared_ptr<const TableCitations> LectureFond::citations() const {
    std::lock_guard verrou(partage_->m);
    return partage_->analyse ? partage_->citations : nullptr;
}

std::vector<std::string> LectureFond::raisons() const {
    std::lock_guard verrou(partage_->m);
    return partage_->raisons;
}

std::shared_ptr<const ListeOccurrences> LectureFond::occurrences() const {
    std::lock_guard verrou(partage_->m);
    return partage_->analyse ? partage_->liste : nullptr;
}

void LectureFond::abandonner() {
    std::lock_guard verrou(partage_->m);
    partage_->abandon = true;
    partage_->tranches.clear();
    partage_->enAttente = 0;
    partage_->place.notify_all();
}

}  // namespace pelvaro
