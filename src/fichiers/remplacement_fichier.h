// Replacing a file safely: the new content is written beside the target, flushed to disk,
// then renamed over it. On any failure the old file is untouched and nothing is left behind,
// even when the program is interrupted (SIGINT, SIGTERM, SIGHUP).
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

#include "fichiers/sortie_octets.h"

namespace pelvaro {

// True when something a save would have to replace is at the path: a file, or a symbolic link,
// even one that names nothing. A folder, or a link to one, does not count.
bool FichierExiste(const std::string& chemin);

// The file a save to `chemin` writes, as an absolute path: symbolic links followed as a save
// follows them, the folder resolved. Two paths name the same file when these are equal.
std::string CibleEffective(const std::string& chemin);

// Throws the ErreurFichier a save to `chemin` would end with before writing anything: the
// target is not a regular file (folder, device, FIFO, socket), is read-only, its folder does not
// exist, its links loop. Lets a caller refuse at once rather than after a long job.
void VerifierCible(const std::string& chemin);

// What names one file, for comparing two paths without spelling them out (a working folder
// deeper than PATH_MAX has no absolute spelling): the device and inode of the file when it
// exists, else those of its folder and its name. Links are followed as a save follows them.
struct IdentiteFichier {
    dev_t appareil = 0;
    ino_t inode = 0;
    std::string nom;  // empty when the file exists
    bool valide = false;  // false when neither the file nor its folder can be examined
    bool operator==(const IdentiteFichier&) const = default;
};
IdentiteFichier IdentiteDe(const std::string& chemin);

class FichierTemporaire;

// A save in three steps, for callers that must know early that it can be done, or that write
// several files all or none: the constructor examines the target (as VerifierCible) and creates
// the temporary file beside it at once; ecrire() fills, flushes and closes it; installer() puts
// it in place. Until installer() succeeds the old file is untouched, and the destructor removes
// the temporary file. Without `ecraser`, a target that exists is refused at once, and one that
// appears before installer() (a file, a link) is neither replaced nor followed.
class Remplacement {
public:
    Remplacement(const std::string& chemin, bool ecraser = true);
    ~Remplacement();
    Remplacement(const Remplacement&) = delete;
    Remplacement& operator=(const Remplacement&) = delete;

    void ecrire(const std::function<void(SortieOctets&)>& ecrire);
    void installer();
    const std::string& chemin() const { return nom_; }

private:
    std::string nom_;     // as the user gave it, for messages
    std::string cible_;   // links followed
    bool ecraser_;
    std::unique_ptr<FichierTemporaire> temporaire_;
};

// Calls `ecrire` with a sink, then puts what it wrote at `chemin`, replacing any file there. A
// symbolic link is followed and the file it names is replaced, in that file's folder; the new
// file keeps the old one's rights, and its owner where the user may set it. Throws ErreurFichier
// with a French message naming the path and the reason; an exception from `ecrire` is passed
// on, with the same guarantee.
void RemplacerFichier(const std::string& chemin, const std::function<void(SortieOctets&)>& ecrire);

}  // namespace pelvaro
