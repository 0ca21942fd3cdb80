// The vocabulary window's tools: the a tergo order and the statistics window.
#include <sys/wait.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include "aides_fenetres.h"
#include "reglages_isoles.h"
#include "export/listes.h"
#include "fichier_temporaire.h"
#include "services_scriptes.h"
#include "session_vocabulaire.h"
#include "ui/principale/form1.h"
#include "ui/vocabulaire/frm_base_donnees.h"
#include "ui/statistiques/frm_statistiques.h"
#include "ui/statistiques/graphique_zipf.h"
#include "ui/commun/nombres_francais.h"

using namespace pelvaro;

namespace {

// Column numbers here are one above the model's, so column 1 reads model column 0, the forms.
// Returns false when the cell sets no alignment.
bool alignementADroite(QWidget* w, int ligne, int colonne) {
    const QVariant v =
        enfant<QTableView>(w, "grille01")->model()->index(ligne, colonne - 1).data(Qt::TextAlignmentRole);
    return v.isValid() && (v.toInt() & Qt::AlignRight);
}

// Joins each row's cell texts with '|', as in "Hapax|2"; every cell must hold an item.
QStringList lignesTableau(QTableWidget* t) {
    QStringList r;
    for (int i = 0; i < t->rowCount(); ++i) {
        QStringList cellules;
        for (int c = 0; c < t->columnCount(); ++c) cellules << t->item(i, c)->text();
        r << cellules.join(QLatin1Char('|'));
    }
    return r;
}

// The statistics window of the session's vocabulary window, opened by its command.
frmStatistiques* statistiques(frm_Base_donnees* liste) {
    enfant<QAction>(liste, "statistiques")->trigger();
    // Returns the first statistics window among the list's children, or null when the command
    // opened none.
    return liste->findChild<frmStatistiques*>();
}

// Ten occurrences of five forms: καὶ and ὁ three times, λόγος twice, θεός and ἦν once. That gives
// 2 hapax, 1 dis legomenon and 5/10 = 50,00 % forms per occurrence.
const QString kPhrase = QStringLiteral("καὶ ὁ λόγος καὶ ὁ θεός, καὶ ὁ λόγος ἦν.");
// The thin space French numbers put between thousands, as in 1 236.
const QString kFine(kEspaceFine);

// Each argument is wrapped in single quotes, so "Platon, Euthyphron" stays one argument, and
// stderr is discarded. Returns the exit code, or -1 when the tool did not exit normally.
int lancerListe(const QStringList& arguments) {
    QString commande = QStringLiteral("'" PELVARO_LISTE "'");
    for (const QString& a : arguments) commande += QStringLiteral(" '") + a + QLatin1Char('\'');
    const int statut = std::system((commande + QStringLiteral(" 2>/dev/null")).toUtf8().constData());
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

}  // namespace

class TestStatistiques : public QObject {
    Q_OBJECT
    ReglagesIsoles reglages_;  // settings stay out of the user's

private slots:
    void toolsMenuBetweenFileAndHelpInertUntilReady() {
        Session s(QStringLiteral("λόγος νόμος"));
        // The checks before the QTRY_VERIFY below look at the window while its table is not yet
        // ready.
        frm_Base_donnees* w = s.ouvrir(false);
        QVERIFY(w);
        QStringList menus;
        for (QAction* a : w->menuBar()->actions()) menus << a->text();
        QCOMPARE(menus, QStringList({"&Fichier", "&Outils", "&Aide"}));
        auto* outils = enfant<QMenu>(w, "outils");
        QVERIFY(outils);
        const QList<QAction*> items = outils->actions();
        QVERIFY(items.size() >= 5);
        // The tools menu ends with a separator and four actions. They are read from the end, so
        // earlier items may vary.
        QVERIFY(items[items.size() - 5]->isSeparator());
        QCOMPARE(items[items.size() - 4], enfant<QAction>(w, "basculerOrdre"));
        QCOMPARE(items[items.size() - 3], enfant<QAction>(w, "ordreLecture"));
        QCOMPARE(items[items.size() - 2]->text(), QStringLiteral("Ordre a &tergo"));
        QCOMPARE(items[items.size() - 1]->text(), QStringLiteral("&Statistiques..."));
        QCOMPARE(items[items.size() - 2], enfant<QAction>(w, "ordreATergo"));
        QCOMPARE(items[items.size() - 1], enfant<QAction>(w, "statistiques"));
        for (const char* nom : {"ordreATergo", "statistiques"}) QVERIFY(!enfant<QAction>(w, nom)->isEnabled());
        // Triggered early anyway (say, by a shortcut): nothing happens.
        w->ordreATergo();
        w->statistiques();
        QVERIFY(!w->findChild<frmStatistiques*>());

        // Once ready, both actions are enabled, and the list is still in alphabetical order.
        QTRY_VERIFY(w->estPret());
        for (const char* nom : {"ordreATergo", "statistiques"}) QVERIFY(enfant<QAction>(w, nom)->isEnabled());
        QCOMPARE(w->table()->ordreTri(), OrdreTri::Alphabetique);
    }

    void aTergoOrderThenTheButton() {
        Session s(QStringLiteral("ἄνθρωπος νόμος καί λόγος δέ ἀγαθός λόγε ἀγαθή λόγος"));
        frm_Base_donnees* w = s.ouvrir();
        auto* bouton = enfant<QPushButton>(w, "Command1");
        // Records the alphabetical order first, with the number each form shows in it, for
        // comparison after re-sorting.
        const QStringList alphabetique = colonne(w, 1);
        QMap<QString, QString> numerosAlphabetiques;
        for (int i = 0; i < alphabetique.size(); ++i) numerosAlphabetiques[alphabetique[i]] = numeros(w)[i];
        QVERIFY(!alignementADroite(w, 0, 1));

        enfant<QAction>(w, "ordreATergo")->trigger();
        QCOMPARE(w->table()->ordreTri(), OrdreTri::ATergo);
        // Forms are sorted on their spelling read backwards. λόγε and δέ both end in epsilon, then
        // γ comes before δ. The -ος words follow by the letter before the ending: γ, θ, μ, π.
        QCOMPARE(colonne(w, 1), QStringList({"λόγε", "δέ", "ἀγαθή", "καί", "λόγος", "ἀγαθός", "νόμος", "ἄνθρωπος"}));
        QCOMPARE(colonne(w, 2), QStringList({"1", "1", "1", "1", "2", "1", "1", "1"}));
        // Each row keeps its grouping number.
        QCOMPARE(numeros(w).size(), 8);
        // Numbers are looked up by form, so each row's number must travel with its form, not stay
        // with its position.
        for (int i = 0; i < 8; ++i) QCOMPARE(numeros(w)[i], numerosAlphabetiques[colonne(w, 1)[i]]);
        QCOMPARE(bouton->text(), QStringLiteral("tri alphabétique"));
        // Forms flush right, so the endings line up; the other columns keep their alignment.
        for (int ligne = 0; ligne < 8; ++ligne) QVERIFY(alignementADroite(w, ligne, 1));
        QVERIFY(!alignementADroite(w, 0, 2));
        QVERIFY(!alignementADroite(w, 0, 5));

        QTest::mouseClick(bouton, Qt::LeftButton);  // from a tergo: the alphabetical order
        QCOMPARE(w->table()->ordreTri(), OrdreTri::Alphabetique);
        QCOMPARE(colonne(w, 1), alphabetique);
        QCOMPARE(bouton->text(), QStringLiteral("tri par fréquences décroissantes"));
        QVERIFY(!alignementADroite(w, 0, 1));

        QTest::mouseClick(bouton, Qt::LeftButton);  // and on as before
        QCOMPARE(bouton->text(), QStringLiteral("tri alphabétique"));
        // λόγος, the only form seen twice, heads the order by frequency.
        QCOMPARE(colonne(w, 1).first(), QStringLiteral("λόγος"));
        QVERIFY(!alignementADroite(w, 0, 1));
        enfant<QAction>(w, "ordreATergo")->trigger();  // from the frequency order too
        QCOMPARE(colonne(w, 1).first(), QStringLiteral("λόγε"));
        QVERIFY(alignementADroite(w, 0, 1));
    }

    // The reading order: the forms as they first occur, each with its number; the button then
    // goes back to the alphabetical order.
    void readingOrderThenTheButton() {
        // Six occurrences. νόμος and λόγος occur twice each, and the reading order is νόμος,
        // λόγος, δέ, ἀγαθός.
        Session s(QStringLiteral("νόμος λόγος δέ λόγος ἀγαθός νόμος"));
        frm_Base_donnees* w = s.ouvrir();
        auto* bouton = enfant<QPushButton>(w, "Command1");
        const QStringList alphabetique = colonne(w, 1);
        enfant<QAction>(w, "ordreLecture")->trigger();
        QCOMPARE(w->table()->ordreTri(), OrdreTri::Apparition);
        QCOMPARE(colonne(w, 1), QStringList({"νόμος", "λόγος", "δέ", "ἀγαθός"}));
        QCOMPARE(colonne(w, 2), QStringList({"2", "2", "1", "1"}));
        // From the reading order, the button offers the alphabetical order, as it does from a
        // tergo.
        QCOMPARE(bouton->text(), QStringLiteral("tri alphabétique"));
        QVERIFY(!alignementADroite(w, 0, 1));
        QTest::mouseClick(bouton, Qt::LeftButton);
        QCOMPARE(w->table()->ordreTri(), OrdreTri::Alphabetique);
        QCOMPARE(colonne(w, 1), alphabetique);
    }

    void savesInATergoOrderMatchTheCommandLine() {
        DossierTemporaire d;
        QString texte;
        // Uses a corpus file when one is present, else a built-in text; either goes through the
        // tool and the window alike.
        QFile corpus(QStringLiteral(PELVARO_CORPUS_DIR "/tlg0059.tlg001.txt"));
        if (corpus.open(QIODevice::ReadOnly)) {
            // Skips the first two bytes and reads the rest as UTF-16 code units, half as many as
            // there are bytes.
            const QByteArray octets = corpus.readAll().mid(2);
            texte = QString(reinterpret_cast<const QChar*>(octets.constData()), octets.size() / 2);
        } else {  // without the corpus: capitals, elision and shared endings all the same
            texte = QStringLiteral("Λόγος λόγος ἄλγε᾽ ἄλγεα μῆνιν Ἀχαιοῖς θεοῖς θεὰ θεᾷ δ´ δέ ");
            texte = texte.repeated(50);
        }
        // Writes the text to disk as UTF-16 for the command-line tool; the window gets the same
        // text directly.
        const std::string source = d.ecrire("texte.txt", FichierUtf16(texte.toStdU16String()));
        const QString formesOutil = QString::fromStdString(d / "outil.xls");
        const QString codesOutil = QString::fromStdString(d / "outil.txt");
        QCOMPARE(lancerListe({QString::fromStdString(source), "--ordre", "a-tergo", "--reference", "Platon, Euthyphron",
                              "--formes", formesOutil, "--codes", codesOutil}),
                 0);

        Session s(texte);
        frm_Base_donnees* w = s.ouvrir();
        QVERIFY(w);
        // The window gets the same reference and the same order as the command line, so both saves
        // must give the same bytes.
        enfant<QPlainTextEdit>(w, "Text1")->setPlainText(QStringLiteral("Platon, Euthyphron"));
        enfant<QAction>(w, "ordreATergo")->trigger();
        const QString formes = QString::fromStdString(d / "fenetre.xls");
        const QString codes = QString::fromStdString(d / "fenetre.txt");
        // Queues two paths in the order the two save commands below take them: forms, then codes.
        s.services.fichiers << formes << codes;
        enfant<QAction>(w, "enregistrer")->trigger();
        enfant<QAction>(w, "enregistrer02")->trigger();
        QCOMPARE(s.services.messages.size(), 2);

        const std::string attenduFormes = lireOctets(formesOutil.toStdString());
        // More than 100 bytes, so two empty or failed outputs cannot pass as equal.
        QVERIFY(attenduFormes.size() > 100);
        QVERIFY(lireOctets(formes.toStdString()) == attenduFormes);
        QVERIFY(lireOctets(codes.toStdString()) == lireOctets(codesOutil.toStdString()));
        QCOMPARE(w->table()->ordreTri(), OrdreTri::ATergo);  // saving changes nothing
    }

    void statisticsWindowFigures() {
        struct Cas {
            QString texte;
            QStringList chiffres;
            QStringList premieresFormes;
        };
        // 617 × 2 = 1234; with "γ γ" added, the text has 1236 occurrences.
        const QString alphaBeta = QStringLiteral("α β ").repeated(617);  // 1,234 occurrences
        // Second case: 3 forms / 1236 = 0,24 %, γ is the one dis legomenon, α takes 617 / 1236 =
        // 49,92 % and γ 2 / 1236 = 0,16 %. Standardised per 1000, the first 1000 occurrences hold
        // two forms, giving 0,20 %. kPhrase, at ten occurrences, has no full chunk, hence "-".
        // "123" yields no occurrence, so every ratio is "-" and no form is listed. Equal counts
        // fall in alphabetical order.
        const QList<Cas> cas = {
            {kPhrase,
             {"Occurrences|10", "Formes différentes|5", "Hapax|2", "Dis legomena|1", "Formes/occurrences|50,00\u00A0%",
              "Formes/occurrences standardisé 1000|-", "Pente de la droite de Zipf|\u22120,62"},
             {"1|καὶ|3|30,00\u00A0%", "2|ὁ|3|30,00\u00A0%", "3|λόγος|2|20,00\u00A0%", "4|ἦν|1|10,00\u00A0%",
              "5|θεός|1|10,00\u00A0%"}},
            // thousands with a thin space; one full chunk of two forms
            {alphaBeta + QStringLiteral("γ γ"),
             {"Occurrences|1" + kFine + "236", "Formes différentes|3", "Hapax|0", "Dis legomena|1",
              "Formes/occurrences|0,24\u00A0%", "Formes/occurrences standardisé 1000|0,20\u00A0%",
              "Pente de la droite de Zipf|\u22123,71"},
             {"1|α|617|49,92\u00A0%", "2|β|617|49,92\u00A0%", "3|γ|2|0,16\u00A0%"}},
            {QStringLiteral("123"),
             {"Occurrences|0", "Formes différentes|0", "Hapax|0", "Dis legomena|0", "Formes/occurrences|-",
              "Formes/occurrences standardisé 1000|-", "Pente de la droite de Zipf|-"},
             {}},
        };
        // Each case opens its own session and closes it again, so no window carries over between
        // cases.
        for (const Cas& c : cas) {
            Session s(c.texte);
            s.ouvrir();
            // A QPointer, so the window's deletion after the list closes can be seen.
            QPointer<frmStatistiques> f = statistiques(s.liste);
            QVERIFY(f);
            QVERIFY(f->isVisible());
            QCOMPARE(f->windowTitle(), QStringLiteral("Statistiques du vocabulaire"));
            QCOMPARE(lignesTableau(enfant<QTableWidget>(f, "chiffres")), c.chiffres);
            QCOMPARE(lignesTableau(enfant<QTableWidget>(f, "formesFrequentes")), c.premieresFormes);
            QVERIFY(enfant<GraphiqueZipf>(f, "graphique"));
            s.liste->close();  // the statistics window goes with its list
            QTRY_VERIFY(f.isNull());
        }
    }

    void statisticsWindowListsTwentyFormsAndOpensOnce() {
        // 26 forms in all, kPhrase's five and 21 single letters, which is more than the twenty
        // listed.
        Session s(kPhrase + QStringLiteral(" α β γ δ ε ζ η θ ι κ λ μ ν ξ ο π ρ σ τ υ φ"));
        frm_Base_donnees* w = s.ouvrir();
        QTest::mouseClick(enfant<QPushButton>(w, "Command1"), Qt::LeftButton);  // any order: same figures
        frmStatistiques* f = statistiques(s.liste);
        auto* formes = enfant<QTableWidget>(f, "formesFrequentes");
        QCOMPARE(formes->rowCount(), 20);
        QStringList entetes;
        for (int c = 0; c < 4; ++c) entetes << formes->horizontalHeaderItem(c)->text();
        QCOMPARE(entetes, QStringList({"Rang", "Forme", "Attestations", "Part"}));
        // καὶ ὁ λόγος, then the hapax alphabetically: α ... η ἦν θ θεός ι ... ξ ο
        QCOMPARE(formes->item(3, 1)->text(), QStringLiteral("α"));
        QCOMPARE(formes->item(10, 1)->text(), QStringLiteral("ἦν"));
        QCOMPARE(formes->item(19, 1)->text(), QStringLiteral("ο"));
        QCOMPARE(statistiques(s.liste), f);  // a second time: the same window, brought forward
        QCOMPARE(w->findChildren<frmStatistiques*>().size(), 1);

        QPointer<frmStatistiques> ouverte = f;  // Escape closes it, as it would a dialog box
        QTest::keyClick(enfant<QTableWidget>(f, "formesFrequentes"), Qt::Key_Escape);
        QTRY_VERIFY(ouverte.isNull());
        QVERIFY(w->isVisible());
    }

    // A spreadsheet takes thin spaces and the true minus for text: plain digits, an ASCII minus
    // and the decimal separator of the user's locale (the one the spreadsheet reads with).
    void copyPutsTheFiguresOnTheClipboard() {
        // The separator the test expects in place of the French comma, whatever the system locale.
        const QString v = QLocale::system().decimalPoint();
        const QString alphaBeta = QStringLiteral("α β ").repeated(617) + QStringLiteral("γ γ");
        // The figures are the window's, but 1236 has no thin space, the minus is ASCII, and % has
        // no no-break space before it.
        const QList<QPair<QString, QString>> cas = {
            {kPhrase, "Occurrences\t10\nFormes différentes\t5\nHapax\t2\nDis legomena\t1\n"
                      "Formes/occurrences\t50" + v + "00%\nFormes/occurrences standardisé 1000\t-\n"
                      "Pente de la droite de Zipf\t-0" + v + "62\n"
                      "\nRang\tForme\tAttestations\tPart\n"
                      "1\tκαὶ\t3\t30" + v + "00%\n2\tὁ\t3\t30" + v + "00%\n3\tλόγος\t2\t20" + v + "00%\n"
                      "4\tἦν\t1\t10" + v + "00%\n5\tθεός\t1\t10" + v + "00%\n"},
            {alphaBeta, "Occurrences\t1236\nFormes différentes\t3\nHapax\t0\nDis legomena\t1\n"
                        "Formes/occurrences\t0" + v + "24%\nFormes/occurrences standardisé 1000\t0" + v + "20%\n"
                        "Pente de la droite de Zipf\t-3" + v + "71\n"
                        "\nRang\tForme\tAttestations\tPart\n"
                        "1\tα\t617\t49" + v + "92%\n2\tβ\t617\t49" + v + "92%\n3\tγ\t2\t0" + v + "16%\n"},
        };
        for (const auto& [texte, attendu] : cas) {
            Session s(texte);
            s.ouvrir();
            frmStatistiques* f = statistiques(s.liste);
            QApplication::clipboard()->clear();
            QTest::mouseClick(enfant<QPushButton>(f, "copier"), Qt::LeftButton);
            QCOMPARE(QApplication::clipboard()->text(), attendu);
        }
        // Either separator, whatever the locale the tests run under.
        Session s(alphaBeta);
        s.ouvrir();
        // texteTableur takes the separator as an argument, so both separators are checked
        // regardless of the system locale.
        const QString virgule = statistiques(s.liste)->texteTableur(QStringLiteral(","));
        const QString point = statistiques(s.liste)->texteTableur(QStringLiteral("."));
        QVERIFY(virgule.contains(QStringLiteral("\t1236\n")) && virgule.contains(QStringLiteral("\t-3,71\n")));
        QVERIFY(point.contains(QStringLiteral("\t-3.71\n")) && point.contains(QStringLiteral("\t49.92%\n")));
        // No thin space, true minus or no-break space may reach the spreadsheet text.
        for (const QString& t : {virgule, point})
            for (const QChar c : t) QVERIFY2(c != kEspaceFine && c != u'\u2212' && c != u'\u00A0', qPrintable(t));
        // The window itself keeps its French numbers.
        QVERIFY(statistiques(s.liste)->texte().contains(QStringLiteral("\t1") + kFine + QStringLiteral("236\n")));
    }

    // Alt+F opens the menu; no two controls of the window share an access key.
    void accessKeysAreDistinct() {
        Session s(kPhrase);
        s.ouvrir();
        frmStatistiques* f = statistiques(s.liste);
        QStringList textes;
        // Collects access keys from the menu bar titles and the window's buttons. Each label must
        // have a character after '&', and keys are compared without case.
        for (QAction* a : f->findChild<QMenuBar*>()->actions()) textes << a->text();
        for (QPushButton* b : f->findChildren<QPushButton*>()) textes << b->text();
        QMap<QChar, QString> touches;
        for (const QString& t : textes) {
            const qsizetype i = t.indexOf(QLatin1Char('&'));
            QVERIFY2(i >= 0 && i + 1 < t.size(), qPrintable(t));
            const QChar touche = t[i + 1].toLower();
            QVERIFY2(!touches.contains(touche), qPrintable(touches.value(touche) + " / " + t));
            touches[touche] = t;
        }
        // Four labelled controls in all, each with its own key.
        QCOMPARE(touches.size(), 4);

        auto* fichier = enfant<QMenu>(f, "fichierStatistiques");
        f->activateWindow();
        // Alt+F is sent only once the statistics window is active, so the shortcut reaches its
        // menu bar.
        QTRY_COMPARE(QApplication::activeWindow(), f);
        QTest::keyClick(f, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(fichier->isVisible());
        fichier->close();
        QVERIFY(f->isVisible());
    }

    void saveThePlotAsPngOrSvg() {
        DossierTemporaire d;
        Session s(kPhrase);
        s.ouvrir();
        frmStatistiques* f = statistiques(s.liste);
        auto* bouton = enfant<QPushButton>(f, "enregistrerGraphique");
        QCOMPARE(bouton->text(), QStringLiteral("&Enregistrer le graphique sous..."));

        // Two paths are queued for two clicks; the upper-case .SVG extension must still give an
        // SVG.
        const QString png = QString::fromStdString(d / "zipf.png");
        const QString svg = QString::fromStdString(d / "zipf.SVG");
        s.services.fichiers << png << svg;
        QTest::mouseClick(bouton, Qt::LeftButton);
        QTest::mouseClick(bouton, Qt::LeftButton);
        // The filter of the last dialog offers PNG and SVG, with upper-case extensions.
        QCOMPARE(s.services.filtres.last(), QStringLiteral("Image PNG (*.PNG)|*.PNG|Image SVG (*.SVG)|*.SVG"));
        QCOMPARE(s.services.messages.size(), 2);
        QCOMPARE(s.services.messages[1].texte, QStringLiteral("L'enregistrement est terminé."));
        QImage image;
        QVERIFY(image.load(png, "PNG"));
        // The PNG is drawn at the plot widget's size, at least 560 by 400, before doubling.
        const QSize taille = enfant<QWidget>(f, "graphique")->size().expandedTo({560, 400});
        QCOMPARE(image.size(), taille * 2);  // twice the pixels: crisp when printed
        const std::string dessin = lireOctets(svg.toStdString());
        QVERIFY(dessin.find("<svg") != std::string::npos);
        QVERIFY(dessin.find("Rang de la forme") != std::string::npos);
        // The SVG carries the axis title and kPhrase's slope, −0,62, as in the table.
        QVERIFY(dessin.find("pente \xE2\x88\x92"
                            "0,62") != std::string::npos);

        // A name typed without an extension gets ".png", before the file is looked for.
        const std::string dejaLa = d.ecrire("sans.png", "ancien");
        s.services.fichiers << QString::fromStdString(d / "sans") << QString::fromStdString(d / "sans");
        // Answers for two existence questions: No on the first click, Yes on the second.
        s.services.reponses << Reponse::Non << Reponse::Oui;
        QTest::mouseClick(bouton, Qt::LeftButton);
        QCOMPARE(s.services.questions.size(), 1);
        // The question names sans.png, so the extension was added before checking whether the file
        // exists.
        QVERIFY(s.services.questions[0].texte.startsWith(QString::fromStdString(dejaLa) + QStringLiteral(" existe.")));
        // Answering No kept the old file.
        QCOMPARE(lireOctets(dejaLa), std::string("ancien"));
        QTest::mouseClick(bouton, Qt::LeftButton);
        QVERIFY(image.load(QString::fromStdString(dejaLa), "PNG"));
        // Nothing was written under the bare name.
        QVERIFY(!QFile::exists(QString::fromStdString(d / "sans")));
        // Cleared so the next check counts only the coming question.
        s.services.questions.clear();

        // An existing file is replaced only after Yes.
        s.services.fichiers << png;
        s.services.reponses << Reponse::Non;
        const std::string avant = d.ecrire("zipf.png", "ancien");
        QTest::mouseClick(bouton, Qt::LeftButton);
        QCOMPARE(s.services.questions.size(), 1);
        QCOMPARE(s.services.questions[0].titre, QStringLiteral("Fichier existant"));
        // Answering No left the existing zipf.png untouched.
        QCOMPARE(lireOctets(avant), std::string("ancien"));

        s.services.fichiers << QString::fromStdString(d / "absent/zipf.png");  // a failure is told, not hidden
        QTest::mouseClick(bouton, Qt::LeftButton);
        QVERIFY(s.services.messages.last().texte.contains(QStringLiteral("absent/zipf.png")));
    }

    // The dialog proposes the text's name ("iliade.txt": "iliade-zipf.png"), or "zipf.png" with no file.
    void savingThePlotProposesAName() {
        // services.departs records the path each save dialog starts at.
        DossierTemporaire d;
        const QString dossier = QString::fromStdString(d.chemin().string());
        const QString chemin = QString::fromStdString(d.ecrire("iliade.txt", FichierUtf16(kPhrase.toStdU16String())));
        {
            ServicesScriptes services;
            Form1 principale{services};
            // The list is opened from a file through the main window, so it knows the text's name.
            frm_Base_donnees* w = OuvrirListePrete(services, principale, chemin);
            QVERIFY(w);
            QTest::mouseClick(enfant<QPushButton>(statistiques(w), "enregistrerGraphique"), Qt::LeftButton);
            QCOMPARE(services.departs.last(), dossier + QStringLiteral("/iliade-zipf.png"));
            w->close();
        }
        Session s(kPhrase);  // a typed text
        s.ouvrir();
        QTest::mouseClick(enfant<QPushButton>(statistiques(s.liste), "enregistrerGraphique"), Qt::LeftButton);
        QVERIFY2(s.services.departs.last().endsWith(QStringLiteral("/zipf.png")), qPrintable(s.services.departs.last()));
    }

    void plotDrawsTheCurveAndTheLine() {
        // Builds a text in which the i-th letter from α occurs comptes[i] times, and returns its
        // statistics.
        auto statistiquesDe = [](const std::vector<int>& comptes) {
            QString texte;
            for (std::size_t i = 0; i < comptes.size(); ++i)
                texte += (QChar(u'α' + int(i)) + QLatin1Char(' ')).repeated(comptes[i]);
            return CalculerStatistiques(ConstruireTable(ExtraireOccurrences(texte.toStdU16String())));
        };
        // A curve off its fitted line, so that neither hides the other.
        const GraphiqueZipf g(statistiquesDe({40, 10, 9, 8, 2, 1, 1, 1}));
        // Each size is rendered at twice its pixels, as the size check shows.
        for (const QSize& taille : {QSize(300, 200), QSize(900, 600)}) {
            QImage image;
            QVERIFY(image.loadFromData(g.enPng(taille), "PNG"));
            QCOMPARE(image.size(), taille * 2);
            int bleus = 0, rouges = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Strongly blue and strongly red pixels are counted apart, one colour for each
                    // of the two drawings.
                    bleus += c.blue() > 200 && c.red() < 60 && c.green() < 60;
                    rouges += c.red() > 150 && c.green() < 60 && c.blue() < 60;
                }
            // Both run across most of the width, at any size.
            QVERIFY2(bleus > taille.width(), qPrintable(QString::number(bleus)));
            // The title is whole: nothing drawn along the side edges of its band.
            int bords = 0;
            // The top 80 rows, which are 40 at the doubled scale, must hold no dark pixel
            // (lightness under 200) within 12 pixels of either side.
            for (int y = 0; y < 2 * 40; ++y)
                for (int x = 0; x < 12; ++x)
                    bords += (image.pixelColor(x, y).lightness() < 200) + (image.pixelColor(image.width() - 1 - x, y).lightness() < 200);
            QCOMPARE(bords, 0);
            QVERIFY2(rouges > taille.width() / 2, qPrintable(QString::number(rouges)));
        }
        // f = 60 / r: the fitted line is the curve itself, slope -1.
        const GraphiqueZipf zipf(statistiquesDe({60, 30, 20, 15, 12, 10}));
        const QByteArray dessin = zipf.enSvg({600, 400});
        QVERIFY(
            dessin.contains("pente \xE2\x88\x92"
                            "1,00"));
        QVERIFY(dessin.contains("Rang de la forme"));
    }

    void frenchNumbers() {
        struct Cas {
            QString obtenu;
            QString attendu;
        };
        // 9.999 rounds up to 10,00, and −0.001 rounds to zero and loses its sign. The spreadsheet
        // forms use no thousands separator and an ASCII minus.
        const QList<Cas> cas = {
            {EntierFrancais(0), "0"},
            {EntierFrancais(999), "999"},
            {EntierFrancais(1000), "1" + kFine + "000"},
            {EntierFrancais(1234567), "1" + kFine + "234" + kFine + "567"},
            {PourcentageFrancais(19.9547), "19,95\u00A0%"},
            {PourcentageFrancais(9.999), "10,00\u00A0%"},
            {PourcentageFrancais(100), "100,00\u00A0%"},
            {DecimalFrancais(-1.0234, 2), "\u22121,02"},
            {DecimalFrancais(-0.001, 2), "0,00"},  // no minus sign on a zero
            {DecimalFrancais(12345.678, 1), "12" + kFine + "345,7"},
            {DecimalTableur(-0.7777, 2, ","), "-0,78"},
            {DecimalTableur(12345.678, 1, "."), "12345.7"},
            {DecimalTableur(-0.001, 2, ","), "0,00"},
            {DecimalTableur(1234567, 0, ","), "1234567"},
        };
        for (const Cas& c : cas) QCOMPARE(c.obtenu, c.attendu);
    }
};

QTEST_MAIN(TestStatistiques)
#include "test_statistiques.moc"
