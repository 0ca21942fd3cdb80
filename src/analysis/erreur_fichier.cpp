/*
 * Turns errno values into short French reasons and throws file errors whose message joins an
 * action, the path and a reason.
 */
#include "analysis/erreur_fichier.h"

#include <cerrno>
#include <cstring>

namespace pelvaro {

std::string RaisonSysteme(int numeroErreur) {
    switch (numeroErreur) {
    case ENOENT: return "le fichier ou le dossier n'existe pas";
    case ENOTDIR: return "un élément du chemin n'est pas un dossier";
    case EACCES:
    // EACCES and EPERM give the same reason.
    case EPERM: return "accès refusé";
    case EISDIR: return "c'est un dossier";
    case EROFS: return "le support est en lecture seule";
    case ENOSPC: return "le disque est plein";
    case EDQUOT: return "le quota du disque est atteint";
    case ENAMETOOLONG: return "le nom est trop long";
    case ELOOP: return "trop de niveaux de liens symboliques";
    case ETXTBSY: return "le fichier est en cours d'exécution";
    case EMFILE:
    case ENFILE: return "trop de fichiers sont ouverts";
    case ENOMEM: return "la mémoire est insuffisante";
    case EFBIG: return "le fichier est trop grand";
    case EIO: return "erreur d'entrée-sortie du support";
    case EBUSY: return "le fichier est occupé";
    case EXDEV: return "le dossier est sur un autre support";
    // Any other code gives its number and the C library's own text from strerror.
    default: return "erreur système n° " + std::to_string(numeroErreur) + " (" + std::strerror(numeroErreur) + ")";
    }
}

void LeverErreurFichier(const std::string& action, const std::string& chemin, const std::string& raison) {
    // Example: action "impossible de lire", path "a.txt" and reason "accès refusé" give
    // "impossible de lire « a.txt » : accès refusé.".
    throw ErreurFichier(chemin, action + " « " + chemin + " » : " + raison + ".");
}

}  // namespace pelvaro
