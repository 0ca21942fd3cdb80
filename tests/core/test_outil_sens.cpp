// pelvaro-liste's meanings: --sens, --glossaire, --connus-base and the vocabulary sheet (--fiche).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "lancer_outil.h"
#include "lecture_classeur.h"
#include "lexique/lexique.h"
#include "lexique/normalisation.h"

using namespace pelvaro;

namespace {

// Nine occurrences: λέγει twice and εἶπε (εἶπον grouped under λέγω) make λέγω 3 over 2 forms, and
// ἄγε three times makes ἄγω 3.
const char* const kTexte = "λέγει λέγει εἶπε λόγους καὶ ξυζ ἄγε ἄγε ἄγε";

// A small lexicon with its groups and shipped glossaries beside it, where PELVARO_LEXIQUE points.
class OutilSens : public ::testing::Test {
protected:
    void SetUp() override {
        const Lexique lex = Lexique::Construire({
            {u"λέγει", u"λέγω", 10, 0},
            {u"εἶπε", u"εἶπον", 5, 0},
            {u"λόγους", u"λόγος", 1, 0},
            {u"καί", u"καί", 100, 0},
            {u"ἄγε", u"ἄγω", 3, 0},
        });
        // Its first row is a header; εἶπον's forms are listed under λέγω, with εἶπον in the
        // regroupe column.
        d.ecrire("regroupements.tsv", "entree\tregroupee_sous\ttype\nεἶπον\tλέγω\ttemps supplétif\n");
        // In rank order: καί, εἶπον (grouped under λέγω), λόγος, then a headword the text lacks.
        d.ecrire("dcc-noyau.tsv", "lemme\tsens\nκαί\tand\nεἶπον\tsaid\nλόγος\tword\nὁ\tthe\n");
        // The dcc and dodson files beside the lexicon show in the output as dcc (en) and dodson
        // (en).
        d.ecrire("dodson-nt.tsv", "lemme\tsens\nλόγος\ta word\nἄγω\tI lead\n");
        lexique = d / "lexique.bin";
        EnregistrerLexique(lex, lexique);
        texte = d.ecrire("texte.txt", kTexte);
    }
    Resultat lancerAvec(const std::vector<std::string>& arguments) {
        return shell(d, "PELVARO_LEXIQUE=" + entreGuillemets(lexique) + " " + commandeListe(arguments));
    }

    DossierTemporaire d;
    std::string lexique, texte;
};

}  // namespace

// a.tsv has a header, b.tsv is UTF-16 without one; meanings are taken from the given files in
// command order, then dcc, then dodson.
TEST_F(OutilSens, MeaningsComeFromTheFirstSourceThatHasThem) {
    const std::string a = d.ecrire("a.tsv", "lemme\tsens\nλέγω\tdire\n");
    const std::string b = d.ecrire("b.tsv", FichierUtf16(u"λέγω\tparler\nκαί\tet\n"));
    const Resultat r = lancerAvec({texte, "--lemmes", "--sens", "--glossaire", a, "--glossaire", b});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie,
              "lemme\tnombre\tformes\tstatut\tliste\tregroupe\tsens\tsource_sens\n"
              "ἄγω\t3\t1\tsûr\tἄγε\t\tI lead\tdodson (en)\n"
              "καί\t1\t1\tsûr\tκαὶ\t\tet\tb.tsv\n"
              "λέγω\t3\t2\tsûr\tλέγει, εἶπε\tεἶπον\tdire\ta.tsv\n"
              "λόγος\t1\t1\tsûr\tλόγους\t\tword\tdcc (en)\n"
              "ξυζ\t1\t1\tinconnu\tξυζ\t\t\t\n");
    // Without given files, a grouped headword's shipped meaning serves its row.
    const Resultat seul = lancerAvec({texte, "--lemmes", "--sens"});
    // λέγω has no dcc entry, but εἶπον, grouped under it, has said.
    EXPECT_NE(seul.sortie.find("λέγω\t3\t2\tsûr\tλέγει, εἶπε\tεἶπον\tsaid\tdcc (en)\n"), std::string::npos)
        << seul.sortie;
    // Without --sens the list is as it was.
    EXPECT_EQ(lancerAvec({texte, "--lemmes"}).sortie.find("sens"), std::string::npos);
}

TEST_F(OutilSens, SavedListAndWorkbookCarryTheMeanings) {
    const Resultat r = lancerAvec({texte, "--sens", "--enregistrer-lemmes", d / "l.txt"});
    ASSERT_EQ(r.code, 0) << r.erreurs;
    const std::string fichier = lireOctets(d / "l.txt");
    // The saved file is UTF-16 with CR LF row ends, and its columns put Statut after the form
    // list, unlike the printed list.
    EXPECT_NE(fichier.find(OctetsUtf16(u"Statut\tSens\tSource du sens\r\n")), std::string::npos);
    EXPECT_NE(fichier.find(OctetsUtf16(u"λόγος\t1\t1\tλόγους\tsûr\tword\tdcc (en)\r\n")), std::string::npos);
    EXPECT_NE(fichier.find(OctetsUtf16(u"ξυζ\t1\t1\tξυζ\tinconnu\t\t\r\n")), std::string::npos);

    const Resultat c = lancerAvec({texte, "--sens", "--lemmes", "--classeur", d / "l.xlsx"});
    ASSERT_EQ(c.code, 0) << c.erreurs;
    // On the second sheet the header is row 2 and rows 3 to 7 follow alphabetical order (ἄγω, καί,
    // λέγω, λόγος, ξυζ), so λόγος lands on row 6.
    auto feuille = cellules(partiesDuClasseur(d / "l.xlsx")["xl/worksheets/sheet2.xml"]);
    EXPECT_EQ(feuille["F2"].texte, "Sens");
    EXPECT_EQ(feuille["G2"].texte, "Source du sens");
    EXPECT_EQ(feuille["A6"].texte, "λόγος");
    EXPECT_EQ(feuille["F6"].texte, "word");
    EXPECT_EQ(feuille["G6"].texte, "dcc (en)");
    // A row with no meaning writes no Sens cell at all.
    EXPECT_EQ(feuille.count("F7"), 0u);  // ξυζ has none
}

TEST_F(OutilSens, RunningVocabularyCarriesTheMeanings) {
    const std::string lignes = d.ecrire("lignes.txt", "λέγει εἶπε\nλόγους λέγει ξυζ\n");
    const Resultat r = lancerAvec({lignes, "--lemmes", "--nouveaux-par", "lignes:1", "--sens"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie,
              "passage\tlemme\tnombre\ttotal\tstatut\tformes\tsens\tsource_sens\n"
              "1\tλέγω\t2\t3\tsûr\tλέγει, εἶπε\tsaid\tdcc (en)\n"
              "2\tλόγος\t1\t1\tsûr\tλόγους\tword\tdcc (en)\n"
              "2\tξυζ\t1\t1\tinconnu\tξυζ\t\t\n");
    // Without --sens the rows are as they were.
    EXPECT_EQ(lancerAvec({lignes, "--lemmes", "--nouveaux-par", "lignes:1"}).sortie.find("sens"), std::string::npos);

    // The sheet of the running vocabulary: a heading per unit, then its new headwords.
    const Resultat f = lancerAvec({lignes, "--lemmes", "--nouveaux-par", "lignes:1", "--fiche", d / "fiche.html"});
    ASSERT_EQ(f.code, 0) << f.erreurs;
    const std::string page = lireOctets(d / "fiche.html");
    std::vector<std::size_t> places;
    for (const char* t : {"<h2>1</h2>", "λέγω", "<h2>2</h2>", "λόγος", "ξυζ"}) places.push_back(page.find(t));
    EXPECT_EQ(std::count(places.begin(), places.end(), std::string::npos), 0) << page;
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << page;
    // Of the 3 lemmas on the sheet, ξυζ has no meaning.
    EXPECT_NE(page.find("3 lemmes, 2 avec un sens"), std::string::npos) << page;
}

TEST_F(OutilSens, BadGlossaryStopsTheRunBeforeAnythingIsWritten) {
    struct Cas {
        std::vector<std::string> arguments;
        int code;
        std::string message;
    };
    const std::string mauvais = d.ecrire("mauvais.tsv", "λέγω\tdire\nλόγος\n");
    const std::string bon = d.ecrire("bon.tsv", "λέγω\tdire\n");
    const Cas cas[] = {
        {{texte, "--lemmes", "--sens", "--glossaire", bon, "--glossaire", mauvais},
         1,
         "mauvais.tsv » : ligne 2, un lemme, une tabulation et un sens sont attendus"},
        {{texte, "--sens", "--glossaire", mauvais, "--enregistrer-lemmes", d / "sortie.txt"}, 1, "ligne 2"},
        {{texte, "--lemmes", "--sens", "--glossaire", d / "absent.tsv"}, 1, "absent.tsv"},
        {{texte, "--fiche", bon, "--glossaire", bon, "--ecraser"}, 2, "est lu par --glossaire"},
        {{texte, "--sens"}, 2, "--sens et --glossaire accompagnent"},
        {{texte, "--connus-base", "trois", "--lemmes"}, 2, "--connus-base"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.message);
        const Resultat r = lancerAvec(c.arguments);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.erreurs.find(c.message), std::string::npos) << r.erreurs;
        EXPECT_EQ(r.sortie, "");
        // No case creates the save file, including the one whose target is sortie.txt.
        EXPECT_FALSE(std::filesystem::exists(d / "sortie.txt"));
        EXPECT_EQ(lireOctets(bon), "λέγω\tdire\n");
    }
}

TEST_F(OutilSens, CoreVocabularyIsLeftOutByRank) {
    struct Cas {
        std::vector<std::string> options;
        std::vector<std::string> lemmes;
    };
    const std::string connus = d.ecrire("connus.txt", "ἄγω\n");
    // Ranks follow dcc-noyau: 1 καί, 2 εἶπον, 3 λόγος, 4 ὁ; tout leaves out every dcc headword,
    // and --connus adds ἄγω.
    const Cas cas[] = {
        {{"--connus-base", "0"}, {"ἄγω", "καί", "λέγω", "λόγος", "ξυζ"}},
        {{"--connus-base", "1"}, {"ἄγω", "λέγω", "λόγος", "ξυζ"}},
        // εἶπον, known, is grouped under λέγω: the row's headword is not in the list.
        {{"--connus-base", "3"}, {"ἄγω", "λέγω", "ξυζ"}},
        {{"--connus-base", "tout", "--connus", connus}, {"λέγω", "ξυζ"}},
    };
    for (const Cas& c : cas) {
        std::vector<std::string> arguments = {texte, "--lemmes"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Resultat r = lancerAvec(arguments);
        ASSERT_EQ(r.code, 0) << r.erreurs;
        std::vector<std::string> lemmes;
        // Each row's first field after the header is taken as its lemma.
        for (std::size_t debut = r.sortie.find('\n') + 1; debut < r.sortie.size();
             debut = r.sortie.find('\n', debut) + 1)
            lemmes.push_back(r.sortie.substr(debut, r.sortie.find('\t', debut) - debut));
        EXPECT_EQ(lemmes, c.lemmes) << c.options[1];
    }
}

TEST_F(OutilSens, SheetIsOneEscapedPageInTheListOrder) {
    const std::string g = d.ecrire("g.tsv", "λέγω\tdire <b>&</b>\n");
    // --connus-base 1 leaves out καί, and frequency order puts ἄγω and λέγω (3 each) before λόγος
    // and ξυζ (1 each).
    const Resultat r = lancerAvec({texte, "--fiche", d / "fiche.html", "--glossaire", g, "--reference", "Essai <i>",
                                   "--ordre", "frequences", "--connus-base", "1"});
    ASSERT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie, "");
    const std::string page = lireOctets(d / "fiche.html");
    EXPECT_NE(page.find("<h1>Essai &lt;i&gt;</h1>"), std::string::npos);
    // ἄγω (dodson), λέγω (g.tsv) and λόγος (dcc) have meanings; ξυζ has none.
    EXPECT_NE(page.find("4 lemmes, 3 avec un sens"), std::string::npos);
    // The glossary's markup is escaped into text, as the reference in the title is.
    EXPECT_NE(page.find("<td>dire &lt;b&gt;&amp;&lt;/b&gt;</td><td class=\"source\">g.tsv</td>"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_NE(page.find("@page { size: A4"), std::string::npos);
    EXPECT_NE(page.find("page-break-inside: avoid"), std::string::npos);
    // Rows in the list's order (by count), καί left out.
    std::vector<std::size_t> places;
    for (const char* l : {">ἄγω<", ">λέγω<", ">λόγος<", ">ξυζ<"}) places.push_back(page.find(l));
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end()));
    EXPECT_EQ(places.back() == std::string::npos, false);
    EXPECT_EQ(page.find(">καί<"), std::string::npos);
    EXPECT_EQ(page.find("http"), std::string::npos);  // nothing fetched
}
