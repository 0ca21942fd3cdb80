/*
 * Supplies the shared workbook command: a proposed file name derived from the text's path, the
 * menu item, and the save, which asks for a path and then writes the workbook through
 * EnregistrerSous.
 */
#include "ui/commun/classeur_fenetre.h"

#include <QFileInfo>

#include "export/classeur.h"
#include "ui/commun/apparence.h"
#include "ui/commun/enregistrement.h"

namespace pelvaro {

QString NomClasseur(const QString& cheminTexte, const QString& suffixe) {
    if (cheminTexte.isEmpty()) return QString();
    // completeBaseName keeps everything before the last dot: "a.b.txt" with "-x" gives
    // "a.b-x.xlsx".
    return QFileInfo(cheminTexte).completeBaseName() + suffixe + QStringLiteral(".xlsx");
}

QAction* AjouterCommandeClasseur(QMenu* fichier, const char* nom) {
    return AjouterCommande(fichier, nom, kTexteCommandeClasseur);
}

void EnregistrerEnClasseur(ServicesFenetres& services, QWidget* fenetre, const QString& nomPropose,
                           const std::u16string& reference, const std::function<void(Classeur&)>& remplir) {
    const QString chemin = ChoisirFichierSortie(services, fenetre, kFiltreClasseur, nomPropose);
    // A cancelled dialog gives an empty path, and then nothing is written.
    if (chemin.isEmpty()) return;
    EnregistrerSous(services, fenetre, chemin,
                    [&](const std::string& local) { EnregistrerClasseur(local, reference, remplir); });
}

}  // namespace pelvaro
