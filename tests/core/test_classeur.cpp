/*
 * Tests the workbook writer by filling a Classeur through a callback, writing it out and reading
 * the zip parts back to compare cells, styles, sheet order and document properties. The helper
 * classeurDe runs the fill, calls terminer into memory and returns a map from part name to XML.
 * The helpers texte and nombre build expected cells, with style "3" for body text and "4" for body
 * numbers. The save tests check that a failure leaves the previous file and its folder as they
 * were, and that the messages are in French. Tests that change the file-size limit, standard error
 * or the user do so in a forked child and judge only its exit status.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "analysis/concordance.h"
#include "analysis/statistiques.h"
#include "analysis/table_vocabulaire.h"
#include "export/classeur.h"
#include "fichier_temporaire.h"
#include "fichiers/erreur_fichier.h"
#include "lecture_classeur.h"

using namespace pelvaro;

namespace {

// The table is left in the order ConstruireTable gives, so tests that need frequency order call
// TrierFrequences themselves.
TableVocabulaire tableDe(std::u16string_view texte) { return ConstruireTable(ExtraireOccurrences(texte)); }

// The parts of the workbook that `remplir` fills, written in memory and read back from a file.
std::map<std::string, std::string> classeurDe(std::u16string_view reference,
                                              const std::function<void(Classeur&)>& remplir) {
    SortieMemoire memoire;
    Classeur classeur(reference);
    remplir(classeur);
    // terminer is called once, after every sheet has been added, and it writes the whole workbook
    // into the memory sink.
    classeur.terminer(memoire);
    DossierTemporaire d;
    // partiesDuClasseur reads from a path, so the bytes are first written to a temporary folder;
    // the returned map holds the parts as strings.
    return partiesDuClasseur(d.ecrire("c.xlsx", memoire.contenu));
}

// Fields in order: whether the cell is numeric, its UTF-8 text, and its style index.
Cellule texte(std::string t, std::string style = "3") { return {false, std::move(t), std::move(style)}; }
Cellule nombre(std::string t, std::string style = "4") { return {true, std::move(t), std::move(style)}; }

// The UTF-8 form of the reference the first test passes as UTF-16, used to compare cell A1 and the
// document title.
const std::string kReference = "Ὅμηρος, Ἰλιάς Α";

}  // namespace

TEST(Classeur, FormsSheetHoldsTheListInItsOrderWithNumbersAsNumbers) {
    TableVocabulaire t = tableDe(u"ὁ λόγος, ὁ θεός· ὁ λόγος ἦν");
    // Counts are ὁ 3, λόγος 2, θεός 1 and ἦν 1; the two forms tied at 1 must come in the order
    // that rows 5 and 6 expect.
    TrierFrequences(t);
    auto parties = classeurDe(u"Ὅμηρος, Ἰλιάς Α", [&](Classeur& c) { c.ajouterFormes(t); });

    EXPECT_NE(parties["xl/workbook.xml"].find("<sheets><sheet name=\"Formes\" sheetId=\"1\""), std::string::npos);
    // Only ajouterFormes was called, so no second sheet may exist.
    EXPECT_EQ(parties.count("xl/worksheets/sheet2.xml"), 0u);
    const std::string& feuille = parties["xl/worksheets/sheet1.xml"];
    const auto c = cellules(feuille);
    // Row 1 holds the reference (style 1), row 2 the bold headers (style 2), and data starts at
    // row 3. Column C spells each letter as a decimal character reference; for example, ὁ is
    // U+1F41, which is 8001 in decimal.
    const std::map<std::string, Cellule> attendu = {
        {"A1", texte(kReference, "1")},
        {"A2", texte("Formes", "2")}, {"B2", texte("Nbre d'attestations", "2")}, {"C2", texte("Code affichage", "2")},
        {"A3", texte("ὁ")}, {"B3", nombre("3")}, {"C3", texte("&#8001;")},
        {"A4", texte("λόγος")}, {"B4", nombre("2")}, {"C4", texte("&#955;&#972;&#947;&#959;&#962;")},
        {"A5", texte("ἦν")}, {"B5", nombre("1")}, {"C5", texte("&#7974;&#957;")},
        {"A6", texte("θεός")}, {"B6", nombre("1")}, {"C6", texte("&#952;&#949;&#972;&#962;")},
    };
    EXPECT_EQ(c, attendu);

    // Header bold and frozen under the reference line, autofilter over the rows, fitted widths.
    const std::string& styles = parties["xl/styles.xml"];
    EXPECT_NE(policeDuStyle(styles, "2").find("<b/>"), std::string::npos);
    EXPECT_EQ(policeDuStyle(styles, "3").find("<b/>"), std::string::npos);
    for (const char* style : {"1", "2", "3", "4"})
        EXPECT_NE(policeDuStyle(styles, style).find("<name val=\"Gentium Plus\"/>"), std::string::npos) << style;
    // Splitting at row 2 keeps the reference line and the headers in view while the rows scroll.
    EXPECT_NE(feuille.find("<pane ySplit=\"2\" topLeftCell=\"A3\" activePane=\"bottomLeft\" state=\"frozen\"/>"),
              std::string::npos);
    // The filter spans the header row and the last data row: 4 forms plus 2 lines above them gives
    // row 6.
    EXPECT_EQ(balise(feuille, "autoFilter"), "<autoFilter ref=\"A2:C6\"/>");
    // The same width is expected in CountsPastThirtyTwoBitsStayWhole, where the header is still
    // the widest text in column B.
    EXPECT_EQ(balise(feuille, "col min=\"2\""), "<col min=\"2\" max=\"2\" width=\"21.7109375\" customWidth=\"1\"/>");
    EXPECT_NE(parties["docProps/core.xml"].find("<dc:title>" + kReference + "</dc:title>"), std::string::npos);
}

TEST(Classeur, ReferenceAndTextsThatCellsCannotHoldAsTheyAre) {
    struct Cas {
        const char* nom;
        std::u16string reference;
        std::string ligne1;  // "" : no reference line
    };
    // The ligne1 value is what A1 must read after line breaks are flattened to single spaces, and
    // after a lone surrogate and a NUL each become U+FFFD.
    const Cas cas[] = {
        {"sans référence", u"", ""},
        {"retours à la ligne", u"Platon\r\nRépublique\nI\rII", "Platon République I II"},
        {"caractères à échapper", u"<a & b>", "<a & b>"},
        {"surrogat isolé et NUL", std::u16string(u"a\xD800") + u'\0' + u"b", "a\uFFFD\uFFFDb"},
    };
    for (const Cas& k : cas) {
        auto parties = classeurDe(k.reference, [&](Classeur& c) { c.ajouterFormes(tableDe(u"α")); });
        const auto c = cellules(parties["xl/worksheets/sheet1.xml"]);
        // With an empty reference, cell A1 is absent and no dc:title is written, yet the headers
        // stay on row 2.
        EXPECT_EQ(c.count("A1") ? c.at("A1").texte : "", k.ligne1) << k.nom;
        EXPECT_EQ(c.at("A2").texte, "Formes") << k.nom;
        const std::string& proprietes = parties["docProps/core.xml"];
        if (k.ligne1.empty())
            EXPECT_EQ(proprietes.find("<dc:title>"), std::string::npos) << k.nom;
        else
            EXPECT_NE(proprietes.find("<dc:title>"), std::string::npos) << k.nom;
    }
    // A text past what a cell holds is cut there, not refused.
    const std::u16string longue(40000, u'α');
    auto parties = classeurDe(u"", [&](Classeur& c) { c.ajouterFormes(tableDe(longue)); });
    const auto c = cellules(parties["xl/worksheets/sheet1.xml"]);
    // The form of 40000 letters is cut to 32767 characters, which is 65534 bytes in UTF-8, and its
    // count still counts as a number.
    EXPECT_EQ(c.at("A3").texte.size(), 32767u * 2);  // two UTF-8 bytes a letter
    EXPECT_TRUE(c.at("B3").nombre);
    // Column A stops at this width instead of following the 32767 characters of the form.
    EXPECT_EQ(balise(parties["xl/worksheets/sheet1.xml"], "col min=\"1\""),
              "<col min=\"1\" max=\"1\" width=\"80.7109375\" customWidth=\"1\"/>");
}

TEST(Classeur, StatisticsSheetHasTheFiguresWithTheirLabels) {
    const TableVocabulaire t = tableDe(u"α β β γ γ γ");
    auto parties = classeurDe(u"r", [&](Classeur& c) {
        c.ajouterFormes(t);
        // Sheets appear in the order they are added: Formes first, then Statistiques.
        c.ajouterStatistiques(CalculerStatistiques(t));
    });
    EXPECT_NE(parties["xl/workbook.xml"].find("<sheet name=\"Formes\" sheetId=\"1\" r:id=\"rId1\"/>"
                                              "<sheet name=\"Statistiques\" sheetId=\"2\""),
              std::string::npos);
    const auto c = cellules(parties["xl/worksheets/sheet2.xml"]);
    // From α β β γ γ γ: 6 occurrences, 3 forms, α once (hapax), β twice (dis legomena). The ratio
    // is 3/6 = 50 with style 5, and the standardised ratio is the text "-".
    const std::pair<std::string, Cellule> lignes[] = {
        {"Chiffre", texte("Valeur", "2")},
        {"Occurrences", nombre("6")},
        {"Formes différentes", nombre("3")},
        {"Hapax", nombre("1")},
        {"Dis legomena", nombre("1")},
        {"Formes/occurrences (%)", nombre("50", "5")},
        {"Formes/occurrences standardisé 1000 (%)", texte("-")},  // fewer than 1000 occurrences
    };
    for (std::size_t k = 0; k < std::size(lignes); ++k) {
        // Row 2 is the header, so entry k goes on row k+2, and the figures run through row 8.
        const std::string n = std::to_string(k + 2);
        EXPECT_EQ(c.at("A" + n).texte, lignes[k].first);
        EXPECT_EQ(c.at("B" + n), lignes[k].second) << lignes[k].first;
    }
    EXPECT_EQ(c.at("A9").texte, "Pente de la droite de Zipf");
    // The Zipf slope is only checked to be numeric, and its value is not fixed here.
    EXPECT_TRUE(c.at("B9").nombre);
    const std::string& styles = parties["xl/styles.xml"];
    EXPECT_NE(styles.find("<numFmt numFmtId=\"165\" formatCode=\"0.00\"/>"), std::string::npos);
}

TEST(Classeur, ConcordanceSheetSetsTheFormApart) {
    const std::u16string vers = u"Μῆνιν ἄειδε θεὰ\nΠηληϊάδεω Ἀχιλῆος";
    // The pattern "*" matches every form, so all 5 words of the two lines give rows 3 to 7.
    const Motif motif = CompilerMotif(u"*", false);
    const std::u16string fichier = u"Ἰλιάς.txt";
    auto parties = classeurDe(u"Ἰλιάς", [&](Classeur& c) {
        // The concordance sheet is opened before any line is added to it.
        c.commencerConcordance();
        for (const PassageConcordance& p : TrouverPassages(vers, motif)) c.ajouterConcordance(LigneDe(fichier, vers, p, 6));
    });
    const std::string& feuille = parties["xl/worksheets/sheet1.xml"];
    EXPECT_NE(parties["xl/workbook.xml"].find("<sheet name=\"Concordance\""), std::string::npos);
    const auto c = cellules(feuille);
    EXPECT_EQ(c.at("A1"), texte("Ἰλιάς", "1"));
    const char* entetes[] = {"Fichier", "Ligne", "Avant", "Forme", "Après", "Passage"};
    for (char col = 'A'; col <= 'F'; ++col) EXPECT_EQ(c.at(std::string(1, col) + "2"), texte(entetes[col - 'A'], "2"));
    EXPECT_EQ(c.at("A3"), texte("Ἰλιάς.txt"));
    EXPECT_EQ(c.at("B3"), nombre("1"));
    EXPECT_EQ(c.at("C3"), texte(""));
    EXPECT_EQ(c.at("E3"), texte(" ἄειδε"));
    // Columns run Fichier, Ligne, Avant, Forme, Après, Passage. The passage is written as text,
    // while the line number in B is numeric.
    EXPECT_EQ(c.at("F3"), texte("1"));  // a plain text's passage is its line
    EXPECT_EQ(c.at("F6"), texte("2"));
    EXPECT_EQ(c.at("B6"), nombre("2"));
    EXPECT_EQ(c.at("C6"), texte("ε θεὰ "));  // the line break flattened, contexts cut to 6
    EXPECT_EQ(c.at("D6").texte, "Πηληϊάδεω");
    const std::string styleForme = c.at("D3").style;
    // The form column has a style of its own, which is bold, unlike the context columns.
    EXPECT_NE(styleForme, c.at("C3").style);
    EXPECT_NE(policeDuStyle(parties["xl/styles.xml"], styleForme).find("<b/>"), std::string::npos);
    EXPECT_EQ(c.count("A8"), 0u);
    // No row 8 exists, and the filter ends at row 7, the fifth match.
    EXPECT_EQ(balise(feuille, "autoFilter"), "<autoFilter ref=\"A2:F7\"/>");
}

// Counts past 2^32 (a corpus can hold a form that often) are written whole, as the statistics
// count them.
TEST(Classeur, CountsPastThirtyTwoBitsStayWhole) {
    ListeOccurrences occurrences;
    // 4,500,000,000 is above 2^32 = 4,294,967,296, so a 32-bit count would wrap.
    occurrences.ajouterPlusieurs(u"α", 4'500'000'000);
    occurrences.ajouterPlusieurs(u"β", 1);
    const TableVocabulaire t = ConstruireTable(occurrences);
    auto parties = classeurDe(u"", [&](Classeur& c) {
        c.ajouterFormes(t);
        c.ajouterStatistiques(CalculerStatistiques(t));
    });
    const auto formes = cellules(parties["xl/worksheets/sheet1.xml"]);
    EXPECT_EQ(formes.at("A3").texte, "α");
    EXPECT_TRUE(formes.at("B3").nombre);
    EXPECT_EQ(formes.at("B3").texte, "4500000000");
    EXPECT_EQ(balise(parties["xl/worksheets/sheet1.xml"], "col min=\"2\""),
              "<col min=\"2\" max=\"2\" width=\"21.7109375\" customWidth=\"1\"/>");  // the header is wider
    // Row 3 of the statistics sheet is the total of occurrences: 4,500,000,000 + 1.
    EXPECT_EQ(cellules(parties["xl/worksheets/sheet2.xml"]).at("B3").texte, "4500000001");
}

// A write past the file-size limit anywhere while the workbook is put together (here the zip
// file itself, as the library closes it) fails in French; the library's own English line does
// not reach standard error. In a child, whose limit and standard error the test may change.
TEST(EnregistrementClasseur, FileSizeLimitIsAFrenchFailureWithoutTheLibrarysLine) {
    DossierTemporaire d;
    const std::string erreurs = d / "stderr";
    const TableVocabulaire t = tableDe(u"λόγος");
    const pid_t enfant = ::fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
        // The child's standard error goes to a file, so the parent can check that nothing was
        // printed to it.
        const int fd = ::open(erreurs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDERR_FILENO);
        ::signal(SIGXFSZ, SIG_IGN);  // as pelvaro-liste does
        // A limit of 3000 bytes is set low enough that writing the workbook passes it.
        const struct rlimit limite {3000, 3000};
        ::setrlimit(RLIMIT_FSIZE, &limite);
        try {
            SortieMemoire memoire;
            Classeur classeur(u"");
            classeur.ajouterFormes(t);
            classeur.terminer(memoire);
        } catch (const ErreurFichier& e) {
            ::_exit(std::string(e.what()).find("le fichier est trop grand") != std::string::npos ? 0 : 2);
        }
        ::_exit(1);
    }
    int statut = 0;
    ::waitpid(enfant, &statut, 0);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    // An empty file shows that the library wrote nothing of its own to standard error.
    EXPECT_EQ(lireOctets(erreurs), "");
}

// The save through the file: replaced whole, or not at all.
TEST(EnregistrementClasseur, ReplacesTheFileOrLeavesItAsItWas) {
    DossierTemporaire d;
    const std::string ancien = d.ecrire("liste.xlsx", "ancien contenu");
    const TableVocabulaire t = tableDe(u"λόγος");
    EnregistrerClasseur(ancien, u"r", [&](Classeur& c) { c.ajouterFormes(t); });
    // The earlier non-workbook content is replaced by a readable workbook.
    EXPECT_EQ(cellules(partiesDuClasseur(ancien)["xl/worksheets/sheet1.xml"]).at("A3").texte, "λόγος");

    // A failure while the sheets are written: the last good file stays, nothing else is left,
    // not even an open descriptor.
    const std::string avant = lireOctets(ancien);
    // Counts the process's open descriptors under /proc/self/fd; the iterator's own descriptor is
    // counted both times, so the two counts compare.
    const auto descripteurs = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); };
    const auto ouverts = descripteurs();
    EXPECT_THROW(EnregistrerClasseur(ancien, u"r",
                                     [&](Classeur& c) {
                                         c.ajouterFormes(t);
                                         // The exception is thrown after a sheet is already
                                         // filled, in the middle of the save.
                                         throw ErreurFichier("texte.txt", "lecture impossible");
                                     }),
                 ErreurFichier);
    EXPECT_EQ(lireOctets(ancien), avant);
    // Only the old file remains, so no scratch or partial file was left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.chemin()), {}), 1);
    EXPECT_EQ(descripteurs(), ouverts);

    // A folder that does not exist is named in the message.
    const std::string absent = d / "absent/liste.xlsx";
    try {
        EnregistrerClasseur(absent, u"", [&](Classeur& c) { c.ajouterFormes(t); });
        ADD_FAILURE() << "saved";
    } catch (const ErreurFichier& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Impossible d'enregistrer le fichier « " + absent + " » : le fichier ou le dossier n'existe pas.");
    }
}

// The library's own failures (here: no room for its scratch files) say why in French and name
// the target; the old file stays.
TEST(EnregistrementClasseur, LibraryFailuresAreNamedAndKeepTheOldFile) {
    DossierTemporaire d;
    const std::string ancien = d.ecrire("liste.xlsx", "ancien contenu");
    const char* avant = std::getenv("TMPDIR");
    const std::string garde = avant ? avant : "";
    ::setenv("TMPDIR", (d / "absent").c_str(), 1);
    std::string message;
    try {
        EnregistrerClasseur(ancien, u"", [&](Classeur& c) { c.ajouterFormes(tableDe(u"α")); });
    } catch (const ErreurFichier& e) {
        // If nothing is thrown, message stays empty and the check below fails.
        message = e.what();
    }
    // TMPDIR is restored before any check, so later tests see the original environment.
    if (avant) ::setenv("TMPDIR", garde.c_str(), 1); else ::unsetenv("TMPDIR");
    EXPECT_EQ(message, "Impossible d'enregistrer le fichier « " + ancien +
                           " » : impossible de créer un fichier dans le dossier temporaire « " + d / "absent" +
                           " » (le fichier ou le dossier n'existe pas).");
    EXPECT_EQ(lireOctets(ancien), "ancien contenu");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.chemin()), {}), 1);
}

// A folder the user may not write into: the save fails and the old file is kept. Root writes
// everywhere, so under root the save runs in a child that has given up root.
TEST(EnregistrementClasseur, ReadOnlyFolderKeepsTheOldFile) {
    DossierTemporaire d;
    const std::string ancien = d.ecrire("liste.xlsx", "ancien contenu");
    ::chmod(ancien.c_str(), 0666);  // the file may be written: only the folder refuses
    ::chmod(d.chemin().c_str(), 0555);
    const auto enregistrer = [&]() -> std::string {
        try {
            EnregistrerClasseur(ancien, u"", [&](Classeur& c) { c.ajouterFormes(tableDe(u"α")); });
        } catch (const ErreurFichier& e) {
            return e.what();
        }
        return "";
    };
    const std::string attendu =
        "impossible de créer un fichier dans le dossier « " + d.chemin().string() + " » : accès refusé.";
    if (::geteuid() != 0) {
        EXPECT_EQ(enregistrer(), attendu);
    } else {
        const pid_t enfant = ::fork();
        ASSERT_GE(enfant, 0);
        if (enfant == 0) {
            // The group is dropped before the user, because after setuid the child could no longer
            // change its group. Exit code 3 marks a failed drop.
            const bool pret = ::setgid(65534) == 0 && ::setuid(65534) == 0;
            ::_exit(!pret ? 3 : enregistrer() == attendu ? 0 : 1);
        }
        int statut = 0;
        ::waitpid(enfant, &statut, 0);
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    }
    EXPECT_EQ(lireOctets(ancien), "ancien contenu");
    // The folder still holds only the old file, because nothing could be created in it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.chemin()), {}), 1);
}
