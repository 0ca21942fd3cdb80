/*
 * Startup helpers run before the first window. They name the program, make the French locale the
 * default and install Qt's French translation, and turn the command line into a LigneCommande
 * whose text the caller prints. A quick scan answers whether only help or the version is wanted,
 * before any display exists. The last step creates the self-deleting main window and defers
 * opening any file until the event loop runs. PreparerApplication builds on PreparerNoms.
 */
#include "ui/principale/demarrage.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include "ui/principale/form1.h"
#include "ui/commun/images.h"
#include "version.h"

namespace pelvaro {

void PreparerNoms(QCoreApplication& application) {
    QCoreApplication::setOrganizationName(QStringLiteral("Pelvaro"));
    QCoreApplication::setApplicationName(QStringLiteral("Pelvaro"));
    // No display name: the window system would append it to every caption.
    QCoreApplication::setApplicationVersion(QStringLiteral(PELVARO_VERSION));
    // Default-constructed QLocale objects from here on format numbers and dates the French way.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // The standard buttons and dialogs read "Oui", "Non", "Annuler" whatever the system language.
    auto* traduction = new QTranslator(&application);
    if (traduction->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(traduction);
}

void PreparerApplication(QApplication& application) {
    PreparerNoms(application);
    QApplication::setWindowIcon(IconeProgramme());
}

LigneCommande LireLigneCommande(const QStringList& arguments) {
    QCommandLineParser analyseur;
    analyseur.setApplicationDescription(
        QStringLiteral("Liste du vocabulaire d'un texte grec : chaque forme, son nombre d'attestations, "
                       "dans l'ordre alphabétique grec ou par fréquences décroissantes."));
    // Our own help and version options: Qt's descriptions are not all translated.
    const QCommandLineOption aide({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Affiche cette aide."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Affiche la version du programme."));
    analyseur.addOption(aide);
    analyseur.addOption(version);
    analyseur.addPositionalArgument(QStringLiteral("FICHIER"), QStringLiteral("Texte à ouvrir dans la fenêtre principale."),
                                    QStringLiteral("[FICHIER]"));
    // Parsing does not exit or print: errors, help and the version come back as text in the
    // result.
    if (!analyseur.parse(arguments)) return {LigneCommande::Action::Erreur, {}, analyseur.errorText()};
    // Help is tested before the version, so a line with both gives the help.
    if (analyseur.isSet(aide))
        return {LigneCommande::Action::Aide, {}, analyseur.helpText()};
    if (analyseur.isSet(version))
        return {LigneCommande::Action::Version, {},
                QStringLiteral("pelvaro ") + QCoreApplication::applicationVersion()};
    const QStringList fichiers = analyseur.positionalArguments();
    // A second file is an error naming it, e.g. "pelvaro a.txt b.txt" complains of b.txt.
    if (fichiers.size() > 1)
        return {LigneCommande::Action::Erreur, {}, QStringLiteral("un seul fichier à la fois : « %1 »").arg(fichiers[1])};
    // value(0) yields an empty string when no file was given, which means just opening the window.
    return {LigneCommande::Action::Ouvrir, fichiers.value(0), {}};
}

bool DemandeSansFenetre(const QStringList& arguments) {
    // A plain scan with no parser, skipping the program name; after "--" the words are file names,
    // so "-- -h" opens a file called -h.
    for (const QString& a : arguments.mid(1)) {
        if (a == QLatin1String("--")) break;
        if (a == QLatin1String("-h") || a == QLatin1String("--help") || a == QLatin1String("-v") ||
            a == QLatin1String("--version"))
            return true;
    }
    return false;
}

Form1* OuvrirFenetrePrincipale(ServicesFenetres& services, const QString& fichier) {
    auto* principale = new Form1(services);
    // The window deletes itself when closed, so the returned pointer is not owned by the caller.
    principale->setAttribute(Qt::WA_DeleteOnClose);
    principale->show();
    if (!fichier.isEmpty()) {
        // After the first paint, so that the empty window and then the hourglass show.
        const QString chemin = QFileInfo(fichier).absoluteFilePath();
        // The window is the timer's context, so the call is dropped if the window is destroyed
        // before it runs.
        QTimer::singleShot(0, principale, [principale, chemin] { principale->ouvrirFichier(chemin); });
    }
    return principale;
}

}  // namespace pelvaro
