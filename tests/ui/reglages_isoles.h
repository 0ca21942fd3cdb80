// The settings a test run writes (remembered folder, window places, recent files) go to a folder
// of its own, removed at the end: never the user's, never another test's running beside it.
#pragma once

#include <QSettings>
#include <QStandardPaths>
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

// The user's home, settings and data folder (the personal lexicon's) in `maison`, for the whole
// test run.
inline void IsolerMaison(const QTemporaryDir& maison) {
    qputenv("HOME", maison.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (maison.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (maison.path() + "/data").toUtf8());
    QStandardPaths::setTestModeEnabled(true);
}
