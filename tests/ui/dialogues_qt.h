// Driving Qt's own file dialog from a test: the dialog is modal, so what the user would do runs
// from the event loop once the dialog is up.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <QtTest>
#include <functional>

// Runs `geste` on the next file dialog shown (it must accept or reject it).
inline void PendantDialogue(std::function<void(QFileDialog&)> geste) {
    QTimer::singleShot(0, qApp, [geste = std::move(geste)] {
        QFileDialog* dialogue = nullptr;
        if (QTest::qWaitFor(
                [&] { return (dialogue = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }, 5000))
            geste(*dialogue);
    });
}

inline QLineEdit* ChampNom(QFileDialog& d) { return d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// The names the dialog lists in its folder, once it has read it.
inline QStringList NomsListes(QFileDialog& d) {
    auto* vue = d.findChild<QListView*>(QStringLiteral("listView"));
    QStringList noms;
    if (!QTest::qWaitFor([&] { return vue->model()->rowCount(vue->rootIndex()) > 0; }, 3000)) return noms;
    for (int i = 0; i < vue->model()->rowCount(vue->rootIndex()); ++i)
        noms << vue->model()->index(i, 0, vue->rootIndex()).data().toString();
    noms.sort();
    return noms;
}

