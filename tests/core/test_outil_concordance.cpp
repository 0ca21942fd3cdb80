// pelvaro-liste --concordance, run as a user would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "lancer_outil.h"

namespace {

// Header row of every concordance: six tab-separated columns. It is printed even when nothing
// matches, so each expected output below begins with it.
const std::string kEntete = "Fichier\tLigne\tAvant\tForme\tAprès\tPassage\n";

}  // namespace

// The files are given as b then a, and the records follow that order rather than the order of
// names.
TEST(OutilConcordance, LinesOfSeveralFilesInTheOrderGiven) {
    DossierTemporaire d;
    // This text is UTF-16 with a CRLF line end and a tab. Both come out below as single spaces in
    // the contexts.
    const std::string a = d.ecrire("a.txt", FichierUtf16(u"Λόγος ἐν\r\nἀρχῇ\tὁ λόγος,"));
    const std::string b = d.ecrire("b.txt", "λόγον\nλέγει λόγος");  // UTF-8 without mark
    // The pattern matches both λόγον and λόγος, and the capital Λόγος too, as the expected records
    // show.
    Resultat r = lancer(d, {b, a, "--concordance", "lo/go*"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie, kEntete + b + "\t1\t\tλόγον\t λέγει λόγος\t1\n" +  //
                            b + "\t2\tλόγον λέγει \tλόγος\t\t2\n" +        // never runs into the next file
                            a + "\t1\t\tΛόγος\t ἐν ἀρχῇ ὁ λόγος,\t1\n" +   //
                            a + "\t2\tΛόγος ἐν ἀρχῇ ὁ \tλόγος\t,\t2\n");
    EXPECT_EQ(r.erreurs, "");

    // Exact mode tells the capital apart; the width cuts both sides.
    r = lancer(d, {a, "--concordance", "λόγος", "--exacte", "--largeur", "3"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie, kEntete + a + "\t2\t ὁ \tλόγος\t,\t2\n");  // the tab is one space

    // "*" lists every occurrence; the file is written as it was given.
    d.ecrire("c.txt", "α β");
    // The tool runs through the shell from inside the folder, so the file is named by the relative
    // "c.txt". The quotes keep the shell from expanding "*" into file names.
    const std::string commande = "cd " + entreGuillemets(d.chemin().string()) + " && " +
                                 entreGuillemets(PELVARO_LISTE) + " c.txt --concordance '*' >out";
    ASSERT_EQ(std::system(commande.c_str()), 0);
    EXPECT_EQ(lireOctets(d / "out"), kEntete + "c.txt\t1\t\tα\t β\t1\nc.txt\t1\tα \tβ\t\t1\n");
}

// When no form matches, the exit code is 0 and nothing goes to standard error.
TEST(OutilConcordance, NoMatchGivesTheHeaderAlone) {
    DossierTemporaire d;
    const std::string a = d.ecrire("a.txt", FichierUtf16(u"ὁ λόγος"));
    const Resultat r = lancer(d, {a, "--concordance", "anqrwp*"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.sortie, kEntete);
    EXPECT_EQ(r.erreurs, "");
}

// Usage mistakes exit with 2 and print nothing; a missing file exits with 1. Each message is
// checked only as a substring of standard error.
TEST(OutilConcordance, UsageAndFileErrors) {
    DossierTemporaire d;
    const std::string a = d.ecrire("a.txt", "λόγος");
    struct Cas {
        const char* nom;
        std::vector<std::string> arguments;
        int code;
        const char* message;
    };
    const Cas cas[] = {
        {"motif vide", {a, "--concordance", ""}, 2, "ne contient ni lettre ni joker"},
        {"motif sans lettre", {a, "--concordance", "//"}, 2, "le motif « // » ne contient ni lettre ni joker"},
        {"latin en mode exact", {a, "--concordance", "logos", "--exacte"}, 2, "ni lettre ni joker"},
        {"motif manquant", {a, "--concordance"}, 2, "erreur d'utilisation"},
        {"largeur sans concordance", {a, "--largeur", "10"}, 2, "erreur d'utilisation"},
        {"exacte sans concordance", {a, "--exacte"}, 2, "erreur d'utilisation"},
        {"largeur non numérique", {a, "--concordance", "*", "--largeur", "dix"}, 2, "erreur d'utilisation"},
        {"largeur négative", {a, "--concordance", "*", "--largeur", "-1"}, 2, "erreur d'utilisation"},
        {"avec --formes", {a, "--concordance", "*", "--formes", d / "f.xls"}, 2, "erreur d'utilisation"},
        {"fichier absent", {d / "absent.txt", "--concordance", "*"}, 1, "n'existe pas"},
    };
    for (const auto& c : cas) {
        const Resultat r = lancer(d, c.arguments);
        EXPECT_EQ(r.code, c.code) << c.nom;
        EXPECT_NE(r.erreurs.find(c.message), std::string::npos) << c.nom << ": " << r.erreurs;
        // Standard output is checked only for the usage cases; the missing-file case gets just its
        // code and message checked.
        if (c.code == 2) {
            EXPECT_EQ(r.sortie, "") << c.nom;
        }
    }
    // The --formes target of the refused command line is never created.
    EXPECT_FALSE(std::filesystem::exists(d / "f.xls"));

    // A file that cannot be opened is known before anything is printed, wherever it stands;
    // a folder as well.
    for (const std::vector<std::string>& fichiers :
         {std::vector<std::string>{a, d / "absent.txt"}, {a, d.chemin().string()}, {d / "absent.txt", a}}) {
        // The three lists cover a readable file before a missing one, a folder, and the missing
        // one first. Every case gives code 1 and empty output, so all files are opened before any
        // record is written.
        std::vector<std::string> arguments = fichiers;
        arguments.insert(arguments.end(), {"--concordance", "*"});
        const Resultat r = lancer(d, arguments);
        EXPECT_EQ(r.code, 1) << fichiers[1];
        EXPECT_EQ(r.sortie, "") << fichiers[1];
        // rfind with position 0 tests that standard error starts with this prefix.
        EXPECT_EQ(r.erreurs.rfind("pelvaro-liste : Impossible d'ouvrir le fichier « ", 0), 0u) << r.erreurs;
    }
}

namespace {

// Wraps a body in a TEI document. Its cRefPattern maps a reference "x.y" to the l numbered y
// inside the div numbered x, which is where the Passage values such as 1.2 come from. The body
// starts on the fourth line of the file.
std::string edition(const std::string& corps) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TEI xmlns=\"http://www.tei-c.org/ns/1.0\"><teiHeader>"
           "<encodingDesc><refsDecl><cRefPattern n=\"line\" matchPattern=\"(\\w+).(\\w+)\" replacementPattern="
           "\"#xpath(/tei:TEI/tei:text/tei:body/tei:div/tei:div[@n='$1']//tei:l[@n='$2'])\"/></refsDecl>"
           "</encodingDesc></teiHeader>\n<text><body><div type=\"edition\" n=\"urn:x\">\n" +
           corps + "\n</div></body></text></TEI>\n";
}

}  // namespace

// A TEI edition: its text as read, each line citing its unit; --texte-brut reads the XML.
TEST(OutilConcordance, EditionsCiteTheirUnits) {
    DossierTemporaire d;
    const std::string a = d.ecrire(
        "a.xml", edition("<div n=\"1\"><sp><speaker>Λόγος</speaker><l n=\"1\">ὁ λόγος</l>\n<l n=\"2\">λό<lb break=\"no\"/>γος "
                         "<note>λόγος</note></l></sp></div><div n=\"2\"><l n=\"7\">καὶ λόγος</l></div>"));
    // The speaker's label and the note are not part of the read text. lb with break="no" joins λό
    // and γος into one λόγος on the second line. Lines are numbered 1 to 3 in reading order, while
    // their passages cite 1.1, 1.2 and 2.7.
    Resultat r = lancer(d, {a, "--concordance", "logos"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie, kEntete + a + "\t1\tὁ \tλόγος\t λόγος καὶ λόγος\t1.1\n" +  //
                            a + "\t2\tὁ λόγος \tλόγος\t καὶ λόγος\t1.2\n" +          //
                            a + "\t3\tὁ λόγος λόγος καὶ \tλόγος\t\t2.7\n");
    // With --texte-brut the file is read as plain text, so the speaker's label is found as written
    // and no unit citation appears.
    r = lancer(d, {a, "--concordance", "logos", "--texte-brut"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_NE(r.sortie.find("\tΛόγος\t"), std::string::npos);  // the speaker's label, as the file has it
    EXPECT_EQ(r.sortie.find("\t1.1\n"), std::string::npos);

    // Malformed XML is known before any line is printed, wherever the edition stands.
    const std::string b = d.ecrire("b.xml", edition("<l n=\"1\">λόγος</p>"));
    // The broken edition is tried alone and after a readable one. In both cases the run exits with
    // 1 and prints no record.
    for (const std::vector<std::string>& fichiers : {std::vector<std::string>{b}, {a, b}}) {
        std::vector<std::string> arguments = fichiers;
        arguments.insert(arguments.end(), {"--concordance", "*"});
        r = lancer(d, arguments);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.sortie, "");
        EXPECT_NE(r.erreurs.find("Impossible de lire le fichier « " + b + " » : XML invalide, ligne 4, colonne 17 : "),
                  std::string::npos)
            << r.erreurs;
        // Cutting the concordance options leaves a plain list of the same files, which must fail
        // on the same XML.
        arguments.resize(fichiers.size());  // the list as well
        r = lancer(d, arguments);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.sortie, "");
        EXPECT_NE(r.erreurs.find("la balise fermante ne correspond pas"), std::string::npos) << r.erreurs;
    }
}

// The list of an edition is the list of the text it yields, byte for byte.
TEST(OutilConcordance, AnEditionsListIsThatOfItsText) {
    // Read as an edition, ἄν and δρα join into ἄνδρα, the note is dropped and the choice keeps the
    // corr reading Μοῦσαι. That is exactly what t.txt holds.
    DossierTemporaire d;
    const std::string a = d.ecrire("a.xml", edition("<div n=\"1\"><p>ἄν<hi>δρα</hi> μοι <note>σχόλιον</note>ἔννεπε "
                                                    "<choice><sic>Μοῦσα</sic><corr>Μοῦσαι</corr></choice></p></div>"));
    const std::string t = d.ecrire("t.txt", "ἄνδρα μοι ἔννεπε Μοῦσαι");
    for (const char* ordre : {"alphabetique", "frequences"}) {
        const Resultat tei = lancer(d, {a, "--ordre", ordre});
        const Resultat texte = lancer(d, {t, "--ordre", ordre});
        EXPECT_EQ(tei.code, 0) << tei.erreurs;
        EXPECT_EQ(tei.sortie, texte.sortie);
        // Neither ordering of the list shows the note's word.
        EXPECT_EQ(tei.sortie.find("σχόλιον"), std::string::npos);
    }
}
