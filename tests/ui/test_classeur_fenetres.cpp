// "Fichier > Enregistrer en classeur (.xlsx)…" in the vocabulary, concordance, statistics and
// lemma windows: dialog, proposed name, existing file, message, and the workbook read back.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTreeView>
#include <QtTest>

#include <cctype>
#include <clocale>

#include "aides_fenetres.h"
#include "fichier_temporaire.h"
#include "lecture_classeur.h"
#include "services_scriptes.h"
#include "ui/commun/barre_recherche.h"
#include "ui/concordance/frm_concordance.h"
#include "ui/lemmes/frm_lemmes.h"
#include "ui/principale/form1.h"
#include "ui/statistiques/frm_statistiques.h"
#include "ui/vocabulaire/frm_base_donnees.h"

using namespace pelvaro;

namespace {

// Ten words, so the statistics sheet is expected to show 10 occurrences: ὁ, λόγος, λέγει, λόγον,
// Λόγος, καὶ, λόγος, λόγου, δὲ, λέγω.
const QString kTexte = QStringLiteral("ὁ λόγος λέγει λόγον. Λόγος καὶ λόγος·\nλόγου δὲ λέγω.");
// Compared exactly with the action's text, so the ampersand before the mnemonic letter and the
// closing ellipsis must match.
const QString kCommande = QStringLiteral("Enregistrer en &classeur (.xlsx)…");
// The filter as the window services receive it: a description, a bar, then the pattern.
const QString kFiltre = QStringLiteral("Classeurs Excel (*.XLSX)|*.XLSX");
// The message each window gives after a successful save. The test checks it after every save.
const QString kTermine = QStringLiteral("L'enregistrement est terminé.");

// The XML of worksheet part `numero`, counted from 1, taken from the parts of the saved workbook.
std::string sheet(const std::string& chemin, int numero) {
    return partiesDuClasseur(chemin)["xl/worksheets/sheet" + std::to_string(numero) + ".xml"];
}

// The sheet names in workbook order, each followed by ';'. For example, a list window's workbook
// gives "Formes;Statistiques;". Each name is read from the 200 characters after "<sheet ", and `p`
// is stepped past the match so the same tag is not found twice.
std::string noms(const std::string& chemin) {
    std::string noms;
    const std::string xml = partiesDuClasseur(chemin)["xl/workbook.xml"];
    for (std::size_t p = 0; (p = xml.find("<sheet ", p)) != std::string::npos; ++p)
        noms += attribut(xml.substr(p, 200), "name") + ";";
    return noms;
}

// Column `lettre` from row 3 down, as the sheet holds it.
QStringList colonneFeuille(const std::string& xml, char lettre) {
    QStringList r;
    const auto c = cellules(xml);
    // Rows 1 and 2 are skipped (the title is in A1), and the first missing cell ends the column. A
    // gap therefore hides every row below it.
    for (int ligne = 3; c.count(lettre + std::to_string(ligne)); ++ligne)
        r << QString::fromStdString(c.at(lettre + std::to_string(ligne)).texte);
    return r;
}

// The XML of a part without the texts of its cells (<t>…</t>), which may hold any comma.
std::string sansTextesDeCellules(const std::string& xml) {
    std::string r;
    std::size_t p = 0;
    // Only "<t>" and "<t " open a cell text. Other tags whose names start with t are copied
    // through unchanged.
    for (std::size_t t; (t = xml.find("<t", p)) != std::string::npos;) {
        // '\0' stands in when "<t" ends the string, so the check below treats that case as not a
        // text tag.
        const char apres = t + 2 < xml.size() ? xml[t + 2] : '\0';
        const std::size_t fin = xml.find("</t>", t);
        // The case where this is not a text tag or has no closing tag. The two characters are kept
        // and the search resumes just after them, so the same place is never found again.
        if ((apres != '>' && apres != ' ') || fin == std::string::npos) {
            r.append(xml, p, t + 2 - p);
            p = t + 2;
            continue;
        }
        // Everything up to the tag is kept, and the tag, its text and the four characters of
        // "</t>" are dropped.
        r.append(xml, p, t - p);
        p = fin + 4;
    }
    return r.append(xml, p);
}

}  // namespace

class TestClasseurFenetres : public QObject {
    Q_OBJECT

private slots:
    // Test mode moves the standard folders, and clearing the settings removes any remembered
    // folder. Otherwise the proposed save folder checked below could come from an earlier run.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
    }

    // One list window and, from it, the concordance, statistics and lemma windows. Each saves a
    // workbook through scripted dialogs. The steps share `services`, so each check reads the last
    // entry its command added.
    void eachWindowSavesItsOwnSheets() {
        DossierTemporaire d;
        const QString dossier = QString::fromStdString(d.chemin().string());
        const QString texte = QString::fromStdString(d.ecrire("jean.txt", FichierUtf16(kTexte.toStdU16String())));
        ServicesScriptes services;
        Form1 principale{services};
        QPointer<frm_Base_donnees> w = OuvrirListePrete(services, principale, texte);
        QVERIFY(w);
        auto* commande = enfant<QAction>(w, "enregistrerClasseur");
        QVERIFY(commande && commande->isEnabled());
        QCOMPARE(commande->text(), kCommande);
        QVERIFY(enfant<QMenu>(w, "fichier")->actions().contains(commande));
        // This title is expected back in cell A1 of the list and concordance workbooks.
        enfant<QPlainTextEdit>(w, "Text1")->setPlainText(QStringLiteral("Jean, Évangile"));

        // Cancelled: nothing written, nothing said.
        commande->trigger();
        // No file is queued, so the scripted dialog returns an empty name, which means cancel.
        // Only the filter and the start are recorded.
        QCOMPARE(services.filtres.last(), kFiltre);
        // The proposed name is the text's base name with .xlsx, in the text's folder: jean.txt
        // gives jean.xlsx.
        QCOMPARE(services.departs.last(), dossier + QStringLiteral("/jean.xlsx"));  // remembered folder, proposed name
        QVERIFY(services.messages.isEmpty());

        // An existing file: the question, then the whole list and its statistics.
        const std::string classeur = d.ecrire("jean.xlsx", "ancien");
        services.fichiers << QString::fromStdString(classeur);
        services.reponses << Reponse::Oui;
        commande->trigger();
        QCOMPARE(services.questions.last().titre, QStringLiteral("Fichier existant"));
        QCOMPARE(services.messages.last().texte, kTermine);
        QCOMPARE(noms(classeur), std::string("Formes;Statistiques;"));
        const std::string formes = sheet(classeur, 1);
        QCOMPARE(cellules(formes).at("A1").texte, std::string("Jean, Évangile"));
        auto* grille = enfant<QTableView>(w, "grille01");
        QStringList attendu;
        // The expected first column is read from the grid as displayed, so the sheet must follow
        // the grid's current order.
        for (int i = 0; i < grille->model()->rowCount(); ++i) attendu << grille->model()->index(i, 0).data().toString();
        QCOMPARE(colonneFeuille(formes, 'A'), attendu);
        // B3 must be stored as a number cell, not as text.
        QCOMPARE(cellules(formes).at("B3").nombre, true);
        // Matches the ten words of kTexte.
        QCOMPARE(colonneFeuille(sheet(classeur, 2), 'B').first(), QStringLiteral("10"));  // occurrences

        // The concordance window: its lines as shown, under the list's reference.
        enfant<QAction>(w, "rechercher")->trigger();
        auto* barre = enfant<BarreRecherche>(w, "barreRecherche");
        QTest::keyClicks(enfant<QLineEdit>(barre, "txtMotif"), QStringLiteral("logo*"));
        QTest::mouseClick(enfant<QPushButton>(barre, "cmdConcordanceMotif"), Qt::LeftButton);
        frmConcordance* c = w->findChildren<frmConcordance*>().value(0);
        QVERIFY(c);
        // Sorting descending makes the sheet's order differ from the order of the text. The
        // comparison below then shows the sheet follows what is displayed.
        c->modele()->sort(ModeleConcordance::ColForme, Qt::DescendingOrder);
        const std::string concordance = d / "concordance.xlsx";
        services.fichiers << QString::fromStdString(concordance);
        enfant<QAction>(c, "enregistrerClasseurConcordance")->trigger();
        QCOMPARE(services.departs.last(), dossier + QStringLiteral("/jean-concordance.xlsx"));
        QCOMPARE(services.messages.last().texte, kTermine);
        QCOMPARE(noms(concordance), std::string("Concordance;"));
        const std::string lignes = sheet(concordance, 1);
        QCOMPARE(cellules(lignes).at("A1").texte, std::string("Jean, Évangile"));
        QStringList formesMontrees;
        for (int i = 0; i < c->modele()->rowCount(); ++i)
            formesMontrees << c->modele()->index(i, ModeleConcordance::ColForme).data().toString();
        QCOMPARE(colonneFeuille(lignes, 'D'), formesMontrees);
        // Column A holds the path of the text file each line comes from.
        QCOMPARE(colonneFeuille(lignes, 'A').first(), texte);
        QCOMPARE(cellules(lignes).at("B3").nombre, true);

        // The statistics window: its figures alone.
        enfant<QAction>(w, "statistiques")->trigger();
        auto* statistiques = w->findChild<frmStatistiques*>();
        QVERIFY(statistiques);
        const std::string chiffres = d / "chiffres.xlsx";
        services.fichiers << QString::fromStdString(chiffres);
        auto* commandeStatistiques = enfant<QAction>(statistiques, "enregistrerClasseurStatistiques");
        QCOMPARE(commandeStatistiques->text(), kCommande);
        commandeStatistiques->trigger();
        QCOMPARE(services.departs.last(), dossier + QStringLiteral("/jean-statistiques.xlsx"));
        QCOMPARE(services.messages.last().texte, kTermine);
        QCOMPARE(noms(chiffres), std::string("Statistiques;"));
        const auto figures = cellules(sheet(chiffres, 1));
        QCOMPARE(figures.at("A3").texte, std::string("Occurrences"));
        // The style is copied from the cell itself, so only the number flag and the value are
        // compared.
        QCOMPARE(figures.at("B3"), (Cellule{true, "10", figures.at("B3").style}));

        // The lemma window: its rows as shown.
        enfant<QAction>(w, "lemmes")->trigger();
        frmLemmes* lemmes = w->findChild<frmLemmes*>();
        // Lemmas are built asynchronously. The save is triggered only once the window reports
        // ready, within 20 seconds.
        QVERIFY(lemmes && QTest::qWaitFor([lemmes] { return lemmes->estPret(); }, 20000));
        const std::string classeurLemmes = d / "lemmes.xlsx";
        services.fichiers << QString::fromStdString(classeurLemmes);
        enfant<QAction>(lemmes, "enregistrerClasseurLemmes")->trigger();
        QCOMPARE(services.departs.last(), dossier + QStringLiteral("/jean-lemmes.xlsx"));
        QCOMPARE(services.messages.last().texte, kTermine);
        QCOMPARE(noms(classeurLemmes), std::string("Lemmes;"));
        QAbstractItemModel* arbre = enfant<QTreeView>(lemmes, "arbreLemmes")->model();
        QStringList montres;
        for (int i = 0; i < arbre->rowCount(); ++i) montres << arbre->index(i, 0).data().toString();
        // An empty tree would make the column comparison pass trivially.
        QVERIFY(!montres.isEmpty());
        QCOMPARE(colonneFeuille(sheet(classeurLemmes, 1), 'A'), montres);
        QCOMPARE(cellules(sheet(classeurLemmes, 1)).at("B3").nombre, true);

        // A failed save says why, in French, and writes nothing.
        const QString absent = dossier + QStringLiteral("/absent/jean.xlsx");
        services.fichiers << absent;
        commande->trigger();
        QCOMPARE(services.messages.last().texte, QStringLiteral("Impossible d'enregistrer le fichier « ") + absent +
                                                     QStringLiteral(" » : le fichier ou le dossier n'existe pas."));
        w->close();
    }

    // A French desktop's locale writes decimals with a comma in printf; the workbooks of the
    // windows keep the dot in every number: values, column widths, margins.
    void numbersKeepTheirDotUnderAFrenchLocale() {
        // Copied before the call below changes it, because the pointer setlocale returns may not
        // outlive that call.
        const std::string avant = std::setlocale(LC_NUMERIC, nullptr);
        if (!std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
            QSKIP("the fr_FR.UTF-8 locale is not generated here (scripts/install-deps.sh generates it)");
        // Restores the previous numeric locale when the test leaves by any path, including a
        // failed QVERIFY or QCOMPARE that returns early.
        struct Retour {
            std::string locale;
            ~Retour() { std::setlocale(LC_NUMERIC, locale.c_str()); }
        } retour{avant};
        char tampon[16];
        // Proves the locale really changed printf. Without this, the checks below could pass under
        // a dot-using locale.
        std::snprintf(tampon, sizeof tampon, "%.1f", 0.5);
        QCOMPARE(QString::fromLatin1(tampon), QStringLiteral("0,5"));  // the locale does what it says

        DossierTemporaire d;
        const QString texte = QString::fromStdString(d.ecrire("jean.txt", FichierUtf16(kTexte.toStdU16String())));
        ServicesScriptes services;
        Form1 principale{services};
        QPointer<frm_Base_donnees> w = OuvrirListePrete(services, principale, texte);
        QVERIFY(w);
        const std::string liste = d / "liste.xlsx";
        services.fichiers << QString::fromStdString(liste);
        enfant<QAction>(w, "enregistrerClasseur")->trigger();
        QCOMPARE(services.messages.last().texte, kTermine);

        // Every part of the workbook, its texts left aside, has no digit-comma-digit; every number
        // cell reads as a number in the C locale.
        int nombres = 0;
        for (const auto& [nom, contenu] : partiesDuClasseur(liste)) {
            const std::string sansTextes = sansTextesDeCellules(contenu);
            // Each character with a neighbour on both sides is checked. The failure message shows
            // up to 40 characters before the comma.
            for (std::size_t i = 1; i + 1 < sansTextes.size(); ++i)
                QVERIFY2(!(sansTextes[i] == ',' && std::isdigit(static_cast<unsigned char>(sansTextes[i - 1])) &&
                           std::isdigit(static_cast<unsigned char>(sansTextes[i + 1]))),
                         (nom + ": " + sansTextes.substr(i - std::min<std::size_t>(i, 40), 80)).c_str());
            // Each <v> element is one stored value, and `nombres` counts them across all parts.
            for (std::size_t p = 0; (p = sansTextes.find("<v>", p)) != std::string::npos; ++nombres) {
                const std::size_t fin = sansTextes.find("</v>", p);
                const std::string v = sansTextes.substr(p + 3, fin - p - 3);
                // Characters a number written in the C locale may use, including an exponent.
                QVERIFY2(!v.empty() && v.find_first_not_of("0123456789.-+E") == std::string::npos,
                         (nom + ": " + v).c_str());
                p = fin;
            }
        }
        // More than ten values must be seen, so the loops above cannot pass by finding none.
        QVERIFY(nombres > 10);
        const auto figures = cellules(sheet(liste, 2));
        bool decimal = false;
        // At least one number cell on the statistics sheet must hold a dot. Otherwise, whole
        // numbers alone could hide a comma problem.
        for (const auto& [nom, c] : figures) decimal |= c.nombre && c.texte.find('.') != std::string::npos;
        QVERIFY(decimal);  // "Formes/occurrences (%)" and the slope are not whole
        w->close();
    }
};

// Creates the application object and runs each private slot in turn.
QTEST_MAIN(TestClasseurFenetres)
#include "test_classeur_fenetres.moc"
