#include "ui/commun/services_qt.h"

#include "ui/commun/dialogue_fichiers.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace pelvaro {

QList<EntreeFiltre> DecouperFiltre(const QString& filtre) {
    const QStringList parties = filtre.split(QLatin1Char('|'));
    QList<EntreeFiltre> entrees;
    for (qsizetype i = 0; i + 1 < parties.size(); i += 2) entrees.append({parties[i], parties[i + 1]});
    return entrees;
}

namespace {

// Qt's own dialog (not the desktop's), so that it follows the French translation, matches
// names in any case, adds no extension and asks no question of its own.
QString choisirFichier(QWidget* parent, const QString& filtre, const QString& depart, QFileDialog::AcceptMode mode) {
    QFileDialog dialogue(parent);
    PreparerDialogueFichiers(dialogue);
    dialogue.setAcceptMode(mode);
    dialogue.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialogue.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite |
                        QFileDialog::HideNameFilterDetails);
    // The dialog matches patterns in any case; it also puts the pattern's extension on the
    // proposed name when the filter changes, so the pattern is the plain lower-case one.
    QStringList filtres;
    for (const EntreeFiltre& e : DecouperFiltre(filtre))
        filtres << e.description + QStringLiteral(" (") + e.motif.toLower() + QLatin1Char(')');
    dialogue.setNameFilters(filtres);
    if (!filtres.isEmpty()) dialogue.selectNameFilter(filtres.first());
    // The name last: choosing a filter rewrites the extension of the name already there.
    if (const QFileInfo place(depart); place.isDir()) {
        dialogue.setDirectory(depart);
    } else {
        dialogue.setDirectory(place.absolutePath());
        dialogue.selectFile(place.fileName());
    }
    if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty()) return QString();
    return dialogue.selectedFiles().first();
}

// Texts may hold CR LF; a label shows a line break for LF alone.
QString pourAffichage(QString texte) { return texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

QString titreOuProgramme(const QString& titre) {
    return titre.isEmpty() ? QApplication::applicationDisplayName() : titre;
}

}  // namespace

QString ServicesQt::dialogueOuvrir(QWidget* parent, const QString& filtre, const QString& depart) {
    return choisirFichier(parent, filtre, depart, QFileDialog::AcceptOpen);
}

QString ServicesQt::dialogueEnregistrer(QWidget* parent, const QString& filtre, const QString& depart) {
    return choisirFichier(parent, filtre, depart, QFileDialog::AcceptSave);
}

Reponse ServicesQt::demanderOuiNon(QWidget* parent, const QString& texte, const QString& titre) {
    QMessageBox boite(QMessageBox::NoIcon, titreOuProgramme(titre), pourAffichage(texte),
                      QMessageBox::Yes | QMessageBox::No,
                      parent);
    boite.setDefaultButton(QMessageBox::Yes);
    return boite.exec() == QMessageBox::Yes ? Reponse::Oui : Reponse::Non;
}

void ServicesQt::afficherMessage(QWidget* parent, const QString& texte, const QString& titre) {
    QMessageBox boite(QMessageBox::NoIcon, titreOuProgramme(titre), pourAffichage(texte), QMessageBox::Ok, parent);
    boite.exec();
}

std::optional<QString> ServicesQt::demanderTexte(QWidget* parent, const QString& question, const QString& titre,
                                                 const QString& valeur) {
    bool ok = false;
    const QString texte = QInputDialog::getText(parent, titreOuProgramme(titre), question, QLineEdit::Normal, valeur, &ok);
    if (!ok) return std::nullopt;
    return texte;
}

void ServicesQt::sablier(QWidget* fenetre, bool actif) {
    if (actif)
        fenetre->setCursor(Qt::WaitCursor);
    else
        fenetre->unsetCursor();
}

void ServicesQt::ceder() { QCoreApplication::processEvents(); }

}  // namespace pelvaro
