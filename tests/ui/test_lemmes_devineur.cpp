// The lemma window with the guesser and the groups beside the lexicon: guessed rows marked with
// their rule, last-resort ones in grey italics, grouped headwords named in the headword cell, and
// the grouping switch (checked by default, remembered).
#include <QCheckBox>
#include <QFont>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include "fichier_temporaire.h"
#include "lexique/devineur.h"
#include "lexique/lexique.h"
#include "reglages_isoles.h"
#include "session_vocabulaire.h"
#include "ui/lemmes/frm_lemmes.h"

using namespace pelvaro;

namespace {

// Five occurrences. The lexicon lists εἶπε and λέγει, but δήμου (twice) and Ξανθίππου are not in
// it, so the window must guess their headwords: δῆμος by an ending rule, and Ξανθίππος only as a
// last resort.
const QString kTexte = QStringLiteral("εἶπε λέγει δήμου δήμου Ξανθίππου");

// Writes three files into one folder: the lexicon, a guesser built from the same six lines, and a
// groupings table that files εἶπον under λέγω. It returns the lexicon's path for PELVARO_LEXIQUE.
// λόγου, νόμου and ἵππου are the three -ου forms with -ος headwords, which is the count the δήμου
// tooltip expects.
std::string lexiqueDeTest(const DossierTemporaire& d) {
    const std::vector<LigneSource> lignes = {
        {u"λόγου", u"λόγος", 5, 0}, {u"νόμου", u"νόμος", 3, 0}, {u"ἵππου", u"ἵππος", 2, 0},
        {u"δῆμος", u"δῆμος", 4, 0}, {u"εἶπε", u"εἶπον", 5, 0},  {u"λέγει", u"λέγω", 10, 0},
    };
    const std::string chemin = d / "lexique.bin";
    EnregistrerLexique(Lexique::Construire(lignes), chemin);
    EnregistrerDevineur(Devineur::Construire(lignes), d / "devineur.bin");
    d.ecrire("regroupements.tsv", "entree\tregroupee_sous\ttype\nεἶπον\tλέγω\ttemps supplétif\n");
    return chemin;
}

QTreeView* arbre(QWidget* w) { return enfant<QTreeView>(w, "arbreLemmes"); }

// Returns column c of the first top-level row whose headword starts with debut, so "λέγω" also
// finds "λέγω (εἶπον)". Returns an invalid index when no row matches.
QModelIndex cellule(frmLemmes* w, const QString& debut, int c = 0) {
    QAbstractItemModel* m = arbre(w)->model();
    for (int i = 0; i < m->rowCount(); ++i)
        if (m->index(i, 0).data().toString().startsWith(debut)) return m->index(i, c);
    return {};
}

// Takes the headword cells of the top-level rows only, in display order; the forms nested under
// each row are left out.
QStringList lemmes(frmLemmes* w) {
    QStringList r;
    for (int i = 0; i < arbre(w)->model()->rowCount(); ++i) r << arbre(w)->model()->index(i, 0).data().toString();
    return r;
}

// Triggers the list's lemma command and takes the last visible lemma window among its children,
// since an earlier one may still be a child. Returns null if none shows or if it is not ready
// within 20 seconds.
frmLemmes* ouvrirLemmes(frm_Base_donnees* liste) {
    enfant<QAction>(liste, "lemmes")->trigger();
    frmLemmes* w = nullptr;
    for (frmLemmes* f : liste->findChildren<frmLemmes*>())
        if (f->isVisible()) w = f;
    if (w && !QTest::qWaitFor([w] { return w->estPret(); }, 20000)) return nullptr;
    return w;
}

}  // namespace

class TestLemmesDevineur : public QObject {
    Q_OBJECT

    QTemporaryDir maison_;
    // Holds the lexicon files for the whole run; the path put in PELVARO_LEXIQUE points into it.
    DossierTemporaire dossier_;

private slots:
    void initTestCase() {
        QVERIFY(maison_.isValid());
        IsolerMaison(maison_);
        qputenv("PELVARO_LEXIQUE", QByteArray::fromStdString(lexiqueDeTest(dossier_)));
        // Clears remembered settings, so the grouping switch starts at its default, checked.
        QSettings().clear();
    }

    void guessesAreMarkedAndGroupsNamed() {
        Session s(kTexte);
        frm_Base_donnees* liste = s.ouvrir();
        QVERIFY(liste);
        frmLemmes* w = ouvrirLemmes(liste);
        QVERIFY(w);
        // With grouping on, εἶπον appears only inside λέγω's headword cell, not as a row of its
        // own.
        QCOMPARE(lemmes(w), QStringList({"δῆμος", "λέγω (εἶπον)", "Ξανθίππος"}));

        // A guessed row: marked, its rule in the tooltip; not in grey italics.
        const QModelIndex demos = cellule(w, QStringLiteral("δῆμος"));
        QCOMPARE(cellule(w, QStringLiteral("δῆμος"), 4).data().toString(), QStringLiteral("deviné"));
        QVERIFY(demos.data(Qt::BackgroundRole).isValid());
        const QString bulle = demos.data(Qt::ToolTipRole).toString();
        QVERIFY2(bulle.contains(QStringLiteral("δήμου : deviné (terminaison -υ → -σ (3 formes))")), qPrintable(bulle));
        // A rule-based guess gets a background colour and the rule, but no font; the font is kept
        // for last-resort guesses.
        QVERIFY(!demos.data(Qt::FontRole).isValid());
        // A last-resort guess: grey italics, on the row and on its form.
        const QModelIndex xanthippos = cellule(w, QStringLiteral("Ξανθίππος"));
        QVERIFY(xanthippos.data(Qt::FontRole).value<QFont>().italic());
        QVERIFY(xanthippos.data(Qt::ForegroundRole).isValid());
        // Row 0 under Ξανθίππος is its first form row, which must carry the same italics and the
        // last-resort note.
        QVERIFY(arbre(w)->model()->index(0, 0, xanthippos).data(Qt::FontRole).value<QFont>().italic());
        QVERIFY(arbre(w)->model()->index(0, 0, xanthippos).data(Qt::ToolTipRole).toString().contains(
            QStringLiteral("dernier recours")));
        // The headword found by the lexicon is neither marked nor grey.
        QVERIFY(!cellule(w, QStringLiteral("λέγω")).data(Qt::FontRole).isValid());

        // The switch: checked by default; unchecked, the headwords stand apart, and it is remembered.
        auto* regrouper = enfant<QCheckBox>(w, "chkRegrouper");
        QCOMPARE(regrouper->text(), QStringLiteral("Regrouper les entrées apparentées"));
        QVERIFY(regrouper->isChecked());
        regrouper->setChecked(false);
        // Changing the switch rebuilds the table, so the test waits for readiness again before
        // reading rows.
        QVERIFY(QTest::qWaitFor([w] { return w->estPret(); }, 20000));
        QCOMPARE(lemmes(w), QStringList({"δῆμος", "εἶπον", "λέγω", "Ξανθίππος"}));
        // Still the five occurrences of kTexte: grouping changes the rows, not the counts.
        QCOMPARE(w->table()->nbOccurrences(), 5u);
        w->close();
        // Lets the event loop run once after closing, before a new lemma window is opened.
        QTest::qWait(0);
        frmLemmes* autre = ouvrirLemmes(liste);
        QVERIFY(autre);
        QVERIFY(!enfant<QCheckBox>(autre, "chkRegrouper")->isChecked());
        QCOMPARE(lemmes(autre), QStringList({"δῆμος", "εἶπον", "λέγω", "Ξανθίππος"}));
        enfant<QCheckBox>(autre, "chkRegrouper")->setChecked(true);
        QVERIFY(QTest::qWaitFor([autre] { return autre->estPret(); }, 20000));
        QCOMPARE(lemmes(autre), QStringList({"δῆμος", "λέγω (εἶπον)", "Ξανθίππος"}));
    }
};

QTEST_MAIN(TestLemmesDevineur)
#include "test_lemmes_devineur.moc"
