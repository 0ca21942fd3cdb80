// The lemma window: opened from the vocabulary window, headwords unfolding to their forms,
// corrections kept in the personal lexicon, known headwords hidden, the list saved.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include "export/listes.h"
#include "fichier_temporaire.h"
#include "fichiers/sortie_octets.h"
#include "lexique/lexique.h"
#include "lexique/normalisation.h"
#include "reglages_isoles.h"
#include "session_vocabulaire.h"
#include "ui/concordance/frm_concordance.h"
#include "ui/lemmes/frm_lemmes.h"
#include "ui/lemmes/modele_lemmes.h"

using namespace pelvaro;

namespace {

// Κῦρος is not in the lexicon; δὲ is found by its accent key and is doubtful (δέ or δέω);
// Λόγος by its first letter lower-cased.
const QString kTexte = QStringLiteral("ὁ λόγος λέγει λόγον. Λόγος καὶ λόγος·\nλόγου δὲ λέγω Κῦρος.");

std::string lexiqueDeTest(const DossierTemporaire& d) {
    auto ligne = [](const char* forme, const char* lemme, std::uint32_t manuel) {
        return LigneSource{Utf16De(forme), Utf16De(lemme), manuel, 0};
    };
    const Lexique lexique =
        Lexique::Construire({ligne("λόγος", "λόγος", 10), ligne("λόγον", "λόγος", 10), ligne("λόγου", "λόγος", 10),
                             ligne("λέγει", "λέγω", 10), ligne("λέγω", "λέγω", 10), ligne("ὁ", "ὁ", 10),
                             ligne("καί", "καί", 10), ligne("δέ", "δέ", 5), ligne("δέ", "δέω", 4)});
    const std::string chemin = d / "lexique.bin";
    EnregistrerLexique(lexique, chemin, 3);
    return chemin;
}

QTreeView* arbre(QWidget* w) {
    return enfant<QTreeView>(w, "arbreLemmes");
}

// Column `c` of the top-level rows, or of the forms under row `parent`.
QStringList colonne(frmLemmes* w, int c, int parent = -1) {
    QAbstractItemModel* m = arbre(w)->model();
    const QModelIndex p = parent < 0 ? QModelIndex() : m->index(parent, 0);
    QStringList r;
    for (int i = 0; i < m->rowCount(p); ++i) r << m->index(i, c, p).data().toString();
    return r;
}

int rangeeDe(frmLemmes* w, const QString& lemme) {
    return static_cast<int>(colonne(w, 0).indexOf(lemme));
}

// The lemma window of the vocabulary window `liste`, once its list is built.
frmLemmes* ouvrirLemmes(frm_Base_donnees* liste) {
    enfant<QAction>(liste, "lemmes")->trigger();
    frmLemmes* w = nullptr;
    for (frmLemmes* f : liste->findChildren<frmLemmes*>())
        if (f->isVisible()) w = f;  // a closed one may wait to be deleted
    if (w && !QTest::qWaitFor([w] { return w->estPret(); }, 20000)) return nullptr;
    return w;
}

QString lireUtf8(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

class TestLemmes : public QObject {
    Q_OBJECT

    QTemporaryDir maison_;  // the user's home: settings and data folder of these tests alone
    DossierTemporaire dossier_;
    std::string lexique_;

private slots:
    void initTestCase() {
        QVERIFY(maison_.isValid());
        IsolerMaison(maison_);
        lexique_ = lexiqueDeTest(dossier_);
        qputenv("PELVARO_LEXIQUE", QByteArray::fromStdString(lexique_));
    }
    void init() {
        QSettings().clear();
        QFile::remove(CheminLexiquePersonnel());
    }

    void opensFromTheToolsMenuAndUnfolds() {
        Session s(kTexte);
        frm_Base_donnees* liste = s.ouvrir();
        QVERIFY(liste);
        auto* commande = enfant<QAction>(liste, "lemmes");
        QCOMPARE(commande->text(), QStringLiteral("Liste des &lemmes"));
        QCOMPARE(commande->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
        frmLemmes* w = ouvrirLemmes(liste);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Liste des lemmes"));
        QStringList entetes;
        for (int c = 0; c < 5; ++c) entetes << arbre(w)->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(entetes, QStringList({"Lemme", "Nbre d'attestations", "Nbre de formes", "Formes", "Statut"}));
        QCOMPARE(colonne(w, 0), QStringList({"δέ", "καί", "Κῦρος", "λέγω", "λόγος", "ὁ"}));
        QCOMPARE(colonne(w, 1), QStringList({"1", "1", "1", "2", "5", "1"}));
        QCOMPARE(colonne(w, 4), QStringList({"ambigu", "sûr", "inconnu", "sûr", "sûr", "sûr"}));
        QCOMPARE(enfant<QLabel>(w, "lblComptes")->text(),
                 QStringLiteral("5 lemmes, 10 formes, 11 attestations, 1 inconnu"));

        // A headword unfolds to its forms, commonest first.
        const int logos = rangeeDe(w, QStringLiteral("λόγος"));
        QCOMPARE(colonne(w, 3)[logos], QStringLiteral("λόγος, λόγον, Λόγος, λόγου"));
        arbre(w)->expand(arbre(w)->model()->index(logos, 0));
        QVERIFY(arbre(w)->isExpanded(arbre(w)->model()->index(logos, 0)));
        QCOMPARE(colonne(w, 0, logos), QStringList({"λόγος", "λόγον", "Λόγος", "λόγου"}));
        QCOMPARE(colonne(w, 1, logos), QStringList({"2", "1", "1", "1"}));

        // Doubtful rows are marked, and say which headwords the lexicon offers.
        const QModelIndex de = arbre(w)->model()->index(rangeeDe(w, QStringLiteral("δέ")), 0);
        QVERIFY(de.data(Qt::BackgroundRole).isValid());
        QVERIFY(!arbre(w)->model()->index(logos, 0).data(Qt::BackgroundRole).isValid());
        const QString bulle = de.data(Qt::ToolTipRole).toString();
        QVERIFY2(bulle.contains(QStringLiteral("δέ (100)")) && bulle.contains(QStringLiteral("δέω (80)")),
                 qPrintable(bulle));
        QVERIFY(arbre(w)->model()->index(rangeeDe(w, QStringLiteral("Κῦρος")), 0).data(Qt::BackgroundRole).isValid());

        // Enter on a headword: one concordance of all its forms.
        arbre(w)->setCurrentIndex(arbre(w)->model()->index(logos, 0));
        arbre(w)->setFocus();
        QTest::keyClick(arbre(w), Qt::Key_Return);
        QList<frmConcordance*> concordances = liste->findChildren<frmConcordance*>();
        QCOMPARE(concordances.size(), 1);
        QCOMPARE(concordances[0]->windowTitle(), QStringLiteral("Concordance — λόγος"));
        QCOMPARE(concordances[0]->modele()->rowCount(), 5);

        // The order switch, and the same window when asked again.
        enfant<QComboBox>(w, "cboOrdre")->setCurrentIndex(1);
        QTRY_VERIFY(w->estPret());
        QCOMPARE(colonne(w, 0).first(), QStringLiteral("λόγος"));
        // The reading order: ὁ comes first in the text, λέγω (λέγει) before Κῦρος.
        enfant<QComboBox>(w, "cboOrdre")->setCurrentIndex(3);
        QTRY_VERIFY(w->estPret());
        const QStringList lecture = colonne(w, 0);
        QCOMPARE(lecture.first(), QStringLiteral("ὁ"));
        QVERIFY(lecture.indexOf(QStringLiteral("λέγω")) < lecture.indexOf(QStringLiteral("Κῦρος")));
        QCOMPARE(lecture.last(), QStringLiteral("Κῦρος"));
        QCOMPARE(ouvrirLemmes(liste), w);
        w->close();
        frmLemmes* nouvelle = ouvrirLemmes(liste);
        QVERIFY(nouvelle && nouvelle != w);
    }

    // Counts in plain digits, as the grid shows them: its status line and its search bar too.
    void countsInOneFormat() {
        Session s(QStringLiteral("λόγος ").repeated(1200) + QStringLiteral("δὲ ").repeated(1000) + kTexte);
        frmLemmes* w = ouvrirLemmes(s.ouvrir());
        QVERIFY(w);
        const int logos = rangeeDe(w, QStringLiteral("λόγος"));
        QCOMPARE(colonne(w, 1)[logos], QStringLiteral("1205"));
        QCOMPARE(enfant<QLabel>(w, "lblComptes")->text(),
                 QStringLiteral("5 lemmes, 10 formes, 2211 attestations, 1 inconnu"));
        enfant<QAction>(w, "rechercher")->trigger();
        auto* barre = enfant<QWidget>(w, "barreRecherche");
        enfant<QLineEdit>(barre, "txtMotif")->setText(QStringLiteral("logo*"));
        QCOMPARE(enfant<QLabel>(barre, "lblCompte")->text(), QStringLiteral("1 lemme, 1205 attestations"));
    }

    void searchBarFindsHeadwords() {
        Session s(kTexte);
        frmLemmes* w = ouvrirLemmes(s.ouvrir());
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        enfant<QAction>(w, "rechercher")->trigger();
        auto* barre = enfant<QWidget>(w, "barreRecherche");
        QVERIFY(barre->isVisible());
        enfant<QLineEdit>(barre, "txtMotif")->setText(QStringLiteral("leg*"));
        QCOMPARE(enfant<QLabel>(barre, "lblCompte")->text(), QStringLiteral("1 lemme, 2 attestations"));
        QCOMPARE(arbre(w)->currentIndex().data().toString(), QStringLiteral("λέγω"));
        // Nothing cut off at the first size, larger, or the smallest the window allows.
        for (const QSize taille : {w->size(), w->size() + QSize(400, 200), QSize(1, 1)}) {
            w->resize(taille);
            // The bar may take a second row at a small width: the window's minimum then grows with it.
            QTRY_VERIFY2(DefautsBarre(barre).isEmpty(),
                         qPrintable(QStringLiteral("%1x%2: ").arg(w->width()).arg(w->height()) +
                                    DefautsBarre(barre).join(QStringLiteral("; "))));
            QCOMPARE(w->size(), taille.expandedTo(w->minimumSize()));
            QVERIFY(barre->geometry().bottom() < arbre(w)->geometry().top());
        }
    }

    void correctionIsSavedAndApplied() {
        Session s(kTexte);
        frm_Base_donnees* liste = s.ouvrir();
        frmLemmes* w = ouvrirLemmes(liste);
        QVERIFY(w);
        const QModelIndex lego = arbre(w)->model()->index(rangeeDe(w, QStringLiteral("λέγω")), 0);
        arbre(w)->setCurrentIndex(arbre(w)->model()->index(0, 0, lego));  // λέγει (the forms: λέγει, λέγω)
        QCOMPARE(arbre(w)->currentIndex().data().toString(), QStringLiteral("λέγει"));
        arbre(w)->setFocus();
        s.services.textes << QStringLiteral("φημί");
        QTest::keyClick(arbre(w), Qt::Key_F2);
        QCOMPARE(s.services.questions.last().texte,
                 QStringLiteral("Lemme de la forme « λέγει » (vide : celui du lexique) :"));
        QTRY_VERIFY(w->estPret());

        // Applied at once: a row of its own, marked as the user's, and the form shown.
        QCOMPARE(colonne(w, 0), QStringList({"δέ", "καί", "Κῦρος", "λέγω", "λόγος", "ὁ", "φημί"}));
        QCOMPARE(colonne(w, 4).last(), QStringLiteral("personnel"));
        QCOMPARE(colonne(w, 2)[rangeeDe(w, QStringLiteral("λέγω"))], QStringLiteral("1"));
        QCOMPARE(arbre(w)->currentIndex().data().toString(), QStringLiteral("λέγει"));
        QCOMPARE(arbre(w)->currentIndex().parent().data().toString(), QStringLiteral("φημί"));
        // Saved in the user's data folder.
        const QString chemin = CheminLexiquePersonnel();
        QVERIFY(chemin.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
        QVERIFY2(lireUtf8(chemin).contains(QStringLiteral("λέγει\tφημί\n")), qPrintable(lireUtf8(chemin)));

        // Kept for the next window; an empty answer gives the form back to the lexicon.
        w->close();
        w = ouvrirLemmes(liste);
        QVERIFY(w);
        const int femi = rangeeDe(w, QStringLiteral("φημί"));
        QVERIFY(femi >= 0);
        arbre(w)->setCurrentIndex(arbre(w)->model()->index(femi, 0));
        s.services.textes << QString();
        w->changerLemme();
        QTRY_VERIFY(w->estPret());
        QCOMPARE(rangeeDe(w, QStringLiteral("φημί")), -1);
        QVERIFY(!lireUtf8(chemin).contains(QStringLiteral("φημί")));
    }

    // Latin letters are Beta Code, shown in Greek to be confirmed; what is neither is refused and
    // nothing is stored.
    void correctionReadsBetaCode() {
        Session s(kTexte);
        frmLemmes* w = ouvrirLemmes(s.ouvrir());
        QVERIFY(w);
        const QString chemin = CheminLexiquePersonnel();
        const auto choisirLegei = [&] {
            const QModelIndex lego = arbre(w)->model()->index(rangeeDe(w, QStringLiteral("λέγω")), 0);
            arbre(w)->setCurrentIndex(arbre(w)->model()->index(0, 0, lego));
            QCOMPARE(arbre(w)->currentIndex().data().toString(), QStringLiteral("λέγει"));
        };
        choisirLegei();
        const QString avant = lireUtf8(chemin);
        for (const QString& refusee : {QStringLiteral("ei)=pon3"), QStringLiteral("lo#gos"), QStringLiteral("λόγος!"),
                                       QStringLiteral("Москва"), QStringLiteral("\u0001")}) {
            s.services.messages.clear();
            s.services.textes << refusee;
            w->changerLemme();
            QCOMPARE(s.services.messages.size(), 1);
            QCOMPARE(s.services.messages[0].texte,
                     QStringLiteral("« ") + refusee +
                         QStringLiteral(" » n'est ni un mot grec ni du Beta Code (ei)=pon "
                                        "pour εἶπον, par exemple)."));
            QCOMPARE(lireUtf8(chemin), avant);
        }
        QVERIFY(w->estPret());

        // Cancelling the Greek keeps nothing; confirming it stores the Greek.
        s.services.valeurs.clear();
        s.services.textes << QStringLiteral("ei)=pon");
        w->changerLemme();
        QCOMPARE(s.services.valeurs.last(), QStringLiteral("εἶπον"));
        QVERIFY(s.services.questions.last().texte.endsWith(QStringLiteral("\n(Beta Code lu : εἶπον)")));
        QCOMPARE(lireUtf8(chemin), avant);
        s.services.textes << QStringLiteral(" ei)=pon ") << QStringLiteral("εἶπον");
        w->changerLemme();
        QTRY_VERIFY(w->estPret());
        QVERIFY2(lireUtf8(chemin).contains(QStringLiteral("λέγει\tεἶπον\n")), qPrintable(lireUtf8(chemin)));
        QVERIFY(!lireUtf8(chemin).contains(QStringLiteral("ei)")));
    }

    // A personal lexicon with a bad line is reported and never overwritten.
    void unreadablePersonalLexiconIsLeftAlone() {
        const QString chemin = CheminLexiquePersonnel();
        QDir().mkpath(QFileInfo(chemin).absolutePath());
        const QByteArray contenu = "forme\tlemme\nλόγος\tλόγος\nune ligne sans tabulation\n";
        {
            QFile f(chemin);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contenu);
        }
        Session s(kTexte);
        frmLemmes* w = ouvrirLemmes(s.ouvrir());
        QVERIFY(w);
        QCOMPARE(s.services.messages.size(), 1);
        QVERIFY2(s.services.messages[0].texte.contains(QStringLiteral("3")), qPrintable(s.services.messages[0].texte));
        arbre(w)->setCurrentIndex(arbre(w)->model()->index(0, 0));
        s.services.textes << QStringLiteral("δή");
        w->changerLemme();
        QCOMPARE(s.services.messages.size(), 2);
        QVERIFY(s.services.messages[1].texte.contains(QStringLiteral("n'a pas pu être lu")));
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), contenu);
    }

    // "Fichier > Lexique personnel…" says where the file is and opens another one, which then
    // takes the corrections; a file with a bad line is refused and the current one kept.
    void anotherPersonalLexiconCanBeOpened() {
        Session s(kTexte);
        frmLemmes* w = ouvrirLemmes(s.ouvrir());
        QVERIFY(w);
        const std::string mauvais = dossier_.ecrire("mauvais.tsv", "λόγος\n");
        s.services.reponses << Reponse::Oui;
        s.services.fichiers << QString::fromStdString(mauvais);
        enfant<QAction>(w, "lexiquePersonnel")->trigger();
        QCOMPARE(s.services.questions.size(), 1);
        QVERIFY2(s.services.questions[0].texte.contains(QDir::toNativeSeparators(CheminLexiquePersonnel())),
                 qPrintable(s.services.questions[0].texte));
        QCOMPARE(s.services.messages.size(), 1);  // the bad line, by its number
        QVERIFY2(s.services.messages[0].texte.contains(QStringLiteral("mauvais.tsv")),
                 qPrintable(s.services.messages[0].texte));
        QVERIFY(QSettings().value(QStringLiteral("lemmes/lexiquePersonnel")).toString().isEmpty());

        const std::string autre = dossier_.ecrire("classe.tsv", "forme\tlemme\n# pour la classe\nΚῦρος\tΚῦρος\n");
        s.services.reponses << Reponse::Oui;
        s.services.fichiers << QString::fromStdString(autre);
        enfant<QAction>(w, "lexiquePersonnel")->trigger();
        QTRY_VERIFY(w->estPret());
        QCOMPARE(colonne(w, 4)[rangeeDe(w, QStringLiteral("Κῦρος"))], QStringLiteral("personnel"));
        QCOMPARE(CheminLexiquePersonnel(), QString::fromStdString(autre));
        QVERIFY(enfant<QLabel>(w, "lblComptes")->text().endsWith(QStringLiteral("0 inconnu")));
    }

    void frequentAndKnownHeadwordsAreHidden() {
        Session s(kTexte);
        frm_Base_donnees* liste = s.ouvrir();
        frmLemmes* w = ouvrirLemmes(liste);
        QVERIFY(w);
        enfant<QSpinBox>(w, "spnFrequents")->setValue(1);  // λόγος, the commonest
        QTRY_VERIFY(w->estPret());
        QCOMPARE(colonne(w, 0), QStringList({"δέ", "καί", "Κῦρος", "λέγω", "ὁ"}));
        QVERIFY2(enfant<QLabel>(w, "lblComptes")
                     ->text()
                     .endsWith(QStringLiteral(" ; 1 lemme masqué, les autres couvrent 54,55\u00A0% des attestations")),
                 qPrintable(enfant<QLabel>(w, "lblComptes")->text()));

        // A file of known words, by headword or by form.
        const std::string connus = dossier_.ecrire("connus.txt", "# vus en classe\nκαί\nλέγει\n");
        s.services.fichiers << QString::fromStdString(connus);
        enfant<QAction>(w, "motsConnus")->trigger();
        QTRY_VERIFY(w->estPret());
        QCOMPARE(colonne(w, 0), QStringList({"δέ", "Κῦρος", "ὁ"}));
        QCOMPARE(enfant<QLabel>(w, "lblMotsConnus")->text(), QStringLiteral("connus.txt"));

        // Both remembered by the next window.
        w->close();
        w = ouvrirLemmes(liste);
        QVERIFY(w);
        QCOMPARE(enfant<QSpinBox>(w, "spnFrequents")->value(), 1);
        QCOMPARE(colonne(w, 0), QStringList({"δέ", "Κῦρος", "ὁ"}));
        enfant<QAction>(w, "oublierMotsConnus")->trigger();
        QTRY_VERIFY(w->estPret());
        enfant<QSpinBox>(w, "spnFrequents")->setValue(0);
        QTRY_VERIFY(w->estPret());
        QCOMPARE(colonne(w, 0).size(), 6);
    }

    void savesTheListAsTheCommandLineDoes() {
        Session s(kTexte);
        frm_Base_donnees* liste = s.ouvrir();
        enfant<QPlainTextEdit>(liste, "Text1")->setPlainText(QStringLiteral("Texte d'essai"));
        frmLemmes* w = ouvrirLemmes(liste);
        QVERIFY(w);
        SortieMemoire attendu;
        EcrireListeLemmes(*w->table(), u"Texte d'essai", attendu);
        const std::string chemin = dossier_ / "lemmes.xls";
        s.services.fichiers << QString::fromStdString(chemin);
        enfant<QAction>(w, "enregistrerLemmes")->trigger();
        QCOMPARE(s.services.messages.last().texte, QStringLiteral("L'enregistrement est terminé."));
        QCOMPARE(lireOctets(chemin), attendu.contenu);
        QVERIFY(attendu.contenu.starts_with("\xFF\xFE"));
    }

    // Without the shipped lexicon the window still lists every form, and says why.
    // Opens where the user left it last time (also when its list was closed with it open), when
    // that place fits the screen.
    void remembersItsPlace() {
        const QRect ecran = QGuiApplication::primaryScreen()->availableGeometry();
        QRect place;
        {
            Session s(kTexte);
            frm_Base_donnees* liste = s.ouvrir();
            QVERIFY(liste);
            QPointer<frmLemmes> w = ouvrirLemmes(liste);
            QVERIFY(w);
            // Room to spare over the least size, which may grow by a line as the window's
            // messages come in: the place is then kept as it was left.
            place = QRect(ecran.topLeft() + QPoint(30, 40), w->minimumSizeHint().expandedTo(QSize(450, 420)));
            w->setGeometry(place);
            QTRY_COMPARE(w->geometry(), place);
            liste->close();
            QTRY_VERIFY(w.isNull());
        }
        Session s(kTexte);
        frm_Base_donnees* liste = s.ouvrir();
        QVERIFY(liste);
        frmLemmes* w = ouvrirLemmes(liste);
        QVERIFY(w);
        QCOMPARE(w->geometry(), place);
    }

    void missingLexiconIsReported() {
        qputenv("PELVARO_LEXIQUE", QByteArray::fromStdString(dossier_ / "absent.bin"));
        Session s(kTexte);
        frmLemmes* w = ouvrirLemmes(s.ouvrir());
        qputenv("PELVARO_LEXIQUE", QByteArray::fromStdString(lexique_));
        QVERIFY(w);
        QCOMPARE(s.services.messages.size(), 1);
        QVERIFY2(s.services.messages[0].texte.contains(QStringLiteral("absent.bin")),
                 qPrintable(s.services.messages[0].texte));
        QCOMPARE(colonne(w, 0).size(), 10);
        QCOMPARE(colonne(w, 4).count(QStringLiteral("inconnu")), 10);
    }
};

QTEST_MAIN(TestLemmes)
#include "test_lemmes.moc"
