// The search bar and the concordance window on a large text, without a screen: time of each
// keystroke's search over the list, and time from "Concordance de la forme" on the commonest
// form to a painted window, then its sorts and scrolls. Wall and CPU time of the window thread
// are both given: on a shared machine the wall time says little.
// Usage: QT_QPA_PLATFORM=offscreen pelvaro-bench-concordance FILE
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <cstdio>
#include <ctime>

#include "aides_fenetres.h"
#include "services_scriptes.h"
#include "ui/commun/barre_recherche.h"
#include "ui/principale/demarrage.h"
#include "ui/principale/form1.h"
#include "ui/vocabulaire/frm_base_donnees.h"
#include "ui/concordance/frm_concordance.h"

using namespace pelvaro;

namespace {

class Chrono {
public:
    Chrono() { repartir(); }
    void repartir() {
        mur_.start();
        cpu0_ = cpu();
    }
    double murMs() const { return mur_.nsecsElapsed() / 1e6; }
    double cpuMs() const { return cpu() - cpu0_; }
    const char* texte() {
        std::snprintf(texte_, sizeof texte_, "%8.1f ms wall %8.1f ms cpu", murMs(), cpuMs());
        return texte_;
    }

private:
    static double cpu() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    }
    QElapsedTimer mur_;
    double cpu0_;
    char texte_[64];
};

// Opens the concordance of the grid's current row and lets it paint.
frmConcordance* ouvrirConcordance(frm_Base_donnees* liste, Chrono& chrono) {
    const auto avant = liste->findChildren<frmConcordance*>().size();
    chrono.repartir();
    enfant<QAction>(liste, "concordance")->trigger();
    QApplication::processEvents();
    const auto fenetres = liste->findChildren<frmConcordance*>();
    return fenetres.size() > avant ? fenetres.last() : nullptr;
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
    std::printf("list ready: %zu occurrences, %zu forms\n", liste->table()->nbOccurrences(),
                liste->table()->nbFormesDifferentes());

    // Search while typing: each keystroke compiles the pattern, counts over every form, moves.
    enfant<QAction>(liste, "rechercher")->trigger();
    auto* barre = enfant<BarreRecherche>(liste, "barreRecherche");
    auto* champ = enfant<QLineEdit>(barre, "txtMotif");
    double pireMur = 0, pireCpu = 0;
    Chrono chrono;
    for (const char* frappe :
         {"l", "lo", "log", "logo", "logo*", "*", "*o", "*ou", "*ous", "*λογ*", "λ?γος", "a)", "?"}) {
        chrono.repartir();
        champ->setText(QString::fromUtf8(frappe));
        QApplication::processEvents();
        pireMur = std::max(pireMur, chrono.murMs());
        pireCpu = std::max(pireCpu, chrono.cpuMs());
        const QString compte =
            barre->nbFormes() ? TexteCompteRecherche(barre->nbFormes(), barre->nbAttestations()) : QStringLiteral("-");
        std::printf("  search %-8s %s  %s\n", frappe, chrono.texte(), qPrintable(compte));
    }
    std::printf("search while typing: worst keystroke %.1f ms wall, %.1f ms cpu\n", pireMur, pireCpu);
    chrono.repartir();
    for (int i = 0; i < 100; ++i) enfant<QPushButton>(barre, "cmdSuivante")->click();
    std::printf("next match: %.3f ms cpu each\n", chrono.cpuMs() / 100);

    chrono.repartir();
    const qsizetype unites = principale.texteAnalyse().size();
    std::printf("the text box's content alone (%lld units): %s\n", static_cast<long long>(unites), chrono.texte());

    // The commonest form: first row in the frequency order.
    enfant<QPushButton>(liste, "Command1")->click();
    auto* grille = enfant<QTableView>(liste, "grille01");
    grille->setCurrentIndex(grille->model()->index(0, 0));
    const QString forme = grille->model()->index(0, 0).data().toString();
    frmConcordance* c = ouvrirConcordance(liste, chrono);
    std::printf("concordance of %s, %zu lines, first opening (fetches the text): %s\n", qPrintable(forme),
                c->modele()->nbPassages(), chrono.texte());
    c->close();
    QApplication::processEvents();
    c = ouvrirConcordance(liste, chrono);
    std::printf("concordance of %s, second opening:                     %s\n", qPrintable(forme), chrono.texte());

    auto* vue = enfant<QTableView>(c, "grilleConcordance");
    for (int colonne : {2, 4, 3, 1, 0}) {
        chrono.repartir();
        vue->sortByColumn(colonne, Qt::AscendingOrder);
        QApplication::processEvents();
        std::printf("  sort by column %d: %s\n", colonne, chrono.texte());
    }
    vue->sortByColumn(2, Qt::AscendingOrder);
    chrono.repartir();
    QScrollBar* defilement = vue->verticalScrollBar();
    const int pas = std::max(1, defilement->maximum() / 200);
    int positions = 0;
    for (int v = 0; v <= defilement->maximum(); v += pas, ++positions) {
        defilement->setValue(v);
        vue->viewport()->repaint();
    }
    std::printf("scroll: %d repainted positions, %.2f ms cpu each\n", positions, chrono.cpuMs() / positions);
    chrono.repartir();
    enfant<QSpinBox>(c, "largeurContexte")->setValue(200);
    vue->viewport()->repaint();
    std::printf("width 200, sorted on Avant again: %s\n", chrono.texte());
    return 0;
}
