// The lemma window on a large text, without a screen: the main window loads FILE, the vocabulary
// window builds its list, then "Liste des lemmes" is asked for: the time until the lemma window
// is ready (the first time with the lexicon's load, then again once it is loaded), the longest
// wait for events meanwhile and the peak memory. The lexicon is the build tree's, or
// PELVARO_LEXIQUE.
// Usage: QT_QPA_PLATFORM=offscreen pelvaro-bench-fenetre-lemmes FILE
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "aides_fenetres.h"
#include "lexique/table_lemmes.h"
#include "ui/lemmes/frm_lemmes.h"
#include "ui/principale/demarrage.h"

using namespace pelvaro;

namespace {

long long memoireMaximale() {
    std::ifstream f("/proc/self/status");
    for (std::string ligne; std::getline(f, ligne);)
        if (ligne.rfind("VmHWM:", 0) == 0) return std::stoll(ligne.substr(6)) * 1024;
    return -1;
}

// CPU time of the whole process (every thread), in seconds: steadier than the wall clock on a
// machine that other jobs share.
double cpu(clockid_t horloge = CLOCK_PROCESS_CPUTIME_ID) {
    timespec t{};
    clock_gettime(horloge, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Mesure {
    double secondes = 0, cpu = 0, cpuFenetre = 0;
    qint64 pireAttente = 0;
};

// Asks for the lemma window and waits until it is ready.
Mesure lemmesPrets(frm_Base_donnees* liste) {
    Mesure m;
    qint64& pireAttente = m.pireAttente;
    const double c0 = cpu(), f0 = cpu(CLOCK_THREAD_CPUTIME_ID);
    QElapsedTimer pouls;
    QTimer battement;
    battement.setInterval(5);
    QObject::connect(&battement, &QTimer::timeout, [&] { pireAttente = std::max(pireAttente, pouls.restart()); });
    QElapsedTimer chrono;
    chrono.start();
    liste->findChild<QAction*>(QStringLiteral("lemmes"))->trigger();
    frmLemmes* w = nullptr;
    for (frmLemmes* f : liste->findChildren<frmLemmes*>())
        if (f->isVisible()) w = f;
    pouls.start();
    battement.start();
    while (w && !w->estPret()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    m.secondes = chrono.nsecsElapsed() / 1e9;
    m.cpu = cpu() - c0;
    m.cpuFenetre = cpu(CLOCK_THREAD_CPUTIME_ID) - f0;
    if (w) {
        std::printf("  %zu lemmas, %zu unknown, of %zu forms\n", w->table()->nbLemmes(), w->table()->nbInconnus(),
                    w->table()->nbFormesDifferentes());
        w->close();
        QApplication::processEvents();
    }
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FICHIER\n", argv[0]);
        return 2;
    }
    PreparerApplication(application);
    QStandardPaths::setTestModeEnabled(true);  // settings and the personal lexicon stay out of the user's
    QSettings().remove(QStringLiteral("lemmes"));
    ServicesScriptes services;
    Form1 principale(services);
    frm_Base_donnees* liste = OuvrirListePrete(services, principale, QString::fromLocal8Bit(argv[1]));
    if (!liste) return 1;
    std::printf("  form list ready: %zu occurrences, %zu forms, peak memory %lld bytes\n",
                liste->table()->nbOccurrences(), liste->table()->nbFormesDifferentes(), memoireMaximale());

    const Mesure premiere = lemmesPrets(liste);
    const Mesure suivante = lemmesPrets(liste);
    // The target is on CPU time, as the other window benchmarks: the wall clock follows the
    // machine's other jobs. Both are printed.
    auto ligne = [](const char* quoi, const Mesure& m) {
        char texte[96];
        std::snprintf(texte, sizeof texte, "%.0f ms CPU (wall %.0f, window %.0f)", m.cpu * 1000, m.secondes * 1000,
                      m.cpuFenetre * 1000);
        std::printf("%-44s %-34s target %-22s %s\n", quoi, texte, "<= 500 ms", m.cpu <= 0.5 ? "ok" : "MISSED");
        std::printf("  longest wait for events %lld ms\n", static_cast<long long>(m.pireAttente));
    };
    ligne("lemma window ready after the form list", premiere);
    ligne("  again, the lexicon loaded", suivante);
    std::printf("peak memory                %lld bytes\n", memoireMaximale());
    return 0;
}
