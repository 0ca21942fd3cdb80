// The desktop program on a large text, without a screen: time to load the file into the main
// window, time from "Liste du vocabulaire" to the ready list, and the longest time the window
// went without handling its events meanwhile (what the user feels as a freeze).
// Usage: QT_QPA_PLATFORM=offscreen pelvaro-bench-fenetre FILE
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

#include "services_scriptes.h"
#include "ui/demarrage.h"
#include "ui/form1.h"
#include "ui/frm_base_donnees.h"

using namespace pelvaro;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FICHIER\n", argv[0]);
        return 2;
    }
    PreparerApplication(application);
    ServicesScriptes services;
    Form1 principale(services);
    principale.show();

    QElapsedTimer chrono;
    services.fichiers << QString::fromLocal8Bit(argv[1]);
    chrono.start();
    principale.charger();
    QApplication::processEvents();
    std::printf("load into the main window  %.3f s\n", chrono.nsecsElapsed() / 1e9);

    // A ticking timer: the gap between two ticks is how long the window could not react.
    QElapsedTimer pouls;
    qint64 pireAttente = 0;
    QTimer battement;
    battement.setInterval(5);
    QObject::connect(&battement, &QTimer::timeout, [&] {
        pireAttente = std::max(pireAttente, pouls.restart());
    });

    chrono.restart();
    principale.ouvrirListe();
    frm_Base_donnees* liste = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frm_Base_donnees*>(w); f && f->isVisible()) liste = f;
    pouls.start();
    battement.start();
    QObject::connect(liste, &frm_Base_donnees::pret, [&] {
        const double secondes = chrono.nsecsElapsed() / 1e9;
        std::printf("command to ready list      %.3f s (%zu occurrences, %zu forms)\n", secondes,
                    liste->table()->nbOccurrences(), liste->table()->nbFormesDifferentes());
        std::printf("longest wait for events    %lld ms\n", static_cast<long long>(pireAttente));
        QTimer::singleShot(0, &application, &QApplication::quit);
    });
    return application.exec();
}
