// Replacing a file safely: the new content is written beside the target, flushed to disk,
// then renamed over it. On any failure the old file is untouched and nothing is left behind.
#pragma once

#include <functional>
#include <string>

#include "export/sortie_octets.h"

namespace pelvaro {

// True when a regular file (not a folder) exists at the path.
bool FichierExiste(const std::string& chemin);

// Calls `ecrire` with a sink, then puts what it wrote at `chemin`, replacing any file there.
// Throws ErreurFichier with a French message naming the path and the reason; an exception
// from `ecrire` is passed on, with the same guarantee.
void RemplacerFichier(const std::string& chemin, const std::function<void(SortieOctets&)>& ecrire);

}  // namespace pelvaro
