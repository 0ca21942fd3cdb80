/*
 * Opens a data file read-only, checks once that it is a regular file and records its size, then
 * serves positioned reads from that descriptor until destruction closes it. lireTout is lire plus
 * a check that the whole request arrived. BlocDonnees supplies a heap block that such reads fill.
 */
#include "lexique/fichier_donnees.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "fichiers/erreur_fichier.h"

namespace pelvaro {
namespace {

const char* genreNonOrdinaire(mode_t mode) {
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "c'est un périphérique, pas un fichier ordinaire";
    if (S_ISFIFO(mode)) return "c'est un tube nommé, pas un fichier ordinaire";
    if (S_ISSOCK(mode)) return "c'est une socket, pas un fichier ordinaire";
    return "ce n'est pas un fichier ordinaire";
}

}  // namespace

FichierDonnees::FichierDonnees(const std::string& chemin, const char* contexte) : chemin_(chemin), contexte_(contexte) {
    // O_NONBLOCK keeps the open from waiting on a named pipe with no writer; the type check below
    // then refuses the pipe.
    fd_ = ::open(chemin.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) LeverErreurFichier(contexte, chemin, RaisonSysteme(errno));
    struct stat st {};
    const bool lu = ::fstat(fd_, &st) == 0;
    // errno is saved before close, which may overwrite it.
    const int erreur = errno;
    if (!lu || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        if (!lu) LeverErreurFichier(contexte, chemin, RaisonSysteme(erreur));
        if (S_ISDIR(st.st_mode)) LeverErreurFichier(contexte, chemin, RaisonSysteme(EISDIR));
        LeverErreurFichier(contexte, chemin, genreNonOrdinaire(st.st_mode));
    }
    // A negative st_size is clamped to 0.
    taille_ = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
}

FichierDonnees::~FichierDonnees() {
    ::close(fd_);
}

std::size_t FichierDonnees::lire(std::uint64_t position, char* dest, std::size_t n) const {
    std::size_t lus = 0;
    while (lus < n) {
        // Each pread asks for at most 2^30 bytes, so a 3 GiB request takes at least three calls.
        const std::size_t morceau = std::min<std::size_t>(n - lus, std::size_t{1} << 30);
        const ssize_t r = ::pread(fd_, dest + lus, morceau, static_cast<off_t>(position + lus));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) LeverErreurFichier(contexte_, chemin_, RaisonSysteme(errno));
        // A return of 0 means end of file: the short count is returned, and lireTout turns it into
        // an error.
        if (r == 0) break;
        lus += static_cast<std::size_t>(r);
    }
    return lus;
}

void FichierDonnees::lireTout(std::uint64_t position, char* dest, std::size_t n) const {
    if (lire(position, dest, n) != n)
        LeverErreurFichier(contexte_, chemin_, "le fichier a été raccourci pendant sa lecture");
}

std::shared_ptr<char> BlocDonnees(std::size_t taille) {
    // At least one byte is allocated, so a zero size still yields a non-null block; the deleter
    // matches new[].
    return std::shared_ptr<char>(new char[std::max<std::size_t>(taille, 1)], std::default_delete<char[]>());
}

}  // namespace pelvaro
