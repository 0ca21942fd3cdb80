// The vocabulary window's tools on a large text, without a screen: once the list is ready, the
// time from "Statistiques..." to the statistics window shown with its plot painted, and the time of
// "Ordre a tergo" (the first one sorts; later ones reuse the order).
// Usage: QT_QPA_PLATFORM=offscreen pelvaro-bench-statistiques FILE   (e.g. bench/out/all-x20.txt)
#include "analysis/statistiques.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "aides_fenetres.h"
#include "services_scriptes.h"
#include "ui/principale/demarrage.h"
#include "ui/principale/form1.h"
#include "ui/vocabulaire/frm_base_donnees.h"
#include "ui/statistiques/frm_statistiques.h"
#include "ui/statistiques/graphique_zipf.h"

using namespace pelvaro;

namespace {

// Sees the plot's first paint event; the paint is over when processEvents() returns.
struct FinDePeinture : QObject {
    bool peint = false;
    bool eventFilter(QObject*, QEvent* evenement) override {
        peint = peint || evenement->type() == QEvent::Paint;
        return false;
    }
};

double milli(const QElapsedTimer& chrono) {
    return static_cast<double>(chrono.nsecsElapsed()) / 1e6;
}

void resumer(const char* quoi, std::vector<double> mesures) {
    std::sort(mesures.begin(), mesures.end());
    std::printf("%-38s min %7.1f ms  median %7.1f ms  max %7.1f ms  (%zu runs)\n", quoi, mesures.front(),
                mesures[mesures.size() / 2], mesures.back(), mesures.size());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FICHIER\n", argv[0]);
        return 2;
    }
    PreparerApplication(application);
    ServicesScriptes services;
    Form1 principale(services);
    frm_Base_donnees* liste = OuvrirListePrete(services, principale, QString::fromLocal8Bit(argv[1]));
    if (!liste) return 1;
    std::printf("list: %zu occurrences, %zu forms\n", liste->table()->nbOccurrences(),
                liste->table()->nbFormesDifferentes());

    QAction* statistiques = liste->findChild<QAction*>(QStringLiteral("statistiques"));
    QAction* aTergo = liste->findChild<QAction*>(QStringLiteral("ordreATergo"));
    std::vector<double> calculs, ouvertures, ordres;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer chrono;
        chrono.start();
        const Statistiques s = CalculerStatistiques(*liste->table());
        calculs.push_back(milli(chrono));

        chrono.restart();
        statistiques->trigger();
        auto* fenetre = liste->findChild<frmStatistiques*>();
        FinDePeinture fin;
        fenetre->findChild<GraphiqueZipf*>()->installEventFilter(&fin);
        while (!fin.peint) QApplication::processEvents();
        ouvertures.push_back(milli(chrono));
        delete fenetre;

        chrono.restart();
        aTergo->trigger();
        QApplication::processEvents();
        ordres.push_back(milli(chrono));
        liste->basculerOrdre();  // back to the alphabetical order
    }
    std::printf("first statistics window                %7.1f ms\n", ouvertures.front());
    std::printf("first a tergo order                    %7.1f ms\n", ordres.front());
    resumer("figures alone (core)", calculs);
    resumer("statistics window to its painted plot", ouvertures);
    resumer("a tergo order (later runs)", std::vector<double>(ordres.begin() + 1, ordres.end()));
    liste->close();
    return 0;
}
