// The lemma window's meanings: the Sens column edited into the personal glossary and reused on
// another text, a glossary imported, the core vocabulary hidden, and the vocabulary sheet written
// as PDF and ODT and read back.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include "fichier_temporaire.h"
#include "lecture_classeur.h"
#include "lexique/lexique.h"
#include "lexique/normalisation.h"
#include "reglages_isoles.h"
#include "session_vocabulaire.h"
#include "ui/lemmes/frm_lemmes.h"
#include "ui/lemmes/modele_lemmes.h"

using namespace pelvaro;

namespace {

// The window lists these headwords as δέ, καί, Κῦρος, λέγω, λόγος, ὁ. λόγος has five occurrences
// (λόγος twice, λόγον, Λόγος, λόγου), which puts it first in the order by count. Κῦρος is in
// neither the lexicon nor the meaning files.
const QString kTexte = QStringLiteral("ὁ λόγος λέγει λόγον. Λόγος καὶ λόγος·\nλόγου δὲ λέγω Κῦρος.");
constexpr int kSens = ModeleLemmes::ColSens;

// The lexicon, and the shipped meanings beside it: the core list in rank order ὁ, καί, λόγος.
std::string lexiqueDeTest(const DossierTemporaire& d) {
    // Builds one source line from UTF-8 literals; the fourth field is 0 on every line here.
    auto ligne = [](const char* forme, const char* lemme, std::uint32_t manuel) {
        return LigneSource{Utf16De(forme), Utf16De(lemme), manuel, 0};
    };
    // δέ is listed under two headwords, δέ and δέω, yet the window shows only δέ.
    const Lexique lexique =
        Lexique::Construire({ligne("λόγος", "λόγος", 10), ligne("λόγον", "λόγος", 10), ligne("λόγου", "λόγος", 10),
                             ligne("λέγει", "λέγω", 10), ligne("λέγω", "λέγω", 10), ligne("ὁ", "ὁ", 10),
                             ligne("καί", "καί", 10), ligne("δέ", "δέ", 5), ligne("δέ", "δέω", 4)});
    const std::string chemin = d / "lexique.bin";
    EnregistrerLexique(lexique, chemin, 3);
    // Two meaning files sit beside the lexicon. λόγος is in both, and the window shows the dcc
    // meaning; λέγω's meaning comes only from dodson.
    d.ecrire("dcc-noyau.tsv", "lemme\tsens\nὁ\tthe\nκαί\tand, also, even\nλόγος\tword, speech\n");
    d.ecrire("dodson-nt.tsv", "lemme\tsens\nλέγω\tI say, speak\nλόγος\ta word\n");
    return chemin;
}

QTreeView* arbre(QWidget* w) {
    return enfant<QTreeView>(w, "arbreLemmes");
}

// Collects the data of column c for every top-level row, as strings, under the given role; cells
// without that data give empty strings.
QStringList colonne(frmLemmes* w, int c, int role = Qt::DisplayRole) {
    QAbstractItemModel* m = arbre(w)->model();
    QStringList r;
    for (int i = 0; i < m->rowCount(); ++i) r << m->index(i, c).data(role).toString();
    return r;
}

// Finds the row by exact headword in column 0; an absent headword gives row -1.
QModelIndex cellule(frmLemmes* w, const QString& lemme, int c) {
    return arbre(w)->model()->index(static_cast<int>(colonne(w, 0).indexOf(lemme)), c);
}

frmLemmes* ouvrirLemmes(frm_Base_donnees* liste) {
    enfant<QAction>(liste, "lemmes")->trigger();
    frmLemmes* w = nullptr;
    for (frmLemmes* f : liste->findChildren<frmLemmes*>())
        if (f->isVisible()) w = f;
    if (w && !QTest::qWaitFor([w] { return w->estPret(); }, 20000)) return nullptr;
    return w;
}

// Types `texte` into the editor the view opened and commits it.
bool saisir(frmLemmes* w, const QString& texte) {
    // The view's editor is expected to hold the focus. Returns false when the focus is not a line
    // edit inside the tree, that is, when no edit was opened.
    auto* editeur = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editeur || !arbre(w)->isAncestorOf(editeur)) return false;
    editeur->selectAll();
    QTest::keyClicks(editeur, texte);
    // keyClicks types nothing for empty text, so Delete clears the selected old meaning instead.
    if (texte.isEmpty()) QTest::keyClick(editeur, Qt::Key_Delete);
    QTest::keyClick(editeur, Qt::Key_Return);
    // The delegate commits once back in the event loop.
    const QPointer<QLineEdit> ferme(editeur);
    // QPointer turns null if the editor is deleted, so a deleted editor and a hidden one both
    // count as closed. Returns false after 5 seconds.
    return QTest::qWaitFor([&] { return ferme.isNull() || !ferme->isVisible(); }, 5000);
}

QString lireUtf8(const QString& chemin) {
    QFile f(chemin);
    // Returns an empty string when the file cannot be opened, as when the glossary was never
    // written.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Whether the texts come in this order in `texte`.
bool dansLOrdre(const QString& texte, const QStringList& morceaux) {
    // Each search starts just past the previous match, so {"λόγος", "word, speech"} holds only if
    // the meaning follows the headword.
    qsizetype p = 0;
    for (const QString& m : morceaux) {
        p = texte.indexOf(m, p);
        if (p < 0) return false;
        p += m.size();
    }
    return true;
}

QString executer(const QString& programme, const QStringList& arguments) {
    QProcess p;
    p.start(programme, arguments);
    // Returns an empty string if the program does not finish within 30 seconds, fails to run, or
    // exits with a non-zero code.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class TestLemmesSens : public QObject {
    Q_OBJECT

    QTemporaryDir maison_;
    DossierTemporaire dossier_;

private slots:
    void initTestCase() {
        QVERIFY(maison_.isValid());
        IsolerMaison(maison_);
        qputenv("PELVARO_LEXIQUE", QByteArray::fromStdString(lexiqueDeTest(dossier_)));
    }
    // Runs before each test. It leaves no remembered settings and no personal glossary, so every
    // test starts from the shipped meanings.
    void init() {
        QSettings().clear();
        QFile::remove(CheminGlossairePersonnel());
    }

    // Two sessions in turn: the glossary file, not the window, carries the meanings from one text
    // to the next.
    void meaningIsEditedSavedAndReusedOnAnotherText() {
        {
            Session s(kTexte);
            frmLemmes* w = ouvrirLemmes(s.ouvrir());
            QVERIFY(w);
            QCOMPARE(arbre(w)->model()->headerData(kSens, Qt::Horizontal).toString(), QStringLiteral("Sens"));
            // Shipped meanings in grey, their source in the tooltip; dcc before dodson.
            QCOMPARE(colonne(w, 0), QStringList({"δέ", "καί", "Κῦρος", "λέγω", "λόγος", "ὁ"}));
            // Κῦρος and δέ have no shipped meaning, hence the empty strings.
            QCOMPARE(colonne(w, kSens),
                     QStringList({"", "and, also, even", "", "I say, speak", "word, speech", "the"}));
            const QModelIndex logos = cellule(w, QStringLiteral("λόγος"), kSens);
            QVERIFY(logos.data(Qt::ForegroundRole).isValid());
            QVERIFY2(logos.data(Qt::ToolTipRole).toString().contains(QStringLiteral("dcc (en)")),
                     qPrintable(logos.data(Qt::ToolTipRole).toString()));

            // F2 on the meaning edits it, saved at once into the personal glossary.
            arbre(w)->setCurrentIndex(logos);
            arbre(w)->setFocus();
            // F2 opens the editor on the current cell, the Sens cell of λόγος.
            QTest::keyClick(arbre(w), Qt::Key_F2);
            QVERIFY(saisir(w, QStringLiteral("parole, discours")));
            QCOMPARE(s.services.questions.size(), 0);  // not the headword's question
            const QString chemin = CheminGlossairePersonnel();
            QVERIFY(chemin.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
            // The file is rewritten with its header and the one edited entry.
            QCOMPARE(lireUtf8(chemin), QStringLiteral("lemme\tsens\nλόγος\tparole, discours\n"));
            QCOMPARE(cellule(w, QStringLiteral("λόγος"), kSens).data().toString(), QStringLiteral("parole, discours"));
            // A meaning the user wrote is no longer greyed like a shipped one.
            QVERIFY(!cellule(w, QStringLiteral("λόγος"), kSens).data(Qt::ForegroundRole).isValid());

            // A double-click on a meaning edits it too (elsewhere it opens the concordance).
            const QModelIndex de = cellule(w, QStringLiteral("δέ"), kSens);
            arbre(w)->setCurrentIndex(de);
            // The signal is emitted directly rather than through a mouse double-click.
            emit arbre(w)->doubleClicked(de);
            QVERIFY(saisir(w, QStringLiteral("mais, d'autre part")));
            // Only checks that the line is contained, since λόγος's line is in the file too.
            QVERIFY(lireUtf8(chemin).contains(QStringLiteral("δέ\tmais, d'autre part\n")));
        }
        {
            // Another text: the user's meanings come back; an empty one gives the shipped meaning back.
            Session s(QStringLiteral("λόγου καὶ λόγον"));
            frmLemmes* w = ouvrirLemmes(s.ouvrir());
            QVERIFY(w);
            // The new text has only καί and λόγος; δέ's meaning stays in the glossary without
            // showing.
            QCOMPARE(colonne(w, kSens), QStringList({"and, also, even", "parole, discours"}));
            arbre(w)->setCurrentIndex(cellule(w, QStringLiteral("λόγος"), kSens));
            arbre(w)->setFocus();
            QTest::keyClick(arbre(w), Qt::Key_F2);
            QVERIFY(saisir(w, QString()));
            // Clearing the meaning removes λόγος from the glossary, and the dcc meaning shows
            // again.
            QCOMPARE(colonne(w, kSens), QStringList({"and, also, even", "word, speech"}));
            QCOMPARE(lireUtf8(CheminGlossairePersonnel()), QStringLiteral("lemme\tsens\nδέ\tmais, d'autre part\n"));
        }
    }

    void glossaryIsImportedWithItsCounts() {
        Session s(kTexte);
        frmLemmes* w = ouvrirLemmes(s.ouvrir());
        QVERIFY(w);
        const std::string fichier =
            dossier_.ecrire("classe.tsv", FichierUtf16(u"lemme\tsens\nλέγω\tdire\nλόγος\tparole\nκαί\n# fin\nδέ\t\n"));
        // The path is queued before the trigger, for the import command to take.
        s.services.fichiers << QString::fromStdString(fichier);
        enfant<QAction>(w, "importerGlossaire")->trigger();
        QCOMPARE(s.services.messages.size(), 1);
        const QString bilan = s.services.messages[0].texte;
        // Nothing is replaced or already present, since init emptied the glossary.
        QVERIFY2(bilan.contains(QStringLiteral("2 entrées ajoutées, 0 remplacée, 0 déjà présente, 2 refusées")),
                 qPrintable(bilan));
        QVERIFY2(bilan.contains(QStringLiteral("ligne 4 : un lemme, une tabulation et un sens sont attendus")) &&
                     bilan.contains(QStringLiteral("ligne 6 : le sens est vide")),
                 qPrintable(bilan));
        // The imported meanings take the place of the shipped ones for λέγω and λόγος.
        QCOMPARE(colonne(w, kSens), QStringList({"", "and, also, even", "", "dire", "parole", "the"}));
        QCOMPARE(lireUtf8(CheminGlossairePersonnel()), QStringLiteral("lemme\tsens\nλέγω\tdire\nλόγος\tparole\n"));

        // A file that is not a table at all changes nothing.
        s.services.messages.clear();
        s.services.fichiers << QString::fromStdString(dossier_.ecrire("binaire.tsv", "λέγω\tdi\xFFre\n"));
        enfant<QAction>(w, "importerGlossaire")->trigger();
        QVERIFY2(s.services.messages[0].texte.contains(QStringLiteral("ligne 1")),
                 qPrintable(s.services.messages[0].texte));
        QCOMPARE(lireUtf8(CheminGlossairePersonnel()), QStringLiteral("lemme\tsens\nλέγω\tdire\nλόγος\tparole\n"));
    }

    void coreVocabularyIsHiddenAndRemembered() {
        {
            Session s(kTexte);
            frmLemmes* w = ouvrirLemmes(s.ouvrir());
            QVERIFY(w);
            auto* masquer = enfant<QCheckBox>(w, "chkMasquerBase");
            QCOMPARE(masquer->text(), QStringLiteral("Masquer le &vocabulaire de base ("));
            // Rank 2 covers the first two words of the core list, ὁ and καί; λόγος, third, stays.
            enfant<QSpinBox>(w, "spnBase")->setValue(2);
            masquer->setChecked(true);
            // QTRY_VERIFY polls until the rebuilt table is ready.
            QTRY_VERIFY(w->estPret());
            QCOMPARE(colonne(w, 0), QStringList({"δέ", "Κῦρος", "λέγω", "λόγος"}));  // ὁ and καί hidden
        }
        // A second session in the same test, and init does not run between them. The checked box
        // and the rank must therefore come from the remembered settings.
        Session s(kTexte);
        frmLemmes* w = ouvrirLemmes(s.ouvrir());
        QVERIFY(w);
        QVERIFY(enfant<QCheckBox>(w, "chkMasquerBase")->isChecked());
        QCOMPARE(colonne(w, 0), QStringList({"δέ", "Κῦρος", "λέγω", "λόγος"}));
    }

    void sheetIsWrittenAsPdfAndOdtInTheWindowsOrder() {
        Session s(kTexte);
        frm_Base_donnees* liste = s.ouvrir();
        // The reference text holds & and <b>, so both outputs must show it literally.
        enfant<QPlainTextEdit>(liste, "Text1")->setPlainText(QStringLiteral("Texte d'essai & <b>"));
        frmLemmes* w = ouvrirLemmes(liste);
        QVERIFY(w);
        // A meaning far longer than its cell, and the list by count.
        const QString long_ =
            QStringLiteral("premier ") + QStringLiteral("mot ").repeated(40) + QStringLiteral("dernier");
        arbre(w)->setCurrentIndex(cellule(w, QStringLiteral("δέ"), kSens));
        arbre(w)->setFocus();
        QTest::keyClick(arbre(w), Qt::Key_F2);
        QVERIFY(saisir(w, long_));
        // Index 1 of the order box gives the order by count, with λόγος's five occurrences first.
        enfant<QComboBox>(w, "cboOrdre")->setCurrentIndex(1);
        QTRY_VERIFY(w->estPret());
        // Records the window's order after sorting; both sheets must follow it.
        const QStringList ordre = colonne(w, 0);
        QCOMPARE(ordre.first(), QStringLiteral("λόγος"));

        const QString pdf = QString::fromStdString(dossier_ / "fiche.pdf");
        s.services.fichiers << pdf;
        enfant<QAction>(w, "ficheVocabulaire")->trigger();
        QCOMPARE(s.services.messages.last().texte, QStringLiteral("L'enregistrement est terminé."));
        QVERIFY(lireOctets(pdf.toStdString()).starts_with("%PDF-"));
        // QSKIP ends the whole test here, so without pdftotext the ODT half does not run either.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed: scripts/install-deps.sh");
        const QString texte =
            executer(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(texte.contains(QStringLiteral("Texte d'essai & <b>")), qPrintable(texte));
        QVERIFY2(dansLOrdre(texte, ordre), qPrintable(texte));  // the Greek is text, in the window's order
        QVERIFY2(dansLOrdre(texte, {QStringLiteral("λόγος"), QStringLiteral("word, speech")}), qPrintable(texte));
        // The long meaning wraps: its first and last words on different lines.
        const qsizetype premier = texte.indexOf(QStringLiteral("premier")),
                        dernier = texte.indexOf(QStringLiteral("dernier"));
        QVERIFY(premier >= 0 && dernier > premier);
        QVERIFY(texte.mid(premier, dernier - premier).contains(QLatin1Char('\n')));
        const QString polices = executer(QStringLiteral("pdffonts"), {pdf});
        QVERIFY2(polices.contains(QStringLiteral("Gentium")), qPrintable(polices));
        // mid(2) drops pdffonts' two header lines; every font line left must contain " yes ".
        for (const QString& l : polices.split(QLatin1Char('\n')).mid(2))
            if (!l.isEmpty()) QVERIFY2(l.contains(QStringLiteral(" yes ")), qPrintable(polices));  // embedded

        const QString odt = QString::fromStdString(dossier_ / "fiche.odt");
        s.services.fichiers << odt;
        enfant<QAction>(w, "ficheVocabulaire")->trigger();
        QCOMPARE(s.services.messages.last().texte, QStringLiteral("L'enregistrement est terminé."));
        const QString contenu =
            QString::fromStdString(decoderEntites(partiesDuClasseur(odt.toStdString())["content.xml"]));
        QVERIFY2(contenu.contains(QStringLiteral("Texte d'essai & <b>")), qPrintable(contenu.left(2000)));
        QVERIFY(dansLOrdre(contenu, ordre));
        QVERIFY(dansLOrdre(contenu, {QStringLiteral("λόγος"), QStringLiteral("word, speech")}));
        // The ODT must hold the long meaning as one unbroken string.
        QVERIFY(contenu.contains(long_));
    }
};

QTEST_MAIN(TestLemmesSens)
#include "test_lemmes_sens.moc"
