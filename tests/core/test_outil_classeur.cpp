// pelvaro-liste --classeur, run as a user would run it; the workbook is read back.
#include <gtest/gtest.h>

#include <filesystem>

#include "lancer_outil.h"
#include "lecture_classeur.h"

namespace {

// Sheet names in their order, from xl/workbook.xml.
std::vector<std::string> feuilles(std::map<std::string, std::string>& parties) {
    std::vector<std::string> noms;
    // Taking a non-const map lets operator[] add an empty part when the workbook has no
    // xl/workbook.xml, and then no names are found.
    const std::string& xml = parties["xl/workbook.xml"];
    // The trailing space keeps the enclosing <sheets> element from matching, and ++p restarts the
    // search just past each match; the name is read from the next 200 characters only.
    for (std::size_t p = 0; (p = xml.find("<sheet ", p)) != std::string::npos; ++p)
        noms.push_back(attribut(xml.substr(p, 200), "name"));
    return noms;
}

// The cells of one sheet as the tab-separated lines pelvaro-liste prints, reference line left out.
std::string lignesDe(const std::string& xml) {
    // Row number to column letter to text; std::map keeps both rows and columns in ascending
    // order, the order the printed list uses.
    std::map<int, std::map<char, std::string>> lignes;
    for (const auto& [reference, cellule] : cellules(xml)) {
        // A reference such as "B3" splits into the letter 'B' and the row 3, so only single-letter
        // columns are read.
        const int ligne = std::stoi(reference.substr(1));
        // Row 1 holds the reference line (A1 is checked against the --reference value elsewhere),
        // so the header on row 2 opens the returned text.
        if (ligne > 1) lignes[ligne][reference[0]] = cellule.texte;
    }
    std::string texte;
    // The header row is the widest: every row is padded out to its last column.
    const char derniere = lignes.begin()->second.rbegin()->first;  // the header's last column
    for (const auto& [ligne, colonnes] : lignes) {
        // Missing cells still get their tab, so a row with only A and C filled gives "x\t\tz\n",
        // just as an empty printed field would.
        for (char c = 'A'; c <= derniere; ++c) {
            if (c != 'A') texte += '\t';
            if (colonnes.count(c)) texte += colonnes.at(c);
        }
        texte += '\n';
    }
    return texte;
}

}  // namespace

TEST(OutilClasseur, WorkbookHoldsThePrintedListAndStatistics) {
    DossierTemporaire d;
    const std::string a = d.ecrire("a.txt", FichierUtf16(u"ὁ λόγος, ὁ θεός\r\nλόγος ἦν"));
    const std::string classeur = d / "liste.xlsx";
    // The same arguments without --classeur give the printed list this workbook must reproduce.
    const Resultat imprime = lancer(d, {a, "--ordre", "frequences"});
    Resultat r = lancer(d, {a, "--ordre", "frequences", "--reference", "Ἰωάννης", "--classeur", classeur});
    ASSERT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie, "");  // the workbook is the output, as with --formes
    EXPECT_EQ(r.erreurs, "6 occurrences, 4 formes différentes\n");

    auto parties = partiesDuClasseur(classeur);
    EXPECT_EQ(feuilles(parties), (std::vector<std::string>{"Formes", "Statistiques"}));
    const std::string& formes = parties["xl/worksheets/sheet1.xml"];
    EXPECT_EQ(cellules(formes).at("A1").texte, "Ἰωάννης");
    // With row 1 dropped, the sheet must equal the printed list byte for byte, header included.
    EXPECT_EQ(lignesDe(formes), imprime.sortie);
    // B3 is the count of the first form below the header, and it must be stored as a number, not
    // as text.
    EXPECT_TRUE(cellules(formes).at("B3").nombre);
    EXPECT_NE(parties["docProps/core.xml"].find("<dc:title>Ἰωάννης</dc:title>"), std::string::npos);

    // The statistics sheet adds a "Chiffre\tValeur" header and is compared with the printed
    // statistics only up to the "Formes/occurrences (%)" line.
    const std::string statistiques = lancer(d, {a, "--statistiques"}).sortie;
    const std::string feuille = lignesDe(parties["xl/worksheets/sheet2.xml"]);
    EXPECT_EQ(feuille.substr(0, feuille.find("Formes/occurrences (%)")),
              "Chiffre\tValeur\n" + statistiques.substr(0, statistiques.find("Formes/occurrences (%)")));
}

TEST(OutilClasseur, CombinesWithTheOtherOutputsAndTheConcordance) {
    DossierTemporaire d;
    const std::string a = d.ecrire("a.txt", "λόγος ἐν ἀρχῇ\nὁ λόγος");
    const std::string b = d.ecrire("b.txt", "λέγει λόγον");
    const std::string classeur = d / "c.xlsx";
    const Resultat concordance = lancer(d, {a, b, "--concordance", "lo/go*"});
    const Resultat r = lancer(d, {a, b, "--classeur", classeur, "--concordance", "lo/go*", "--statistiques",
                                  "--formes", d / "f.xls"});
    ASSERT_EQ(r.code, 0) << r.erreurs;
    // The list and the concordance go into the workbook, so standard output carries only the
    // statistics.
    EXPECT_EQ(r.sortie, lancer(d, {a, b, "--statistiques"}).sortie);
    EXPECT_TRUE(std::filesystem::exists(d / "f.xls"));
    auto parties = partiesDuClasseur(classeur);
    EXPECT_EQ(feuilles(parties), (std::vector<std::string>{"Formes", "Statistiques", "Concordance"}));
    // The concordance becomes a third sheet after the statistics, holding exactly the lines the
    // concordance prints.
    EXPECT_EQ(lignesDe(parties["xl/worksheets/sheet3.xml"]), concordance.sortie);
    EXPECT_TRUE(cellules(parties["xl/worksheets/sheet3.xml"]).at("B3").nombre);
}

// Split on tabs, lines on LF; `colonnes` picks and orders the fields of each line.
std::string champs(const std::string& texte, std::initializer_list<int> colonnes) {
    std::string r;
    std::size_t debut = 0;
    while (debut < texte.size()) {
        const std::size_t fin = texte.find('\n', debut);
        std::vector<std::string> c;
        // The last line is expected to end with LF, like every line pelvaro-liste prints.
        const std::string ligne = texte.substr(debut, fin - debut);
        // When no tab is left, q is npos and substr takes the rest of the line, so a line of n
        // tabs always yields n+1 fields.
        for (std::size_t p = 0, q;; p = q + 1) {
            q = ligne.find('\t', p);
            c.push_back(ligne.substr(p, q - p));
            if (q == std::string::npos) break;
        }
        // Indices past the end of a line give an empty field; for the line "a\tb\tc", {2, 0} gives
        // "c\ta".
        for (int k : colonnes) r += (k == *colonnes.begin() ? "" : "\t") + (k < static_cast<int>(c.size()) ? c[k] : "");
        r += '\n';
        debut = fin + 1;
    }
    return r;
}

TEST(OutilClasseur, LemmasGiveASheetAndTwoColumnsOfTheForms) {
    DossierTemporaire d;
    const std::string a = d.ecrire("a.txt", "ὁ λόγος ἦν πρὸς τὸν θεόν, καὶ θεὸς ἦν ὁ λόγος. ξξξξξ");
    const std::string classeur = d / "l.xlsx";
    const Resultat lemmes = lancer(d, {a, "--lemmes", "--ordre", "frequences"});
    // --formes-lemmes prints the forms with their lemma and status, the list the Formes sheet is
    // compared with.
    const Resultat formes = lancer(d, {a, "--formes-lemmes", "--ordre", "frequences"});
    ASSERT_EQ(lemmes.code, 0) << lemmes.erreurs;
    const Resultat r = lancer(d, {a, "--lemmes", "--ordre", "frequences", "--classeur", classeur});
    ASSERT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie, "");  // the lemma list went into the workbook
    auto parties = partiesDuClasseur(classeur);
    EXPECT_EQ(feuilles(parties), (std::vector<std::string>{"Formes", "Lemmes", "Statistiques"}));
    // Printed: lemme nombre formes statut liste; the sheet: Lemme, Nbre d'attestations, Nbre de formes, Formes, Statut.
    const std::string feuilleLemmes = lignesDe(parties["xl/worksheets/sheet2.xml"]);
    const auto sansEnTete = [](const std::string& t) { return t.substr(t.find('\n') + 1); };
    // The sheet puts Formes before Statut, so its columns 3 and 4 are swapped to match the printed
    // order; the header lines differ, so the printed one is replaced.
    EXPECT_EQ(champs(feuilleLemmes, {0, 1, 2, 4, 3}),
              "Lemme\tNbre d'attestations\tNbre de formes\tStatut\tFormes\n" +
                  sansEnTete(champs(lemmes.sortie, {0, 1, 2, 3, 4})));
    EXPECT_TRUE(cellules(parties["xl/worksheets/sheet2.xml"]).at("C3").nombre);
    // Printed: forme nombre lemme statut; the sheet: Formes, Nbre d'attestations, Code affichage, Lemme, Statut.
    const std::string feuilleFormes = lignesDe(parties["xl/worksheets/sheet1.xml"]);
    // Column 2 of the sheet, Code affichage, is left out: the printed forms-with-lemmas list has
    // no such column.
    EXPECT_EQ(champs(feuilleFormes, {0, 1, 3, 4}),
              "Formes\tNbre d'attestations\tLemme\tStatut\n" + sansEnTete(champs(formes.sortie, {0, 1, 2, 3})));
    // A form the lexicon lacks is guessed, as in the printed list.
    EXPECT_NE(feuilleFormes.find("ξξξξξ\t1\t&#958;&#958;&#958;&#958;&#958;\tξξξξξ\tdeviné\n"), std::string::npos);
}

TEST(OutilClasseur, ExistingFilesAndUsageErrors) {
    DossierTemporaire d;
    const std::string a = d.ecrire("a.txt", "λόγος");
    const std::string ancien = d.ecrire("ancien.xlsx", "ancien contenu");
    // Without --ecraser an existing target ends the run with status 1 and its bytes stay as they
    // were.
    Resultat r = lancer(d, {a, "--classeur", ancien});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.erreurs,
              "pelvaro-liste : le fichier « " + ancien + " » existe déjà ; ajoutez --ecraser pour le remplacer.\n");
    EXPECT_EQ(lireOctets(ancien), "ancien contenu");
    r = lancer(d, {a, "--classeur", ancien, "--ecraser"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    // A3 is the first form: row 1 holds the reference line and row 2 the header.
    EXPECT_EQ(cellules(partiesDuClasseur(ancien)["xl/worksheets/sheet1.xml"]).at("A3").texte, "λόγος");

    struct Cas {
        const char* nom;
        std::vector<std::string> arguments;
        int code;
        std::string message;
    };
    // Usage errors exit with 2 and a failed write with 1; no case may print anything to standard
    // output.
    const Cas cas[] = {
        {"même fichier que --formes", {a, "--classeur", d / "x", "--formes", d / "x"}, 2, "même fichier"},
        {"entrée standard lue deux fois", {"-", "--classeur", d / "x", "--concordance", "*"}, 2, "l'entrée standard"},
        {"motif vide", {a, "--classeur", d / "x", "--concordance", "//"}, 2, "ni lettre ni joker"},
        {"concordance et --codes sans classeur", {a, "--concordance", "*", "--codes", d / "x"}, 2, "--classeur"},
        {"dossier absent", {a, "--classeur", d / "absent/x.xlsx"}, 1,
         "Impossible d'enregistrer le fichier « " + d / "absent/x.xlsx" + " » : le fichier ou le dossier n'existe pas."},
    };
    for (const Cas& c : cas) {
        const Resultat e = lancer(d, c.arguments);
        EXPECT_EQ(e.code, c.code) << c.nom;
        EXPECT_NE(e.erreurs.find(c.message), std::string::npos) << c.nom << ": " << e.erreurs;
        EXPECT_EQ(e.sortie, "") << c.nom;
    }
    // No case created the target, so every check runs before anything is written.
    EXPECT_FALSE(std::filesystem::exists(d / "x"));
}

// A passage in reading order: each sheet holds what the command line prints, the running
// vocabulary its own sheet, and the title names the passage.
TEST(OutilClasseur, ReadingOrderAndRunningVocabularyOfAPassage) {
    DossierTemporaire d;
    // Two nested levels of textpart numbering give the parts 1.1, 1.2 and 2.1; --passage 1 keeps
    // the first two.
    const std::string edition = d.ecrire(
        "edition.xml",
        "<TEI xmlns=\"http://www.tei-c.org/ns/1.0\"><text><body><div type=\"edition\">"
        "<div type=\"textpart\" n=\"1\"><div type=\"textpart\" n=\"1\"><p>ὁ λόγος ἐν ἀρχῇ</p></div>"
        "<div type=\"textpart\" n=\"2\"><p>καὶ ὁ λόγος ἦν πρὸς τὸν θεόν</p></div></div>"
        "<div type=\"textpart\" n=\"2\"><div type=\"textpart\" n=\"1\"><p>οὗτος ἦν</p></div></div>"
        "</div></body></text></TEI>");
    const std::string classeur = d / "c.xlsx";
    const std::vector<std::string> communs = {edition, "--passage", "1", "--ordre", "apparition"};
    // Each run adds its own options to the shared ones, so sheets and printed lists come from the
    // same passage and order.
    auto avec = [&](std::vector<std::string> en_plus) {
        std::vector<std::string> a = communs;
        a.insert(a.end(), en_plus.begin(), en_plus.end());
        return lancer(d, a);
    };
    const Resultat r = avec({"--lemmes", "--nouveaux-par", "2", "--classeur", classeur});
    ASSERT_EQ(r.code, 0) << r.erreurs;
    auto parties = partiesDuClasseur(classeur);
    EXPECT_EQ(feuilles(parties),
              (std::vector<std::string>{"Formes", "Lemmes", "Vocabulaire de lecture", "Statistiques"}));
    EXPECT_NE(parties["docProps/core.xml"].find("<dc:title>passage 1</dc:title>"), std::string::npos);
    const std::string formes = lignesDe(parties["xl/worksheets/sheet1.xml"]);
    EXPECT_EQ(formes.substr(0, formes.find('\n')), "Formes\tNbre d'attestations\tCode affichage\tLemme\tStatut\tpremiere");
    EXPECT_NE(formes.find("\n\xE1\xBD\x81\t2\t&#8001;\t"), std::string::npos) << formes;  // ὁ first
    // In order of first appearance ὁ opens the list, counted twice: once in 1.1 and once in 1.2.
    EXPECT_EQ(formes.substr(formes.find('\n') + 1, 6), "\xE1\xBD\x81\t2\t");
    const std::string lecture = lignesDe(parties["xl/worksheets/sheet3.xml"]);
    const std::string imprime = avec({"--lemmes", "--nouveaux-par", "2"}).sortie;
    // Only the lines after the header are compared here, since the sheet's header is checked on
    // its own line below.
    EXPECT_EQ(lecture.substr(lecture.find('\n')), imprime.substr(imprime.find('\n')));
    EXPECT_EQ(lecture.substr(0, lecture.find('\n')), "Passage\tLemme\tNombre\tTotal\tStatut\tFormes");
    EXPECT_EQ(imprime.find("2.1"), std::string::npos);  // book 2 is not in the passage
    const std::string lemmes = lignesDe(parties["xl/worksheets/sheet2.xml"]);
    const std::string imprimes = avec({"--lemmes"}).sortie;
    EXPECT_EQ(lemmes.substr(0, lemmes.find('\n')), "Lemme\tNbre d'attestations\tNbre de formes\tFormes\tStatut\tpremiere");
    // The last column, "premiere", names the part where a lemma is first seen; 1.2 appears in the
    // sheet and in the printed list alike.
    EXPECT_NE(lemmes.find("\t1.2\n"), std::string::npos) << lemmes;
    EXPECT_NE(imprimes.find("\t1.2\n"), std::string::npos) << imprimes;
}
