#include "fichiers/temporaire.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "fichiers/erreur_fichier.h"

namespace pelvaro {
namespace {

const char* const kEnregistrement = "Impossible d'enregistrer le fichier";

// The signals that end a program from the terminal or the session; their default action
// kills the process without unwinding, so no destructor would remove the file. The last one,
// the file-size limit, is ignored instead: the write then fails and the save unwinds.
constexpr int kSignaux[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};
constexpr int kNombreSignaux = 5;
constexpr int kTailleLimite = SIGXFSZ;

// Paths of the temporary files that exist now, read by the handler. A path is prepared (and
// never moved) before its slot points to it.
constexpr int kPlaces = 8;
std::atomic<const char*> gChemins[kPlaces];
static_assert(std::atomic<const char*>::is_always_lock_free, "read from a signal handler");

std::mutex gVerrou;  // guards what follows; never taken by the handler
int gActifs = 0;
struct sigaction gAnciens[kNombreSignaux];
bool gInstalles[kNombreSignaux];

extern "C" void surSignal(int signal) {
    const int erreur = errno;
    for (auto& chemin : gChemins)
        if (const char* p = chemin.load()) ::unlink(p);
    // Then end as the signal would have without us: default action, delivered once we return.
    struct sigaction defaut {};
    defaut.sa_handler = SIG_DFL;
    ::sigemptyset(&defaut.sa_mask);
    ::sigaction(signal, &defaut, nullptr);
    ::raise(signal);
    errno = erreur;
}

// Only signals left at their default action are taken: one the program ignores, or handles
// itself, keeps its own behaviour (a handler of its own is expected to unwind or go on).
void installer() {
    for (int i = 0; i < kNombreSignaux; ++i) {
        gInstalles[i] = false;
        if (::sigaction(kSignaux[i], nullptr, &gAnciens[i]) != 0) continue;
        if ((gAnciens[i].sa_flags & SA_SIGINFO) || gAnciens[i].sa_handler != SIG_DFL) continue;
        struct sigaction nouveau {};
        nouveau.sa_handler = kSignaux[i] == kTailleLimite ? SIG_IGN : surSignal;
        ::sigemptyset(&nouveau.sa_mask);
        for (int s : kSignaux) ::sigaddset(&nouveau.sa_mask, s);
        nouveau.sa_flags = SA_RESTART;
        gInstalles[i] = ::sigaction(kSignaux[i], &nouveau, nullptr) == 0;
    }
}

void desinstaller() {
    for (int i = 0; i < kNombreSignaux; ++i) {
        if (!gInstalles[i]) continue;
        struct sigaction actuel {};
        // Leave alone a handler that someone set meanwhile.
        const auto notre = kSignaux[i] == kTailleLimite ? SIG_IGN : surSignal;
        if (::sigaction(kSignaux[i], nullptr, &actuel) == 0 && !(actuel.sa_flags & SA_SIGINFO) &&
            actuel.sa_handler == notre)
            ::sigaction(kSignaux[i], &gAnciens[i], nullptr);
        gInstalles[i] = false;
    }
}

int armer(const char* chemin) {
    std::lock_guard<std::mutex> verrou(gVerrou);
    if (gActifs++ == 0) installer();
    for (int i = 0; i < kPlaces; ++i) {
        const char* libre = nullptr;
        if (gChemins[i].compare_exchange_strong(libre, chemin)) return i;
    }
    return -1;  // too many saves at once: this one is only removed by its destructor
}

void desarmer(int place) {
    if (place >= 0) gChemins[place].store(nullptr);
    std::lock_guard<std::mutex> verrou(gVerrou);
    if (--gActifs == 0) desinstaller();
}

// Keeps the three signals away from this thread while a file appears or goes, so that the
// handler never misses a file that exists.
class SignauxBloques {
public:
    SignauxBloques() {
        sigset_t bloques;
        ::sigemptyset(&bloques);
        for (int s : kSignaux) ::sigaddset(&bloques, s);
        ::pthread_sigmask(SIG_BLOCK, &bloques, &avant_);
    }
    ~SignauxBloques() { ::pthread_sigmask(SIG_SETMASK, &avant_, nullptr); }
    SignauxBloques(const SignauxBloques&) = delete;
    SignauxBloques& operator=(const SignauxBloques&) = delete;

private:
    sigset_t avant_;
};

}  // namespace

FichierTemporaire::FichierTemporaire(const std::string& dossier) {
    // Short, so that any name the folder accepts for the target still leaves room for it.
    chemin_ = dossier + "/.pelvaro-XXXXXX";
    int erreur = 0;
    {
        SignauxBloques bloques;
        fd_ = ::mkostemp(chemin_.data(), O_CLOEXEC);
        if (fd_ >= 0)
            place_ = armer(chemin_.c_str());
        else
            erreur = errno;
    }
    if (fd_ < 0)
        throw ErreurFichier(dossier, "impossible de créer un fichier dans le dossier « " + dossier + " » : " +
                                         RaisonSysteme(erreur) + ".");
}

FichierTemporaire::~FichierTemporaire() {
    if (fd_ >= 0) ::close(fd_);
    if (renomme_) return;
    SignauxBloques bloques;
    ::unlink(chemin_.c_str());
    desarmer(place_);
}

void FichierTemporaire::fermer(const std::string& cible) {
    int erreur = ::fsync(fd_) == 0 ? 0 : errno;
    if (::close(fd_) != 0 && erreur == 0) erreur = errno;
    fd_ = -1;
    if (erreur != 0) LeverErreurFichier(kEnregistrement, cible, RaisonSysteme(erreur));
}

void FichierTemporaire::renommerEn(const std::string& cible, const std::string& nom, bool ecraser) {
    int erreur = 0;
    {
        SignauxBloques bloques;
        const int r = ecraser ? ::rename(chemin_.c_str(), cible.c_str()) : RenommerSansEcraser(chemin_.c_str(), cible.c_str());
        if (r == 0) {
            renomme_ = true;
            desarmer(place_);
        } else {
            erreur = errno;
        }
    }
    if (erreur == EEXIST)
        LeverErreurFichier(kEnregistrement, nom,
                           "un fichier de ce nom est apparu pendant le travail ; il n'a pas été remplacé");
    if (erreur != 0) LeverErreurFichier(kEnregistrement, nom, RaisonSysteme(erreur));
}

int RenommerSansEcraser(const char* de, const char* vers, bool parLien) {
#ifdef RENAME_NOREPLACE
    if (!parLien) {
        if (::renameat2(AT_FDCWD, de, AT_FDCWD, vers, RENAME_NOREPLACE) == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
    }
#else
    (void)parLien;  // no renameat2 (the browser build's C library): link() alone
#endif
    // link() never replaces; the second name goes once the first is in place.
    if (::link(de, vers) != 0) return -1;
    ::unlink(de);
    return 0;
}

}  // namespace pelvaro
