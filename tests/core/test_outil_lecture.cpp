// pelvaro-liste's passages and reading order, run as a user would run them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lancer_outil.h"
#include "lexique/lexique.h"

using namespace pelvaro;

namespace {

// Books and chapters, named by the edition's patterns; a note left out.
const char* const kEdition =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TEI xmlns=\"http://www.tei-c.org/ns/1.0\"><teiHeader><encodingDesc>"
    "<refsDecl><cRefPattern n=\"chapter\" matchPattern=\"(\\w+).(\\w+)\" "
    "replacementPattern=\"#xpath(/tei:TEI/tei:text/tei:body/tei:div/tei:div[@n='$1']/tei:div[@n='$2'])\"/>"
    "<cRefPattern n=\"book\" matchPattern=\"(\\w+)\" "
    "replacementPattern=\"#xpath(/tei:TEI/tei:text/tei:body/tei:div/tei:div[@n='$1'])\"/></refsDecl>"
    "</encodingDesc></teiHeader><text><body><div type=\"edition\">\n"
    "<div type=\"textpart\" n=\"1\"><div type=\"textpart\" n=\"1\"><p>λόγος λέγει</p></div>\n"
    "<div type=\"textpart\" n=\"2\"><p>ἔλεγε καὶ <note>λόγος</note>λόγους λόγος</p></div></div>\n"
    "<div type=\"textpart\" n=\"2\"><div type=\"textpart\" n=\"1\"><p>εἶπε ξυζ καὶ</p></div></div>\n"
    "</div></body></text></TEI>\n";

// A small lexicon, so that the outputs are known exactly.
class OutilLecture : public ::testing::Test {
protected:
    void SetUp() override {
        // εἶπε has two entries, and the tests expect it under εἶπον with the status ambigu. καί is
        // written with an acute accent, yet the texts' καὶ is expected to match it. ξυζ has no
        // entry, so it is expected as inconnu.
        const Lexique lex = Lexique::Construire({
            {u"λέγει", u"λέγω", 10, 0},
            {u"ἔλεγε", u"λέγω", 4, 0},
            {u"εἶπε", u"εἶπον", 5, 0},
            {u"εἶπε", u"λέγω", 3, 0},
            {u"λόγους", u"λόγος", 1, 0},
            {u"λόγος", u"λόγος", 2, 0},
            {u"καί", u"καί", 100, 0},
        });
        // The lexicon's path is kept as a string, because lancerAvec passes it through the
        // environment rather than as an argument.
        lexique = d / "lexique.bin";
        EnregistrerLexique(lex, lexique);
        edition = d.ecrire("edition.xml", kEdition);
        brut = d.ecrire("brut.txt", "λόγος λέγει\nἔλεγε καὶ\nλόγους λόγος\nεἶπε ξυζ καὶ\n");
    }
    Resultat lancerAvec(const std::vector<std::string>& arguments) {
        // The variable placed before the command sets the lexicon for that one run only; the path
        // is quoted so that the shell takes it as a single word.
        return shell(d, "PELVARO_LEXIQUE=" + entreGuillemets(lexique) + " " + commandeListe(arguments));
    }

    // The temporary folder that holds every file the tests write; shell receives it for each run.
    DossierTemporaire d;
    std::string lexique, edition, brut;
};

}  // namespace

// Every output follows the passage: the list, the lemmas, the statistics, the concordance.
TEST_F(OutilLecture, EveryOutputFollowsThePassage) {
    struct Cas {
        std::vector<std::string> arguments;
        std::string sortie;
    };
    const std::string entete = "Formes\tNbre d'attestations\tCode affichage\n";
    // The third column is the form written as decimal numeric character references, one per code
    // point.
    const std::string kai = "καὶ\t1\t&#954;&#945;&#8054;\n", elege = "ἔλεγε\t1\t&#7956;&#955;&#949;&#947;&#949;\n",
                      logos = "λόγος\t1\t&#955;&#972;&#947;&#959;&#962;\n",
                      lego = "λέγει\t1\t&#955;&#941;&#947;&#949;&#953;\n",
                      logous = "λόγους\t1\t&#955;&#972;&#947;&#959;&#965;&#962;\n";
    const std::vector<Cas> cas = {
        {{edition, "--passage", "1.1"}, entete + lego + logos},
        {{edition, "--passage", "1.2"}, entete + elege + kai + logos + logous},
        {{brut, "--passage", "2-3"}, entete + elege + kai + logos + logous},
        {{edition, "--passage", "1.2", "--lemmes"},
         "lemme\tnombre\tformes\tstatut\tliste\tregroupe\nκαί\t1\t1\tsûr\tκαὶ\t\nλέγω\t1\t1\tsûr\tἔλεγε\t\n"
         "λόγος\t2\t2\tsûr\tλόγος, λόγους\t\n"},
        {{edition, "--passage", "2", "--concordance", "και"},
         "Fichier\tLigne\tAvant\tForme\tAprès\tPassage\n" + edition + "\t1\tεἶπε ξυζ \tκαὶ\t\t2.1\n"},
        // A plain text's lines keep their numbers.
        {{brut, "--passage", "2-4", "--concordance", "και"},
         "Fichier\tLigne\tAvant\tForme\tAprès\tPassage\n" + brut +
             "\t2\tἔλεγε \tκαὶ\t λόγους λόγος εἶπε ξυζ καὶ \t2\n" + brut +
             "\t4\tεγε καὶ λόγους λόγος εἶπε ξυζ \tκαὶ\t \t4\n"},
    };
    for (const Cas& c : cas) {
        const Resultat r = lancerAvec(c.arguments);
        // arguments[2] is the passage value in every case, so it labels a failing case.
        EXPECT_EQ(r.code, 0) << c.arguments[2] << r.erreurs;
        EXPECT_EQ(r.sortie, c.sortie) << c.arguments[2];
    }
    const Resultat s = lancerAvec({edition, "--passage", "1.2", "--statistiques"});
    // The first 14 bytes are "Occurrences", a tab, "4" and a newline. Chapter 1.2 has five words,
    // and the one inside <note> is not counted.
    EXPECT_EQ(s.sortie.substr(0, 14), "Occurrences\t4\n") << s.sortie;  // the note left out
    // A plain text among editions is read whole, unless lines are given.
    const Resultat entier = lancerAvec({edition, brut, "--passage", "2.1"});
    EXPECT_EQ(entier.code, 0) << entier.erreurs;
    // Edition 2.1 gives εἶπε ξυζ καὶ, which is 3 occurrences. The whole plain text gives 2+2+2+3 =
    // 9. The 7 distinct forms are λόγος, λέγει, ἔλεγε, καὶ, λόγους, εἶπε and ξυζ.
    EXPECT_EQ(entier.erreurs, "12 occurrences, 7 formes différentes\n");  // 3 + 9
    const Resultat lignes = lancerAvec({edition, brut, "--passage", "2"});
    EXPECT_EQ(lignes.code, 0) << lignes.erreurs;
    // Passage "2" is a book of the edition but a line of the plain text. That gives 3 occurrences
    // plus ἔλεγε καὶ, so 5 in all, with forms εἶπε, ξυζ, καὶ and ἔλεγε.
    EXPECT_EQ(lignes.erreurs, "5 occurrences, 4 formes différentes\n");  // book 2, line 2
}

// A passage the text does not hold is a usage error before anything is printed or written.
TEST_F(OutilLecture, RefusesAPassageBeforeWritingAnything) {
    struct Cas {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string sortie = d / "sortie.xls";
    const std::vector<Cas> cas = {
        {{edition, "--passage", "1.3", "--formes", sortie},
         "pelvaro-liste : aucune unité « 1.3 » dans « " + edition + " » ; les plus proches : 1.1, 1.2, 2.1.\n"},
        {{brut, edition, "--passage", "3", "--concordance", "λογος"},
         "pelvaro-liste : aucune unité « 3 » dans « " + edition + " » ; les plus proches : 1, 2.\n"},
        {{brut, "--passage", "4-9", "--lemmes"},
         "pelvaro-liste : les lignes 4-9 ne sont pas dans « " + brut + " », qui compte 4 lignes.\n"},
        {{edition, "--passage", "2-1.1"},
         "pelvaro-liste : passage « 2-1.1 » de « " + edition + " » : « 1.1 » précède « 2 » dans le texte.\n"},
    };
    for (const Cas& c : cas) {
        const Resultat r = lancerAvec(c.arguments);
        // Exit code 2 marks a usage error, and standard output must stay empty.
        EXPECT_EQ(r.code, 2) << c.arguments[2];
        EXPECT_EQ(r.sortie, "") << c.arguments[2];
        // (the lexicon's warnings may come first)
        EXPECT_TRUE(r.erreurs.ends_with(c.message)) << r.erreurs;
        EXPECT_FALSE(std::filesystem::exists(sortie));
    }
    // A passage that parses as neither DE nor DE-A is also refused with code 2.
    const Resultat mal = lancerAvec({edition, "--passage", "1..2"});
    EXPECT_EQ(mal.code, 2);
    EXPECT_NE(mal.erreurs.find("n'est pas de la forme DE ou DE-A"), std::string::npos) << mal.erreurs;
}

// The reading order: forms or headwords as they first occur, with the citation of that occurrence last.
TEST_F(OutilLecture, ReadingOrderEndsWithTheFirstOccurrence) {
    struct Cas {
        std::vector<std::string> arguments;
        std::string sortie;
    };
    // Headwords come in order of first occurrence, with the citation of that occurrence in the
    // last column. λόγος counts 3, since the note is left out. The forms within a headword stay
    // sorted: ἔλεγε comes before λέγει. For a plain text the citation is a line number.
    const std::vector<Cas> cas = {
        {{edition, "--ordre", "apparition", "--lemmes"},
         "lemme\tnombre\tformes\tstatut\tliste\tregroupe\tpremiere\nλόγος\t3\t2\tsûr\tλόγος, λόγους\t\t1.1\n"
         "λέγω\t2\t2\tsûr\tἔλεγε, λέγει\t\t1.1\nκαί\t2\t1\tsûr\tκαὶ\t\t1.2\nεἶπον\t1\t1\tambigu\tεἶπε\t\t2.1\n"
         "ξυζ\t1\t1\tinconnu\tξυζ\t\t2.1\n"},
        {{brut, "--ordre", "apparition", "--passage", "3-4", "--formes-lemmes"},
         "forme\tnombre\tlemme\tstatut\tentree\tpremiere\nλόγους\t1\tλόγος\tsûr\tλόγος\t3\nλόγος\t1\tλόγος\tsûr\tλόγος"
         "\t3\n"
         "εἶπε\t1\tεἶπον\tambigu\tεἶπον\t4\nξυζ\t1\t\tinconnu\t\t4\nκαὶ\t1\tκαί\tsûr\tκαί\t4\n"},
    };
    for (const Cas& c : cas) {
        const Resultat r = lancerAvec(c.arguments);
        EXPECT_EQ(r.code, 0) << r.erreurs;
        EXPECT_EQ(r.sortie, c.sortie) << c.arguments[0];
    }
    // The form list, on standard output and in its file; several texts name their file.
    const Resultat liste = lancerAvec({brut, edition, "--ordre", "apparition"});
    EXPECT_EQ(liste.sortie.substr(0, liste.sortie.find('\n', 60) + 1),
              "Formes\tNbre d'attestations\tCode affichage\tpremiere\nλόγος\t4\t&#955;&#972;&#947;&#959;&#962;\t" +
                  brut + " 1\n");
    EXPECT_NE(liste.sortie.find("\t" + brut + " 4\n"), std::string::npos) << liste.sortie;
    const std::string fichier = d / "formes.xls";
    EXPECT_EQ(lancerAvec({edition, "--ordre", "apparition", "--passage", "2", "--formes", fichier}).code, 0);
    // The file form is expected as UTF-16 text with CRLF line ends, opened by a line naming the
    // passage.
    EXPECT_EQ(lireOctets(fichier),
              FichierUtf16(u"passage 2\r\nFormes\tNbre d'attestations\tCode affichage\tpremiere\r\n"
                           u"εἶπε\t1\t&#949;&#7990;&#960;&#949;\t2.1\r\n"
                           u"ξυζ\t1\t&#958;&#965;&#950;\t2.1\r\n"
                           u"καὶ\t1\t&#954;&#945;&#8054;\t2.1\r\n"));
    // Read twice: not from standard input.
    const Resultat entree = shell(d, commandeListe({"-", "--ordre", "apparition"}) + " < " + entreGuillemets(brut));
    EXPECT_EQ(entree.code, 2);
    EXPECT_NE(entree.erreurs.find("lus deux fois"), std::string::npos) << entree.erreurs;
}

// The running vocabulary: per unit, the headwords first met there, known words left out.
TEST_F(OutilLecture, NewWordsPerUnit) {
    struct Cas {
        std::vector<std::string> arguments;
        std::string sortie;
    };
    const std::string entete = "passage\tlemme\tnombre\ttotal\tstatut\tformes\n";
    // καί is listed as known; the second case drops it.
    const std::string connus = d.ecrire("connus.txt", "καί\n");
    // "nombre" counts the headword in the unit where it first appears, and "total" counts it over
    // the whole reading: λόγος has 1 in chapter 1.1 out of 3. Level 1 means book. With --passage
    // 2, καί is new in book 2 because chapter 1.2 is not read. lignes:2 groups the plain text in
    // pairs of lines, 1-2 and 3-4.
    const std::vector<Cas> cas = {
        {{edition, "--lemmes", "--nouveaux-par", "chapter"},
         entete + "1.1\tλόγος\t1\t3\tsûr\tλόγος\n1.1\tλέγω\t1\t2\tsûr\tλέγει\n1.2\tκαί\t1\t2\tsûr\tκαὶ\n"
                  "2.1\tεἶπον\t1\t1\tambigu\tεἶπε\n2.1\tξυζ\t1\t1\tinconnu\tξυζ\n"},
        // By number, known words left out: λόγος counts both its forms of book 1.
        {{edition, "--lemmes", "--nouveaux-par", "1", "--connus", connus},
         entete + "1\tλόγος\t3\t3\tsûr\tλόγος, λόγους\n1\tλέγω\t2\t2\tsûr\tλέγει, ἔλεγε\n"
                  "2\tεἶπον\t1\t1\tambigu\tεἶπε\n2\tξυζ\t1\t1\tinconnu\tξυζ\n"},
        {{edition, "--lemmes", "--nouveaux-par", "book", "--passage", "2"},
         entete + "2\tεἶπον\t1\t1\tambigu\tεἶπε\n2\tξυζ\t1\t1\tinconnu\tξυζ\n2\tκαί\t1\t1\tsûr\tκαὶ\n"},
        {{brut, "--lemmes", "--nouveaux-par", "lignes:2"},
         entete + "1-2\tλόγος\t1\t3\tsûr\tλόγος\n1-2\tλέγω\t2\t2\tsûr\tλέγει, ἔλεγε\n1-2\tκαί\t1\t2\tsûr\tκαὶ\n"
                  "3-4\tεἶπον\t1\t1\tambigu\tεἶπε\n3-4\tξυζ\t1\t1\tinconnu\tξυζ\n"},
    };
    for (const Cas& c : cas) {
        const Resultat r = lancerAvec(c.arguments);
        EXPECT_EQ(r.code, 0) << r.erreurs;
        EXPECT_EQ(r.sortie, c.sortie) << c.arguments[3];
    }
    struct Erreur {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The cases are --nouveaux-par without --lemmes; a level name or number the edition lacks;
    // lignes:N on an edition; and lignes:0. The last is matched only by the ending of its message.
    const std::vector<Erreur> erreurs = {
        {{edition, "--nouveaux-par", "1"}, "--nouveaux-par ne s'emploie qu'avec --lemmes."},
        {{edition, "--lemmes", "--nouveaux-par", "section"},
         "le niveau « section » n'est pas dans « " + edition + " » ; ses niveaux : 1 (book), 2 (chapter)."},
        {{edition, "--lemmes", "--nouveaux-par", "3"},
         "le niveau « 3 » n'est pas dans « " + edition + " » ; ses niveaux : 1 (book), 2 (chapter)."},
        {{edition, "--lemmes", "--nouveaux-par", "lignes:5"},
         "« lignes:5 » ne vaut que pour un texte brut ; ses niveaux : 1 (book), 2 (chapter)."},
        {{edition, "--lemmes", "--nouveaux-par", "lignes:0"}, "ni lignes:N."},
    };
    for (const Erreur& e : erreurs) {
        const Resultat r = lancerAvec(e.arguments);
        // Each of these is a usage error: code 2 and no output.
        EXPECT_EQ(r.code, 2) << e.message;
        EXPECT_EQ(r.sortie, "");
        EXPECT_NE(r.erreurs.find(e.message), std::string::npos) << r.erreurs;
    }
}
