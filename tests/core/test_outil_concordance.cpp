// pelvaro-liste --concordance, run as a user would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "lancer_outil.h"

namespace {

const std::string kEntete = "Fichier\tLigne\tAvant\tForme\tAprès\n";

}  // namespace

TEST(OutilConcordance, LinesOfSeveralFilesInTheOrderGiven) {
    DossierTemporaire d;
    const std::string a = d.ecrire("a.txt", FichierUtf16(u"Λόγος ἐν\r\nἀρχῇ\tὁ λόγος,"));
    const std::string b = d.ecrire("b.txt", "λόγον\nλέγει λόγος");  // UTF-8 without mark
    Resultat r = lancer(d, {b, a, "--concordance", "lo/go*"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie, kEntete + b + "\t1\t\tλόγον\t λέγει λόγος\n" +  //
                            b + "\t2\tλόγον λέγει \tλόγος\t\n" +        // never runs into the next file
                            a + "\t1\t\tΛόγος\t ἐν ἀρχῇ ὁ λόγος,\n" +   //
                            a + "\t2\tΛόγος ἐν ἀρχῇ ὁ \tλόγος\t,\n");
    EXPECT_EQ(r.erreurs, "");

    // Exact mode tells the capital apart; the width cuts both sides.
    r = lancer(d, {a, "--concordance", "λόγος", "--exacte", "--largeur", "3"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie, kEntete + a + "\t2\t ὁ \tλόγος\t,\n");  // the tab is one space

    // "*" lists every occurrence; the file is written as it was given.
    d.ecrire("c.txt", "α β");
    const std::string commande = "cd " + entreGuillemets(d.chemin().string()) + " && " +
                                 entreGuillemets(PELVARO_LISTE) + " c.txt --concordance '*' >out";
    ASSERT_EQ(std::system(commande.c_str()), 0);
    EXPECT_EQ(lireOctets(d / "out"), kEntete + "c.txt\t1\t\tα\t β\nc.txt\t1\tα \tβ\t\n");
}

TEST(OutilConcordance, NoMatchGivesTheHeaderAlone) {
    DossierTemporaire d;
    const std::string a = d.ecrire("a.txt", FichierUtf16(u"ὁ λόγος"));
    const Resultat r = lancer(d, {a, "--concordance", "anqrwp*"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.sortie, kEntete);
    EXPECT_EQ(r.erreurs, "");
}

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
        if (c.code == 2) {
            EXPECT_EQ(r.sortie, "") << c.nom;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(d / "f.xls"));

    // A file that cannot be opened is known before anything is printed, wherever it stands;
    // a folder as well.
    for (const std::vector<std::string>& fichiers :
         {std::vector<std::string>{a, d / "absent.txt"}, {a, d.chemin().string()}, {d / "absent.txt", a}}) {
        std::vector<std::string> arguments = fichiers;
        arguments.insert(arguments.end(), {"--concordance", "*"});
        const Resultat r = lancer(d, arguments);
        EXPECT_EQ(r.code, 1) << fichiers[1];
        EXPECT_EQ(r.sortie, "") << fichiers[1];
        EXPECT_EQ(r.erreurs.rfind("pelvaro-liste : Impossible d'ouvrir le fichier « ", 0), 0u) << r.erreurs;
    }
}
