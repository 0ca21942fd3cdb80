// What the program does before its first window: its names, French texts for Qt's own
// dialogs, its command line; and what the splash does when it closes.
#pragma once

#include <QString>
#include <QStringList>

class QApplication;
class QCoreApplication;

namespace pelvaro {

class Form1;
class ServicesFenetres;

// Names, version and the French translation of Qt's own texts; enough to answer --help.
void PreparerNoms(QCoreApplication& application);
// The same, and what the windows need (the icon).
void PreparerApplication(QApplication& application);

// `pelvaro [FICHIER]`, with -h/--help and -v/--version.
struct LigneCommande {
    enum class Action { Ouvrir, Aide, Version, Erreur };
    Action action = Action::Ouvrir;
    QString fichier;  // Ouvrir: the text to open, or empty
    QString texte;    // Aide, Version, Erreur: what to print
};
LigneCommande LireLigneCommande(const QStringList& arguments);
// Whether the command line only asks for help or the version (no window, no display needed).
bool DemandeSansFenetre(const QStringList& arguments);

// The splash's closing step: creates the main window, shows it and, when `fichier` is given,
// opens it there as the open command would, once the window is up.
Form1* OuvrirFenetrePrincipale(ServicesFenetres& services, const QString& fichier);

}  // namespace pelvaro
