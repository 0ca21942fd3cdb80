// "Fichier > Enregistrer en classeur (.xlsx)…", shared by the vocabulary, concordance and
// statistics windows: the save dialog in the remembered folder with a proposed name, the
// "Fichier existant" question, then the workbook written under the hourglass.
#pragma once

#include <QString>
#include <functional>
#include <string>

class QAction;
class QMenu;
class QWidget;

namespace pelvaro {

class Classeur;
class ServicesFenetres;

inline constexpr const char* kNomCommandeClasseur = "enregistrerClasseur";
inline const QString kTexteCommandeClasseur = QStringLiteral("Enregistrer en &classeur (.xlsx)…");
inline const QString kFiltreClasseur = QStringLiteral("Classeurs Excel (*.XLSX)|*.XLSX");

// "iliade.txt" and "-concordance" give "iliade-concordance.xlsx"; no text gives no name.
QString NomClasseur(const QString& cheminTexte, const QString& suffixe = QString());

// Adds the command to `fichier` under `nom` (the windows' own names keep the controls of a
// window and of its children apart).
QAction* AjouterCommandeClasseur(QMenu* fichier, const char* nom = kNomCommandeClasseur);

// Asks for the path and writes the workbook that `remplir` fills, with `reference` as its title
// and first line.
void EnregistrerEnClasseur(ServicesFenetres& services, QWidget* fenetre, const QString& nomPropose,
                           const std::u16string& reference, const std::function<void(Classeur&)>& remplir);

}  // namespace pelvaro
