// The vocabulary window: the build, the order button, the two save commands, closing.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "export/listes.h"
#include "fichier_temporaire.h"
#include "services_scriptes.h"
#include "reglages_isoles.h"
#include "session_vocabulaire.h"
#include "ui/vocabulaire/construction_liste.h"
#include "ui/principale/form1.h"
#include "ui/vocabulaire/frm_base_donnees.h"
#include "ui/commun/apparence.h"
#include "ui/vocabulaire/modele_vocabulaire.h"

using namespace pelvaro;

namespace {

// Returns the text of the QLabel child that enfant finds under w by object name, so the tests can
// compare the window's captions with fixed strings.
QString etiquette(QWidget* w, const char* nom) { return enfant<QLabel>(w, nom)->text(); }

// Runs out of memory at the first row of the grouping, once the window has shown that row.
class PanneMemoire : public ObservateurProgression {
public:
    // Set to true by the test to let the wait in lignesAjoutees end early. It is atomic because
    // the test sets it while lignesAjoutees may be reading it.
    std::atomic<bool> lacher{false};
    // Waits in 5 ms steps until lacher is set, for at most 2000 steps (about ten seconds). It then
    // always throws std::bad_alloc, so the build fails on the first rows it reports. The wait
    // gives the window time to show that first row before the failure.
    void lignesAjoutees(std::size_t) override {
        for (int i = 0; i < 2000 && !lacher.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        throw std::bad_alloc();
    }
};

}  // namespace

// Each slot builds its own Session from a text and opens the vocabulary window through it. Dialogs
// and message boxes are scripted through s.services: queued file names and answers, with recorded
// messages, questions, filters and start paths.
class TestVocabulaire : public QObject {
    Q_OBJECT

    ReglagesIsoles reglages_;  // settings stay out of the user's

private slots:
    // Clears the isolated settings once before any slot runs, so folders remembered by an earlier
    // run cannot change the save paths the dialogs propose.
    void initTestCase() { ReglagesIsoles::effacer(); }

    // ouvrir(false) returns while the build is still running, so every check before QTRY_VERIFY
    // sees the scan phase. The checks after it see the finished list.
    void startsInTheScanPhase() {
        Session s(QStringLiteral("λόγος λόγος λόγος"));
        frm_Base_donnees* w = s.ouvrir(false);
        QVERIFY(w);
        // The main window stays hidden for as long as the list window is open. It shows again when
        // the list window closes.
        QVERIFY(!s.principale.isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Liste du vocabulaire"));
        QCOMPARE(w->cursor().shape(), Qt::WaitCursor);
        QVERIFY(enfant(w, "ProgressBar1")->isVisible());
        QCOMPARE(etiquette(w, "Label5"), QStringLiteral("Veuillez patienter. Chargement des formes de l'extrait..."));
        QVERIFY(!enfant(w, "Label4")->isVisible());
        QVERIFY(!enfant(w, "Frame1")->isVisible());
        // "tot" stands until the count is known. After the build, Label2 holds the total number of
        // occurrences: 3 here, for three copies of one word.
        QCOMPARE(etiquette(w, "Label2"), QStringLiteral("tot"));
        QCOMPARE(etiquette(w, "StatusBar1_panneau1"), QStringLiteral("Trait. Liste du vocabulaire"));
        // The waiting model has a single empty row and no header text. The model test further down
        // shows the same thing with montrerAttente.
        QCOMPARE(colonne(w, 1), QStringList({""}));  // the header without texts and one empty row
        QCOMPARE(enfant<QTableView>(w, "grille01")->model()->headerData(0, Qt::Horizontal).toString(), QString());
        // No command acts on a half-built list.
        QVERIFY(!enfant(w, "Command1")->isEnabled());
        // Saving is disabled until the list is complete, while closing stays enabled throughout,
        // so the user can leave mid-build.
        QVERIFY(!enfant<QAction>(w, "enregistrer")->isEnabled());
        QVERIFY(enfant<QAction>(w, "fermer")->isEnabled());

        // QTRY_VERIFY polls estPret and runs the event loop between polls, which lets the build
        // advance. It fails only when its timeout runs out.
        QTRY_VERIFY(w->estPret());
        QCOMPARE(etiquette(w, "Label2"), QStringLiteral("3"));
        // Label4 counts distinct forms: the three occurrences of λόγος make 1.
        QCOMPARE(etiquette(w, "Label4"), QStringLiteral("1"));
        QVERIFY(enfant(w, "Label4")->isVisible());
        QCOMPARE(colonne(w, 1), QStringList({"λόγος"}));
        QCOMPARE(colonne(w, 2), QStringList({"3"}));
        QVERIFY(!enfant(w, "ProgressBar1")->isVisible());
        QVERIFY(!enfant(w, "Label5")->isVisible());
        QVERIFY(enfant(w, "Frame1")->isVisible());
        QVERIFY(enfant<QPlainTextEdit>(w, "Text1")->toPlainText().isEmpty());
        QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(etiquette(w, "StatusBar1_panneau1"), QStringLiteral("Trait. Liste du vocabulaire"));
        QVERIFY(enfant(w, "Command1")->isEnabled());
        w->close();
    }

    // The text has no Greek letters, so the list is empty. Label2 keeps "tot" and Label4 stays
    // hidden, yet the grid gets its real header with zero rows, unlike the single empty row it
    // shows while waiting.
    void letterlessTextReachesReady() {
        Session s(QStringLiteral("123, abc ..."));
        frm_Base_donnees* w = s.ouvrir();
        QCOMPARE(etiquette(w, "Label2"), QStringLiteral("tot"));
        QVERIFY(!enfant(w, "Label4")->isVisible());
        QCOMPARE(enfant<QTableView>(w, "grille01")->model()->rowCount(), 0);
        QCOMPARE(enfant<QTableView>(w, "grille01")->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Formes"));
        QVERIFY(!enfant(w, "ProgressBar1")->isVisible());
        QVERIFY(enfant(w, "Frame1")->isVisible());
        w->close();
    }

    // "α ἀ α" gives two forms, α twice and ἀ once. The window shows them alphabetically, α first.
    void gridShowsTheTable() {
        Session s(QStringLiteral("α ἀ α"));
        frm_Base_donnees* w = s.ouvrir();
        auto* grille = enfant<QTableView>(w, "grille01");
        QStringList entetes;
        // Reads all five header captions, hidden key columns included.
        for (int c = 0; c < 5; ++c) entetes << grille->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(entetes, QStringList({"Formes", "Nbre d'attestations", "tri", "trineutre", "Code affichage"}));
        QVERIFY(grille->horizontalHeader()->font().bold());
        // A width of zero is how the key columns are hidden. The data stays in the model.
        QCOMPARE(grille->columnWidth(2), 0);  // the keys cannot be read on screen...
        QCOMPARE(grille->columnWidth(3), 0);
        // colonne counts columns from 1, so 3 and 4 are the model's columns 2 and 3. Both forms
        // share the sort key "a". Only the neutral key, 001 versus 002, separates them.
        QCOMPARE(colonne(w, 3), QStringList({"a", "a"}));  // ...but they are there
        QCOMPARE(colonne(w, 4), QStringList({"001", "002"}));
        QCOMPARE(colonne(w, 5), QStringList({"&#945;", "&#7936;"}));
        // The vertical numbers stay with each form rather than with the row: α shows 2 and ἀ shows
        // 1. This matches the grouping order in the model test at the end, where ἀ comes first.
        QCOMPARE(numeros(w), QStringList({"2", "1"}));
        w->close();
    }

    // The button's caption names the order that the next click gives. The list starts
    // alphabetical, so the caption first offers the frequency order.
    void orderButtonSwitchesBackAndForth() {
        Session s(QStringLiteral("β α β γ γ γ"));
        frm_Base_donnees* w = s.ouvrir();
        auto* bouton = enfant<QPushButton>(w, "Command1");
        QCOMPARE(bouton->text(), QStringLiteral("tri par fréquences décroissantes"));
        QTest::mouseClick(bouton, Qt::LeftButton);
        QCOMPARE(bouton->text(), QStringLiteral("tri alphabétique"));
        // By frequency, γ (3) comes before β (2), which comes before α (1). The row numbers 3, 2,
        // 1 move with their forms.
        QCOMPARE(colonne(w, 1), QStringList({"γ", "β", "α"}));
        QCOMPARE(numeros(w), QStringList({"3", "2", "1"}));
        QTest::mouseClick(bouton, Qt::LeftButton);
        QCOMPARE(bouton->text(), QStringLiteral("tri par fréquences décroissantes"));
        QCOMPARE(colonne(w, 1), QStringList({"α", "β", "γ"}));
        w->close();
    }

    void saveFormsEndToEnd() {
        // DossierTemporaire gives a scratch folder for the saved files.
        DossierTemporaire d;
        Session s(QStringLiteral("β α β"));
        frm_Base_donnees* w = s.ouvrir();
        // The name has no extension, and the test expects the file to be written under exactly
        // that name.
        const QString chemin = QString::fromStdString(d / "liste");  // no extension added
        // The reference typed with a bare newline is written with CR LF: the expected bytes come
        // from EcrireListeFormes, called with "\r\n".
        enfant<QPlainTextEdit>(w, "Text1")->setPlainText(QStringLiteral("Homère\nIliade"));
        QTest::mouseClick(enfant<QPushButton>(w, "Command1"), Qt::LeftButton);

        // The next save dialog returns this path. Each dialog takes one entry from
        // services.fichiers.
        s.services.fichiers << chemin;
        enfant<QAction>(w, "enregistrer")->trigger();
        // Filters use the Visual Basic style "description|pattern" pairs, with Excel offered
        // first.
        QCOMPARE(s.services.filtres.last(), QStringLiteral("Fichiers Excel (*.XLS)|*.XLS|Fichiers Texte (*.TXT)|*.TXT"));
        SortieMemoire attendu;
        EcrireListeFormes(*w->table(), u"Homère\r\nIliade", attendu);
        QCOMPARE(lireOctets(chemin.toStdString()), attendu.contenu);
        QVERIFY(attendu.contenu.find(std::string("\x0D\x00\x0A\x00I\x00", 6)) != std::string::npos);
        QCOMPARE(s.services.messages.size(), 1);
        QCOMPARE(s.services.messages[0].texte, QStringLiteral("L'enregistrement est terminé."));
        QVERIFY(s.services.messages[0].titre.isEmpty());
        QVERIFY(s.services.questions.isEmpty());
        // cessions counts the times control was handed back during the work. The existing comment
        // gives the two expected moments.
        QCOMPARE(s.services.cessions, 2);  // the build's first step, then the one after the file is closed
        QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
        // Saving leaves the sort order as the user set it, here the frequency order chosen by the
        // click above.
        QCOMPARE(enfant<QPushButton>(w, "Command1")->text(), QStringLiteral("tri alphabétique"));  // unchanged
    }

    void saveCodesAskBeforeReplacing() {
        DossierTemporaire d;
        Session s(QStringLiteral("β α β"));
        frm_Base_donnees* w = s.ouvrir();
        const std::string cible = d.ecrire("codes.txt", "ancien");
        const QString chemin = QString::fromStdString(cible);
        const QString question = chemin + QStringLiteral(" existe.\r\nDésirez-vous l'écraser?");

        // An empty name stands for a cancelled dialog. The save then stops with neither a question
        // nor a message.
        s.services.fichiers << QString();  // cancel: nothing at all
        w->EnregistrerCodes();
        QCOMPARE(s.services.filtres.last(), QStringLiteral("Fichiers Texte (*.TXT)|*.TXT"));
        QVERIFY(s.services.questions.isEmpty());
        QVERIFY(s.services.messages.isEmpty());

        // The target already exists, so the window asks before writing anything. Answering Non
        // keeps the old bytes and shows no completion message.
        s.services.fichiers << chemin;  // No: the old file stays, no message
        s.services.reponses << Reponse::Non;
        w->EnregistrerCodes();
        QCOMPARE(s.services.questions.size(), 1);
        QCOMPARE(s.services.questions[0].texte, question);
        QCOMPARE(s.services.questions[0].titre, QStringLiteral("Fichier existant"));
        QCOMPARE(lireOctets(cible), std::string("ancien"));
        QVERIFY(s.services.messages.isEmpty());

        s.services.fichiers << chemin;  // Yes: replaced whole
        s.services.reponses << Reponse::Oui;
        w->EnregistrerCodes();
        // The codes file holds one display code per line, each ending in CR LF, in alphabetical
        // order (α, then β), even though β is more frequent. "ancien" is gone entirely.
        QCOMPARE(lireOctets(cible), std::string("&#945;\r\n&#946;\r\n"));
        QCOMPARE(s.services.messages.size(), 1);
        QCOMPARE(s.services.messages[0].texte, QStringLiteral("L'enregistrement est terminé."));
    }

    // Two targets that cannot be written: one inside a folder that does not exist, and one that is
    // itself a folder. Each must give exactly one error message that quotes the path in « », with
    // no "terminé".
    void failedSaveKeepsTheOldFile() {
        DossierTemporaire d;
        Session s(QStringLiteral("α"));
        frm_Base_donnees* w = s.ouvrir();
        std::filesystem::create_directory(d / "dossier");
        const QString absent = QString::fromStdString(d / "absent/liste.xls");
        const QString dossier = QString::fromStdString(d / "dossier");
        for (const QString& chemin : {absent, dossier}) {
            // Messages are cleared for each target, so each pass counts only its own.
            s.services.messages.clear();
            s.services.fichiers << chemin;
            w->EnregistrerFormes();
            QCOMPARE(s.services.messages.size(), 1);
            QVERIFY2(s.services.messages[0].texte.contains(QStringLiteral("« ") + chemin + QStringLiteral(" »")),
                     qPrintable(s.services.messages[0].texte));
            QVERIFY(!s.services.messages[0].texte.contains(QStringLiteral("terminé")));
            // The wait cursor is put back even when the save fails.
            QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
        }
        QVERIFY(std::filesystem::is_directory(d / "dossier"));
        // The folder is neither replaced nor treated as an existing file, so no overwrite question
        // is asked for it.
        QVERIFY(s.services.questions.isEmpty());  // a folder is no existing file
    }

    void closingDuringTheBuildCancelsIt() {
        // The text must be long enough that the build is still running 60 ms after opening. A
        // large corpus file is used when it exists; otherwise a 200000-word text is built.
        const QString chemin = QStringLiteral(PELVARO_CORPUS_DIR "/big/all.txt");
        QString texte;
        if (QFile::exists(chemin)) {
            QFile f(chemin);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Drops the first two bytes and reads the rest as UTF-16 code units in host byte
            // order.
            const QByteArray octets = f.readAll().mid(2);
            texte = QString(reinterpret_cast<const QChar*>(octets.constData()), octets.size() / 2);
        } else {
            texte = QStringLiteral("λόγος ").repeated(200000);
        }
        Session s(texte.repeated(3));
        auto* boite = s.principale.findChild<QPlainTextEdit*>(QStringLiteral("txtfichier"));
        const QString avant = boite->toPlainText();
        // QPointer turns null once the window is deleted, which lets QTRY_VERIFY wait for the
        // deletion after the close.
        QPointer<frm_Base_donnees> w = s.ouvrir(false);
        QVERIFY(w && !w->estPret());
        QTest::qWait(60);
        w->close();  // at once, whatever phase it is in
        QVERIFY(s.principale.isVisible());
        QTRY_VERIFY(w.isNull());
        // Cancelling the build leaves the main window's text exactly as it was.
        QCOMPARE(boite->toPlainText(), avant);
    }

    // The grid keeps what it shows: a failed build frees the worker's data while the message
    // box is up and the grid repaints.
    void failedBuildLeavesTheGridReadable() {
        // The window is built directly with the PanneMemoire observer instead of through ouvrir.
        // For that reason the test hides the main window itself.
        Session s(QStringLiteral("β α β γ"));
        auto panne = std::make_shared<PanneMemoire>();
        s.principale.hide();
        QPointer<frm_Base_donnees> w = new frm_Base_donnees(s.services, s.principale, panne);
        w->show();
        auto* grille = enfant<QTableView>(w, "grille01");
        // Label4 becomes visible once a row has been shown. Only then is lacher set, so the
        // failure strikes a grid that already has data.
        QTRY_VERIFY(enfant(w, "Label4")->isVisible());  // the first row is on screen
        QStringList pendant;
        // pendantMessage runs while the scripted message box is up. A repaint and a grab force the
        // grid to read its rows at that moment.
        s.services.pendantMessage = [&] {
            grille->viewport()->repaint();
            (void)grille->grab();
            pendant = colonne(w, 1);
        };
        panne->lacher = true;
        QTRY_COMPARE(s.services.messages.size(), 1);
        QCOMPARE(s.services.messages[0].texte,
                 QStringLiteral("La mémoire est insuffisante pour construire la liste du vocabulaire de ce texte."));
        // α is first in grouping order ("β α β γ"), so it is the row that must still be readable
        // after the worker's data is freed.
        QCOMPARE(pendant.value(0), QStringLiteral("α"));
        // After the out-of-memory message, the window closes itself and the main window comes
        // back.
        QTRY_VERIFY(w.isNull());
        QVERIFY(s.principale.isVisible());
    }

    // At the design size every control is where it always was; larger, the grid takes the room
    // and the bottom band follows the bottom edge; the window gets no smaller than that size, where
    // nothing would fit.
    // The grid takes what the window gains or loses beside its design size; the bottom band
    // follows the bottom edge and narrows with the window; the order button never moves.
    void gridGrowsAndShrinksWithTheWindow() {
        Session s(QStringLiteral("α β"));
        frm_Base_donnees* w = s.ouvrir();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QWidget* fond = w->centralWidget();
        // The design size is the client area plus the menu bar's height, so the central widget
        // itself has the design size.
        const QSize design(Px(10785), Px(9045) + w->menuBar()->height());
        struct Cas {
            int dx, dy;
        };
        // Covers the design size, a larger size, a smaller one, and a return to the design size,
        // which checks that growing and shrinking undo each other.
        for (const Cas c : {Cas{0, 0}, Cas{300, 200}, Cas{-40, -150}, Cas{0, 0}}) {
            w->resize(design + QSize(c.dx, c.dy));
            QTRY_COMPARE(w->size(), design + QSize(c.dx, c.dy));
            // gx and gy are how far the central widget is from its design width and height; either
            // may be negative.
            const int gx = fond->width() - Px(10785);
            const int gy = fond->height() - Px(8790);
            // rx is never positive, so the frame and the progress bar narrow below the design
            // width but never widen past it.
            const int rx = std::min(0, gx);
            QCOMPARE(enfant(w, "grille01")->geometry(), RectTwips(960, 1560, 8655, 5295).adjusted(0, 0, gx, gy));
            QCOMPARE(enfant(w, "Frame1")->geometry(),
                     RectTwips(240, 7320, 9975, 1335).translated(0, gy).adjusted(0, 0, rx, 0));
            // Label5 moves with the bottom edge but keeps its width at every size.
            QCOMPARE(enfant(w, "Label5")->geometry(), RectTwips(240, 7680, 6375, 375).translated(0, gy));
            QCOMPARE(enfant(w, "ProgressBar1")->geometry(),
                     RectTwips(120, 8160, 10575, 375).translated(0, gy).adjusted(0, 0, rx, 0));
            QCOMPARE(enfant(w, "Command1")->geometry(), RectTwips(6360, 840, 3375, 495));
            // The central widget follows the window one for one, so the grid gains exactly dx in
            // width.
            QCOMPARE(gx, c.dx);  // all the room goes to the grid
            // The margin under Frame1 stays the one of the design layout at every height.
            QCOMPARE(fond->height() - enfant(w, "Frame1")->geometry().bottom() - 1, Px(8790) - Px(7320) - Px(1335));
        }
    }

    // Beside the captions of the menus: Ctrl+S, Ctrl+Maj+S, Ctrl+W, and the order button's command
    // in the Outils menu with Ctrl+T.
    void shortcutsAndTheOrderCommand() {
        Session s(QStringLiteral("β α β"));
        frm_Base_donnees* w = s.ouvrir();
        // Each command's shortcut and caption is checked through its QAction object name.
        QCOMPARE(enfant<QAction>(w, "enregistrer")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(enfant<QAction>(w, "enregistrer02")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
        QCOMPARE(enfant<QAction>(w, "fermer")->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
        QCOMPARE(enfant<QAction>(w, "enregistrer")->text(), QStringLiteral("&Enregistrer les formes sous..."));
        QCOMPARE(enfant<QAction>(w, "enregistrer02")->text(), QStringLiteral("&Enregister les codes sous..."));
        auto* ordre = enfant<QAction>(w, "basculerOrdre");
        QVERIFY(ordre);
        QCOMPARE(ordre->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
        // The order toggle also exists as a QAction in the Outils menu, so Ctrl+T and the button
        // share the same effect.
        QVERIFY(enfant<QMenu>(w, "outils")->actions().contains(ordre));
        w->show();
        w->activateWindow();
        // The key event goes to the active window only, so the test waits for activation before
        // pressing Ctrl+T.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_T, Qt::ControlModifier);
        // With "β α β", the frequency order puts β (2) before α (1), and the button's caption
        // switches to offer the alphabetical order.
        QCOMPARE(colonne(w, 1), QStringList({"β", "α"}));
        QCOMPARE(enfant<QPushButton>(w, "Command1")->text(), QStringLiteral("tri alphabétique"));
        // Triggering the action a second time restores the alphabetical order and the first
        // caption.
        ordre->trigger();
        QCOMPARE(colonne(w, 1), QStringList({"α", "β"}));
        QCOMPARE(enfant<QPushButton>(w, "Command1")->text(), QStringLiteral("tri par fréquences décroissantes"));
    }

    // A long display code can be read whole: its column is as wide as it needs.
    void codeColumnShowsLongCodesWhole() {
        // Long forms give long display codes, so the code column must grow beyond a narrow
        // default.
        Session s(QStringLiteral("ἀνδροφόνοιο ἀρχεκάκους α"));
        frm_Base_donnees* w = s.ouvrir();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto* grille = enfant<QTableView>(w, "grille01");
        // ColCodeAffichage counts columns from 1, so subtracting 1 gives the model index.
        const int code = ColCodeAffichage - 1;
        int voulu = 0;
        // The width needed is the widest code across every row, measured with the grid's own font.
        for (int r = 0; r < grille->model()->rowCount(); ++r)
            voulu = std::max(voulu, grille->fontMetrics().horizontalAdvance(
                                        grille->model()->index(r, code).data().toString()));
        QVERIFY2(grille->columnWidth(code) >= voulu, qPrintable(QStringLiteral("%1 < %2").arg(grille->columnWidth(code)).arg(voulu)));
        // Without a stretched last section, the column's width comes only from its content and
        // from the user.
        QVERIFY(!grille->horizontalHeader()->stretchLastSection());  // the user may widen it further
    }

    void arrowsSkipTheKeyColumns() {
        Session s(QStringLiteral("α β"));
        frm_Base_donnees* w = s.ouvrir();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto* grille = enfant<QTableView>(w, "grille01");
        grille->setFocus();
        // The cursor starts on the Formes cell of the first row.
        grille->setCurrentIndex(grille->model()->index(0, 0));
        QList<int> colonnes;
        for (Qt::Key touche : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left}) {
            QTest::keyClick(grille, touche);
            colonnes << grille->currentIndex().column();
        }
        // From 0, Right reaches 1, then skips the zero-width key columns 2 and 3 to land on 4. A
        // further Right stays on 4, the last column. Left goes back over the hidden columns to 1,
        // then to 0.
        QCOMPARE(colonnes, QList<int>({1, 4, 4, 1, 0}));  // Formes, Nbre, Code affichage
    }

    // Tab and Shift+Tab go from control to control, out of the reference box and out of the grid;
    // Entrée still starts a new line of the reference.
    void tabLeavesTheReferenceBoxAndTheGrid() {
        Session s(QStringLiteral("α β"));
        frm_Base_donnees* w = s.ouvrir();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* texte = enfant<QPlainTextEdit>(w, "Text1");
        auto* grille = enfant<QTableView>(w, "grille01");
        // Both the reference box and the grid would otherwise keep Tab for themselves, so each is
        // tested in both directions.
        for (QWidget* depart : {static_cast<QWidget*>(texte), static_cast<QWidget*>(grille)}) {
            for (Qt::Key touche : {Qt::Key_Tab, Qt::Key_Backtab}) {
                depart->setFocus();
                // setFocus may take effect later, so the test waits until focus has really arrived
                // before pressing the key.
                QTRY_COMPARE(QApplication::focusWidget(), depart);
                QTest::keyClick(QApplication::focusWidget(), touche,
                                touche == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                QVERIFY2(QApplication::focusWidget() != depart, qPrintable(depart->objectName()));
            }
        }
        texte->setFocus();
        QTest::keyClicks(texte, QStringLiteral("Homerus"));
        // Return in the reference box still inserts a line break, even though Tab no longer
        // inserts anything.
        QTest::keyClick(texte, Qt::Key_Return);
        QTest::keyClicks(texte, QStringLiteral("Iliade"));
        QCOMPARE(texte->toPlainText(), QStringLiteral("Homerus\nIliade"));
    }

    void ctrlCCopiesTheSelectedRowsAsTabSeparatedText() {
        // The counts are α 1, β 2 and γ 3, so the alphabetical rows are α, β, γ.
        Session s(QStringLiteral("γ α β γ γ β"));
        frm_Base_donnees* w = s.ouvrir();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto* grille = enfant<QTableView>(w, "grille01");
        QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
        grille->setFocus();
        // Row 2 (γ) is selected first and row 0 (α) is added to it. The clipboard still lists α
        // before γ, following the grid's order.
        grille->selectRow(2);  // marked bottom first: copied in the grid's order
        grille->selectionModel()->select(grille->model()->index(0, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keySequence(grille, QKeySequence::Copy);
        // Each copied row holds the form, the count and the display code, separated by tabs and
        // ending in a line feed. The hidden key columns are left out.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("α\t1\t&#945;\nγ\t3\t&#947;\n"));

        // After the switch to frequency order, row 0 is γ: the copy follows what is on screen.
        QTest::mouseClick(enfant<QPushButton>(w, "Command1"), Qt::LeftButton);  // the order the user sees
        grille->selectRow(0);
        QTest::keySequence(grille, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("γ\t3\t&#947;\n"));
    }

    void emptyListShowsTheFixedColumnAndTheCorner() {
        Session s(QStringLiteral("123 ..."));
        frm_Base_donnees* w = s.ouvrir();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto* grille = enfant<QTableView>(w, "grille01");
        QCOMPARE(grille->model()->rowCount(), 0);
        // Even with zero rows, the row-number column stays visible and at least four digits wide.
        QVERIFY(grille->verticalHeader()->isVisible());
        QVERIFY(grille->verticalHeader()->width() >= grille->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
        // The column headers start right after the row-number column and the frame, so the corner
        // between them is kept.
        QCOMPARE(grille->horizontalHeader()->x(), grille->verticalHeader()->width() + grille->frameWidth());
    }

    // The save dialogs open in the folder of the last text opened or list saved (a text opened
    // without the dialog counts) and propose names from the text's.
    void saveDialogsProposeNamesFromTheText() {
        // Clears the settings before and after, so the remembered folder neither comes from nor
        // leaks into other slots.
        ReglagesIsoles::effacer();
        DossierTemporaire d;
        DossierTemporaire autre;
        const QString texte = QString::fromStdString(d.ecrire("iliade.txt", FichierUtf16(u"μῆνιν ἄειδε")));
        Session s{QString()};
        // The text is opened without a dialog, and it still sets the folder the save dialogs start
        // in.
        s.principale.ouvrirFichier(texte);
        frm_Base_donnees* w = s.ouvrir();
        // No name is queued, so both dialogs are cancelled. They still record where they started.
        w->EnregistrerFormes();  // cancelled
        w->EnregistrerCodes();
        const QString dossier = QString::fromStdString(d.chemin().string());
        // The proposed names come from the text's name: "iliade.xls" for the forms and
        // "iliade-codes.txt" for the codes.
        QCOMPARE(s.services.departs,
                 QStringList({dossier + QStringLiteral("/iliade.xls"), dossier + QStringLiteral("/iliade-codes.txt")}));
        const QString ailleurs = QString::fromStdString(autre.chemin().string());
        s.services.fichiers << ailleurs + QStringLiteral("/liste.xls");
        w->EnregistrerFormes();
        w->EnregistrerCodes();
        // The forms dialog opened in the text's folder. After the forms are saved elsewhere, the
        // codes dialog opens in that new folder, yet the proposed name is still taken from the
        // text and not from "liste.xls".
        QCOMPARE(s.services.departs.mid(2), QStringList({dossier + QStringLiteral("/iliade.xls"),
                                                         ailleurs + QStringLiteral("/iliade-codes.txt")}));
        ReglagesIsoles::effacer();
    }

    // Whatever its spelling, the open text is never a save's target: refused with a message
    // naming it, no question, the text as it was; from the list's own windows too.
    void savesNeverReplaceTheOpenText() {
        DossierTemporaire d;
        const std::string octets = FichierUtf16(u"ἃ ἃ β");
        const QString texte = QString::fromStdString(d.ecrire("iliade.txt", octets));
        // A symbolic link and a hard link give two more names for the same text file.
        std::filesystem::create_symlink(d / "iliade.txt", d / "lien.txt");
        std::filesystem::create_hard_link(d / "iliade.txt", d / "dur.txt");
        Session s{QString()};
        s.principale.ouvrirFichier(texte);
        frm_Base_donnees* w = s.ouvrir();
        enfant<QAction>(w, "statistiques")->trigger();
        QWidget* statistiques = w->findChild<QWidget*>(QStringLiteral("frmStatistiques"));
        QVERIFY(statistiques);
        // Three commands of the list window and one of the statistics window, all checked against
        // the same four names for the open text.
        const std::vector<std::pair<QWidget*, const char*>> commandes = {
            {w, "enregistrer"}, {w, "enregistrer02"}, {w, "enregistrerClasseur"},
            {statistiques, "enregistrerClasseurStatistiques"}};
        const QString dossier = QString::fromStdString(d.chemin().string());
        for (const auto& [fenetre, commande] : commandes) {
            // The four names are the plain path, a path through "/./", the symbolic link and the
            // hard link.
            for (const QString& chemin : {texte, dossier + QStringLiteral("/./iliade.txt"),
                                          dossier + QStringLiteral("/lien.txt"), dossier + QStringLiteral("/dur.txt")}) {
                s.services.messages.clear();
                s.services.fichiers << chemin;
                // A Oui answer is queued in case a question were asked. It must stay unused, and
                // it is cleared after each pass so it cannot answer a later question.
                s.services.reponses << Reponse::Oui;
                enfant<QAction>(fenetre, commande)->trigger();
                const QString quoi = QString::fromLatin1(commande) + QStringLiteral(" ") + chemin;
                QVERIFY2(s.services.questions.isEmpty(), qPrintable(quoi));
                QCOMPARE(s.services.messages.size(), 1);
                QCOMPARE(s.services.messages[0].texte, QStringLiteral("Impossible d'enregistrer le fichier « ") + chemin +
                                                           QStringLiteral(" » : c'est le texte ouvert, qui ne sera pas remplacé."));
                // The text's bytes must not change under any of the four names.
                QVERIFY2(lireOctets(d / "iliade.txt") == octets, qPrintable(quoi));
                s.services.reponses.clear();
            }
        }
        // The link itself is not replaced by a regular file.
        QVERIFY(std::filesystem::is_symlink(d / "lien.txt"));
        // Another file of the folder still gets the usual question.
        s.services.fichiers << QString::fromStdString(d.ecrire("autre.txt", "ancien"));
        s.services.reponses << Reponse::Non;
        // A Non answer is queued, so the existing file "autre.txt" is left as it was.
        w->EnregistrerCodes();
        QCOMPARE(s.services.questions.size(), 1);
    }

    // Closing and reopening builds the list again from the main window's current text. Nothing is
    // kept from the previous window.
    void reopeningBuildsTheEditedText() {
        Session s(QStringLiteral("α β"));
        frm_Base_donnees* w = s.ouvrir();
        enfant<QPlainTextEdit>(w, "Text1")->setPlainText(QStringLiteral("réf"));
        QTest::mouseClick(enfant<QPushButton>(w, "Command1"), Qt::LeftButton);
        enfant<QAction>(w, "fermer")->trigger();
        QVERIFY(s.principale.isVisible());

        s.principale.findChild<QPlainTextEdit*>(QStringLiteral("txtfichier"))->setPlainText(QStringLiteral("γ γ δ"));
        // "γ γ δ" gives γ 2 and δ 1, for a total of 3.
        w = s.ouvrir();
        QCOMPARE(colonne(w, 1), QStringList({"γ", "δ"}));
        QCOMPARE(etiquette(w, "Label2"), QStringLiteral("3"));
        // The reference box starts empty again, and the order falls back to alphabetical with its
        // first caption.
        QVERIFY(enfant<QPlainTextEdit>(w, "Text1")->toPlainText().isEmpty());
        QCOMPARE(enfant<QPushButton>(w, "Command1")->text(), QStringLiteral("tri par fréquences décroissantes"));
        w->close();
    }

    void gridFillsInGroupingOrderDuringTheGrouping() {
        // Tests the model alone by feeding it a grouping snapshot by hand, without the window or a
        // worker.
        auto instantane = std::make_shared<InstantaneRegroupement>();
        instantane->liste = std::make_shared<ListeOccurrences>(ExtraireOccurrences(u"β α ἀ α"));
        instantane->ordre = OrdreRegroupement(*instantane->liste);
        ModeleVocabulaire m;
        // montrerAttente shows the single empty waiting row.
        m.montrerAttente();
        QCOMPARE(m.rowCount(), 1);
        // Showing a grouping first clears the rows and sets the real headers. Rows then appear
        // only through montrerLignes.
        m.montrerRegroupement(instantane);
        QCOMPARE(m.rowCount(), 0);
        QCOMPARE(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Formes"));
        // montrerLignes(n) shows the first n forms in grouping order. Here ἀ comes before α, the
        // reverse of the window's alphabetical order.
        m.montrerLignes(2);
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.index(0, 0).data().toString(), QStringLiteral("ἀ"));
        QCOMPARE(m.index(1, 0).data().toString(), QStringLiteral("α"));
        QCOMPARE(m.index(1, 1).data().toString(), QStringLiteral("2"));
        // The vertical header numbers the rows from 1, so the second row shows 2.
        QCOMPARE(m.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("2"));
        // Raising the count to 3 adds the next form in grouping order, β, without disturbing the
        // first two rows.
        m.montrerLignes(3);
        QCOMPARE(m.index(2, 0).data().toString(), QStringLiteral("β"));
    }
};

// QTEST_MAIN creates the application and runs the slots in their declared order. The .moc include
// is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestVocabulaire)
#include "test_vocabulaire.moc"
