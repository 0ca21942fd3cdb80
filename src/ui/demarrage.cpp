/*
 * Names the program and gives it its icon and version. Makes French (France) the default locale.
 * Installs Qt's own French translations for its standard dialogs when they are found.
 */
#include "ui/demarrage.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "ui/images.h"
#include "version.h"

namespace pelvaro {

void PreparerApplication(QApplication& application) {
    QApplication::setApplicationName(QStringLiteral("Pelvaro"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pelvaro"));
    QApplication::setApplicationVersion(QStringLiteral(PELVARO_VERSION));
    QApplication::setWindowIcon(IconeProgramme());
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // The standard buttons and dialogs read "Oui", "Non", "Annuler" whatever the system language.
    auto* traduction = new QTranslator(&application);
    // The translator is a child of the application, so it lives as long as the application does.
    // If the French qtbase file is missing from Qt's translations path, nothing is installed and
    // Qt's standard texts stay in their built-in language.
    if (traduction->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(traduction);
}

}  // namespace pelvaro
