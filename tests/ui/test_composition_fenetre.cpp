// A decomposed text gives the same word-form list in the window as with pelvaro-liste.
#include <sys/wait.h>

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QtTest>
#include <cstdlib>

#include "reglages_isoles.h"
#include "fichier_temporaire.h"
#include "aides_fenetres.h"
#include "services_scriptes.h"
#include "ui/principale/form1.h"
#include "ui/vocabulaire/frm_base_donnees.h"

using namespace pelvaro;

namespace {

// Returns an empty string when the file cannot be opened, which is what sends the caller to the
// excerpt shipped with the tests. The first two bytes are dropped and the rest is read as 16-bit
// units in the machine's byte order; an odd trailing byte is lost by the division by 2.
QString lireUtf16(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray octets = f.readAll().mid(2);
    return QString(reinterpret_cast<const QChar*>(octets.constData()), octets.size() / 2);
}

// Wraps the text in single quotes for the shell, and turns each embedded quote into close-quote,
// escaped quote, reopen. For example, ab'c becomes 'ab'\''c', so paths with spaces or quotes reach
// the tool as one argument.
std::string guillemets(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

}  // namespace

class TestCompositionFenetre : public QObject {
    Q_OBJECT
    ReglagesIsoles reglages_;  // settings stay out of the user's

private slots:
    // Builds one decomposed text, saves its word-form list twice (once from the vocabulary window,
    // once from the command-line tool), and requires the two files to be identical byte for byte.
    void decomposedTextGivesTheListOfTheCommandLineTool() {
        // The cases of the rule, then a real text (the corpus's Antigone, or without the corpus
        // the excerpt shipped with the tests); all decomposed.
        QString texte = QStringLiteral("λόγος δι\u0313 κἀγὼ οὐ κεἰ ἐν ᾠδῇ Ἀτρεΐδης\r\n");
        // The corpus copy is tried first. When it is missing, the empty result selects the shipped
        // excerpt instead.
        QString reel = lireUtf16(QStringLiteral(PELVARO_CORPUS_DIR "/tlg0011.tlg002.txt"));
        if (reel.isEmpty()) reel = lireUtf16(QStringLiteral(PELVARO_DONNEES_DIR "/antigone_extrait.txt"));
        // Fails when neither file could be read, rather than testing only the short line of rule
        // cases.
        QVERIFY(reel.size() > 1000);
        texte += reel;
        // Form D splits each accented letter into a base letter plus combining marks. The next
        // check proves that this happened, with ό becoming ο followed by U+0301.
        const QString decompose = texte.normalized(QString::NormalizationForm_D);
        QVERIFY(decompose.contains(QStringLiteral("λο\u0301γος")));

        DossierTemporaire d;
        const std::string source = d.ecrire("nfd.txt", FichierUtf16(decompose.toStdU16String()));
        const std::string fenetre = d / "fenetre.xls";
        const std::string outil = d / "outil.xls";

        ServicesScriptes services;
        Form1 principale(services);
        principale.show();
        // The path is queued before the open action is triggered, so the action has a file to
        // take; no message afterwards means it opened without complaint.
        services.fichiers << QString::fromStdString(source);
        principale.findChild<QAction*>(QStringLiteral("mnuItemOuvrir"))->trigger();
        QVERIFY(services.messages.isEmpty());
        principale.ouvrirListe();
        frm_Base_donnees* liste = fenetreOuverte();
        QVERIFY(liste);
        // Building the list can take a while on the full text, so the test polls for up to 20
        // seconds before using the table.
        QVERIFY(QTest::qWaitFor([liste] { return liste->estPret(); }, 20000));
        liste->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->setPlainText(QStringLiteral("Sophocle, Antigone"));
        services.fichiers << QString::fromStdString(fenetre);
        liste->findChild<QAction*>(QStringLiteral("enregistrer"))->trigger();
        // Saving must report exactly one message, and none of the earlier steps may have produced
        // any.
        QCOMPARE(services.messages.size(), 1);

        // The letters were composed: λόγος is one form, not λο and γος.
        const TableVocabulaire& table = *liste->table();
        bool logos = false, lo = false;
        for (std::size_t ligne = 1; ligne < table.nbLignes(); ++ligne) {
            // Compares with the precomposed ό (U+03CC). A match shows that the window recomposed
            // the letters, while a λο row would mean the combining accent had been treated as a
            // word break.
            logos |= table.forme(ligne) == std::u16string_view(u"λ\u03CCγος");
            lo |= table.forme(ligne) == std::u16string_view(u"λο");
        }
        QVERIFY(logos);
        QVERIFY(!lo);
        liste->close();

        // Each part is quoted so the temporary paths survive the shell. The tool's stderr is
        // discarded so only the exit status is judged.
        const std::string commande = guillemets(PELVARO_LISTE) + " " + guillemets(source) + " --formes " +
                                     guillemets(outil) + " --reference 'Sophocle, Antigone' 2>/dev/null";
        const int statut = std::system(commande.c_str());
        // WIFEXITED is needed alongside the code, because a child killed by a signal has no
        // meaningful exit status.
        QVERIFY(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
        const std::string attendu = lireOctets(outil);
        QVERIFY(attendu.size() > 1000);
        // The window's file must equal the tool's output byte for byte, including encoding and
        // line endings.
        QVERIFY(lireOctets(fenetre) == attendu);
    }
};

// Q_OBJECT in a .cpp needs the generated .moc included after the class; QTEST_MAIN supplies
// main().
QTEST_MAIN(TestCompositionFenetre)
#include "test_composition_fenetre.moc"
