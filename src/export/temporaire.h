// The temporary file of a save, beside its target. It is removed when the save fails, and also
// when the program is ended by SIGINT, SIGTERM or SIGHUP while it exists.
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
    // Puts it in place of `cible` (same folder); errors name `nom`.
    void renommerEn(const std::string& cible, const std::string& nom);

private:
    std::string chemin_;
    int fd_ = -1;
    int place_ = -1;  // its slot for the signal handler, or -1
    bool renomme_ = false;
};

}  // namespace pelvaro
