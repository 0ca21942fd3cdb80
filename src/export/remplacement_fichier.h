// Replacing a file safely: the new content is written beside the target, flushed to disk,
// then renamed over it. On any failure the old file is untouched and nothing is left behind,
// even when the program is interrupted (SIGINT, SIGTERM, SIGHUP).
#pragma once

#include <functional>
#include <string>

#include "export/sortie_octets.h"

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

// Calls `ecrire` with a sink, then puts what it wrote at `chemin`, replacing any file there. A
// symbolic link is followed and the file it names is replaced, in that file's folder; the new
// file keeps the old one's rights, and its owner where the user may set it. Throws ErreurFichier
// with a French message naming the path and the reason; an exception from `ecrire` is passed
// on, with the same guarantee.
void RemplacerFichier(const std::string& chemin, const std::function<void(SortieOctets&)>& ecrire);

}  // namespace pelvaro
