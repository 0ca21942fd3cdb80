// pelvaro-liste with the guesser and the groups beside the lexicon, run as a user would run it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lancer_outil.h"
#include "lexique/devineur.h"
#include "lexique/lexique.h"

using namespace pelvaro;

namespace {

// Fixture that builds a binary lexicon and a guesser from the same six rows. It writes them with a
// groups table into one temporary folder, plus a text to list.
class OutilDevineur : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<LigneSource> lignes = {
            {u"λόγου", u"λόγος", 5, 0}, {u"νόμου", u"νόμος", 3, 0}, {u"ἵππου", u"ἵππος", 2, 0},
            {u"δῆμος", u"δῆμος", 4, 0}, {u"εἶπε", u"εἶπον", 5, 0},  {u"λέγει", u"λέγω", 10, 0},
        };
        // Only the lexicon's path is handed to the tool. The guesser and groups table sit beside
        // it under the names the expected outputs rely on.
        lexique = d / "lexique.bin";
        EnregistrerLexique(Lexique::Construire(lignes), lexique);
        EnregistrerDevineur(Devineur::Construire(lignes), d / "devineur.bin");
        d.ecrire("regroupements.tsv", "entree\tregroupee_sous\ttype\nεἶπον\tλέγω\ttemps supplétif\n");
        // δήμου is no form in the rows, so its lemma can only come from the guesser. ψψψ matches
        // nothing at all.
        texte = d.ecrire("texte.txt", "εἶπε λέγει δήμου δήμου λόγου ψψψ");
    }
    Resultat lancerAvec(const std::vector<std::string>& arguments) {
        // Runs through the shell so that PELVARO_LEXIQUE points at this fixture's lexicon.
        return shell(d, "PELVARO_LEXIQUE=" + entreGuillemets(lexique) + " " + commandeListe(arguments));
    }

    DossierTemporaire d;
    std::string lexique, texte;
};

}  // namespace

TEST_F(OutilDevineur, GuessedAndGroupedByDefault) {
    // εἶπε has lemma εἶπον, which the table groups under λέγω, so λέγω counts 2 occurrences of 2
    // forms and names εἶπον in the last column. The tie at 2 lists δῆμος before λέγω.
    Resultat r = lancerAvec({texte, "--lemmes", "--ordre", "frequences"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie,
              "lemme\tnombre\tformes\tstatut\tliste\tregroupe\n"
              "δῆμος\t2\t1\tdeviné\tδήμου\t\n"
              "λέγω\t2\t2\tsûr\tεἶπε, λέγει\tεἶπον\n"
              "λόγος\t1\t1\tsûr\tλόγου\t\n"
              "ψψψ\t1\t1\tinconnu\tψψψ\t\n");
    // The lemma column shows λέγω after grouping, while the entree column keeps the lexicon's
    // εἶπον.
    r = lancerAvec({texte, "--formes-lemmes", "--ordre", "frequences"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie,
              "forme\tnombre\tlemme\tstatut\tentree\n"
              "δήμου\t2\tδῆμος\tdeviné\tδῆμος\n"
              "εἶπε\t1\tλέγω\tsûr\tεἶπον\n"
              "λέγει\t1\tλέγω\tsûr\tλέγω\n"
              "λόγου\t1\tλόγος\tsûr\tλόγος\n"
              "ψψψ\t1\t\tinconnu\t\n");
    // Without grouping, εἶπον and λέγω each stand alone with one occurrence.
    r = lancerAvec({texte, "--lemmes", "--sans-regroupement"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_NE(r.sortie.find("\nεἶπον\t1\t1\tsûr\tεἶπε\t\nλέγω\t1\t1\tsûr\tλέγει\t\n"), std::string::npos) << r.sortie;
}

TEST_F(OutilDevineur, UserGroupsAndTheirMistakes) {
    // A user table with a comment line and no header row. It groups even a guessed lemma: δῆμος
    // goes under λαός.
    const std::string miens = d.ecrire("miens.tsv", "# les miens\nδῆμος\tλαός\tx\n");
    Resultat r = lancerAvec({texte, "--lemmes", "--regroupements", miens});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_NE(r.sortie.find("\nλαός\t2\t1\tdeviné\tδήμου\tδῆμος\n"), std::string::npos) << r.sortie;
    EXPECT_NE(r.sortie.find("\tεἶπον\n"), std::string::npos) << r.sortie;  // the shipped rows stay

    struct Cas {
        std::string contenu, message;
    };
    // The cases are a row with one column, a chain inside the user table, and a chain that goes
    // through the shipped table's εἶπον → λέγω.
    const Cas cas[] = {
        {"δῆμος\tλαός\tx\nλόγος\n", "ligne 2, trois colonnes"},
        {"λαός\tδῆμος\tx\nδῆμος\tπόλις\tx\n", "ligne 1, « δῆμος » est elle-même regroupée sous « πόλις »"},
        {"φημί\tεἶπον\tx\n", "ligne 1, « εἶπον » est elle-même regroupée sous « λέγω »"},  // across both tables
    };
    const std::string cible = d / "lemmes.xls";
    // Each bad table is tried with the printed list and with a saved one. Either way the run exits
    // with 1, prints nothing and leaves the target uncreated.
    for (const Cas& c : cas) {
        const std::string f = d.ecrire("mauvais.tsv", c.contenu);
        for (const std::string sortie : {"--lemmes", "--enregistrer-lemmes"}) {
            std::vector<std::string> arguments{texte, sortie};
            if (sortie == "--enregistrer-lemmes") arguments.push_back(cible);
            arguments.insert(arguments.end(), {"--regroupements", f});
            r = lancerAvec(arguments);
            EXPECT_EQ(r.code, 1) << c.contenu;
            EXPECT_EQ(r.sortie, "");
            EXPECT_NE(r.erreurs.find("Regroupements « " + f + " » : " + c.message), std::string::npos) << r.erreurs;
            EXPECT_FALSE(std::filesystem::exists(cible));
        }
    }
    // --regroupements without --lemmes is a usage error.
    r = lancerAvec({texte, "--regroupements", miens});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.erreurs.find("accompagnent --lemmes"), std::string::npos) << r.erreurs;
    // --regroupements together with --sans-regroupement also gives code 2.
    r = lancerAvec({texte, "--lemmes", "--regroupements", miens, "--sans-regroupement"});
    EXPECT_EQ(r.code, 2);
}
