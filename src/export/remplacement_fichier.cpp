/*
 * Replaces a file by writing the new bytes into a temporary file in the same directory, syncing
 * and closing it, then renaming it over the target, so a failure at any step leaves the old file.
 * RemplacerFichier fixes the order: checks, temporary file, permissions, a buffered sink handed to
 * the callback, flush, fsync and close, rename. FichierTemporaire's destructor closes and unlinks
 * whatever was not renamed, including when an exception leaves early. Every failure is raised
 * through LeverErreurFichier with the target path.
 */
#include "export/remplacement_fichier.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "analysis/erreur_fichier.h"

namespace pelvaro {
namespace {

const char* const kEnregistrement = "Impossible d'enregistrer le fichier";

// Buffered writes to a temporary file descriptor.
class SortieFichier : public SortieOctets {
public:
    // `chemin_` is a reference, so the sink must not outlive the caller's path string.
    SortieFichier(int fd, const std::string& chemin) : fd_(fd), chemin_(chemin) { tampon_.reserve(kTaille); }

    void ecrire(std::string_view octets) override {
        // Example: with 60000 bytes buffered, 10000 more flush the buffer before being appended; a
        // block of 64 KiB or more is written directly after that flush, so the order of bytes is
        // kept.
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
            // write may take fewer bytes than asked, so the loop goes on with the rest; an
            // interrupted call is simply retried.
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

// The temporary file: removed unless it was renamed over the target.
class FichierTemporaire {
public:
    explicit FichierTemporaire(const std::string& cible) {
        const std::filesystem::path p(cible);
        // ".name.XXXXXX" beside the target keeps the rename on one file system; mkstemp replaces
        // the X's in place, so `chemin_` then holds the real name.
        chemin_ = (p.parent_path() / ("." + p.filename().string() + ".XXXXXX")).string();
        fd_ = ::mkstemp(chemin_.data());
        if (fd_ < 0) LeverErreurFichier(kEnregistrement, cible, RaisonSysteme(errno));
    }
    ~FichierTemporaire() {
        if (fd_ >= 0) ::close(fd_);
        if (!chemin_.empty()) ::unlink(chemin_.c_str());
    }
    FichierTemporaire(const FichierTemporaire&) = delete;
    FichierTemporaire& operator=(const FichierTemporaire&) = delete;

    int fd() const { return fd_; }

    void fermer(const std::string& cible) {
        // `fd_` is set to -1 before fsync and close, so the destructor never closes it twice, even
        // when one of them fails and throws.
        const int fd = fd_;
        fd_ = -1;
        if (::fsync(fd) != 0 || ::close(fd) != 0) LeverErreurFichier(kEnregistrement, cible, RaisonSysteme(errno));
    }

    void renommerEn(const std::string& cible) {
        if (::rename(chemin_.c_str(), cible.c_str()) != 0) LeverErreurFichier(kEnregistrement, cible, RaisonSysteme(errno));
        // Cleared once the rename succeeds, so the destructor does not unlink the new target.
        chemin_.clear();
    }

private:
    std::string chemin_;
    int fd_ = -1;
};

// mkstemp makes the file private; give it the rights an ordinary new file would have, or
// those of the file it replaces (`existant`, when there is one).
void donnerDroits(int fd, const std::string& cible, const struct stat* existant) {
    mode_t droits;
    if (existant) {
        // The mode bits of the old file are kept, setuid, setgid and sticky included; its owner is
        // not.
        droits = existant->st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is set to 0 and restored at once; with
        // 022 the new file gets 0644.
        const mode_t masque = ::umask(0);
        ::umask(masque);
        droits = 0666 & ~masque;
    }
    if (::fchmod(fd, droits) != 0) LeverErreurFichier(kEnregistrement, cible, RaisonSysteme(errno));
}

}  // namespace

bool FichierExiste(const std::string& chemin) {
    struct stat st {};
    // A directory does not count as an existing file.
    return ::stat(chemin.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void RemplacerFichier(const std::string& chemin, const std::function<void(SortieOctets&)>& ecrire) {
    struct stat st {};
    const bool existe = ::stat(chemin.c_str(), &st) == 0;
    if (existe && S_ISDIR(st.st_mode)) LeverErreurFichier(kEnregistrement, chemin, RaisonSysteme(EISDIR));
    // A path ending in a separator has no file name, so no temporary name could be built beside
    // it.
    if (std::filesystem::path(chemin).filename().empty())
        LeverErreurFichier(kEnregistrement, chemin, "le nom du fichier est vide");

    FichierTemporaire temporaire(chemin);
    // The old file's mode comes from the stat taken before anything was written.
    donnerDroits(temporaire.fd(), chemin, existe ? &st : nullptr);
    SortieFichier sortie(temporaire.fd(), chemin);
    ecrire(sortie);
    // The buffered tail is written before fsync, so those bytes are synced too.
    sortie.vider();
    temporaire.fermer(chemin);
    temporaire.renommerEn(chemin);
}

}  // namespace pelvaro
