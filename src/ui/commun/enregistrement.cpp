/*
 * Chooses where a window saves, then runs the save. ChoisirFichierSortie asks the services for a
 * path, adds a missing extension, refuses the window's open text and asks before replacing an
 * existing file. EnregistrerSous then runs the writer on the local form of that path while the
 * hourglass shows. Callers pass the first result to the second and stop on an empty path. The open
 * text is found through the kProprieteTexteOuvert property on the window or on one of its parents.
 */
#include "ui/commun/enregistrement.h"

#include <QFile>
#include <QWidget>
#include <algorithm>

#include "fichiers/erreur_fichier.h"
#include "fichiers/remplacement_fichier.h"
#include "ui/commun/services.h"

namespace pelvaro {

// QFile::encodeName gives the 8-bit form Qt uses for file names on this system, which the
// std::string file functions take.
std::string CheminLocal(const QString& chemin) { return QFile::encodeName(chemin).toStdString(); }

namespace {

// The open text of `fenetre` or of the first window around it that names one.
QString texteOuvert(const QWidget* fenetre) {
    // Climbs the parent chain, so a dialog or child window inside a text's window finds that
    // window's text. With no such property anywhere up the chain, the result is empty.
    for (const QWidget* w = fenetre; w; w = w->parentWidget()) {
        const QString chemin = w->property(kProprieteTexteOuvert).toString();
        if (!chemin.isEmpty()) return chemin;
    }
    return QString();
}

// Whether `chemin` is the file `texte` (same device and inode: any spelling, any link).
bool estLeTexte(const QString& chemin, const QString& texte) {
    if (texte.isEmpty()) return false;
    const IdentiteFichier cible = IdentiteDe(CheminLocal(chemin));
    // The files are compared by identity rather than by spelling. When IdentiteDe reports the
    // chosen path invalid, the answer is false and the save goes on.
    return cible.valide && cible.nom.empty() && cible == IdentiteDe(CheminLocal(texte));
}

}  // namespace

QString ChoisirFichierSortie(ServicesFenetres& services, QWidget* fenetre, const QString& filtre,
                             const QString& nomPropose, const QStringList& extensions) {
    QString chemin = services.choisirFichierEnregistrer(fenetre, filtre, nomPropose);
    if (chemin.isEmpty()) return QString();
    // Example: with {".png", ".svg"}, "carte.PNG" stays as it is and "carte" becomes "carte.png".
    // The open-text check and the existence test that follow both see the completed name.
    const bool connue = std::any_of(extensions.begin(), extensions.end(),
                                    [&chemin](const QString& e) { return chemin.endsWith(e, Qt::CaseInsensitive); });
    if (!extensions.isEmpty() && !connue) chemin += extensions.first();
    // The open text is refused before any question, so the user is never asked to replace it.
    if (estLeTexte(chemin, texteOuvert(fenetre))) {
        services.afficherMessage(fenetre, QStringLiteral("Impossible d'enregistrer le fichier « ") + chemin +
                                              QStringLiteral(" » : c'est le texte ouvert, qui ne sera pas remplacé."));
        return QString();
    }
    if (FichierExiste(CheminLocal(chemin))) {
        // After Yes the old file stays until the new one is complete (safe replacement).
        const QString question = chemin + QStringLiteral(" existe.\r\nDésirez-vous l'écraser?");
        if (services.demanderOuiNon(fenetre, question, QStringLiteral("Fichier existant")) == Reponse::Non)
            return QString();
    }
    return chemin;
}

void EnregistrerSous(ServicesFenetres& services, QWidget* fenetre, const QString& chemin,
                     const std::function<void(const std::string&)>& ecrire) {
    services.sablier(fenetre, true);
    try {
        ecrire(CheminLocal(chemin));
    } catch (const ErreurFichier& e) {
        // The hourglass is cleared before the error message, so the message box shows with the
        // normal pointer.
        services.sablier(fenetre, false);
        services.afficherMessage(fenetre, QString::fromStdString(e.what()));
        return;
    }
    // The folder is remembered only when the writer did not throw, so a failed save leaves the
    // dialogs' starting folder as it was.
    RetenirDossierDialogues(chemin);
    // Lets pending events such as repaints run before the pointer comes back and the completion
    // message appears.
    services.ceder();
    services.sablier(fenetre, false);
    services.afficherMessage(fenetre, QStringLiteral("L'enregistrement est terminé."));
}

}  // namespace pelvaro
