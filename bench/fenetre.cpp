// The desktop program on a large text, without a screen. Two modes, run as separate processes
// so that neither inherits the other's memory:
//   pelvaro-bench-fenetre FILE        loads FILE into the main window, opens the vocabulary
//                                     window and waits for the ready list; prints the times,
//                                     the longest wait for events and the peak memory (once the
//                                     text is loaded and the window resized, and at the end)
//   pelvaro-bench-fenetre --nu FILE   the floor: a bare QPlainTextEdit::setPlainText of the text
//   pelvaro-bench-fenetre --liste FILE   what a user feels: from the open command to a usable
//                                     vocabulary list, the list asked for as soon as the window
//                                     offers it (the box may still be filling); then the box filled
// Usage: QT_QPA_PLATFORM=offscreen pelvaro-bench-fenetre [--nu|--liste] FILE
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "lecture/chargement.h"
#include "services_scriptes.h"
#include "ui/commun/apparence.h"
#include "ui/principale/demarrage.h"
#include "ui/principale/form1.h"
#include "ui/vocabulaire/frm_base_donnees.h"

using namespace pelvaro;

namespace {

// Peak resident memory of the whole process so far, in bytes.
long long memoire(const char* cle = "VmHWM:") {
    std::ifstream f("/proc/self/status");
    for (std::string ligne; std::getline(f, ligne);)
        if (ligne.rfind(cle, 0) == 0) return std::stoll(ligne.substr(6)) * 1024;
    return -1;
}
long long memoireMaximale() { return memoire(); }

// CPU time of the whole process (every thread), in seconds: steadier than the wall clock on a
// machine that other jobs share.
double cpu(clockid_t horloge = CLOCK_PROCESS_CPUTIME_ID) {
    timespec t{};
    clock_gettime(horloge, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void setPlainTextNu(const QString& chemin) {
    const QString texte = QString::fromStdU16String(ChargerTexteUnicode(QFile::encodeName(chemin).toStdString()));
    QPlainTextEdit boite;  // set up as the main window's text box
    boite.setLineWrapMode(QPlainTextEdit::NoWrap);
    boite.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    boite.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    boite.setFont(PoliceGrecque(15.75));
    boite.resize(Px(9480), Px(6510));
    boite.show();
    QApplication::processEvents();
    QElapsedTimer chrono;
    chrono.start();
    const double c0 = cpu();
    boite.setPlainText(texte);
    QApplication::processEvents();
    std::printf("bare setPlainText          %.3f s (cpu %.3f s)\n", chrono.nsecsElapsed() / 1e9, cpu() - c0);
    std::printf("peak memory                %lld bytes\n", memoireMaximale());
}

// Open → vocabulary list usable, then the time until the box has the whole text.
int ouvertureJusquALaListe(QApplication& application, const QString& chemin) {
    ServicesScriptes services;
    Form1 principale(services);
    principale.show();
    QApplication::processEvents();
    auto* commande = principale.findChild<QAction*>(QStringLiteral("Base_donnees"));
    QElapsedTimer chrono;
    double c0 = 0;
    bool prete = false;
    QObject::connect(commande, &QAction::enabledChanged, &principale, [&](bool actif) {
        if (!actif) return;
        // As a user's click: once the change is seen, between events.
        QTimer::singleShot(0, &principale, [&] {
            if (!commande->isEnabled() || prete) return;
            principale.ouvrirListe();
            frm_Base_donnees* liste = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<frm_Base_donnees*>(w); f && f->isVisible()) liste = f;
            QObject::connect(liste, &frm_Base_donnees::pret, liste, [&, liste] {
                prete = true;
                std::printf("open to usable list        %.3f s (cpu %.3f s) (%zu forms)\n", chrono.nsecsElapsed() / 1e9,
                            cpu() - c0, liste->table()->nbFormesDifferentes());
            });
        });
    });
    services.fichiers << chemin;
    chrono.start();
    c0 = cpu();
    principale.charger();  // back once the box has the whole text
    std::printf("open to the box filled     %.3f s (cpu %.3f s)\n", chrono.nsecsElapsed() / 1e9, cpu() - c0);
    while (!prete) application.processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("peak memory                %lld bytes\n", memoireMaximale());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool nu = argc == 3 && std::string(argv[1]) == "--nu";
    const bool jusquALaListe = argc == 3 && std::string(argv[1]) == "--liste";
    if (argc != 2 && !nu && !jusquALaListe) {
        std::fprintf(stderr, "usage: %s [--nu|--liste] FICHIER\n", argv[0]);
        return 2;
    }
    PreparerApplication(application);
    QStandardPaths::setTestModeEnabled(true);  // the dialogs' remembered folder stays out of the user's settings
    const QString chemin = QString::fromLocal8Bit(argv[argc - 1]);
    if (nu) {
        setPlainTextNu(chemin);
        return 0;
    }
    if (jusquALaListe) return ouvertureJusquALaListe(application, chemin);

    ServicesScriptes services;
    Form1 principale(services);
    principale.show();
    QApplication::processEvents();

    QElapsedTimer chrono;
    services.fichiers << chemin;
    // The load reads off the window thread: how long the window could not react meanwhile.
    QElapsedTimer poulsChargement;
    qint64 pireAttenteChargement = 0;
    QTimer battementChargement;
    battementChargement.setInterval(5);
    QObject::connect(&battementChargement, &QTimer::timeout, [&] {
        pireAttenteChargement = std::max(pireAttenteChargement, poulsChargement.restart());
    });
    chrono.start();
    double c0 = cpu();
    poulsChargement.start();
    battementChargement.start();
    principale.charger();
    battementChargement.stop();
    QApplication::processEvents();
    std::printf("load into the main window  %.3f s (cpu %.3f s)\n", chrono.nsecsElapsed() / 1e9, cpu() - c0);
    std::printf("longest wait while loading %lld ms\n", static_cast<long long>(pireAttenteChargement));
    // A user then widens the window, or makes it narrower: the text must not be laid out anew.
    for (const int dx : {300, -500}) {
        principale.resize(principale.width() + dx, principale.height());
        QApplication::processEvents();
    }
    std::printf("peak memory after the load %lld bytes (resident %lld), the window resized twice\n", memoireMaximale(),
                memoire("VmRSS:"));

    // A ticking timer: the gap between two ticks is how long the window could not react.
    QElapsedTimer pouls;
    qint64 pireAttente = 0;
    QTimer battement;
    battement.setInterval(5);
    QObject::connect(&battement, &QTimer::timeout, [&] { pireAttente = std::max(pireAttente, pouls.restart()); });

    chrono.restart();
    c0 = cpu();
    const double f0 = cpu(CLOCK_THREAD_CPUTIME_ID);
    principale.ouvrirListe();
    frm_Base_donnees* liste = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frm_Base_donnees*>(w); f && f->isVisible()) liste = f;
    pouls.start();
    battement.start();
    QObject::connect(liste, &frm_Base_donnees::pret, [&] {
        const double secondes = chrono.nsecsElapsed() / 1e9;
        std::printf("command to ready list      %.3f s (cpu %.3f s) (%zu occurrences, %zu forms)\n", secondes, cpu() - c0,
                    liste->table()->nbOccurrences(), liste->table()->nbFormesDifferentes());
        std::printf("longest wait for events    %lld ms\n", static_cast<long long>(pireAttente));
        std::printf("window thread's share      cpu %.3f s\n", cpu(CLOCK_THREAD_CPUTIME_ID) - f0);
        std::printf("peak memory                %lld bytes\n", memoireMaximale());
        QTimer::singleShot(0, &application, &QApplication::quit);
    });
    return application.exec();
}
