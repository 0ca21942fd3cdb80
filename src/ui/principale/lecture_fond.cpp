#include "ui/principale/lecture_fond.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

#include "analysis/analyse_texte.h"
#include "analysis/erreur_fichier.h"
#include "lecture/chargement.h"
#include "lecture/tranches.h"

namespace pelvaro {
namespace {

// Slices read but not yet taken: the reader waits beyond this, so memory stays bounded however
// slowly the window takes them.
constexpr std::size_t kUnitesEnAttente = 16 * UnitesParTranche;

struct Abandon {};

}  // namespace

struct LectureFond::Partage {
    std::mutex m;
    std::condition_variable place;
    std::deque<std::u16string> tranches;
    std::size_t enAttente = 0;
    std::size_t annoncees = 0;
    std::size_t lues = 0;
    bool abandon = false;
    bool recommence = false;  // the text started over since the window last took slices
    Etat etat = Etat::EnCours;
    std::vector<std::string> raisons;
    QString erreur;
    std::shared_ptr<ListeOccurrences> liste = std::make_shared<ListeOccurrences>();
};

namespace {

// Hands each slice to the window, as read, then to the scan (which may rewrite it in place).
class Relais : public RecepteurTranches {
public:
    Relais(LectureFond::Partage& p, AnalyseTranches& analyse) : p_(p), analyse_(analyse) {}
    void annoncer(std::size_t unites) override {
        {
            std::lock_guard verrou(p_.m);
            p_.annoncees = unites;
        }
        analyse_.annoncer(unites);
    }
    void tranche(char16_t* unites, std::size_t nombre) override {
        {
            std::unique_lock verrou(p_.m);
            p_.place.wait(verrou, [&] { return p_.abandon || p_.enAttente < kUnitesEnAttente; });
            if (p_.abandon) throw Abandon{};
            p_.tranches.emplace_back(unites, nombre);
            p_.enAttente += nombre;
            p_.lues += nombre;
        }
        analyse_.tranche(unites, nombre);
    }
    void avertir(const std::string& raison) override { analyse_.avertir(raison); }
    // The window can forget what it was given, so a text without a mark is never held whole.
    bool peutRecommencer() const override { return true; }
    void pointDeReprise() override { analyse_.pointDeReprise(); }
    void recommencer() override {
        {
            std::lock_guard verrou(p_.m);
            p_.tranches.clear();
            p_.enAttente = 0;
            p_.lues = 0;
            p_.recommence = true;
            p_.place.notify_all();
        }
        analyse_.recommencer();
    }

private:
    LectureFond::Partage& p_;
    AnalyseTranches& analyse_;
};

void lire(const std::shared_ptr<LectureFond::Partage>& p, const std::string& chemin) {
    QString erreur;
    try {
        AnalyseTranches analyse(*p->liste);
        Relais relais(*p, analyse);
        LireParTranches(chemin, relais);
        analyse.terminer();
        std::vector<std::string> raisons = analyse.finirTexte();
        std::lock_guard verrou(p->m);
        p->raisons = std::move(raisons);
    } catch (const Abandon&) {
        return;
    } catch (const ErreurFichier& e) {
        erreur = QString::fromStdString(e.what());
    } catch (const std::bad_alloc&) {
        erreur = QString::fromStdString(MessageMemoireInsuffisante(chemin));
    }
    std::lock_guard verrou(p->m);
    p->erreur = erreur;
    p->etat = erreur.isEmpty() ? LectureFond::Etat::Fini : LectureFond::Etat::Echec;
}

}  // namespace

LectureFond::LectureFond(std::string chemin) : partage_(std::make_shared<Partage>()) {
    // Detached: the thread shares what it fills, so giving up never waits for a blocked read.
    std::thread([p = partage_, chemin = std::move(chemin)] { lire(p, chemin); }).detach();
}

LectureFond::~LectureFond() { abandonner(); }

LectureFond::Etat LectureFond::prendre(QString& texte, bool* recommence) {
    std::lock_guard verrou(partage_->m);
    if (recommence) *recommence = partage_->recommence;
    partage_->recommence = false;
    for (const std::u16string& t : partage_->tranches)
        texte.append(reinterpret_cast<const QChar*>(t.data()), static_cast<qsizetype>(t.size()));
    partage_->tranches.clear();
    partage_->enAttente = 0;
    partage_->place.notify_all();
    return partage_->etat;
}

double LectureFond::avancement() const {
    std::lock_guard verrou(partage_->m);
    if (partage_->annoncees == 0) return -1;
    return std::min(1.0, static_cast<double>(partage_->lues) / static_cast<double>(partage_->annoncees));
}

QString LectureFond::erreur() const {
    std::lock_guard verrou(partage_->m);
    return partage_->erreur;
}

std::vector<std::string> LectureFond::raisons() const {
    std::lock_guard verrou(partage_->m);
    return partage_->raisons;
}

std::shared_ptr<const ListeOccurrences> LectureFond::occurrences() const {
    std::lock_guard verrou(partage_->m);
    return partage_->etat == Etat::Fini ? partage_->liste : nullptr;
}

void LectureFond::abandonner() {
    std::lock_guard verrou(partage_->m);
    partage_->abandon = true;
    partage_->tranches.clear();
    partage_->enAttente = 0;
    partage_->place.notify_all();
}

}  // namespace pelvaro
