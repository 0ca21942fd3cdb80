// The vocabulary window's "&Outils" menu: the search bar and the concordance windows.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QScreen>
#include <QSettings>
#include <QTreeWidget>
#include <QtTest>

#include "reglages_isoles.h"
#include "export/listes.h"
#include "fichier_temporaire.h"
#include "aides_fenetres.h"
#include "services_scriptes.h"
#include "ui/commun/apparence.h"
#include "ui/commun/barre_recherche.h"
#include "lecture/citations.h"
#include "ui/principale/dialogue_passage.h"
#include "ui/principale/form1.h"
#include "ui/vocabulaire/frm_base_donnees.h"
#include "ui/concordance/frm_concordance.h"

using namespace pelvaro;

namespace {

// Alphabetical rows: δὲ καὶ λέγει λέγω λόγον Λόγος λόγος λόγου ὁ
const QString kTexte = QStringLiteral("ὁ λόγος λέγει λόγον. Λόγος καὶ λόγος·\nλόγου δὲ λέγω.");

// The main window with the fixture loaded from a file, and its vocabulary window.
struct Session {
    // Members are built in declaration order: the folder exists before the file is written into
    // it, and services exists before principale receives it. On destruction the order reverses, so
    // the windows go before the services, and the folder is removed last.
    DossierTemporaire dossier;
    QString chemin;
    ServicesScriptes services;
    Form1 principale{services};
    // A QPointer becomes null when the window is deleted, which lets the destructor close it only
    // if it is still alive.
    QPointer<frm_Base_donnees> liste;

    // `octets`, when given, are the file's bytes as they are (an edition's XML).
    explicit Session(const QString& texte = kTexte, const std::string& octets = {}) {
        // An empty octets argument selects the UTF-16 text path. Otherwise the bytes are written
        // unchanged as edition.xml, which is why the XML tests pass an empty QString for the text.
        chemin = QString::fromStdString(octets.empty() ? dossier.ecrire("jean.txt", FichierUtf16(texte.toStdU16String()))
                                                       : dossier.ecrire("edition.xml", octets));
        // Queued before charger() so that loading has this path to read.
        services.fichiers << chemin;
        principale.charger();
        principale.show();
    }
    ~Session() {
        if (liste) liste->close();
    }
    // With attendre false the window is returned before its list is built, which lets the menu
    // test see the disabled actions. With attendre true, nullptr means the list was not ready
    // within 20 seconds.
    frm_Base_donnees* ouvrir(bool attendre = true) {
        principale.ouvrirListe();
        liste = fenetreOuverte();
        if (attendre && liste && !QTest::qWaitFor([this] { return liste->estPret(); }, 20000)) return nullptr;
        return liste;
    }
};

QTableView* grille(QWidget* w) {
    return enfant<QTableView>(w, "grille01");
}

// Reads column 0 of the current row, so it gives the form whichever cell is current; it returns an
// empty string when nothing is current.
QString formeCourante(QWidget* w) {
    const QModelIndex i = grille(w)->currentIndex();
    return i.isValid() ? grille(w)->model()->index(i.row(), 0).data().toString() : QString();
}

// Focus is given to the grid so that a following Return or F3 key press reaches it.
void choisirLigne(QWidget* w, int rangee) {
    grille(w)->setCurrentIndex(grille(w)->model()->index(rangee, 0));
    grille(w)->setFocus();
}

// Column `colonne` of a concordance window, top to bottom.
QStringList colonne(frmConcordance* c, int colonne) {
    QStringList r;
    // Reads through the model row by row, so the list follows the concordance's current sort.
    for (int i = 0; i < c->modele()->rowCount(); ++i) r << c->modele()->index(i, colonne).data().toString();
    return r;
}

// What overlaps or is cut off around the open search bar: the bar against the window's other
// controls, and the bar's own controls (DefautsBarre).
QStringList defautsDeDisposition(frm_Base_donnees* w) {
    // Starts from the bar's own defects, then adds two more: the bar not lying wholly inside the
    // central widget, and the bar overlapping any visible direct child of that widget. Hidden
    // children and deeper descendants are not compared.
    auto* barre = enfant<BarreRecherche>(w, "barreRecherche");
    QStringList defauts = DefautsBarre(barre);
    const QRect b = barre->geometry();
    if (!w->centralWidget()->rect().contains(b)) defauts << QStringLiteral("bar outside the window");
    for (QWidget* voisin : w->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (voisin != barre && voisin->isVisible() && voisin->geometry().intersects(b))
            defauts << QStringLiteral("bar over ") + voisin->objectName();
    return defauts;
}

void cliquerEntete(QTableView* vue, int section) {
    QHeaderView* h = vue->horizontalHeader();
    // Clicks 4 pixels into the section from its left edge and 4 pixels down, so the press lands
    // inside that header section and not on a border.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(section) + 4, 4));
}

}  // namespace

class TestConcordance : public QObject {
    Q_OBJECT
    ReglagesIsoles reglages_;  // settings stay out of the user's

private slots:
    // The list is opened without waiting, so that the two actions can be seen disabled before the
    // list is ready and then enabled once estPret() holds.
    void toolsMenuSitsBetweenFileAndHelpAndWaitsForTheList() {
        Session s;
        frm_Base_donnees* w = s.ouvrir(false);
        QVERIFY(w);
        QStringList menus;
        for (QAction* a : w->menuBar()->actions()) menus << a->text();
        // Only the first two menus and the last one are fixed; any menus between Outils and Aide
        // are not checked.
        QCOMPARE(menus.mid(0, 2), QStringList({"&Fichier", "&Outils"}));
        QCOMPARE(menus.last(), QStringLiteral("&Aide"));
        auto* rechercher = enfant<QAction>(w, "rechercher");
        auto* concordance = enfant<QAction>(w, "concordance");
        QCOMPARE(rechercher->text(), QStringLiteral("&Rechercher une forme..."));
        QCOMPARE(rechercher->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QCOMPARE(concordance->text(), QStringLiteral("&Concordance de la forme"));
        // Both Enter keys open the concordance, the keypad one and the main one.
        QCOMPARE(concordance->shortcuts(), QList<QKeySequence>({Qt::Key_Enter, Qt::Key_Return}));
        QCOMPARE(enfant<QMenu>(w, "outils")->actions().mid(0, 2), QList<QAction*>({rechercher, concordance}));
        QVERIFY(!rechercher->isEnabled());
        QVERIFY(!concordance->isEnabled());
        QTRY_VERIFY(w->estPret());
        QVERIFY(rechercher->isEnabled());
        QVERIFY(concordance->isEnabled());
    }

    void searchBarWalksTheMatchingRows() {
        Session s;
        frm_Base_donnees* w = s.ouvrir();
        auto* barre = enfant<BarreRecherche>(w, "barreRecherche");
        QVERIFY(!barre->isVisible());
        QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(barre->isVisible());
        auto* champ = enfant<QLineEdit>(barre, "txtMotif");
        QTRY_VERIFY(champ->hasFocus());
        // Above the grid, never over it.
        QVERIFY(barre->geometry().bottom() < grille(w)->geometry().top());

        QTest::keyClicks(champ, QStringLiteral("logo*"));
        // With the alphabetical fixture, logo* matches λόγον, Λόγος, λόγος and λόγου. That gives 4
        // forms and 1+1+2+1 = 5 attestations.
        QCOMPARE(enfant<QLabel>(barre, "lblCompte")->text(), QStringLiteral("4 formes, 5 attestations"));
        QCOMPARE(formeCourante(w), QStringLiteral("λόγον"));  // the first match, while typing
        // Rows in alphabetical order are 4 λόγον, 5 Λόγος, 6 λόγος and 7 λόγου. Five presses
        // starting from λόγον walk rows 5, 6 and 7, then wrap to 4, then reach 5 again.
        const QString attendues[] = {"Λόγος", "λόγος", "λόγου", "λόγον", "Λόγος"};
        for (const QString& forme : attendues) {
            QTest::mouseClick(enfant<QPushButton>(barre, "cmdSuivante"), Qt::LeftButton);
            QCOMPARE(formeCourante(w), forme);
        }
        // Shift+F3 goes back from Λόγος to λόγον. The next press wraps round to the last match,
        // λόγου, and a plain F3 then wraps forward to λόγον again.
        QTest::keyClick(champ, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(formeCourante(w), QStringLiteral("λόγον"));
        QTest::keyClick(champ, Qt::Key_F3, Qt::ShiftModifier);  // wraps round backwards
        QCOMPARE(formeCourante(w), QStringLiteral("λόγου"));
        QTest::keyClick(champ, Qt::Key_F3);
        QCOMPARE(formeCourante(w), QStringLiteral("λόγον"));

        // The next row follows the grid's current order.
        QTest::mouseClick(enfant<QPushButton>(w, "Command1"), Qt::LeftButton);  // frequencies: λόγος first
        // After the frequency sort, λόγος (2 attestations) is row 0. The match F3 reaches next is
        // λόγον, so the walk follows the displayed order and not the alphabetical one.
        choisirLigne(w, 0);
        QCOMPARE(formeCourante(w), QStringLiteral("λόγος"));
        QTest::keyClick(champ, Qt::Key_F3);
        QCOMPARE(formeCourante(w), QStringLiteral("λόγον"));

        // Exact mode, and patterns that leave nothing to look for.
        champ->setText(QStringLiteral("λόγος"));
        // Without exact mode, λόγος also matches Λόγος: 2 forms with 2+1 = 3 attestations. Exact
        // mode keeps only λόγος, giving 1 form and 2 attestations.
        QCOMPARE(enfant<QLabel>(barre, "lblCompte")->text(), QStringLiteral("2 formes, 3 attestations"));
        enfant<QCheckBox>(barre, "chkExacte")->setChecked(true);
        QCOMPARE(enfant<QLabel>(barre, "lblCompte")->text(), QStringLiteral("1 forme, 2 attestations"));
        // A pattern that leaves nothing to look for blanks the count and disables both the Next
        // and the Concordance buttons.
        champ->setText(QStringLiteral("//"));
        QCOMPARE(enfant<QLabel>(barre, "lblCompte")->text(), QString());
        QVERIFY(!enfant<QPushButton>(barre, "cmdSuivante")->isEnabled());
        QVERIFY(!enfant<QPushButton>(barre, "cmdConcordanceMotif")->isEnabled());

        // Escape hides the bar and gives the focus back to the grid, polled because the focus
        // change may arrive later.
        QTest::keyClick(champ, Qt::Key_Escape);
        QVERIFY(!barre->isVisible());
        QTRY_VERIFY(grille(w)->hasFocus());
    }

    // Nothing overlaps or is cut off at the design size, larger, and at the smallest size the
    // window allows; the grid gives the bar its room and takes it back when the bar closes.
    void searchBarFitsAtEverySize() {
        Session s;
        frm_Base_donnees* w = s.ouvrir();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QSize design(Px(10785), Px(9045) + w->menuBar()->height());
        enfant<QAction>(w, "rechercher")->trigger();
        auto* barre = enfant<BarreRecherche>(w, "barreRecherche");
        // The pattern * matches every form: the fixture has 9 distinct forms and 10 words.
        enfant<QLineEdit>(barre, "txtMotif")->setText(QStringLiteral("*"));
        QCOMPARE(enfant<QLabel>(barre, "lblCompte")->text(), QStringLiteral("9 formes, 10 attestations"));
        // QSize(1, 1) is below any minimum, so it tests the smallest size the window allows. The
        // last entry returns to the design size for the final grid check.
        const QSize tailles[] = {design, design + QSize(500, 300), QSize(1, 1), design};
        for (const QSize taille : tailles) {
            w->resize(taille);
            // A resize below minimumSize is clamped, hence the expected size is the request
            // expanded to the minimum. Polling allows for the window system applying the resize
            // late.
            QTRY_COMPARE(w->size(), taille.expandedTo(w->minimumSize()));
            const QStringList defauts = defautsDeDisposition(w);
            QVERIFY2(defauts.isEmpty(), qPrintable(QStringLiteral("%1x%2: ").arg(w->width()).arg(w->height()) +
                                                  defauts.join(QStringLiteral("; "))));
        }
        // Smaller than designed, so that it fits a screen at 200 %.
        QVERIFY(w->minimumSize().height() < design.height() && w->minimumSize().width() <= design.width());
        // Closing the bar must give the grid back its original rectangle.
        QTest::keyClick(enfant<QLineEdit>(barre, "txtMotif"), Qt::Key_Escape);
        QCOMPARE(grille(w)->geometry(), RectTwips(960, 1560, 8655, 5295));
    }

    // Plain digits, as the vocabulary window's grid shows its counts.
    void searchCountsInPlainDigits() {
        // No thousands separators. Singular words are used for 1 and also for 0.
        QCOMPARE(TexteCompteRecherche(312, 4518), QStringLiteral("312 formes, 4518 attestations"));
        QCOMPARE(TexteCompteRecherche(58123, 1234567), QStringLiteral("58123 formes, 1234567 attestations"));
        QCOMPARE(TexteCompteRecherche(1, 1), QStringLiteral("1 forme, 1 attestation"));
        QCOMPARE(TexteCompteRecherche(0, 0), QStringLiteral("0 forme, 0 attestation"));
    }

    // One way of writing a count in the list, its search bar and the concordance beside them.
    void countsReadAlikeInTheListAndTheConcordance() {
        // 1340 words λόγος plus one λόγου give 2 forms and 1341 attestations; the count is large
        // enough that a grouped format would show.
        Session s(QStringLiteral("λόγος ").repeated(1340) + QStringLiteral("λόγου"));
        frm_Base_donnees* w = s.ouvrir();
        QVERIFY(w);
        enfant<QAction>(w, "rechercher")->trigger();
        auto* barre = enfant<BarreRecherche>(w, "barreRecherche");
        enfant<QLineEdit>(barre, "txtMotif")->setText(QStringLiteral("logo*"));
        QCOMPARE(enfant<QLabel>(barre, "lblCompte")->text(), QStringLiteral("2 formes, 1341 attestations"));
        // λόγος sorts before λόγου, so row 0 column 1 is its count, 1340.
        QCOMPARE(grille(w)->model()->index(0, 1).data().toString(), QStringLiteral("1340"));
        choisirLigne(w, 0);  // λόγος
        QTest::keyClick(grille(w), Qt::Key_Return);
        QList<frmConcordance*> fenetres = w->findChildren<frmConcordance*>();
        QCOMPARE(fenetres.size(), 1);
        // The concordance's line count uses the same plain digits as the grid.
        QCOMPARE(enfant<QLabel>(fenetres[0], "compteLignes")->text(), QStringLiteral("1340 lignes"));
    }

    void searchLeavesTheTableAndTheSavesAlone() {
        Session s;
        frm_Base_donnees* w = s.ouvrir();
        // The form list is written before any searching, with an empty reference, so it can be
        // compared with the file saved after the bar has been used.
        SortieMemoire avant;
        EcrireListeFormes(*w->table(), u"", avant);

        enfant<QAction>(w, "rechercher")->trigger();
        auto* barre = enfant<BarreRecherche>(w, "barreRecherche");
        enfant<QLineEdit>(barre, "txtMotif")->setText(QStringLiteral("*ου*"));
        // F3, exact mode and Escape each run the bar without touching the table. The saved file,
        // the sort order and the sort button's label must all be as they were before.
        QTest::keyClick(enfant<QLineEdit>(barre, "txtMotif"), Qt::Key_F3);
        enfant<QCheckBox>(barre, "chkExacte")->setChecked(true);
        QTest::keyClick(enfant<QLineEdit>(barre, "txtMotif"), Qt::Key_Escape);

        const QString chemin = QString::fromStdString(s.dossier / "liste.xls");
        s.services.fichiers << chemin;
        enfant<QAction>(w, "enregistrer")->trigger();
        QCOMPARE(lireOctets(chemin.toStdString()), avant.contenu);
        QCOMPARE(w->table()->ordreTri(), OrdreTri::Alphabetique);
        QCOMPARE(enfant<QPushButton>(w, "Command1")->text(), QStringLiteral("tri par fréquences décroissantes"));
    }

    void concordanceOfTheCurrentRow() {
        Session s;
        frm_Base_donnees* w = s.ouvrir();
        // Alphabetical rows are 0 δὲ, 1 καὶ, 2 λέγει, 3 λέγω, 4 λόγον, 5 Λόγος, 6 λόγος, 7 λόγου
        // and 8 ὁ. Row 6 is therefore the lowercase form only.
        choisirLigne(w, 6);  // λόγος, not Λόγος
        QTest::keyClick(grille(w), Qt::Key_Return);
        QList<frmConcordance*> fenetres = w->findChildren<frmConcordance*>();
        QCOMPARE(fenetres.size(), 1);
        QPointer<frmConcordance> c = fenetres[0];
        QVERIFY(c->isVisible());
        QCOMPARE(c->windowTitle(), QStringLiteral("Concordance — λόγος"));
        QStringList entetes;
        for (int k = 0; k < 6; ++k) entetes << c->modele()->headerData(k, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(entetes, QStringList({"N°", "Ligne", "Avant", "Forme", "Après", "Passage"}));
        // The two occurrences of λόγος are both on the first text line, before the line feed.
        QCOMPARE(colonne(c, 0), QStringList({"1", "2"}));
        QCOMPARE(colonne(c, 1), QStringList({"1", "1"}));
        // The default context width is 30 characters. The second Avant, " λόγος λέγει λόγον. Λόγος
        // καὶ ", is exactly 30 characters, while the first occurrence has only "ὁ " before it.
        QCOMPARE(colonne(c, 2), QStringList({"ὁ ", " λόγος λέγει λόγον. Λόγος καὶ "}));
        QCOMPARE(colonne(c, 3), QStringList({"λόγος", "λόγος"}));
        // The second Après stops at the end of the text, at 16 characters, and the line feed after
        // λόγος· is shown as a space.
        QCOMPARE(colonne(c, 4), QStringList({" λέγει λόγον. Λόγος καὶ λόγος·", "· λόγου δὲ λέγω."}));
        const QModelIndex forme = c->modele()->index(0, 3);
        // The form is bold and the left context is right-aligned, so the context ends against the
        // form.
        QVERIFY(forme.data(Qt::FontRole).value<QFont>().bold());
        QCOMPARE(c->modele()->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
                 Qt::AlignRight);
        QCOMPARE(enfant<QLabel>(c, "compteLignes")->text(), QStringLiteral("2 lignes"));

        // A double-click opens another one; Enter in the reference box stays a line break.
        const QModelIndex lgou = grille(w)->model()->index(7, 0);
        const QPoint centre = grille(w)->visualRect(lgou).center();
        QTest::mouseClick(grille(w)->viewport(), Qt::LeftButton, {}, centre);  // the press a double-click follows
        QTest::mouseDClick(grille(w)->viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(w->findChildren<frmConcordance*>().size(), 2);
        auto* reference = enfant<QPlainTextEdit>(w, "Text1");
        reference->setFocus();
        // Return inside the reference box only inserts a line break; the concordance count staying
        // at 2 shows it opened nothing.
        QTest::keyClick(reference, Qt::Key_Return);
        QCOMPARE(reference->toPlainText(), QStringLiteral("\n"));
        QCOMPARE(w->findChildren<frmConcordance*>().size(), 2);
        QPointer<frmConcordance> autre = w->findChildren<frmConcordance*>().last();
        QCOMPARE(autre->windowTitle(), QStringLiteral("Concordance — λόγου"));
        QCOMPARE(colonne(autre, 2), QStringList({"λέγει λόγον. Λόγος καὶ λόγος· "}));  // LF is one space
        QCOMPARE(colonne(autre, 1), QStringList({"2"}));

        // Each closes on its own, leaving the list; the rest close with the vocabulary window.
        enfant<QAction>(autre, "fermerConcordance")->trigger();
        // The window is deleted on close, so the guarded pointer becomes null, while the list and
        // the first concordance remain.
        QTRY_VERIFY(autre.isNull());
        QVERIFY(w->isVisible() && c);
        w->close();
        // Closing the list deletes the concordance windows still open on it.
        QTRY_VERIFY(c.isNull());
    }

    // The concordance opens beside the list or centred on it (not in the bottom-right corner);
    // its Forme column shows the longest form whole; Échap closes it.
    void concordanceBesideTheListShowsFormsWholeAndClosesOnEscape() {
        // Clears any place stored by an earlier test, so the window has to fall back on its
        // default placement.
        ReglagesIsoles::effacer();  // no place remembered from another test
        Session s;
        frm_Base_donnees* w = s.ouvrir();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->move(20, 20);
        auto* barre = enfant<BarreRecherche>(w, "barreRecherche");
        enfant<QAction>(w, "rechercher")->trigger();
        enfant<QLineEdit>(barre, "txtMotif")->setText(QStringLiteral("λ*"));
        QTest::mouseClick(enfant<QPushButton>(barre, "cmdConcordanceMotif"), Qt::LeftButton);
        QPointer<frmConcordance> c = w->findChildren<frmConcordance*>().value(0);
        QVERIFY(c);
        QVERIFY(QTest::qWaitForWindowExposed(c));
        const QRect liste = w->geometry();
        const QRect vue = c->geometry();
        // aCote means the concordance starts to the right of the list. Otherwise its centre must
        // lie inside the list's rectangle.
        const bool aCote = vue.left() > liste.right();
        // Centred as far as the screen allows: its centre over the list.
        const bool centree = liste.contains(vue.center());
        QVERIFY2(aCote || centree, qPrintable(QStringLiteral("%1,%2").arg(vue.x()).arg(vue.y())));
        // Whichever placement was used, the whole frame has to fit the screen's available area.
        QVERIFY(c->screen()->availableGeometry().contains(c->frameGeometry()));

        auto* grilleC = enfant<QTableView>(c, "grilleConcordance");
        QFont gras = grilleC->font();
        gras.setBold(true);
        int voulu = 0;
        // The widest form in bold sets the least width the Forme column may have.
        for (const QString& f : colonne(c, 3)) voulu = std::max(voulu, QFontMetrics(gras).horizontalAdvance(f));
        QVERIFY(grilleC->columnWidth(3) >= voulu);

        // The window is made active so that the Escape key press goes to it and closes it, and the
        // list stays visible.
        c->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(c));
        QTest::keyClick(grilleC, Qt::Key_Escape);
        QTRY_VERIFY(c.isNull());
        QVERIFY(w->isVisible());
    }

    // The concordance and statistics windows open where the user left them last time (also when
    // the list was closed with them open), as long as that place fits the screen; otherwise
    // beside or centred on the list.
    void concordanceAndStatisticsWindowsRememberTheirPlaces() {
        ReglagesIsoles::effacer();
        const QRect ecran = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect placeC(ecran.x() + 40, ecran.y() + 50, 700, 400);
        QRect placeS;
        // Opens the concordance for λ* and returns the one visible concordance window, or nullptr
        // if none is open.
        const auto concordance = [](frm_Base_donnees* w) -> frmConcordance* {
            auto* barre = enfant<BarreRecherche>(w, "barreRecherche");
            enfant<QAction>(w, "rechercher")->trigger();
            enfant<QLineEdit>(barre, "txtMotif")->setText(QStringLiteral("λ*"));
            QTest::mouseClick(enfant<QPushButton>(barre, "cmdConcordanceMotif"), Qt::LeftButton);
            const auto ouvertes = w->findChildren<frmConcordance*>();
            for (frmConcordance* c : ouvertes)
                if (c->isVisible()) return c;
            return nullptr;
        };
        const auto statistiques = [](frm_Base_donnees* w) -> QWidget* {
            enfant<QAction>(w, "statistiques")->trigger();
            return w->findChild<QWidget*>(QStringLiteral("frmStatistiques"));
        };
        {
            Session s;
            frm_Base_donnees* w = s.ouvrir();
            QVERIFY(w);
            QPointer<frmConcordance> c = concordance(w);
            QVERIFY(c);
            c->setGeometry(placeC);
            QTRY_COMPARE(c->geometry(), placeC);
            c->close();
            QTRY_VERIFY(c.isNull());
            QPointer<QWidget> f = statistiques(w);
            QVERIFY(f);
            // The size is the window's minimum size hint expanded to its minimum size, so it is a
            // size the window accepts, and the exact geometry comparison can hold.
            placeS = QRect(ecran.topLeft() + QPoint(30, 40), f->minimumSizeHint().expandedTo(f->minimumSize()));
            f->setGeometry(placeS);
            QTRY_COMPARE(f->geometry(), placeS);
            // The list is closed while the statistics window is still open; the second session
            // shows that the place was stored anyway.
            w->close();  // with the statistics window open
            QTRY_VERIFY(f.isNull());
        }
        {
            Session s;
            frm_Base_donnees* w = s.ouvrir();
            // In a fresh session both windows reopen at the stored rectangles.
            QCOMPARE(concordance(w)->geometry(), placeC);
            QCOMPARE(statistiques(w)->geometry(), placeS);
        }
        // Remembered on a screen that is gone: the window comes beside or over the list, whole.
        QSettings().setValue(QStringLiteral("fenetres/concordance"), QRect(ecran.right() + 400, 50, 700, 400));
        // Both stored rectangles start 400 pixels past the right edge of the available area. Each
        // window must then open wholly inside its screen.
        QSettings().setValue(QStringLiteral("fenetres/statistiques"), QRect(QPoint(ecran.right() + 400, 60), placeS.size()));
        Session s;
        frm_Base_donnees* w = s.ouvrir();
        for (QWidget* f : {static_cast<QWidget*>(concordance(w)), statistiques(w)}) {
            QVERIFY(QTest::qWaitForWindowExposed(f));
            QVERIFY2(f->screen()->availableGeometry().contains(f->frameGeometry()), f->objectName().toUtf8());
        }
        // Cleared again so the off-screen places do not reach later tests.
        ReglagesIsoles::effacer();
    }

    void concordanceOfAPatternSortsCopiesAndSaves() {
        Session s;
        frm_Base_donnees* w = s.ouvrir();
        enfant<QAction>(w, "rechercher")->trigger();
        auto* barre = enfant<BarreRecherche>(w, "barreRecherche");
        QTest::keyClicks(enfant<QLineEdit>(barre, "txtMotif"), QStringLiteral("logo*"));
        QTest::mouseClick(enfant<QPushButton>(barre, "cmdConcordanceMotif"), Qt::LeftButton);
        QPointer<frmConcordance> c = w->findChildren<frmConcordance*>().value(0);
        QVERIFY(c);
        QCOMPARE(c->windowTitle(), QStringLiteral("Concordance — logo*"));
        // Occurrences are numbered in text order: 1 λόγος, 2 λόγον, 3 Λόγος, 4 λόγος, 5 λόγου.
        QCOMPARE(colonne(c, 3), QStringList({"λόγος", "λόγον", "Λόγος", "λόγος", "λόγου"}));

        // Avant sorts on the left context read from right to left: καὶ, λέγει, λόγον., ὁ, λόγος·
        auto* vue = enfant<QTableView>(c, "grilleConcordance");
        // Making N° 1 current before sorting lets the test check that the current row follows its
        // line to its new position.
        vue->setCurrentIndex(c->modele()->index(0, 0));
        cliquerEntete(vue, 2);
        QCOMPARE(colonne(c, 0), QStringList({"4", "2", "3", "1", "5"}));
        QCOMPARE(c->modele()->index(vue->currentIndex().row(), 0).data().toString(), QStringLiteral("1"));
        cliquerEntete(vue, 2);
        QCOMPARE(colonne(c, 0), QStringList({"5", "1", "3", "2", "4"}));
        cliquerEntete(vue, 2);

        // Ctrl+C: the selected lines as tab-separated text.
        vue->setFocus();
        vue->selectionModel()->clearSelection();
        for (int rangee : {4, 3})
            vue->selectionModel()->select(c->modele()->index(rangee, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(vue, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("1\t1\tὁ \tλόγος\t λέγει λόγον. Λόγος καὶ λόγος·\t1\n"
                                "5\t2\tλέγει λόγον. Λόγος καὶ λόγος· \tλόγου\t δὲ λέγω.\t2\n"));

        // The file: UTF-16 behind FF FE, tabs, CR LF, the lines as they are shown.
        const std::string chemin = s.dossier.ecrire("concordance.txt", "ancien");
        s.services.fichiers << QString::fromStdString(chemin);
        s.services.reponses << Reponse::Oui;
        enfant<QAction>(c, "enregistrerConcordance")->trigger();
        QCOMPARE(s.services.questions.size(), 1);
        QCOMPARE(s.services.questions[0].titre, QStringLiteral("Fichier existant"));
        const QString f = s.chemin;
        // The rows follow the displayed order 4 2 3 1 5, and the Fichier column replaces N° with
        // the source path.
        const QString attendu = QStringLiteral("Fichier\tLigne\tAvant\tForme\tAprès\tPassage\r\n") +  //
                                f + "\t1\t λόγος λέγει λόγον. Λόγος καὶ \tλόγος\t· λόγου δὲ λέγω.\t1\r\n" + f +
                                "\t1\tὁ λόγος λέγει \tλόγον\t. Λόγος καὶ λόγος· λόγου δὲ λέ\t1\r\n" + f +
                                "\t1\tὁ λόγος λέγει λόγον. \tΛόγος\t καὶ λόγος· λόγου δὲ λέγω.\t1\r\n" + f +
                                "\t1\tὁ \tλόγος\t λέγει λόγον. Λόγος καὶ λόγος·\t1\r\n" + f +
                                "\t2\tλέγει λόγον. Λόγος καὶ λόγος· \tλόγου\t δὲ λέγω.\t2\r\n";
        QCOMPARE(lireOctets(chemin), FichierUtf16(attendu.toStdU16String()));
        QCOMPARE(s.services.messages.last().texte, QStringLiteral("L'enregistrement est terminé."));

        // A narrower context cuts every line, and the file follows.
        auto* largeur = enfant<QSpinBox>(c, "largeurContexte");
        // The context width runs from 20 to 200 characters and starts at 30.
        QCOMPARE(largeur->minimum(), 20);
        QCOMPARE(largeur->maximum(), 200);
        QCOMPARE(largeur->value(), 30);
        largeur->setValue(20);
        QCOMPARE(colonne(c, 4).value(3), QStringLiteral(" λέγει λόγον. Λόγος "));
    }

    // A TEI edition: the box shows its text as read, not its XML; the concordance cites its units.
    void editionShowsItsTextAndPassages() {
        // The speaker and the note are not in the analysed text, as the next comparison shows,
        // which leaves "ὁ λόγος\nλόγον λέγει". Each l element gives its own line, cited as
        // division.line.
        const std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TEI xmlns=\"http://www.tei-c.org/ns/1.0\"><teiHeader>"
            "<encodingDesc><refsDecl><cRefPattern n=\"line\" matchPattern=\"(\\w+).(\\w+)\" replacementPattern="
            "\"#xpath(/tei:TEI/tei:text/tei:body/tei:div/tei:div[@n='$1']//tei:l[@n='$2'])\"/></refsDecl>"
            "</encodingDesc></teiHeader>\n<text><body><div type=\"edition\"><div n=\"3\"><sp><speaker>Λόγος</speaker>"
            "<l n=\"1\">ὁ λόγος</l>\n<l n=\"2\">λόγον <note>λόγου</note>λέγει</l></sp></div></div></body></text></TEI>\n";
        // The raw pass closes the text, checks the raw-text option, reopens the same file, and
        // expects the XML itself to be analysed. Then it skips the concordance part.
        for (const bool brut : {false, true}) {
            Session s(QString(), xml);
            if (brut) {  // the option, then the text opened again
                s.principale.fermerTexte();
                enfant<QAction>(&s.principale, "mnuTexteBrut")->setChecked(true);
                s.services.fichiers << s.chemin;
                s.principale.charger();
                QVERIFY(s.principale.texteAnalyse().startsWith(QStringLiteral("<?xml")));
                continue;
            }
            QCOMPARE(s.principale.texteAnalyse(), QStringLiteral("ὁ λόγος\nλόγον λέγει"));
            frm_Base_donnees* w = s.ouvrir();
            QVERIFY(w);
            enfant<QAction>(w, "rechercher")->trigger();
            auto* barre = enfant<BarreRecherche>(w, "barreRecherche");
            QTest::keyClicks(enfant<QLineEdit>(barre, "txtMotif"), QStringLiteral("logo*"));
            QTest::mouseClick(enfant<QPushButton>(barre, "cmdConcordanceMotif"), Qt::LeftButton);
            QPointer<frmConcordance> c = w->findChildren<frmConcordance*>().value(0);
            QVERIFY(c);
            QCOMPARE(colonne(c, 3), QStringList({"λόγος", "λόγον"}));
            QCOMPARE(colonne(c, ModeleConcordance::ColLigne), QStringList({"1", "2"}));
            // Passages combine the enclosing div's n with each l's n, giving 3.1 and 3.2, while
            // Ligne counts lines from 1.
            QCOMPARE(colonne(c, ModeleConcordance::ColPassage), QStringList({"3.1", "3.2"}));
            c->close();
        }
    }

    // A passage chosen from the edition's units: the box, the list and its concordance follow,
    // the titles say so, and the whole text comes back.
    void passageOfAnEdition() {
        const std::string xml =
            "<TEI xmlns=\"http://www.tei-c.org/ns/1.0\"><text><body><div type=\"edition\">"
            "<div type=\"textpart\" n=\"1\"><div type=\"textpart\" n=\"1\"><p>ὁ λόγος</p></div>"
            "<div type=\"textpart\" n=\"2\"><p>λόγον λέγει</p></div></div>"
            "<div type=\"textpart\" n=\"2\"><div type=\"textpart\" n=\"1\"><p>λόγου δέ</p></div></div>"
            "</div></body></text></TEI>";
        Session s(QString(), xml);
        auto* menu = enfant<QAction>(&s.principale, "mnuPassage");
        QVERIFY(menu->isEnabled());

        // The dialog: a tree by level; a unit, or the first and the last of a run.
        DialoguePassage dialogue(*s.principale.citations(), std::nullopt);
        auto* arbre = enfant<QTreeWidget>(&dialogue, "arbreUnites");
        QCOMPARE(arbre->topLevelItemCount(), 2);
        QCOMPARE(arbre->topLevelItem(0)->childCount(), 2);
        QCOMPARE(arbre->topLevelItem(0)->child(1)->text(0), QStringLiteral("1.2"));
        // Selecting two units fills De with the first and A with the last, and the passage text
        // becomes "1.2-2.1".
        arbre->topLevelItem(0)->child(1)->setSelected(true);
        arbre->topLevelItem(1)->child(0)->setSelected(true);
        QCOMPARE(enfant<QLineEdit>(&dialogue, "txtDe")->text(), QStringLiteral("1.2"));
        QCOMPARE(enfant<QLineEdit>(&dialogue, "txtA")->text(), QStringLiteral("2.1"));
        QTest::mouseClick(enfant<QPushButton>(&dialogue, "cmdOK"), Qt::LeftButton);
        QCOMPARE(dialogue.result(), int(QDialog::Accepted));
        QVERIFY(dialogue.passage());
        QCOMPARE(dialogue.passage()->texte(), std::string("1.2-2.1"));

        s.principale.lirePassage(dialogue.passage());
        // Only units 1.2 through 2.1 are read, so ὁ and λόγος leave both the text and the list.
        QCOMPARE(s.principale.texteAnalyse(), QStringLiteral("λόγον λέγει\nλόγου δέ"));
        QVERIFY(enfant<QLabel>(&s.principale, "StatusBar1_panneau1")->text().endsWith(QStringLiteral(" — passage 1.2-2.1")));
        QVERIFY(menu->isEnabled());  // the whole edition's units stay to choose from
        frm_Base_donnees* w = s.ouvrir();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Liste du vocabulaire — passage 1.2-2.1"));
        auto* grille = enfant<QTableView>(w, "grille01")->model();
        QStringList formes;
        for (int i = 0; i < grille->rowCount(); ++i) formes << grille->index(i, 0).data().toString();
        QCOMPARE(formes, QStringList({"δέ", "λέγει", "λόγον", "λόγου"}));
        enfant<QAction>(w, "rechercher")->trigger();
        auto* barre = enfant<BarreRecherche>(w, "barreRecherche");
        QTest::keyClicks(enfant<QLineEdit>(barre, "txtMotif"), QStringLiteral("logo*"));
        QTest::mouseClick(enfant<QPushButton>(barre, "cmdConcordanceMotif"), Qt::LeftButton);
        QPointer<frmConcordance> c = w->findChildren<frmConcordance*>().value(0);
        QVERIFY(c);
        // The concordance cites each occurrence by the unit it came from within the passage.
        QCOMPARE(colonne(c, ModeleConcordance::ColPassage), QStringList({"1.2", "2.1"}));
        QCOMPARE(c->windowTitle(), QStringLiteral("Concordance — logo* — passage 1.2-2.1"));
        c->close();
        w->statistiques();
        QWidget* statistiques = w->findChild<QWidget*>(QStringLiteral("frmStatistiques"));
        QVERIFY(statistiques);
        QCOMPARE(statistiques->windowTitle(), QStringLiteral("Statistiques du vocabulaire — passage 1.2-2.1"));
        w->close();

        // Reading nullopt brings back the whole text and clears the current passage.
        s.principale.lirePassage(std::nullopt);
        QCOMPARE(s.principale.texteAnalyse(), QStringLiteral("ὁ λόγος\nλόγον λέγει\nλόγου δέ"));
        QVERIFY(!s.principale.passage());
    }
};

// QTEST_MAIN supplies main(), and the .moc include is needed because the Q_OBJECT class is defined
// in this .cpp.
QTEST_MAIN(TestConcordance)
#include "test_concordance.moc"
