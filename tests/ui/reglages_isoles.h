// The settings a test run writes (remembered folder, window places, recent files) go to a folder
// of its own, removed at the end: never the user's, never another test's running beside it.
#pragma once

#include <QSettings>
#include <QTemporaryDir>

class ReglagesIsoles {
public:
    ReglagesIsoles() {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dossier_.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dossier_.path());
    }
    // Forgets everything remembered so far.
    static void effacer() { QSettings().clear(); }

private:
    QTemporaryDir dossier_;
};
