// The save steps every window shares: the output path with the "Fichier existant" question, and
// the save itself under the hourglass, ending with the French error or the completion message.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

class QWidget;

namespace pelvaro {

class ServicesFenetres;

// The path as the file system takes it.
std::string CheminLocal(const QString& chemin);

// The window property naming the text file that a window's lists come from: a save from that
// window, or from a window inside it, never replaces that file.
inline constexpr const char* kProprieteTexteOuvert = "texteOuvert";

// The path chosen in the save dialog; empty when the user cancels or declines to replace an
// existing file, or chooses the open text (refused with a message, whatever the answer would be).
// With `extensions` (".png", ".svg"), a name that ends in none of them (in any case) gets the
// first one before the file is looked for.
QString ChoisirFichierSortie(ServicesFenetres& services, QWidget* fenetre, const QString& filtre,
                             const QString& nomPropose = QString(), const QStringList& extensions = {});

// Runs `ecrire` with the local path; shows the error (ErreurFichier) or "L'enregistrement est terminé.".
void EnregistrerSous(ServicesFenetres& services, QWidget* fenetre, const QString& chemin,
                     const std::function<void(const std::string&)>& ecrire);

}  // namespace pelvaro
