// The temporary file of a save, beside its target. It is removed when the save fails, and also
// when the program is ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT while it exists. While it
// exists SIGXFSZ is ignored (when nobody set it), so that a write past the file-size limit
// fails with EFBIG and is reported instead of killing the program.
#pragma once

#include <string>

namespace pelvaro {

class FichierTemporaire {
public:
    // Creates it in `dossier` under a short hidden name. Throws ErreurFichier naming the folder.
    explicit FichierTemporaire(const std::string& dossier);
    ~FichierTemporaire();
    FichierTemporaire(const FichierTemporaire&) = delete;
    FichierTemporaire& operator=(const FichierTemporaire&) = delete;

    int fd() const { return fd_; }

    // Flushes it to disk and closes it; errors name `cible`.
    void fermer(const std::string& cible);
    // Puts it in place of `cible` (same folder); errors name `nom`. Unless `ecraser`, fails
    // when anything (a file, a link) is at `cible` at that moment, and replaces nothing.
    void renommerEn(const std::string& cible, const std::string& nom, bool ecraser = true);

private:
    std::string chemin_;
    int fd_ = -1;
    int place_ = -1;  // its slot for the signal handler, or -1
    bool renomme_ = false;
};

// rename() that fails with EEXIST when `vers` exists (a link counts, and is not followed).
// Uses renameat2(RENAME_NOREPLACE), or link() then unlink() where the file system lacks it;
// `parLien` takes the second way directly (tests). Returns 0 or -1 with errno set.
int RenommerSansEcraser(const char* de, const char* vers, bool parLien = false);

}  // namespace pelvaro
