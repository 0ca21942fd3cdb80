#include "ui/commun/enregistrement.h"

#include <QFile>

#include "analysis/erreur_fichier.h"
#include "export/remplacement_fichier.h"
#include "ui/commun/services.h"

namespace pelvaro {

std::string CheminLocal(const QString& chemin) { return QFile::encodeName(chemin).toStdString(); }

QString ChoisirFichierSortie(ServicesFenetres& services, QWidget* fenetre, const QString& filtre,
                             const QString& nomPropose) {
    const QString chemin = services.choisirFichierEnregistrer(fenetre, filtre, nomPropose);
    if (chemin.isEmpty()) return QString();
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
        services.sablier(fenetre, false);
        services.afficherMessage(fenetre, QString::fromStdString(e.what()));
        return;
    }
    RetenirDossierDialogues(chemin);
    services.ceder();
    services.sablier(fenetre, false);
    services.afficherMessage(fenetre, QStringLiteral("L'enregistrement est terminé."));
}

}  // namespace pelvaro
