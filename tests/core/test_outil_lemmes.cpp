// pelvaro-liste's lemma options, run as a user would run them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/table_vocabulaire.h"
#include "export/listes.h"
#include "lancer_outil.h"
#include "lexique/devineur.h"
#include "lexique/lemmatiseur.h"
#include "lexique/lexique.h"
#include "lexique/normalisation.h"
#include "lexique/table_lemmes.h"

using namespace pelvaro;

namespace {

// Eleven occurrences: λέγει twice and ἔλεγε make λέγω 3 over 2 forms, ξυζ three times has no entry
// and stays inconnu, and καὶ with its grave accent and the capitalised Καί both reach καί, which
// is what gives the expected rows below their counts.
const char* const kTexte = "λέγει λέγει ἔλεγε λόγους λόγος καὶ Καί ξυζ ξυζ ξυζ εἶπε";

// A small lexicon written where PELVARO_LEXIQUE points, so that the outputs are known exactly.
class OutilLemmes : public ::testing::Test {
protected:
    void SetUp() override {
        // εἶπε is the one form given two lemmas; the lists show it under εἶπον, whose third field
        // (5) is larger than λέγω's (3), with the status ambigu rather than sûr.
        const Lexique lex = Lexique::Construire({
            {u"λέγει", u"λέγω", 10, 0},
            {u"ἔλεγε", u"λέγω", 4, 0},
            {u"εἶπε", u"εἶπον", 5, 0},
            {u"εἶπε", u"λέγω", 3, 0},
            {u"λόγους", u"λόγος", 1, 0},
            {u"λόγος", u"λόγος", 2, 0},
            {u"καί", u"καί", 100, 0},
        });
        // Only lexique.bin goes into the temporary folder, with no devineur.bin or
        // regroupements.tsv beside it, which ALexiconWithoutItsCompanionsIsReported relies on.
        lexique = d / "lexique.bin";
        EnregistrerLexique(lex, lexique);
        texte = d.ecrire("texte.txt", kTexte);
    }
    // Every run points PELVARO_LEXIQUE at the fixture's lexicon, so the tool reads these seven
    // entries rather than the lexicon found beside the program.
    Resultat lancerAvec(const std::vector<std::string>& arguments) {
        return shell(d, "PELVARO_LEXIQUE=" + entreGuillemets(lexique) + " " + commandeListe(arguments));
    }

    DossierTemporaire d;
    std::string lexique, texte;
};

}  // namespace

TEST_F(OutilLemmes, LemmaListInEachOrder) {
    struct Cas {
        std::string ordre;
        std::string attendu;
    };
    const std::string entete = "lemme\tnombre\tformes\tstatut\tliste\tregroupe\n";
    const std::string kai = "καί\t2\t2\tsûr\tΚαί, καὶ\t\n", eipon = "εἶπον\t1\t1\tambigu\tεἶπε\t\n",
                      lego = "λέγω\t3\t2\tsûr\tλέγει, ἔλεγε\t\n", logos = "λόγος\t2\t2\tsûr\tλόγος, λόγους\t\n",
                      xyz = "ξυζ\t3\t1\tinconnu\tξυζ\t\n";
    // In frequency order the ties at 3 (λέγω, ξυζ) and at 2 (καί, λόγος) come out in alphabetical
    // order.
    const Cas cas[] = {
        {"alphabetique", entete + eipon + kai + lego + logos + xyz},
        {"frequences", entete + lego + xyz + kai + logos + eipon},
        {"a-tergo", entete + xyz + kai + eipon + logos + lego},  // ζ ι ν ς ω
    };
    for (const Cas& c : cas) {
        const Resultat r = lancerAvec({texte, "--lemmes", "--ordre", c.ordre});
        EXPECT_EQ(r.code, 0) << r.erreurs;
        EXPECT_EQ(r.sortie, c.attendu) << c.ordre;
    }
}

TEST_F(OutilLemmes, FormsWithTheirHeadwords) {
    // Forms of count 1 follow in alphabetical order, with Καί before καὶ; the unknown ξυζ leaves
    // its lemme and entree columns empty.
    const Resultat r = lancerAvec({texte, "--formes-lemmes", "--ordre", "frequences"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie,
              "forme\tnombre\tlemme\tstatut\tentree\n"
              "ξυζ\t3\t\tinconnu\t\n"
              "λέγει\t2\tλέγω\tsûr\tλέγω\n"
              "εἶπε\t1\tεἶπον\tambigu\tεἶπον\n"
              "ἔλεγε\t1\tλέγω\tsûr\tλέγω\n"
              "Καί\t1\tκαί\tsûr\tκαί\n"
              "καὶ\t1\tκαί\tsûr\tκαί\n"
              "λόγος\t1\tλόγος\tsûr\tλόγος\n"
              "λόγους\t1\tλόγος\tsûr\tλόγος\n");
}

TEST_F(OutilLemmes, SavedListAndTheOverwriteRule) {
    const std::string cible = d / "lemmes.xls";
    Resultat r = lancerAvec({texte, "--enregistrer-lemmes", cible, "--reference", "Essai", "--connus",
                             d.ecrire("connus.txt", "# déjà appris\nλόγους\n")});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie, "");  // the saved list replaces the printed one
    // The expected file is built in-process from the same text and lexicon, so the tool's output
    // is compared byte for byte.
    TableLemmes attendue = ConstruireTableLemmes(ConstruireTable(ExtraireOccurrences(Utf16De(kTexte))),
                                                 Lemmatiseur(std::make_shared<const Lexique>(Lexique::Charger(lexique))));
    MotsConnus connus;
    connus.ajouter(u"λόγος");
    // The known-words file names the form λόγους, yet the expected table masks the lemma λόγος, so
    // a known form is expected to hide its whole lemma; the line starting with # is not read as a
    // word.
    attendue.masquer(connus);
    SortieMemoire m;
    EcrireListeLemmes(attendue, u"Essai", m);
    EXPECT_EQ(lireOctets(cible), m.contenu);

    // The target now exists: without --ecraser the run exits with 1 and leaves the first file's
    // bytes untouched.
    r = lancerAvec({texte, "--enregistrer-lemmes", cible});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.erreurs.find("existe déjà ; ajoutez --ecraser"), std::string::npos) << r.erreurs;
    EXPECT_EQ(lireOctets(cible), m.contenu);
    // The content changes because this run has neither --reference nor --connus.
    r = lancerAvec({texte, "--enregistrer-lemmes", cible, "--ecraser"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_NE(lireOctets(cible), m.contenu);
    // Two outputs naming the same path are refused as a usage error (2), even with --ecraser.
    r = lancerAvec({texte, "--enregistrer-lemmes", cible, "--formes", cible, "--ecraser"});
    EXPECT_EQ(r.code, 2) << r.erreurs;
}

TEST_F(OutilLemmes, PersonalLexiconWinsAndBadLinesStopTheRun) {
    // The file is UTF-16 with a header row and a comment row; its single row moves εἶπε from εἶπον
    // to λέγω.
    const std::string perso = d.ecrire("perso.tsv", FichierUtf16(u"forme\tlemme\n# mes choix\nεἶπε\tλέγω\n"));
    // λέγω now has 4 occurrences over 3 forms (λέγει 2, ἔλεγε 1, εἶπε 1), and εἶπον has no form
    // left.
    Resultat r = lancerAvec({texte, "--lemmes", "--lexique", perso});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    // The row takes the weakest status of its forms: sûr, from λέγει.
    EXPECT_NE(r.sortie.find("\nλέγω\t4\t3\tsûr\tλέγει, εἶπε, ἔλεγε\t\n"), std::string::npos) << r.sortie;
    EXPECT_EQ(r.sortie.find("εἶπον"), std::string::npos) << r.sortie;
    r = lancerAvec({texte, "--formes-lemmes", "--lexique", perso});
    EXPECT_NE(r.sortie.find("\nεἶπε\t1\tλέγω\tpersonnel\tλέγω\n"), std::string::npos) << r.sortie;

    // The second row has a space where a tab is needed; this file has no header, so its first row
    // counts as data.
    const std::string mauvais = d.ecrire("mauvais.tsv", "εἶπε\tλέγω\nλόγους λόγος\n");
    const std::string cible = d / "lemmes.xls";
    // The run exits with 1, prints nothing and creates no file, so the personal lexicon is read
    // and checked before anything is written.
    r = lancerAvec({texte, "--enregistrer-lemmes", cible, "--lexique", mauvais});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.sortie, "");
    EXPECT_NE(r.erreurs.find("Lexique personnel « " + mauvais + " » : ligne 2"), std::string::npos) << r.erreurs;
    EXPECT_FALSE(std::filesystem::exists(cible));
}

TEST_F(OutilLemmes, KnownWordsAndCoverage) {
    // καί is masked although λέγω and ξυζ occur more often in this text, so "frequent" is not this
    // text's count; καί's lexicon entry carries 100.
    Resultat r = lancerAvec({texte, "--lemmes", "--masquer-frequents", "1", "--connus",
                             d.ecrire("connus.txt", "ξυζ\nλέγει\n")});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    // καί (the commonest), ξυζ, and λέγω through its form λέγει are left out.
    EXPECT_EQ(r.sortie, "lemme\tnombre\tformes\tstatut\tliste\tregroupe\nεἶπον\t1\t1\tambigu\tεἶπε\t\nλόγος\t2\t2\tsûr\tλόγος, λόγους\t\n");
    // Worked figures: lemmas λέγω, εἶπον, λόγος and καί make 4 (ξυζ is an unknown form, not a
    // lemma); masking καί leaves 11 − 2 = 9 occurrences, unknown ξυζ included, and 9 / 11 gives
    // 81.82 %.
    r = lancerAvec({texte, "--statistiques", "--masquer-frequents", "1"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    // Only the lemma figures are compared; the figures printed before them start the output.
    const std::string chiffres = r.sortie.substr(r.sortie.find("Lemmes\t"));
    EXPECT_EQ(chiffres,
              "Lemmes\t4\nFormes inconnues\t1\nLemmes masqués\t1\n"
              "Occurrences couvertes par les lemmes restants\t9\n"
              "Occurrences couvertes par les lemmes restants (%)\t81.82\n");
}

TEST_F(OutilLemmes, UsageAndMissingLexicon) {
    struct Cas {
        std::vector<std::string> arguments;
        int code;
        std::string message;
    };
    const Cas cas[] = {
        {{texte, "--lexique", texte}, 2, "accompagnent --lemmes"},
        {{texte, "--lemmes", "--formes-lemmes"}, 2, "erreur d'utilisation"},
        {{texte, "--lemmes", "--concordance", "λογ*"}, 2, "erreur d'utilisation"},
        {{texte, "--lemmes", "--masquer-frequents", "-3"}, 2, "erreur d'utilisation"},
        {{texte, "--lemmes", "--connus", d / "absent.txt"}, 1, "absent.txt"},
    };
    for (const Cas& c : cas) {
        const Resultat r = lancerAvec(c.arguments);
        EXPECT_EQ(r.code, c.code) << r.erreurs;
        EXPECT_NE(r.erreurs.find(c.message), std::string::npos) << r.erreurs;
    }
    // A PELVARO_LEXIQUE that names no file is an error (1), not a fall-back to the lexicon beside
    // the program.
    const Resultat r = shell(d, "PELVARO_LEXIQUE=" + entreGuillemets(d / "nulle-part.bin") + " " +
                                    commandeListe({texte, "--lemmes"}));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.erreurs.find("Impossible de lire le lexique « " + d / "nulle-part.bin" + " »"), std::string::npos)
        << r.erreurs;
}

// The shipped lexicon, found beside the program as in the build tree and once installed.
TEST(OutilLemmesLivre, FindsTheShippedLexicon) {
    DossierTemporaire d;
    const std::string texte = d.ecrire("t.txt", "λέγει λόγους ἀνθρώπων καὶ");
    // unset removes any PELVARO_LEXIQUE inherited from the test's environment, so the lookup
    // beside the program is the one tested; ἀνθρώπων is not in the fixture's lexicon.
    const Resultat r = shell(d, "unset PELVARO_LEXIQUE; " + commandeListe({texte, "--formes-lemmes"}));
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie,
              "forme\tnombre\tlemme\tstatut\tentree\n"
              "ἀνθρώπων\t1\tἄνθρωπος\tsûr\tἄνθρωπος\n"
              "καὶ\t1\tκαί\tsûr\tκαί\n"
              "λέγει\t1\tλέγω\tsûr\tλέγω\n"
              "λόγους\t1\tλόγος\tsûr\tλόγος\n");
}

// A user's table is UTF-8 or has a mark: one invalid byte is an error naming its line, for each
// of the three tables, before anything is printed.
TEST_F(OutilLemmes, AnInvalidByteInAUserTableNamesItsLine) {
    // In each table the bad byte is on the third row, after a comment row, so comment rows count
    // when the error names its row.
    const std::pair<std::string, std::string> cas[] = {
        {"--connus", "λέγει\n# appris\nξ\xFFυ\n"},
        {"--lexique", "εἶπε\tλέγω\n# mes choix\nλόγος\tλό\xFFγος\n"},
        {"--regroupements", "φημί\tλέγω\tx\n# les miens\nα\xFF\tβ\tx\n"},
    };
    for (const auto& [option, contenu] : cas) {
        const std::string table = d.ecrire("table.tsv", contenu);
        const Resultat r = lancerAvec({texte, "--lemmes", option, table});
        EXPECT_EQ(r.code, 1) << option;
        EXPECT_EQ(r.sortie, "") << option;
        EXPECT_NE(r.erreurs.find("« " + table + " » : ligne 3, ce n'est pas de l'UTF-8 valide"), std::string::npos)
            << option << ": " << r.erreurs;
    }
}

// Headwords reach the terminal: the user's may hold no control (an error naming the line), and
// whatever the lexicon holds is printed escaped, as the concordance prints its fields.
TEST_F(OutilLemmes, HeadwordsCarryNoControl) {
    // Each headword holds an escape, a BEL, a NUL or a two-byte C1 control; the NUL case gives its
    // size, 36 bytes, because the const char* constructor would stop at the NUL.
    const std::pair<std::string, std::string> refus[] = {
        {"--lexique", "εἶπε\tA\x1B[31mB\x07\n"},
        {"--lexique", std::string("λόγος\tλόγος\nεἶπε\tx\0y\n", 36)},
        {"--regroupements", "λόγος\tλόγος\xC2\x9B\tx\n"},
        {"--regroupements", "εἶπον\tA\x1B]0;x\x07\tt\n"},
    };
    for (const auto& [option, contenu] : refus) {
        const std::string table = d.ecrire("table.tsv", contenu);
        const Resultat r = lancerAvec({texte, "--lemmes", option, table});
        EXPECT_EQ(r.code, 1) << option;
        EXPECT_EQ(r.sortie, "") << option;
        EXPECT_NE(r.erreurs.find("contient un caractère de contrôle"), std::string::npos) << r.erreurs;
    }
    // A lexicon made by someone else.
    const std::string hostile = d / "hostile/lexique.bin";
    std::filesystem::create_directory(d / "hostile");
    // The headword carries controls and U+202E, and EnregistrerLexique stores it as given.
    EnregistrerLexique(Lexique::Construire({{u"λέγει", u"A\x1B[31mB\x07\u202E", 10, 0}}), hostile);
    for (const std::string option : {"--lemmes", "--formes-lemmes"}) {
        const Resultat r = shell(d, "PELVARO_LEXIQUE=" + entreGuillemets(hostile) + " " + commandeListe({texte, option}));
        EXPECT_EQ(r.code, 0) << r.erreurs;
        EXPECT_NE(r.sortie.find("A\\x1B[31mB\\x07\\u202E"), std::string::npos) << r.sortie;
        // Every byte printed is a tab, a newline or at least 0x20.
        for (unsigned char o : r.sortie) EXPECT_TRUE(o >= 0x20 || o == '\t' || o == '\n') << r.sortie;
        // The raw UTF-8 bytes of the U+202E in the headword must not reach the output.
        EXPECT_EQ(r.sortie.find("\xE2\x80\xAE"), std::string::npos);
    }
}

// A reference's lines stay in the saved lists, but none of them can pass for the header or a row.
TEST_F(OutilLemmes, AReferenceForgesNoRow) {
    // The reference holds a CR LF and tabs; each saved file must open with it as two lines whose
    // tabs have become spaces, so "Forme 999 X" cannot read as a header or a row.
    const Resultat r = lancerAvec({texte, "--reference", "X\r\nForme\t999\tX", "--formes", d / "f.xls",
                                   "--enregistrer-lemmes", d / "l.xls"});
    ASSERT_EQ(r.code, 0) << r.erreurs;
    for (const std::string& f : {d / "f.xls", d / "l.xls"}) {
        const std::string debut = FichierUtf16(u"X\r\nForme 999 X\r\n");
        EXPECT_EQ(lireOctets(f).substr(0, debut.size()), debut) << f;
    }
}

// A copy of the lexicon without the files beside it: the user is told what goes missing.
TEST_F(OutilLemmes, ALexiconWithoutItsCompanionsIsReported) {
    // With only lexique.bin beside it, both companions are named in warnings and the run still
    // exits with 0.
    Resultat r = lancerAvec({texte, "--lemmes"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_NE(r.erreurs.find("avertissement : « " + lexique + " » : pas de devineur.bin à côté de ce lexique"),
              std::string::npos)
        << r.erreurs;
    EXPECT_NE(r.erreurs.find("« " + lexique + " » : pas de regroupements.tsv à côté de ce lexique"), std::string::npos)
        << r.erreurs;
    // Grouping turned off: only the guesser is missed.
    r = lancerAvec({texte, "--lemmes", "--sans-regroupement"});
    EXPECT_NE(r.erreurs.find("devineur.bin"), std::string::npos) << r.erreurs;
    EXPECT_EQ(r.erreurs.find("regroupements.tsv"), std::string::npos) << r.erreurs;
    // Both beside it: nothing to say.
    EnregistrerDevineur(Devineur::Construire({{u"λέγει", u"λέγω", 10, 0}}), d / "devineur.bin");
    d.ecrire("regroupements.tsv", "εἶπον\tλέγω\tx\n");
    r = lancerAvec({texte, "--lemmes"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.erreurs.find("avertissement"), std::string::npos) << r.erreurs;
}

// A form given twice with two lemmas: both lines named.
TEST_F(OutilLemmes, AFormGivenTwoLemmasStopsTheRun) {
    // The third row gives εἶpe a second lemma; the first row is also named in the error, and
    // nothing is printed.
    const std::string perso = d.ecrire("perso.tsv", "εἶπε\tλέγω\nλόγος\tλόγος\nεἶπε\tεἶπον\n");
    const Resultat r = lancerAvec({texte, "--lemmes", "--lexique", perso});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.sortie, "");
    EXPECT_NE(r.erreurs.find("ligne 3, « εἶπε » a déjà le lemme « λέγω » à la ligne 1"), std::string::npos) << r.erreurs;
}
