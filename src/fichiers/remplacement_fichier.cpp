#include "fichiers/remplacement_fichier.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fichiers/erreur_fichier.h"
#include "fichiers/temporaire.h"

namespace pelvaro {
namespace {

const char* const kEnregistrement = "Impossible d'enregistrer le fichier";

// The file-creation mask, read once before main, while the program has a single thread:
// reading it with umask() means changing it for a moment, which races with other threads.
mode_t lireMasque() {
    std::ifstream etat("/proc/self/status");
    std::string ligne;
    while (std::getline(etat, ligne)) {
        if (ligne.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(ligne.substr(6), nullptr, 8));
    }
    const mode_t masque = ::umask(022);
    ::umask(masque);
    return masque;
}
const mode_t kMasque = lireMasque();

// Buffered writes to a temporary file descriptor.
class SortieFichier : public SortieOctets {
public:
    SortieFichier(int fd, const std::string& chemin) : fd_(fd), chemin_(chemin) { tampon_.reserve(kTaille); }

    void ecrire(std::string_view octets) override {
        if (tampon_.size() + octets.size() > kTaille) vider();
        if (octets.size() >= kTaille)
            ecrireTout(octets);
        else
            tampon_.append(octets);
    }

    void vider() {
        ecrireTout(tampon_);
        tampon_.clear();
    }

private:
    static constexpr std::size_t kTaille = 1 << 16;

    void ecrireTout(std::string_view octets) {
        while (!octets.empty()) {
            const ssize_t r = ::write(fd_, octets.data(), octets.size());
            if (r < 0) {
                if (errno == EINTR) continue;
                LeverErreurFichier(kEnregistrement, chemin_, RaisonSysteme(errno));
            }
            octets.remove_prefix(static_cast<std::size_t>(r));
        }
    }

    int fd_;
    const std::string& chemin_;
    std::string tampon_;
};

std::string dossierDe(const std::string& chemin) {
    const std::string dossier = std::filesystem::path(chemin).parent_path().string();
    return dossier.empty() ? "." : dossier;
}

// Follows the symbolic links of the last component, as an editor saving through a link does;
// the folders on the way are left to the system. `nom` is the user's path, for messages.
// `flux` is set when the way passes through a process's open files (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N): what is there is a stream of the program, whatever it leads to.
bool estFlux(const std::string& chemin) {
    return chemin.rfind("/proc/", 0) == 0 || chemin.rfind("/dev/fd/", 0) == 0 || chemin == "/dev/stdin" ||
           chemin == "/dev/stdout" || chemin == "/dev/stderr";
}

std::string suivreLiens(const std::string& nom, bool* flux = nullptr) {
    std::string chemin = nom;
    for (int sauts = 0; sauts <= 40; ++sauts) {
        if (flux && estFlux(chemin)) *flux = true;
        struct stat st {};
        if (::lstat(chemin.c_str(), &st) != 0) {
            if (errno == ENOENT) return chemin;  // a new file, or what a dangling link names
            LeverErreurFichier(kEnregistrement, nom, RaisonSysteme(errno));
        }
        if (!S_ISLNK(st.st_mode)) return chemin;
        char vise[PATH_MAX];
        const ssize_t n = ::readlink(chemin.c_str(), vise, sizeof vise);
        if (n < 0) LeverErreurFichier(kEnregistrement, nom, RaisonSysteme(errno));
        if (static_cast<std::size_t>(n) >= sizeof vise) LeverErreurFichier(kEnregistrement, nom, RaisonSysteme(ENAMETOOLONG));
        const std::string cible(vise, static_cast<std::size_t>(n));
        chemin = cible.front() == '/' ? cible : dossierDe(chemin) + "/" + cible;
    }
    LeverErreurFichier(kEnregistrement, nom, RaisonSysteme(ELOOP));
}

const char* genreNonOrdinaire(mode_t mode) {
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "c'est un périphérique, pas un fichier ordinaire";
    if (S_ISFIFO(mode)) return "c'est un tube nommé, pas un fichier ordinaire";
    if (S_ISSOCK(mode)) return "c'est une socket, pas un fichier ordinaire";
    return "ce n'est pas un fichier ordinaire";
}

// What a save needs to know about its target before it writes anything.
struct Cible {
    std::string chemin;  // links followed
    bool existe = false;
    struct stat etat {};
};

Cible examiner(const std::string& nom) {
    if (std::filesystem::path(nom).filename().empty())
        LeverErreurFichier(kEnregistrement, nom, "le nom du fichier est vide");
    Cible c;
    bool flux = false;
    c.chemin = suivreLiens(nom, &flux);
    if (flux) LeverErreurFichier(kEnregistrement, nom, "c'est un flux ouvert du programme, pas un fichier ordinaire");
    if (::stat(c.chemin.c_str(), &c.etat) == 0) {
        c.existe = true;
        if (S_ISDIR(c.etat.st_mode)) LeverErreurFichier(kEnregistrement, nom, RaisonSysteme(EISDIR));
        if (!S_ISREG(c.etat.st_mode)) LeverErreurFichier(kEnregistrement, nom, genreNonOrdinaire(c.etat.st_mode));
        // Replacing only needs the folder's rights; a file protected against writing is the
        // user's own protection, and editors respect it too.
        const bool protege = (c.etat.st_mode & 0222) == 0 || (::access(c.chemin.c_str(), W_OK) != 0 && errno == EACCES);
        if (protege) throw ErreurFichier(nom, "le fichier « " + nom + " » est en lecture seule.");
    } else if (errno != ENOENT) {
        LeverErreurFichier(kEnregistrement, nom, RaisonSysteme(errno));
    }
    struct stat dossier {};
    if (::stat(dossierDe(c.chemin).c_str(), &dossier) != 0) LeverErreurFichier(kEnregistrement, nom, RaisonSysteme(errno));
    if (!S_ISDIR(dossier.st_mode)) LeverErreurFichier(kEnregistrement, nom, RaisonSysteme(ENOTDIR));
    return c;
}

// mkstemp makes the file private; give it the rights an ordinary new file would have, or the
// rights and owner of the file it replaces (owner and group only where the user may set them).
void donnerDroits(int fd, const std::string& nom, const Cible& c) {
    mode_t droits = 0666 & ~kMasque;
    if (c.existe) {
        droits = c.etat.st_mode & 07777;
        if (::fchown(fd, c.etat.st_uid, c.etat.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), c.etat.st_gid);
    }
    if (::fchmod(fd, droits) != 0) LeverErreurFichier(kEnregistrement, nom, RaisonSysteme(errno));
}

}  // namespace

bool FichierExiste(const std::string& chemin) {
    struct stat st {};
    if (::lstat(chemin.c_str(), &st) != 0) return false;
    if (!S_ISLNK(st.st_mode)) return !S_ISDIR(st.st_mode);
    return !(::stat(chemin.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

std::string CibleEffective(const std::string& chemin) {
    std::string cible;
    try {
        cible = suivreLiens(chemin);
    } catch (const ErreurFichier&) {
        cible = chemin;
    }
    const std::filesystem::path p(cible);
    char dossier[PATH_MAX];
    if (::realpath(dossierDe(cible).c_str(), dossier)) return (std::filesystem::path(dossier) / p.filename()).string();
    std::error_code ec;
    const auto absolu = std::filesystem::weakly_canonical(std::filesystem::absolute(p), ec);
    return ec ? cible : absolu.string();
}

void VerifierCible(const std::string& chemin) { examiner(chemin); }

IdentiteFichier IdentiteDe(const std::string& chemin) {
    std::string cible;
    try {
        cible = suivreLiens(chemin);
    } catch (const ErreurFichier&) {
        cible = chemin;
    }
    IdentiteFichier id;
    struct stat st {};
    if (::stat(cible.c_str(), &st) != 0) {
        if (::stat(dossierDe(cible).c_str(), &st) != 0) return id;
        id.nom = std::filesystem::path(cible).filename().string();
    }
    id.appareil = st.st_dev;
    id.inode = st.st_ino;
    id.valide = true;
    return id;
}

Remplacement::Remplacement(const std::string& chemin, bool ecraser) : nom_(chemin), ecraser_(ecraser) {
    const Cible cible = examiner(chemin);
    if (!ecraser && (cible.existe || FichierExiste(chemin))) LeverErreurFichier(kEnregistrement, nom_, "le fichier existe déjà");
    // Without leave to replace, only the name itself is taken: a link there is no way in.
    cible_ = ecraser ? cible.chemin : chemin;
    temporaire_ = std::make_unique<FichierTemporaire>(dossierDe(cible_));
    donnerDroits(temporaire_->fd(), nom_, cible);
}

Remplacement::~Remplacement() = default;

void Remplacement::ecrire(const std::function<void(SortieOctets&)>& ecrire) {
    SortieFichier sortie(temporaire_->fd(), nom_);
    ecrire(sortie);
    sortie.vider();
    temporaire_->fermer(nom_);
}

void Remplacement::installer() { temporaire_->renommerEn(cible_, nom_, ecraser_); }

void RemplacerFichier(const std::string& chemin, const std::function<void(SortieOctets&)>& ecrire) {
    Remplacement remplacement(chemin);
    remplacement.ecrire(ecrire);
    remplacement.installer();
}

}  // namespace pelvaro
