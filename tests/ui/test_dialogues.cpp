// Our file dialogs as the user meets them: Qt's own dialog, driven offscreen.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeView>
#include <QtTest>
#include <atomic>
#include <thread>

#include "dialogues_qt.h"
#include "fichier_temporaire.h"
#include "fichiers/remplacement_fichier.h"
#include "reglages_isoles.h"
#include "services_scriptes.h"
#include "ui/commun/enregistrement.h"
#include "ui/commun/geometrie.h"
#include "ui/commun/services.h"
#include "ui/commun/services_qt.h"
#include "ui/principale/demarrage.h"
#include "ui/principale/form1.h"

using namespace pelvaro;

namespace {

// Opens the write end of `fifos` over and over until stopped, so that whatever is stuck reading
// one of them gets its end of file: a fault makes the test fail, never hang.
class Liberateur {
public:
    explicit Liberateur(std::vector<std::string> fifos)
        : fil_([this, fifos = std::move(fifos)] {
              while (!fin_) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(5000));
                  for (const std::string& f : fifos)
                      if (const int d = ::open(f.c_str(), O_WRONLY | O_NONBLOCK); d >= 0) ::close(d);
              }
          }) {}
    ~Liberateur() {
        fin_ = true;
        fil_.join();
    }

private:
    std::atomic<bool> fin_{false};
    std::thread fil_;
};

// An X server and a window manager of the test's own, for what only a real window system shows:
// where the frame goes, which the window system tells only once it has framed the window.
class ServeurX {
public:
    ServeurX() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty()) {
            erreur_ = QStringLiteral("Xvfb and openbox are needed (scripts/install-deps.sh)");
            return;
        }
        serveur_.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!serveur_.waitForReadyRead(10000)) {
            erreur_ = QStringLiteral("Xvfb did not start: ") + serveur_.readAllStandardError();
            return;
        }
        environnement_ = QProcessEnvironment::systemEnvironment();
        environnement_.insert(QStringLiteral("DISPLAY"),
                              QLatin1Char(':') + QString::fromLatin1(serveur_.readAllStandardOutput()).trimmed());
        environnement_.insert(QStringLiteral("HOME"), QString::fromStdString(dossier_.chemin().string()));
        environnement_.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString(dossier_ / "cache"));
        const QString pret = QString::fromStdString(dossier_ / "pret");
        gestionnaire_.setProcessEnvironment(environnement_);
        gestionnaire_.start(openbox, {"--sm-disable", "--startup", QStringLiteral("touch ") + pret});
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(pret); }, 10000))
            erreur_ = QStringLiteral("openbox did not start: ") + gestionnaire_.readAllStandardError();
    }
    ~ServeurX() {
        for (QProcess* p : {&gestionnaire_, &serveur_}) {
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished(5000);
        }
    }
    const QString& erreur() const { return erreur_; }
    // For a program to run on this server through Qt's X11 platform.
    QProcessEnvironment environnement() const {
        QProcessEnvironment e = environnement_;
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Under the sanitizers: the X11 platform's own libraries (D-Bus) keep memory to the end,
        // which is not ours to free; what this run checks is where frames go.
        const QString asan = e.value(QStringLiteral("ASAN_OPTIONS"));
        e.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("detect_leaks=0"));
        return e;
    }

private:
    DossierTemporaire dossier_;
    QProcess serveur_;
    QProcess gestionnaire_;
    QProcessEnvironment environnement_;
    QString erreur_;
};

}  // namespace

class TestDialogues : public QObject {
    Q_OBJECT
    ReglagesIsoles reglages_;  // settings stay out of the user's

private slots:
    // The proposed name keeps a plain extension, also after a change of filter; the filters list
    // names in any case; a name typed without an extension is returned as typed.
    void saveDialogProposesPlainNames() {
        DossierTemporaire d;
        for (const char* nom : {"a.XLS", "b.xls", "c.txt", "d.TXT"}) d.ecrire(nom, "x");
        const QString dossier = QString::fromStdString(d.chemin().string());
        RetenirDossierDialogues(QDir(dossier).filePath(QStringLiteral("a.XLS")));
        const QString formes = QStringLiteral("Fichiers Excel (*.XLS)|*.XLS|Fichiers Texte (*.TXT)|*.TXT");
        ServicesQt s;

        QString propose, apresChangement;
        QStringList listes;
        PendantDialogue([&](QFileDialog& f) {
            propose = ChampNom(f)->text();
            listes = NomsListes(f);
            auto* types = f.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Down);  // the second entry, as a user picks it
            apresChangement = ChampNom(f)->text();
            f.reject();
        });
        QVERIFY(s.choisirFichierEnregistrer(nullptr, formes, QStringLiteral("sophocle16.xls")).isEmpty());
        QCOMPARE(propose, QStringLiteral("sophocle16.xls"));
        QCOMPARE(listes, QStringList({"a.XLS", "b.xls"}));
        QCOMPARE(apresChangement, QStringLiteral("sophocle16.txt"));

        PendantDialogue([&](QFileDialog& f) {
            propose = ChampNom(f)->text();
            static_cast<QDialog&>(f).accept();
        });
        QCOMPARE(s.choisirFichierEnregistrer(nullptr, QStringLiteral("Fichiers Texte (*.TXT)|*.TXT"),
                                             QStringLiteral("sophocle16-codes.txt")),
                 QDir(dossier).filePath(QStringLiteral("sophocle16-codes.txt")));
        QCOMPARE(propose, QStringLiteral("sophocle16-codes.txt"));

        PendantDialogue([&](QFileDialog& f) {
            ChampNom(f)->setText(QStringLiteral("liste"));
            static_cast<QDialog&>(f).accept();
        });
        QCOMPARE(s.choisirFichierEnregistrer(nullptr, formes, QStringLiteral("sophocle16.xls")),
                 QDir(dossier).filePath(QStringLiteral("liste")));
    }

    // A folder of special files (a FIFO blocks whoever reads it, as /proc/kmsg does): the dialog
    // types and lists files by their names, never by their content, and the window thread
    // never waits on one.
    void dialogNeverReadsTheFilesItLists() {
        DossierTemporaire d;
        d.ecrire("a.txt", "x");
        d.ecrire("donnees", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));  // a PNG by its content only
        std::vector<std::string> fifos;
        for (const char* nom : {"kmsg", "b.txt", "c.xls"}) {
            fifos.push_back(d / nom);
            QCOMPARE(::mkfifo(fifos.back().c_str(), 0600), 0);
        }
        Liberateur liberateur(fifos);
        const QString dossier = QString::fromStdString(d.chemin().string());
        RetenirDossierDialogues(QDir(dossier).filePath(QStringLiteral("a.txt")));
        ServicesQt s;
        for (bool enregistrer : {false, true}) {
            qint64 pirePause = 0;
            QStringList listes;
            QString type;
            PendantDialogue([&](QFileDialog& f) {
                QElapsedTimer montre;
                montre.start();
                qint64 avant = 0;
                while (montre.elapsed() < 1500) {
                    QTest::qWait(20);
                    pirePause = std::max(pirePause, montre.elapsed() - avant);
                    avant = montre.elapsed();
                }
                listes = NomsListes(f);
                type = f.iconProvider()->type(QFileInfo(QDir(dossier).filePath(QStringLiteral("donnees"))));
                f.reject();
            });
            const QString filtre = QStringLiteral("Fichiers Texte (*.TXT)|*.TXT");
            QElapsedTimer total;
            total.start();
            if (enregistrer)
                s.choisirFichierEnregistrer(nullptr, filtre, QStringLiteral("a.txt"));
            else
                s.choisirFichierOuvrir(nullptr, filtre);
            QVERIFY2(total.elapsed() < 4000, "the dialog took until the FIFOs were released to close");
            QVERIFY2(pirePause < 1000, qPrintable(QStringLiteral("window thread stopped for %1 ms").arg(pirePause)));
            QVERIFY(listes.contains(QStringLiteral("a.txt")));
            QCOMPARE(type, QStringLiteral("Fichier"));
        }
    }

    // French whatever the system's language and MIME data (the test runs under LANG=C, and under
    // fr_FR without the system's MIME data): the types, sizes with a decimal comma, French dates
    // and column names, columns wide enough for them and for what they show (a 72 MB text's size,
    // a text's type), all four in sight. The same when the dialog opens in an empty folder and
    // the user goes to the texts' one.
    void dialogDetailsAreFrench() {
        DossierTemporaire d;
        d.ecrire("cinq.txt", std::string(5000, 'x'));
        d.ecrire("grand.txt", "");
        std::filesystem::resize_file(d / "grand.txt", 74691882);  // sparse: no room taken
        d.ecrire("liste.xlsx", "x");
        d.ecrire("liste.csv", "x");
        d.ecrire("sans-extension", "x");
        std::filesystem::create_directory(d.chemin() / "sous-dossier");
        DossierTemporaire vide;
        const QString dossier = QString::fromStdString(d.chemin().string());
        // The texts and the folder as listed, the others as the dialog would name them.
        const QMap<QString, QString> typesAttendus = {{"cinq.txt", "Document texte"},
                                                      {"sous-dossier", "Dossier"},
                                                      {"liste.xlsx", "Classeur Excel"},
                                                      {"liste.csv", "Document CSV"},
                                                      {"sans-extension", "Fichier"}};
        ServicesQt s;
        for (bool parUnDossierVide : {false, true}) {
            const QString cas = parUnDossierVide ? QStringLiteral("from an empty folder: ") : QString();
            RetenirDossierDialogues(parUnDossierVide ? QString::fromStdString(vide / "x.txt")
                                                     : QDir(dossier).filePath(QStringLiteral("cinq.txt")));
            QStringList entetes;
            QString taille, date;
            QMap<QString, QString> types;
            bool colonnesLarges = true;
            QStringList coupes;
            PendantDialogue([&](QFileDialog& f) {
                f.setViewMode(QFileDialog::Detail);
                auto* arbre = f.findChild<QTreeView*>(QStringLiteral("treeView"));
                QAbstractItemModel* m = arbre->model();
                if (parUnDossierVide) {
                    QTest::qWait(200);  // the empty folder read
                    ChampNom(f)->setText(dossier);
                    QTest::keyClick(ChampNom(f), Qt::Key_Return);  // goes there, as a user does
                }
                if (!QTest::qWaitFor([&] { return m->rowCount(arbre->rootIndex()) >= 3; }, 3000)) return f.reject();
                QTest::qWait(200);  // the details come from the reading thread
                for (int c = 0; c < 4; ++c) {
                    entetes << m->headerData(c, Qt::Horizontal).toString();
                    colonnesLarges =
                        colonnesLarges && arbre->header()->sectionSize(c) >=
                                              arbre->header()->fontMetrics().horizontalAdvance(entetes.last());
                }
                for (int i = 0; i < m->rowCount(arbre->rootIndex()); ++i) {
                    const QString nom = m->index(i, 0, arbre->rootIndex()).data().toString();
                    types[nom] = m->index(i, 2, arbre->rootIndex()).data().toString();
                    if (nom == QStringLiteral("cinq.txt")) {
                        taille = m->index(i, 1, arbre->rootIndex()).data().toString();
                        date = m->index(i, 3, arbre->rootIndex()).data().toString();
                    }
                    for (int c = 1; c < 4; ++c) {
                        const QString texte = m->index(i, c, arbre->rootIndex()).data().toString();
                        if (arbre->header()->sectionSize(c) < arbre->fontMetrics().horizontalAdvance(texte) + 8)
                            coupes << texte;
                    }
                }
                if (arbre->header()->length() > arbre->viewport()->width())
                    coupes << QStringLiteral("columns out of sight");
                for (const char* nom : {"liste.xlsx", "liste.csv", "sans-extension"})
                    types[nom] = f.iconProvider()->type(QFileInfo(QDir(dossier).filePath(nom)));
                f.reject();
            });
            s.choisirFichierOuvrir(nullptr, QStringLiteral("Fichiers Texte (*.TXT)|*.TXT"));
            QCOMPARE(entetes, QStringList({"Nom", "Taille", "Type", "Dernière modification"}));
            QVERIFY2(colonnesLarges, qPrintable(cas));
            QVERIFY2(coupes.isEmpty(), qPrintable(cas + coupes.join(QStringLiteral(" | "))));
            for (auto t = typesAttendus.begin(); t != typesAttendus.end(); ++t)
                QVERIFY2(types.value(t.key()) == t.value(),
                         qPrintable(cas + t.key() + QStringLiteral(": ") + types.value(t.key())));
            QCOMPARE(taille, QStringLiteral("4,88 Kio"));
            QCOMPARE(date, QLocale(QLocale::French, QLocale::France)
                               .toString(QFileInfo(QDir(dossier).filePath(QStringLiteral("cinq.txt"))).lastModified(),
                                         QLocale::ShortFormat));
        }
    }

    // The dialog's frame whole on screen, caption bar included, over a window at the screen's top
    // (the dialog is taller) or at its corner. Checked under X with a window manager (this test
    // runs itself there), as the frame is only known once the window system has framed it.
    void dialogFrameWholeOnScreen() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            ServeurX x;
            if (!x.erreur().isEmpty()) QSKIP(qPrintable(x.erreur()));
            QProcess sousX;
            sousX.setProcessEnvironment(x.environnement());
            sousX.setProcessChannelMode(QProcess::MergedChannels);
            sousX.start(QCoreApplication::applicationFilePath(), {QStringLiteral("dialogFrameWholeOnScreen")});
            QVERIFY(sousX.waitForFinished(60000));
            const QString sortie = QString::fromLocal8Bit(sousX.readAll());
            QVERIFY2(sousX.exitStatus() == QProcess::NormalExit && sousX.exitCode() == 0 &&
                         sortie.contains(QStringLiteral("PASS   : TestDialogues::dialogFrameWholeOnScreen()")),
                     qPrintable(sortie));
            return;
        }
        const QRect dispo = QGuiApplication::primaryScreen()->availableGeometry();
        const auto cadreDans = [&dispo](const QWidget& w) {
            const QRect cadre = w.frameGeometry();
            return cadre != w.geometry() && dispo.contains(cadre)
                       ? QString()
                       : QStringLiteral("%1: frame %2,%3 %4x%5 (client %6,%7) beyond %8x%9")
                             .arg(w.windowTitle())
                             .arg(cadre.x())
                             .arg(cadre.y())
                             .arg(cadre.width())
                             .arg(cadre.height())
                             .arg(w.geometry().x())
                             .arg(w.geometry().y())
                             .arg(dispo.width())
                             .arg(dispo.height());
        };
        {
            // Sized and placed once created but before being framed, as a dialog is while shown.
            QWidget w;
            w.setWindowTitle(QStringLiteral("Placée"));
            w.move(dispo.topLeft());
            (void)w.winId();
            AjusterAEcran(w, QSize(400, 300));
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QTRY_VERIFY(w.frameGeometry() != w.geometry());
            QTest::qWait(300);
            const QString defaut = cadreDans(w);
            QVERIFY2(defaut.isEmpty(), qPrintable(defaut));
        }
        ServicesQt s;
        RetenirDossierDialogues(QDir::temp().filePath(QStringLiteral("x.txt")));
        QWidget fenetre;
        fenetre.setWindowTitle(QStringLiteral("Texte"));
        for (const QRect place : {QRect(0, 0, 320, 60), QRect(dispo.right() - 330, dispo.bottom() - 80, 320, 60)}) {
            fenetre.move(place.topLeft());
            fenetre.resize(place.size());
            fenetre.show();
            QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
            QTRY_VERIFY(fenetre.frameGeometry() != fenetre.geometry());
            QString defaut = QStringLiteral("no dialog");
            PendantDialogue([&](QFileDialog& f) {
                if (QTest::qWaitForWindowExposed(&f))
                    (void)QTest::qWaitFor([&] { return f.frameGeometry() != f.geometry(); }, 5000);
                QTest::qWait(300);  // whatever moves it once shown
                defaut = cadreDans(f);
                f.reject();
            });
            s.choisirFichierOuvrir(&fenetre, QStringLiteral("Fichiers Texte (*.TXT)|*.TXT"));
            QVERIFY2(defaut.isEmpty(), qPrintable(defaut));
        }
    }

    // Only a text opened or a list saved makes its folder the one the next dialog opens in; a
    // text opened from the command line counts as one opened through the dialog.
    void folderRememberedOnlyOnSuccess() {
        DossierTemporaire d;
        const QString bon = QString::fromStdString(d.ecrire("texte.txt", FichierUtf16(u"λόγος")));
        const QString dossier = QString::fromStdString(d.chemin().string());
        DossierTemporaire autre;
        ReglagesIsoles::effacer();
        {
            ServicesScriptes s;
            QPointer<Form1> w = OuvrirFenetrePrincipale(s, bon);
            QTRY_COMPARE(w->cheminTexte(), bon);
            w->fermerTexte();
            s.fichiers << QString::fromStdString(autre / "absent.txt") << QString();
            w->charger();  // fails: the folder stays
            QCOMPARE(s.messages.size(), 1);
            w->charger();
            QCOMPARE(s.departs, QStringList({dossier, dossier}));
            delete w;
        }
        {
            ServicesScriptes s;
            s.fichiers << QStringLiteral("/proc/pelvaro-codes.txt") << QString();
            int ecrits = 0;
            QWidget fenetre;
            QCOMPARE(ChoisirFichierSortie(s, &fenetre, QStringLiteral("Fichiers Texte (*.TXT)|*.TXT")),
                     QStringLiteral("/proc/pelvaro-codes.txt"));
            EnregistrerSous(s, &fenetre, QStringLiteral("/proc/pelvaro-codes.txt"), [&](const std::string& local) {
                ++ecrits;
                RemplacerFichier(local, [](SortieOctets& o) { o.ecrire("x"); });
            });
            QCOMPARE(ecrits, 1);
            QCOMPARE(s.messages.size(), 1);  // the failure, not the completion
            QVERIFY(s.messages[0].texte != QStringLiteral("L'enregistrement est terminé."));
            ChoisirFichierSortie(s, &fenetre, QStringLiteral("Fichiers Texte (*.TXT)|*.TXT"));
            QCOMPARE(s.departs, QStringList({dossier, dossier}));

            const QString sortie = QString::fromStdString(autre / "codes.txt");
            EnregistrerSous(s, &fenetre, sortie, [&](const std::string& local) {
                RemplacerFichier(local, [](SortieOctets& o) { o.ecrire("x"); });
            });
            QCOMPARE(s.messages.last().texte, QStringLiteral("L'enregistrement est terminé."));
            ChoisirFichierSortie(s, &fenetre, QStringLiteral("Fichiers Texte (*.TXT)|*.TXT"));
            QCOMPARE(s.departs.last(), QString::fromStdString(autre.chemin().string()));
        }
    }
};

QTEST_MAIN(TestDialogues)
#include "test_dialogues.moc"
