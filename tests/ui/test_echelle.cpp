// Every window at 200 % on a 1600 x 1000 or a 1280 x 1024 screen (the test runs with
// QT_SCALE_FACTOR=2, once per screen): it fits the room its screen offers, and every control lies
// whole inside it, at the size it opens with and at its minimum size.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

#include "fichier_temporaire.h"
#include "lexique/lexique.h"
#include "reglages_isoles.h"
#include "session_vocabulaire.h"
#include "ui/concordance/frm_concordance.h"
#include "ui/lemmes/frm_lemmes.h"
#include "ui/principale/frm_about.h"
#include "ui/principale/frm_splash.h"
#include "ui/statistiques/frm_statistiques.h"

using namespace pelvaro;

namespace {

bool estControle(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QProgressBar*>(w) || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QStatusBar*>(w) || qobject_cast<const QMenuBar*>(w);
}

// The parts of a view or a spin box (viewport, headers, scroll bars) are theirs to lay out.
bool dansUnControle(const QWidget* w, const QWidget* fenetre) {
    for (const QWidget* p = w->parentWidget(); p && p != fenetre; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QComboBox*>(p))
            return true;
    return false;
}

// What is wrong with the window's place and its controls, if anything.
QStringList defauts(QWidget* fenetre) {
    QStringList r;
    const QRect dispo = fenetre->screen()->availableGeometry();
    if (!dispo.contains(fenetre->frameGeometry()))
        r << QStringLiteral("%1: frame %2,%3 %4x%5 beyond %6x%7")
                 .arg(fenetre->objectName())
                 .arg(fenetre->frameGeometry().x())
                 .arg(fenetre->frameGeometry().y())
                 .arg(fenetre->frameGeometry().width())
                 .arg(fenetre->frameGeometry().height())
                 .arg(dispo.width())
                 .arg(dispo.height());
    for (QWidget* w : fenetre->findChildren<QWidget*>()) {
        if (w->window() != fenetre || !w->isVisibleTo(fenetre) || !estControle(w) || dansUnControle(w, fenetre))
            continue;
        const QRect place(w->mapTo(fenetre, QPoint()), w->size());
        QRect visible = place & fenetre->rect();
        for (QWidget* p = w->parentWidget(); p && p != fenetre; p = p->parentWidget())
            visible &= QRect(p->mapTo(fenetre, QPoint()), p->size());
        if (place.isEmpty() || visible != place)
            r << QStringLiteral("%1 (%2) cut: %3,%4 %5x%6")
                     .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
                     .arg(place.x())
                     .arg(place.y())
                     .arg(place.width())
                     .arg(place.height());
    }
    return r;
}

// Checks the window as it opens, then at its minimum size.
void verifier(QWidget* fenetre) {
    QVERIFY(QTest::qWaitForWindowExposed(fenetre));
    QStringList d = defauts(fenetre);
    QVERIFY2(d.isEmpty(), qPrintable(d.join(QStringLiteral("; "))));
    const QSize ouverte = fenetre->size();
    fenetre->resize(fenetre->minimumSizeHint().expandedTo(fenetre->minimumSize()).expandedTo(QSize(1, 1)));
    fenetre->resize(1, 1);  // the window system keeps it at its minimum
    QTRY_VERIFY(fenetre->size() != ouverte || ouverte == fenetre->minimumSize());
    d = defauts(fenetre);
    QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("at %1x%2: ").arg(fenetre->width()).arg(fenetre->height()) +
                                     d.join(QStringLiteral("; "))));
    fenetre->resize(ouverte);
}

const QString kTexte = QStringLiteral("μῆνιν ἄειδε θεὰ Πηληϊάδεω Ἀχιλῆος οὐλομένην, ἣ μυρί᾽ Ἀχαιοῖς ἄλγε᾽ ἔθηκε");

}  // namespace

class TestEchelle : public QObject {
    Q_OBJECT
    ReglagesIsoles reglages_;

private slots:
    void initTestCase() {
        QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("2"));
        const QSize ecran = QGuiApplication::primaryScreen()->availableGeometry().size();
        QVERIFY2(ecran == QSize(800, 500) || ecran == QSize(640, 512),
                 qPrintable(QStringLiteral("%1x%2").arg(ecran.width()).arg(ecran.height())));
    }

    void mainWindow() {
        Session s(kTexte);
        verifier(&s.principale);
    }

    // Placed before the window system frames it: its frame (a caption bar and borders) will fit
    // the room too. move() places the frame's corner.
    void mainWindowLeavesRoomForItsFrame() {
        ServicesScriptes services;
        Form1 w(services);
        const QRect cadre(w.pos(), w.size() + QSize(8, 34));
        QVERIFY2(w.screen()->availableGeometry().contains(cadre),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(cadre.x()).arg(cadre.y()).arg(cadre.width()).arg(cadre.height())));
    }

    // The grid gives up height first: the reference box stays whole, the grid keeps a few rows.
    void vocabularyWindow() {
        Session s(kTexte);
        frm_Base_donnees* w = s.ouvrir();
        QVERIFY(w);
        verifier(w);
        auto* grille = enfant<QTableView>(w, "grille01");
        QVERIFY(enfant(w, "Frame1")->isVisible());
        QVERIFY2(grille->height() >= 3 * grille->verticalHeader()->defaultSectionSize(),
                 qPrintable(QString::number(grille->height())));
        enfant<QAction>(w, "rechercher")->trigger();  // with the search bar open
        verifier(w);
    }

    void concordanceAndStatisticsWindows() {
        Session s(kTexte);
        frm_Base_donnees* w = s.ouvrir();
        QVERIFY(w);
        auto* grille = enfant<QTableView>(w, "grille01");
        grille->setCurrentIndex(grille->model()->index(0, 0));
        enfant<QAction>(w, "concordance")->trigger();
        auto* concordance = w->findChild<frmConcordance*>();
        QVERIFY(concordance);
        verifier(concordance);
        enfant<QAction>(w, "statistiques")->trigger();
        auto* statistiques = w->findChild<frmStatistiques*>();
        QVERIFY(statistiques);
        verifier(statistiques);
    }

    void lemmaWindow() {
        DossierTemporaire d;
        const std::string lexique = d / "lexique.bin";
        EnregistrerLexique(Lexique::Construire({LigneSource{u"μῆνιν", u"μῆνις", 10, 0}}), lexique, 3);
        qputenv("PELVARO_LEXIQUE", QByteArray::fromStdString(lexique));
        QStandardPaths::setTestModeEnabled(true);  // no personal lexicon of the user's
        Session s(kTexte);
        frm_Base_donnees* w = s.ouvrir();
        QVERIFY(w);
        enfant<QAction>(w, "lemmes")->trigger();
        auto* lemmes = w->findChild<frmLemmes*>();
        QVERIFY(lemmes);
        QVERIFY(QTest::qWaitFor([lemmes] { return lemmes->estPret(); }, 20000));
        verifier(lemmes);
        qunsetenv("PELVARO_LEXIQUE");
        QStandardPaths::setTestModeEnabled(false);
    }

    void aboutAndSplash() {
        ServicesScriptes s;
        frmAbout a(s);
        a.show();
        verifier(&a);
        frmSplash splash([] {});
        splash.show();
        verifier(&splash);
    }
};

QTEST_MAIN(TestEchelle)
#include "test_echelle.moc"
