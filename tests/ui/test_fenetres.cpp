// The main window, the About window and the splash, driven as a user would.
#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>
#include <atomic>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lecture/chargement.h"
#include "analysis/composition.h"
#include "analysis/occurrences.h"
#include "aides_fenetres.h"
#include "fichier_temporaire.h"
#include "reglages_isoles.h"
#include "services_scriptes.h"
#include "ui/commun/apparence.h"
#include "ui/principale/demarrage.h"
#include "ui/principale/form1.h"
#include "ui/principale/frm_about.h"
#include "ui/principale/frm_splash.h"
#include "ui/principale/infos_systeme.h"

using namespace pelvaro;

namespace {

QAction* action(QWidget* w, const char* nom) { return w->findChild<QAction*>(QLatin1String(nom)); }

QString panneau(QWidget* w) { return w->findChild<QLabel*>(QStringLiteral("StatusBar1_panneau1"))->text(); }

QPlainTextEdit* texte(QWidget* w) { return w->findChild<QPlainTextEdit*>(QStringLiteral("txtfichier")); }

// Enabled state of Ouvrir, Fermer and Liste du vocabulaire.
QString menus(QWidget* w) {
    QString s;
    for (const char* nom : {"mnuItemOuvrir", "mnuItemfermer", "Base_donnees"}) s += action(w, nom)->isEnabled() ? '1' : '0';
    return s;
}

// The parts of a widget painted from now on.
class PeinturesSuivies : public QObject {
public:
    explicit PeinturesSuivies(QWidget* w) { w->installEventFilter(this); }
    QRegion region() const { return peint_; }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) peint_ += static_cast<QPaintEvent*>(e)->region();
        return false;
    }

private:
    QRegion peint_;
};

// A named pipe whose writer sends `debut` and keeps the pipe open until told to end (or, so that
// a window that cannot give up fails rather than hangs, for eight seconds at most).
struct FluxSansFin {
    std::string chemin;
    std::atomic<bool> fin{false};
    std::thread ecrivain;

    FluxSansFin(const DossierTemporaire& d, std::string debut) : chemin(d / "flot.txt") {
        if (::mkfifo(chemin.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + chemin);
        ecrivain = std::thread([this, debut = std::move(debut)] {
            const int f = ::open(chemin.c_str(), O_WRONLY);
            [[maybe_unused]] auto n = ::write(f, debut.data(), debut.size());
            for (int i = 0; i < 800 && !fin; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ::close(f);
        });
    }
    // Ends the text and waits for the writer.
    void finir() {
        fin = true;
        if (ecrivain.joinable()) ecrivain.join();
    }
    ~FluxSansFin() { finir(); }
};

}  // namespace

class TestFenetres : public QObject {
    Q_OBJECT

    ReglagesIsoles reglages_;  // settings stay out of the user's

private slots:
    void initTestCase() { ReglagesIsoles::effacer(); }

    void menusOfTheMainWindow() {
        ServicesScriptes s;
        Form1 w(s);
        QCOMPARE(w.windowTitle(), QStringLiteral("Liste du vocabulaire"));
        const QList<QPair<const char*, const char*>> attendus = {
            {"mnuItemOuvrir", "&Ouvrir le fichier Unicode..."}, {"mnuItemfermer", "&Fermer"},
            {"mnuItemQuitter", "&Quitter"}, {"Base_donnees", "&Liste du vocabulaire"}, {"propos", "&A propos de..."}};
        for (const auto& [nom, texte] : attendus) QCOMPARE(action(&w, nom)->text(), QString::fromUtf8(texte));
        QStringList titres;
        for (QAction* a : w.menuBar()->actions()) titres << a->text();
        QCOMPARE(titres, QStringList({"&Fichier", "&Application", "&Aide"}));
        QVERIFY(action(&w, "barre0001")->isSeparator());
        QVERIFY(action(&w, "barre01")->isSeparator());
        QCOMPARE(menus(&w), QStringLiteral("100"));
        QVERIFY(action(&w, "mnuItemQuitter")->isEnabled());
        QVERIFY(action(&w, "propos")->isEnabled());
        QCOMPARE(panneau(&w), QStringLiteral("Chargez le fichier texte avec la commande Ouvrir"));
        QVERIFY(texte(&w)->toPlainText().isEmpty());
        QVERIFY(!texte(&w)->isReadOnly());
    }

    void loadThenClose() {
        DossierTemporaire d;
        const std::string chemin = d.ecrire("texte.txt", FichierUtf16(u"μῆνιν ἄειδε\r\nθεά"));
        ServicesScriptes s;
        Form1 w(s);
        s.fichiers << QString::fromStdString(chemin);
        action(&w, "mnuItemOuvrir")->trigger();
        QCOMPARE(s.filtres, QStringList({"Fichiers Texte (*.TXT)|*.TXT"}));
        QCOMPARE(texte(&w)->toPlainText(), QStringLiteral("μῆνιν ἄειδε\nθεά"));
        QCOMPARE(w.texte(), std::u16string(u"μῆνιν ἄειδε\nθεά"));
        QCOMPARE(panneau(&w), QString::fromStdString(chemin));
        QCOMPARE(menus(&w), QStringLiteral("011"));
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(s.messages.isEmpty());

        action(&w, "mnuItemfermer")->trigger();
        QVERIFY(texte(&w)->toPlainText().isEmpty());
        QCOMPARE(menus(&w), QStringLiteral("100"));
        QCOMPARE(panneau(&w), QStringLiteral("Chargez le fichier texte avec la commande Ouvrir"));
        QVERIFY(texte(&w)->isEnabled());
    }

    // The forms are found while the file is read, and the list is built from them while the box
    // is unchanged; any change, typed or set, makes it read the box again. The box shows the
    // text as read, cut into slices or not.
    void theFormsFoundAtLoadServeUntilTheBoxChanges() {
        DossierTemporaire d;
        std::u16string long_;
        while (long_.size() < 3 * UnitesParTranche) long_ += u"λόγος\r\nἔπος\rει\u0313\u0301 ";
        const std::string chemin = d.ecrire("texte.txt", FichierUtf16(long_));
        ServicesScriptes s;
        Form1 w(s);
        w.show();
        w.ouvrirFichier(QString::fromStdString(chemin));
        QPlainTextEdit vu;
        vu.setPlainText(QString::fromStdU16String(long_));
        QCOMPARE(texte(&w)->toPlainText(), vu.toPlainText());
        QCOMPARE(texte(&w)->document()->blockCount(), vu.document()->blockCount());
        QVERIFY(!texte(&w)->document()->isModified());
        QVERIFY(!texte(&w)->document()->isUndoAvailable());
        QCOMPARE(texte(&w)->textCursor().position(), 0);

        const auto trouvees = w.occurrencesChargees();
        QVERIFY(trouvees);
        QCOMPARE(w.occurrencesChargees().get(), trouvees.get());  // shared, not copied
        QCOMPARE(trouvees->nbOccurrences(), ExtraireOccurrences(ComposerLettres(long_)).nbOccurrences());
        QCOMPARE(trouvees->forme(2), std::u16string_view(u"ε\u1F34"));  // composed for the scan only

        texte(&w)->moveCursor(QTextCursor::End);
        QTest::keyClicks(texte(&w), QStringLiteral(" x"));
        QVERIFY(!w.occurrencesChargees());
        QVERIFY(w.texteAnalyse().endsWith(QStringLiteral(" x")));

        w.fermerTexte();
        w.ouvrirFichier(QString::fromStdString(chemin));
        QVERIFY(w.occurrencesChargees());
        texte(&w)->setPlainText(QStringLiteral("β"));
        QVERIFY(!w.occurrencesChargees());
        QCOMPARE(w.texteAnalyse(), QStringLiteral("β"));
    }

    // A text with no Greek letter that looks like Beta Code: the question, then on "Oui" the
    // Greek text in the box, ready for the list; on "Non" the text as it is, and its warning.
    void betaCodeTextBringsTheQuestion() {
        DossierTemporaire d;
        const std::string chemin = d.ecrire("beta.txt", "MH=NIN A)/EIDE QEA\\ #\r\n");
        for (const Reponse reponse : {Reponse::Oui, Reponse::Non}) {
            ServicesScriptes s;
            s.reponses << reponse;
            Form1 w(s);
            w.ouvrirFichier(QString::fromStdString(chemin));
            QCOMPARE(s.questions.size(), 1);
            QVERIFY(s.questions[0].texte.contains(QStringLiteral("Beta Code")));
            QCOMPARE(menus(&w), QStringLiteral("011"));
            QVERIFY(!texte(&w)->document()->isModified());
            const QString avertissements = w.prendreAvertissements();
            QVERIFY(w.prendreAvertissements().isEmpty());  // given once
            if (reponse == Reponse::Oui) {
                QCOMPARE(texte(&w)->toPlainText(), QStringLiteral("μῆνιν ἄειδε θεὰ #\n"));
                QVERIFY(w.occurrencesChargees());
                QCOMPARE(w.occurrencesChargees()->nbOccurrences(), 3u);
                QCOMPARE(avertissements, QString::fromStdString("« " + chemin +
                                                                " » : code Beta Code inconnu, laissé tel quel : « # » (ligne 1)."));
            } else {
                QCOMPARE(texte(&w)->toPlainText(), QStringLiteral("MH=NIN A)/EIDE QEA\\ #\n"));
                QCOMPARE(avertissements, QString::fromStdString("« " + chemin + " » : aucune forme grecque."));
            }
        }
        // Greek, or Latin without Beta Code signs: no question.
        for (const char* contenu : {"λόγος LO/GOS", "arma virumque cano"}) {
            ServicesScriptes s;
            Form1 w(s);
            w.ouvrirFichier(QString::fromStdString(d.ecrire("t.txt", contenu)));
            QVERIFY(s.questions.isEmpty());
        }
    }

    // What the reading found is said once, after the list; a text read as UTF-8 that turns out
    // not to be starts over in the box too.
    void warningsComeOnceAfterTheList() {
        DossierTemporaire d;
        std::string octets(1'200'000, 'a');
        octets += "\xFF\x03";  // not UTF-8: the whole text is UTF-16 after all, ending in U+03FF
        const std::string chemin = d.ecrire("tardif.txt", octets);
        ServicesScriptes s;
        Form1 w(s);
        frm_Base_donnees* liste = OuvrirListePrete(s, w, QString::fromStdString(chemin));
        QVERIFY(liste);
        QCOMPARE(w.texte().size(), octets.size() / 2);
        QCOMPARE(w.texte().back(), u'\u03FF');
        QCOMPARE(s.messages.size(), 1);
        QCOMPARE(s.messages[0].texte,
                 QString::fromStdString("« " + chemin + " » : ce n'est pas de l'UTF-8 valide (octet 1200000), lu comme UTF-16.\n"
                                        "« " + chemin + " » : aucune forme grecque."));
        liste->close();
        w.ouvrirListe();
        liste = fenetreOuverte();
        QVERIFY(liste);
        QVERIFY(QTest::qWaitFor([liste] { return liste->estPret(); }, 20000));
        QCOMPARE(s.messages.size(), 1);
        liste->close();
    }

    // A program read as a text, or an empty file, is named as such among the warnings.
    void binaryOrEmptyFileIsNamed() {
        DossierTemporaire d;
        std::string programme("\x7F" "ELF\x02\x01\x01", 7);
        programme += std::string(57, '\0');
        programme += OctetsUtf16(u" λόγος ");  // no UTF-8: read as UTF-16, it gives a form
        for (int i = 0; i < 40; ++i) programme += std::string("\x38\x00\x0D\x00\x00\x00\x00\x00", 8);
        const std::string binaire = d.ecrire("programme", programme);
        const std::string vide = d.ecrire("vide.txt", "");
        const struct {
            std::string chemin, avertissement;
        } cas[] = {{binaire, "« " + binaire + " » : ce fichier semble binaire, pas un texte."},
                   {vide, "« " + vide + " » : ce fichier est vide."}};
        for (const auto& c : cas) {
            ServicesScriptes s;
            Form1 w(s);
            w.ouvrirFichier(QString::fromStdString(c.chemin));
            QVERIFY(s.questions.isEmpty());  // no Beta Code question either
            const QString avertissements = w.prendreAvertissements();
            QVERIFY2(avertissements.endsWith(QString::fromStdString(c.avertissement)), qPrintable(avertissements));
            QVERIFY(!avertissements.contains(QStringLiteral("aucune forme grecque")));
        }
    }

    // A large text is read off the window thread: the window keeps handling events and shows in
    // its status bar how far the load is; the text arrives whole.
    void largeLoadKeepsTheWindowResponsive() {
        DossierTemporaire d;
        std::u16string long_;
        while (long_.size() < 64 * UnitesParTranche) long_ += u"μῆνιν ἄειδε θεὰ Πηληϊάδεω Ἀχιλῆος\r\n";
        const QString chemin = QString::fromStdString(d.ecrire("long.txt", FichierUtf16(long_)));
        ServicesScriptes s;
        Form1 w(s);
        w.show();
        QStringList vus;
        QTimer espion;
        connect(&espion, &QTimer::timeout, &w, [&] {
            if (vus.isEmpty() || vus.last() != panneau(&w)) vus << panneau(&w);
        });
        espion.start(5);
        w.ouvrirFichier(chemin);
        espion.stop();
        const QRegularExpression progression(QStringLiteral("^Chargement de « %1 » : \\d+ % \\(Échap pour annuler\\)$")
                                                 .arg(QRegularExpression::escape(chemin)));
        QVERIFY2(!vus.filter(progression).isEmpty(), qPrintable(vus.join(QLatin1Char('|'))));
        QCOMPARE(panneau(&w), chemin);
        QCOMPARE(texte(&w)->document()->characterCount() - 1, texte(&w)->toPlainText().size());
        QVERIFY(texte(&w)->toPlainText().startsWith(QStringLiteral("μῆνιν ἄειδε θεὰ")));
        QCOMPARE(texte(&w)->document()->blockCount(), int(std::count(long_.begin(), long_.end(), u'\n')) + 1);
        QCOMPARE(menus(&w), QStringLiteral("011"));
        QCOMPARE(texte(&w)->font().family(), PoliceGrecque(15.75).family());
    }

    // The list is offered as soon as the text is read, while the box is still being filled: it
    // names the file and serves the forms found; a window that reads the text meanwhile (the
    // concordance) gets it whole. The box then gets the text as before.
    void listOfferedOnceTheTextIsRead() {
        DossierTemporaire d;
        std::u16string long_;
        while (long_.size() < 64 * UnitesParTranche) long_ += u"μῆνιν ἄειδε θεὰ Πηληϊάδεω Ἀχιλῆος\r\n";
        const QString chemin = QString::fromStdString(d.ecrire("long.txt", FichierUtf16(long_)));
        QString attendu = QString::fromStdU16String(long_);
        attendu.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        ServicesScriptes s;
        Form1 w(s);
        w.show();
        texte(&w)->setPlainText(QStringLiteral("avant"));
        bool offerte = false;
        QString boiteAlors, cheminAlors, texteAlors;
        std::shared_ptr<const ListeOccurrences> trouveesAlors;
        connect(action(&w, "Base_donnees"), &QAction::enabledChanged, &w, [&](bool actif) {
            if (!actif || offerte) return;
            offerte = true;
            QTimer::singleShot(0, &w, [&] {
                boiteAlors = texte(&w)->toPlainText();
                cheminAlors = w.cheminTexte();
                trouveesAlors = w.occurrencesChargees();
                texteAlors = w.texteAnalyse();
            });
        });
        w.ouvrirFichier(chemin);
        QVERIFY(offerte);
        QCOMPARE(boiteAlors, QStringLiteral("avant"));
        QCOMPARE(cheminAlors, chemin);
        QVERIFY(trouveesAlors);
        QCOMPARE(trouveesAlors->nbOccurrences(), ExtraireOccurrences(ComposerLettres(long_)).nbOccurrences());
        QCOMPARE(texteAlors, attendu);
        QCOMPARE(texte(&w)->toPlainText(), attendu);
        QCOMPARE(w.occurrencesChargees().get(), trouveesAlors.get());
        QVERIFY(!texte(&w)->isReadOnly());
        QCOMPARE(menus(&w), QStringLiteral("011"));
    }

    // Échap gives the load up at once, even while the file has more to come (a pipe that its
    // writer keeps open): the box, the status text and the menus stay as they were.
    void escapeGivesTheLoadUp() {
        DossierTemporaire d;
        FluxSansFin flux(d, FichierUtf16(std::u16string(4 * UnitesParTranche, u'α') + u" "));
        const std::string& fifo = flux.chemin;
        ServicesScriptes s;
        Form1 w(s);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        texte(&w)->setPlainText(QStringLiteral("tapé à la main"));
        bool vuChargement = false;
        QTimer::singleShot(0, &w, [&] {
            vuChargement =
                QTest::qWaitFor([&] { return panneau(&w).startsWith(QStringLiteral("Chargement de")); }, 5000);
            QCOMPARE(menus(&w), QStringLiteral("000"));  // nothing else to do meanwhile
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        QElapsedTimer montre;
        montre.start();
        w.ouvrirFichier(QString::fromStdString(fifo));
        const qint64 duree = montre.elapsed();
        flux.finir();
        QVERIFY(vuChargement);
        QVERIFY2(duree < 5000, "the load went on to its end");
        QCOMPARE(texte(&w)->toPlainText(), QStringLiteral("tapé à la main"));
        QCOMPARE(panneau(&w), Form1::texteAccueil());
        QCOMPARE(menus(&w), QStringLiteral("100"));
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(s.messages.isEmpty());
        QVERIFY(!w.occurrencesChargees());
    }

    // One Échap gives the load up even while a menu of the window is open, opened with the mouse
    // or the keyboard, a submenu too.
    void escapeGivesTheLoadUpFromAnOpenMenu_data() {
        QTest::addColumn<QString>("ouverture");
        QTest::newRow("clicked") << "clic";
        QTest::newRow("Alt+F") << "alt";
        QTest::newRow("submenu") << "sous-menu";
    }
    void escapeGivesTheLoadUpFromAnOpenMenu() {
        QFETCH(QString, ouverture);
        DossierTemporaire d;
        FluxSansFin flux(d, FichierUtf16(std::u16string(4 * UnitesParTranche, u'α') + u" "));
        const std::string& fifo = flux.chemin;
        ServicesScriptes s;
        Form1 w(s);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* fichier = w.findChild<QMenu*>(QStringLiteral("mnuFichier"));
        QWidget* menuOuvert = nullptr;
        QTimer::singleShot(0, &w, [&] {
            QVERIFY(QTest::qWaitFor([&] { return panneau(&w).startsWith(QStringLiteral("Chargement de")); }, 5000));
            if (ouverture == QLatin1String("alt")) {
                QTest::keyClick(&w, Qt::Key_F, Qt::AltModifier);
            } else {
                const QRect titre = w.menuBar()->actionGeometry(fichier->menuAction());
                QTest::mouseClick(w.menuBar(), Qt::LeftButton, Qt::NoModifier, titre.center());
            }
            QVERIFY(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == fichier; }, 5000));
            if (ouverture == QLatin1String("sous-menu")) {
                auto* recents = w.findChild<QMenu*>(QStringLiteral("mnuRecents"));
                fichier->setActiveAction(recents->menuAction());
                recents->popup(fichier->mapToGlobal(fichier->actionGeometry(recents->menuAction()).topRight()));
                QVERIFY(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == recents; }, 5000));
            }
            menuOuvert = QApplication::activePopupWidget();
            QTest::keyClick(menuOuvert, Qt::Key_Escape);
        });
        w.ouvrirFichier(QString::fromStdString(fifo));
        flux.finir();
        QVERIFY(menuOuvert);
        QCOMPARE(panneau(&w), Form1::texteAccueil());  // not the file's name: the load did not go on to its end
        QCOMPARE(menus(&w), QStringLiteral("100"));
        QVERIFY(texte(&w)->toPlainText().isEmpty());
        while (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
    }

    // The loaded text is laid out for the box as it is when the load ends, even when the window
    // was resized meanwhile: short lines leave nothing to scroll sideways, a long one does.
    void loadLaidOutForTheBoxWidthAtItsEnd() {
        for (const int retrait : {0, 300}) {
            DossierTemporaire d;
            FluxSansFin flux(d, FichierUtf16(u"μῆνιν ἄειδε\r\nθεά\r\n"));
            const std::string& fifo = flux.chemin;
            ServicesScriptes s;
            Form1 w(s);
            w.resize(900, 600);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QTimer::singleShot(0, &w, [&] {
                QVERIFY(QTest::qWaitFor([&] { return panneau(&w).startsWith(QStringLiteral("Chargement de")); }, 5000));
                w.resize(900 - retrait, 600);
                QTest::qWait(50);
                flux.fin = true;
            });
            w.ouvrirFichier(QString::fromStdString(fifo));
            flux.finir();
            QCOMPARE(texte(&w)->toPlainText(), QStringLiteral("μῆνιν ἄειδε\nθεά\n"));
            QTRY_COMPARE(texte(&w)->horizontalScrollBar()->maximum(), 0);
            texte(&w)->appendPlainText(QString(400, QChar(u'λ')));
            QTRY_VERIFY(texte(&w)->horizontalScrollBar()->maximum() > 0);
        }
    }

    // A text opened is drawn whole at once, in a fresh window as after "Fermer" (Ctrl+W): not
    // only where the caret blinks, the rest of the box left as it was until a resize.
    void openedTextIsDrawnWhole() {
        DossierTemporaire d;
        const QString premier = QString::fromStdString(d.ecrire("a.txt", FichierUtf16(u"μῆνιν ἄειδε θεὰ\r\nἈχιλῆος")));
        const QString second =
            QString::fromStdString(d.ecrire("b.txt", FichierUtf16(u"ἄνδρα μοι ἔννεπε\r\nΜοῦσα πολύτροπον\r\nὃς")));
        for (const bool apresFermer : {false, true}) {
            ServicesScriptes s;
            Form1 w(s);
            w.resize(700, 500);
            w.show();
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            if (apresFermer) {
                w.ouvrirFichier(premier);
                QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier);
                QCOMPARE(menus(&w), QStringLiteral("100"));
            }
            QTest::qWait(50);  // the window drawn as it is before the load
            w.ouvrirFichier(second);
            QCOMPARE(texte(&w)->toPlainText(), QStringLiteral("ἄνδρα μοι ἔννεπε\nΜοῦσα πολύτροπον\nὃς"));
            QWidget* vue = texte(&w)->viewport();
            PeinturesSuivies peintures(vue);
            QTRY_VERIFY2((QRegion(vue->rect()) - peintures.region()).isEmpty(),
                         apresFermer ? "after Fermer" : "fresh window");
        }
    }

    void shortcutsOfTheMainWindow() {
        ServicesScriptes s;
        Form1 w(s);
        QCOMPARE(action(&w, "mnuItemOuvrir")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(action(&w, "mnuItemfermer")->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
        QCOMPARE(action(&w, "mnuItemQuitter")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        s.fichiers << QString();
        QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(s.filtres, QStringList({"Fichiers Texte (*.TXT)|*.TXT"}));
    }

    // "Fichiers récents": the last eight texts opened, the latest first, each once; one that is
    // gone is removed with a message; the menu opens texts only when Ouvrir could.
    void recentFiles() {
        ReglagesIsoles::effacer();
        DossierTemporaire d;
        QStringList chemins;
        for (int i = 0; i < 10; ++i)
            chemins << QString::fromStdString(d.ecrire("texte" + std::to_string(i) + ".txt", FichierUtf16(u"λόγος")));
        ServicesScriptes s;
        Form1 w(s);
        auto* recents = w.findChild<QMenu*>(QStringLiteral("mnuRecents"));
        QVERIFY(recents);
        QCOMPARE(recents->title(), QStringLiteral("Fichiers &récents"));
        for (const QString& c : chemins) {
            w.ouvrirFichier(c);
            QVERIFY(!recents->menuAction()->isEnabled());  // a text is loaded, as Ouvrir is disabled
            w.fermerTexte();
        }
        w.ouvrirFichier(chemins[5]);
        w.fermerTexte();
        QVERIFY(recents->menuAction()->isEnabled());
        QStringList vus;
        for (QAction* a : recents->actions()) vus << a->text();
        QCOMPARE(vus.size(), 8);
        QCOMPARE(vus[0], QStringLiteral("&1 ") + chemins[5]);
        QCOMPARE(vus[1], QStringLiteral("&2 ") + chemins[9]);
        QCOMPARE(vus[7], QStringLiteral("&8 ") + chemins[2]);

        recents->actions()[1]->trigger();
        QCOMPARE(w.cheminTexte(), chemins[9]);
        w.fermerTexte();
        QFile::remove(chemins[4]);
        ServicesScriptes suivant;  // the next run
        Form1 autre(suivant);
        auto* menu = autre.findChild<QMenu*>(QStringLiteral("mnuRecents"));
        QCOMPARE(menu->actions()[0]->text(), QStringLiteral("&1 ") + chemins[9]);
        QAction* absent = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().endsWith(chemins[4])) absent = a;
        QVERIFY(absent);
        absent->trigger();
        QCOMPARE(suivant.messages.size(), 1);
        QCOMPARE(suivant.messages[0].texte, QStringLiteral("Le fichier « %1 » n'existe plus ; il est retiré des "
                                                           "fichiers récents.").arg(chemins[4]));
        QCOMPARE(menus(&autre), QStringLiteral("100"));
        QCOMPARE(menu->actions().size(), 7);
        for (QAction* a : menu->actions()) QVERIFY(!a->text().endsWith(chemins[4]));
        ReglagesIsoles::effacer();
    }

    // Where the user left the main window, it opens again in the next run, when that place fits
    // the screens; a place that no longer fits (a screen gone) is not taken back.
    void windowPlaceRemembered() {
        ReglagesIsoles::effacer();
        const QRect ecran = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect place(ecran.x() + 60, ecran.y() + 70, 500, 360);
        {
            ServicesScriptes s;
            auto* w = new Form1(s);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            w->setGeometry(place);
            QTRY_COMPARE(w->geometry(), place);
            w->close();
            delete w;
        }
        ServicesScriptes s;
        Form1 suivant(s);
        QCOMPARE(suivant.geometry(), place);
        QSettings().setValue(QStringLiteral("fenetres/principale"), QRect(ecran.right() + 500, 70, 500, 360));
        Form1 ailleurs(s);
        QVERIFY(ecran.contains(ailleurs.geometry()));
        ReglagesIsoles::effacer();
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("fichier");
        QTest::addColumn<QString>("dansLeTexte");
        using A = LigneCommande::Action;
        QTest::newRow("nothing") << QStringList{"pelvaro"} << int(A::Ouvrir) << "" << "";
        QTest::newRow("a file") << QStringList{"pelvaro", "iliade.txt"} << int(A::Ouvrir) << "iliade.txt" << "";
        QTest::newRow("a file named like an option") << QStringList{"pelvaro", "--", "-v"} << int(A::Ouvrir) << "-v"
                                                     << "";
        QTest::newRow("help") << QStringList{"pelvaro", "--help"} << int(A::Aide) << "" << "FICHIER";
        QTest::newRow("version") << QStringList{"pelvaro", "-v"} << int(A::Version) << "" << "pelvaro 1.0.0";
        QTest::newRow("two files") << QStringList{"pelvaro", "a.txt", "b.txt"} << int(A::Erreur) << "" << "b.txt";
        QTest::newRow("unknown option") << QStringList{"pelvaro", "--ordre"} << int(A::Erreur) << "" << "ordre";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, fichier);
        QFETCH(QString, dansLeTexte);
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        const LigneCommande ligne = LireLigneCommande(arguments);
        QCOMPARE(int(ligne.action), action);
        QCOMPARE(ligne.fichier, fichier);
        QVERIFY2(ligne.texte.contains(dansLeTexte), qPrintable(ligne.texte));
        // Only help and version are answered without a window.
        QCOMPARE(DemandeSansFenetre(arguments), action == int(LigneCommande::Action::Aide) ||
                                                    action == int(LigneCommande::Action::Version));
    }

    // `pelvaro FICHIER` gives what the open command gives: the same states, the same message.
    void commandLineFileOpensLikeTheOpenCommand() {
        DossierTemporaire d;
        const QString bon = QString::fromStdString(d.ecrire("texte.txt", FichierUtf16(u"λόγος")));
        ServicesScriptes rien;
        QPointer<Form1> w = OuvrirFenetrePrincipale(rien, QString());
        QVERIFY(w->isVisible());
        QTest::qWait(20);
        QCOMPARE(menus(w), QStringLiteral("100"));  // nothing named, nothing opened
        delete w;

        ServicesScriptes s;
        const QString ici = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(d.chemin().string()));
        w = OuvrirFenetrePrincipale(s, QStringLiteral("texte.txt"));  // relative to where it was started
        QVERIFY(w->isVisible());
        QTRY_COMPARE(menus(w), QStringLiteral("011"));
        QCOMPARE(texte(w)->toPlainText(), QStringLiteral("λόγος"));
        QCOMPARE(panneau(w), bon);
        QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(s.messages.isEmpty() && s.filtres.isEmpty());
        delete w;

        const QString absent = QString::fromStdString(d / "absent.txt");
        w = OuvrirFenetrePrincipale(s, absent);
        QTRY_COMPARE(s.messages.size(), 1);
        QCOMPARE(menus(w), QStringLiteral("100"));
        QCOMPARE(panneau(w), Form1::texteAccueil());
        s.fichiers << absent;
        w->charger();
        QCOMPARE(s.messages.size(), 2);
        QCOMPARE(s.messages[0].texte, s.messages[1].texte);
        delete w;
        QDir::setCurrent(ici);
    }

    void droppedFileOpensOnlyWithoutAText() {
        DossierTemporaire d;
        const QString chemin = QString::fromStdString(d.ecrire("texte.txt", FichierUtf16(u"ἔπος")));
        const QString autre = QString::fromStdString(d.ecrire("autre.txt", FichierUtf16(u"μῦθος")));
        ServicesScriptes s;
        Form1 w(s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget* cible = texte(&w)->viewport();  // where a user drops it
        auto deposer = [&](const QString& fichier) {
            QMimeData donnees;
            donnees.setUrls({QUrl::fromLocalFile(fichier)});
            donnees.setText(fichier);  // file managers send the path as text too
            const QPoint p = cible->rect().center();
            QDragEnterEvent entree(p, Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(cible, &entree);
            if (!entree.isAccepted()) return false;
            QDropEvent depot(QPointF(p), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(cible, &depot);
            return depot.isAccepted();
        };
        QVERIFY(deposer(chemin));
        QCOMPARE(texte(&w)->toPlainText(), QStringLiteral("ἔπος"));  // opened, not the path typed in
        QCOMPARE(panneau(&w), chemin);
        QCOMPARE(menus(&w), QStringLiteral("011"));

        QVERIFY(!deposer(autre));  // a text is loaded: refused, as Ouvrir is disabled
        QCOMPARE(texte(&w)->toPlainText(), QStringLiteral("ἔπος"));
        QCOMPARE(panneau(&w), chemin);
        QVERIFY(s.messages.isEmpty());
    }

    // First time the home folder; then the folder of the last file chosen, in this run and the next.
    void dialogsOpenInTheFolderLastUsed() {
        ReglagesIsoles::effacer();
        DossierTemporaire d;
        const QString chemin = QString::fromStdString(d.ecrire("texte.txt", FichierUtf16(u"α")));
        {
            ServicesScriptes s;
            Form1 w(s);
            s.fichiers << QString();
            w.charger();  // cancelled: remembers nothing
            s.fichiers << chemin;
            w.charger();
            QCOMPARE(s.departs, QStringList({QDir::homePath(), QDir::homePath()}));
        }
        ServicesScriptes suivant;  // as in the next run
        Form1 w(suivant);
        suivant.fichiers << QString();
        w.charger();
        QCOMPARE(suivant.departs, QStringList({QString::fromStdString(d.chemin().string())}));
        ReglagesIsoles::effacer();
    }

    void captionsCarryNoProgramName() {
        PreparerApplication(*qApp);
        // An explicit display name would be appended to every caption by the window system.
        const QString nom = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("autre"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("autre"));
        QCoreApplication::setApplicationName(nom);
        ServicesScriptes s;
        Form1 w(s);
        frmAbout a(s);
        QCOMPARE(w.windowTitle(), QStringLiteral("Liste du vocabulaire"));
        QCOMPARE(a.windowTitle(), QStringLiteral("Projet Pelvaro - A propos de"));
    }

    void markOnlyFileEntersTheLoadedState() {
        DossierTemporaire d;
        const std::string chemin = d.ecrire("vide.TXT", "\xFF\xFE");
        ServicesScriptes s;
        Form1 w(s);
        s.fichiers << QString::fromStdString(chemin);
        w.charger();
        QVERIFY(texte(&w)->toPlainText().isEmpty());
        QCOMPARE(menus(&w), QStringLiteral("011"));
    }

    void cancelAndFailedLoadChangeNothing() {
        ServicesScriptes s;
        Form1 w(s);
        texte(&w)->setPlainText(QStringLiteral("tapé à la main"));
        // Typed text does not make a loaded text.
        QCOMPARE(menus(&w), QStringLiteral("100"));

        s.fichiers << QString();
        w.charger();
        QCOMPARE(texte(&w)->toPlainText(), QStringLiteral("tapé à la main"));
        QCOMPARE(menus(&w), QStringLiteral("100"));
        QVERIFY(s.messages.isEmpty());

        DossierTemporaire d;
        const QString absent = QString::fromStdString(d / "absent.txt");
        s.fichiers << absent;
        w.charger();
        QCOMPARE(s.messages.size(), 1);
        QVERIFY2(s.messages[0].texte.contains(QStringLiteral("« ") + absent + QStringLiteral(" »")),
                 qPrintable(s.messages[0].texte));
        QVERIFY(s.messages[0].texte.contains(QStringLiteral("n'existe pas")));
        QCOMPARE(texte(&w)->toPlainText(), QStringLiteral("tapé à la main"));
        QCOMPARE(panneau(&w), QStringLiteral("Chargez le fichier texte avec la commande Ouvrir"));
        QCOMPARE(menus(&w), QStringLiteral("100"));
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
    }

    void textBoxFillsTheClientArea() {
        ServicesScriptes s;
        Form1 w(s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const QSize& taille : {QSize(632, 480), QSize(900, 700), QSize(400, 250), QSize(632, 480)}) {
            w.resize(taille);
            QTRY_COMPARE(w.size(), taille);
            QTRY_COMPARE(texte(&w)->geometry(),
                         QRect(0, w.menuBar()->height(), w.width(),
                               w.height() - w.menuBar()->height() - w.statusBar()->height()));
        }
        w.showMinimized();
        w.showNormal();
        QTRY_COMPARE(texte(&w)->width(), w.width());
    }

    void aboutShowsTheBuildVersion() {
        ServicesScriptes s;
        for (int fois = 0; fois < 2; ++fois) {
            frmAbout a(s);
            QCOMPARE(a.windowTitle(), QStringLiteral("Projet Pelvaro - A propos de"));
            QCOMPARE(a.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(), QStringLiteral("Version 1.0.0"));
            QCOMPARE(a.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"))->text(),
                     QStringLiteral("&Infos système..."));
            QVERIFY(a.findChild<QPushButton*>(QStringLiteral("cmdOK"))->isDefault());
        }
    }

    // The lemma lexicon's licence asks for its sources to be named: a line, and the whole list on demand.
    void aboutNamesTheLexiconSources() {
        ServicesScriptes s;
        frmAbout a(s);
        a.show();
        QVERIFY(QTest::qWaitForWindowExposed(&a));
        auto* ligne = a.findChild<QLabel*>(QStringLiteral("lblLexique"));
        QVERIFY(ligne->text().contains(QStringLiteral("CC BY-SA 4.0")));
        QVERIFY(ligne->heightForWidth(ligne->width()) <= ligne->height());
        QVERIFY(a.rect().contains(ligne->geometry()));
        auto* sources = a.findChild<QPushButton*>(QStringLiteral("cmdSourcesLexique"));
        QVERIFY(a.rect().contains(sources->geometry()));
        QTest::mouseClick(sources, Qt::LeftButton);
        QCOMPARE(s.messages.size(), 1);
        for (const char* nom : {"Ancient Greek Dependency Treebank 2.1", "Perseus Digital Library", "Gorman",
                                "Pedalion", "Harrington", "Daphne", "GLAUx", "Keersmaekers", "CC BY-SA 3.0 US"})
            QVERIFY2(s.messages[0].texte.contains(QString::fromUtf8(nom)), nom);
        QVERIFY(a.isVisible());
    }

    void aboutClosesOnEscapeAndOk() {
        ServicesScriptes s;
        frmAbout a(s);
        a.show();
        QVERIFY(QTest::qWaitForWindowExposed(&a));
        QTest::keyClick(&a, Qt::Key_Escape);
        QVERIFY(!a.isVisible());
        a.show();
        QTest::mouseClick(a.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QVERIFY(!a.isVisible());
    }

    void systemInformationStartsTheFirstProgramOnThePath() {
        DossierTemporaire d;
        const QByteArray ancien = qgetenv("PATH");
        const QString marque = QString::fromStdString(d / "lance");
        // A fake program under the second name of the list: the first is absent.
        const std::string programme = d / ProgrammesInfosSysteme().at(1).toStdString();
        d.ecrire(ProgrammesInfosSysteme().at(1).toStdString(), "#!/bin/sh\n: > '" + marque.toStdString() + "'\n");
        std::filesystem::permissions(programme, std::filesystem::perms::owner_all);
        qputenv("PATH", QByteArray::fromStdString(d.chemin().string()));
        ServicesScriptes s;
        frmAbout a(s);
        QTest::mouseClick(a.findChild<QPushButton*>(QStringLiteral("cmdSysInfo")), Qt::LeftButton);
        QTRY_VERIFY(QFile::exists(marque));
        QVERIFY(s.messages.isEmpty());

        // None on the PATH: the message, and the window stays usable.
        std::filesystem::remove(programme);
        a.StartSysInfo();
        qputenv("PATH", ancien);
        QCOMPARE(s.messages.size(), 1);
        QCOMPARE(s.messages[0].texte, QStringLiteral("Les informations système ne sont pas disponibles actuellement"));
        QVERIFY(s.messages[0].titre.isEmpty());  // the program's title
    }

    void splashClosesOnItsTimer() {
        int principales = 0;
        QPointer<frmSplash> splash = new frmSplash([&] { ++principales; });
        splash->show();
        QCOMPARE(splash->minuterie()->interval(), 3000);
        QVERIFY(splash->minuterie()->isActive());
        QTest::qWait(2500);
        QVERIFY(splash && splash->isVisible());
        QCOMPARE(principales, 0);
        QTRY_COMPARE_WITH_TIMEOUT(principales, 1, 2000);
        QTRY_VERIFY(splash.isNull());
    }

    void splashClosesOnAKeyThatTypesACharacter() {
        for (Qt::Key touche : {Qt::Key_A, Qt::Key_5, Qt::Key_Return, Qt::Key_Escape}) {
            int principales = 0;
            QPointer<frmSplash> splash = new frmSplash([&] { ++principales; });
            splash->show();
            QTest::keyClick(splash, Qt::Key_Shift);
            QTest::keyClick(splash, Qt::Key_Control);
            QCOMPARE(principales, 0);
            QTest::keyClick(splash, touche);
            QCOMPARE(principales, 1);
            QTRY_VERIFY(splash.isNull());
        }
    }

    void splashClosesOnAClickAndCreatesTheMainWindowOnce() {
        for (const char* nom : {"Frame1", "imgLogo", "Image1", "Label2", "Label3", "Label4", "Label5"}) {
            int principales = 0;
            QPointer<frmSplash> splash = new frmSplash([&] { ++principales; });
            splash->show();
            QWidget* cible = splash->findChild<QWidget*>(QLatin1String(nom));
            QVERIFY2(cible, nom);
            QTest::mouseClick(cible, Qt::LeftButton);
            QCOMPARE(principales, 1);
            if (splash) splash->fermer();  // a second closing event changes nothing
            QCOMPARE(principales, 1);
            QTRY_VERIFY(splash.isNull());
        }
    }
};

QTEST_MAIN(TestFenetres)
#include "test_fenetres.moc"
