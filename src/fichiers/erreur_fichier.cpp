/*
 * Turns errno values into short French reasons, and throws file errors whose message joins an
 * action, the quoted path and that reason.
 */
#include "fichiers/erreur_fichier.h"

#include <cerrno>

namespace pelvaro {

// Any value not listed falls to the default, so every errno yields a non-empty reason.
std::string RaisonSysteme(int numeroErreur) {
    switch (numeroErreur) {
    case ENOENT: return "le fichier ou le dossier n'existe pas";
    case ENOTDIR: return "un élément du chemin n'est pas un dossier";
    // EACCES and EPERM, like the other pairs grouped below, yield the same text, so the message
    // does not tell them apart.
    case EACCES:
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
    case EBADF: return "le descripteur de fichier est fermé ou ne permet pas cette opération";
    case EAGAIN: return "rien n'est prêt et le flux est en mode non bloquant";
    case ENXIO: return "aucun périphérique ni lecteur ne répond (socket, tube sans lecteur, pas de terminal)";
    case ENODEV: return "le périphérique n'existe pas";
    case ENOTTY: return "ce n'est pas un terminal";
    case EPIPE: return "le tube est fermé de l'autre côté";
    case ESPIPE: return "ce flux ne permet pas de se déplacer";
    case EINVAL: return "opération refusée sur ce fichier";
    case EEXIST: return "le fichier existe déjà";
    case ENOTEMPTY: return "le dossier n'est pas vide";
    case EMLINK: return "trop de liens";
    case EOVERFLOW: return "le fichier est trop grand pour cette opération";
    case ENOTSOCK:
    case EOPNOTSUPP: return "opération impossible sur ce genre de fichier";
    case ECONNRESET:
    case ECONNREFUSED:
    case ENOTCONN: return "la connexion est fermée";
    case ETIMEDOUT: return "le délai d'attente est dépassé";
    case ESTALE: return "le fichier n'est plus accessible sur le support réseau";
    case EINTR: return "l'opération a été interrompue";
    case ENOLCK: return "aucun verrou n'est disponible";
    // No English: a number the user can report.
    default: return "erreur système n° " + std::to_string(numeroErreur);
    }
}

void LeverErreurFichier(const std::string& action, const std::string& chemin, const std::string& raison) {
    // Example: action "Impossible d'enregistrer le fichier", path a.txt and reason "accès refusé"
    // give "Impossible d'enregistrer le fichier « a.txt » : accès refusé." The path is also stored
    // unchanged in the exception for callers.
    throw ErreurFichier(chemin, action + " « " + chemin + " » : " + raison + ".");
}

}  // namespace pelvaro
