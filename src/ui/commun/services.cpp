/*
 * Holds the parts of ServicesFenetres that are not virtual, and the helpers around them. The
 * dialogs' starting folder lives in QSettings, and both choosing methods build their starting
 * place from it before calling the virtual dialogs.
 */
#include "ui/commun/services.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace pelvaro {
namespace {

const QString kCleDossier = QStringLiteral("dialogues/dossier");

QString nomDeBase(const QString& cheminTexte) {
    // completeBaseName keeps everything before the last dot: "iliade.v2.txt" gives "iliade.v2".
    return cheminTexte.isEmpty() ? QString() : QFileInfo(cheminTexte).completeBaseName();
}

}  // namespace

QString DossierDialogues() {
    const QString dossier = QSettings().value(kCleDossier).toString();
    // A folder removed or unmounted since is no place to start.
    return !dossier.isEmpty() && QFileInfo(dossier).isDir() ? dossier : QDir::homePath();
}

void RetenirDossierDialogues(const QString& cheminChoisi) {
    // Only the folder is kept: "/home/u/iliade.txt" gives "/home/u".
    QSettings().setValue(kCleDossier, QFileInfo(cheminChoisi).absolutePath());
}

QString NomListeFormes(const QString& cheminTexte) {
    const QString base = nomDeBase(cheminTexte);
    return base.isEmpty() ? QString() : base + QStringLiteral(".xls");
}

QString NomListeCodes(const QString& cheminTexte) {
    const QString base = nomDeBase(cheminTexte);
    return base.isEmpty() ? QString() : base + QStringLiteral("-codes.txt");
}

QString ServicesFenetres::choisirFichierOuvrir(QWidget* parent, const QString& filtre) {
    return dialogueOuvrir(parent, filtre, DossierDialogues());
}

QString ServicesFenetres::choisirFichierEnregistrer(QWidget* parent, const QString& filtre,
                                                    const QString& nomPropose) {
    QString depart = DossierDialogues();
    // With a proposed name, dialogueEnregistrer receives the path of a file in the folder rather
    // than the folder itself.
    if (!nomPropose.isEmpty()) depart = QDir(depart).filePath(nomPropose);
    return dialogueEnregistrer(parent, filtre, depart);
}

}  // namespace pelvaro
