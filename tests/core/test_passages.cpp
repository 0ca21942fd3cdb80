// Passages: only the units asked for are read, of an edition or of a plain text's lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analyse_texte.h"
#include "fichiers/utf8.h"
#include "lecture/citations.h"
#include "lecture/passage.h"
#include "lecture/tranches.h"

using namespace pelvaro;

namespace {

class Collecteur : public RecepteurTranches {
public:
    void tranche(char16_t* unites, std::size_t nombre) override { texte.append(unites, nombre); }
    std::u16string texte;
};

// The fixtures hold no surrogates: each unit is a code point.
std::string utf8(std::u16string_view t) {
    std::string s;
    for (char16_t u : t) AjouterUtf8(s, u);
    return s;
}

// The text read of `octets` with `passage`, or "!" and the message of PassageIntrouvable.
std::string lire(const std::string& octets, const std::string& passage, std::size_t tranche = 1 << 15,
                 TableCitations* citations = nullptr) {
    const std::optional<PassageDemande> p = LirePassage(passage);
    if (!p) return "?";
    Collecteur c;
    OptionsLecture o(tranche);
    o.passage = &*p;
    o.citations = citations;
    try {
        LireOctetsParTranches(octets, "essai.xml", c, o);
    } catch (const PassageIntrouvable& e) {
        return std::string("!") + e.what();
    }
    return utf8(c.texte);
}

std::string edition(const std::string& corps, const std::string& entete = "") {
    return "<?xml version=\"1.0\"?>\n<TEI xmlns=\"http://www.tei-c.org/ns/1.0\"><teiHeader><encodingDesc>" + entete +
           "</encodingDesc></teiHeader><text><body><div type=\"edition\">" + corps + "</div></body></text></TEI>";
}

// Books, chapters and sections (textpart divs, no pattern), some text at the book's level.
const std::string kProse = edition(
    "<div type=\"textpart\" n=\"1\"><head>Α</head>"
    "<div type=\"textpart\" n=\"1\"><div type=\"textpart\" n=\"1\"><p>α β</p></div>"
    "<div type=\"textpart\" n=\"2\"><p>γ</p></div></div>"
    "<div type=\"textpart\" n=\"2\"><div type=\"textpart\" n=\"1\"><p>δ</p></div></div>"
    "<p>ε</p>"
    "<div type=\"textpart\" n=\"10\"><div type=\"textpart\" n=\"1\"><p>ζ</p></div></div></div>"
    "<div type=\"textpart\" n=\"2\"><div type=\"textpart\" n=\"1\"><div type=\"textpart\" n=\"1\"><p>η "
    "<note>νόθον</note>θ</p></div></div></div>");

// Lines cited by a pattern, one speaker's label left out.
const std::string kDrame = edition(
    "<sp><speaker>Ἠλέκτρα</speaker><l n=\"1\">ὦ φῶς</l><l n=\"2\">ἁγνόν</l></sp>"
    "<sp><speaker>Χορός</speaker><l n=\"3\">ἥκω</l><l n=\"4\">σῆς</l></sp>",
    "<refsDecl><cRefPattern n=\"line\" matchPattern=\"(\\w+)\" "
    "replacementPattern=\"#xpath(/tei:TEI/tei:text/tei:body/tei:div//tei:l[@n='$1'])\"/></refsDecl>");

TEST(Passages, ReadsTheReference) {
    struct Cas {
        const char* texte;
        const char* de;  // nullptr: refused
        const char* a;
        bool lignes;
    };
    const std::vector<Cas> cas = {
        {"1.2", "1.2", "1.2", false},         {"1.2-1.5", "1.2", "1.5", false},
        {"120-250", "120", "250", true},      {"7", "7", "7", true},
        {"1a.3", "1a.3", "1a.3", false},      {"", nullptr, nullptr, false},
        {"1.", nullptr, nullptr, false},      {"1..2", nullptr, nullptr, false},
        {"1.2-", nullptr, nullptr, false},    {"-3", nullptr, nullptr, false},
        {"250-120", nullptr, nullptr, false}, {"0", nullptr, nullptr, false},
        {"1 2", nullptr, nullptr, false},     {"1-2-3", nullptr, nullptr, false},
    };
    for (const Cas& c : cas) {
        const auto p = LirePassage(c.texte);
        ASSERT_EQ(p.has_value(), c.de != nullptr) << c.texte;
        if (!p) continue;
        EXPECT_EQ(p->de, c.de) << c.texte;
        EXPECT_EQ(p->a, c.a) << c.texte;
        EXPECT_EQ(p->enLignes(), c.lignes) << c.texte;
        EXPECT_EQ(p->texte(), c.texte);
    }
    EXPECT_TRUE(SousUnite("1.2", "1.2"));
    EXPECT_TRUE(SousUnite("1.2.3", "1.2"));
    EXPECT_FALSE(SousUnite("1.20", "1.2"));
    EXPECT_FALSE(SousUnite("1", "1.2"));
}

// An edition yields only the passage's units, whatever the slices' size.
TEST(Passages, AnEditionYieldsOnlyThePassage) {
    struct Cas {
        const std::string* edition;
        const char* passage;
        const char* texte;
    };
    const std::vector<Cas> cas = {
        {&kProse, "1.1.1", "α β"},
        {&kProse, "1.1", "α β\nγ"},
        {&kProse, "1.1.2-1.2.1", "γ\nδ"},
        {&kProse, "1.2-1.10", "δ\nε\nζ"},  // the book's own text between its chapters is in the run
        {&kProse, "1", "α β\nγ\nδ\nε\nζ"},
        {&kProse, "1.10-2", "ζ\nη θ"},  // notes are still left out
        {&kProse, "2.1.1", "η θ"},
        {&kDrame, "2-3", "ἁγνόν\nἥκω"},  // labels are left out, whichever speech a line is in
        {&kDrame, "4", "σῆς"},
    };
    for (const Cas& c : cas)
        for (std::size_t tranche : {std::size_t{1} << 15, std::size_t{2}})
            EXPECT_EQ(lire(*c.edition, c.passage, tranche), c.texte) << c.passage << " par " << tranche;
}

// The citations of a passage start from its own text.
TEST(Passages, CitesThePassagesUnits) {
    TableCitations t;
    EXPECT_EQ(lire(kProse, "1.1.2-1.2.1", 1 << 15, &t), "γ\nδ");
    ASSERT_EQ(t.taille(), 2u);
    EXPECT_EQ(t.citation(0), "1.1.2");
    EXPECT_EQ(t.debut(0), 0u);
    EXPECT_EQ(t.citation(1), "1.2.1");
    EXPECT_EQ(t.debut(1), 2u);
}

// A reference that names no unit is refused, naming the nearest units.
TEST(Passages, RefusesAReferenceThatNamesNoUnit) {
    struct Cas {
        const std::string* edition;
        const char* passage;
        const char* message;
    };
    const std::vector<Cas> cas = {
        {&kProse, "1.3", "!aucune unité « 1.3 » dans « essai.xml » ; les plus proches : 1.1, 1.2, 1.10."},
        {&kProse, "1.1.5", "!aucune unité « 1.1.5 » dans « essai.xml » ; les plus proches : 1.1.1, 1.1.2, 1.2.1."},
        {&kProse, "3", "!aucune unité « 3 » dans « essai.xml » ; les plus proches : 1, 2."},
        {&kProse, "1.1-1.9", "!aucune unité « 1.9 » dans « essai.xml » ; les plus proches : 1.1, 1.2, 1.10."},
        {&kProse, "2.1-1.1", "!passage « 2.1-1.1 » de « essai.xml » : « 1.1 » précède « 2.1 » dans le texte."},
        {&kDrame, "9", "!aucune unité « 9 » dans « essai.xml » ; les plus proches : 2, 3, 4."},
        {&kProse, "ab", "!aucune unité « ab » dans « essai.xml » ; les plus proches : 1, 2."},
    };
    for (const Cas& c : cas) EXPECT_EQ(lire(*c.edition, c.passage), c.message) << c.passage;
    // An edition without citations says so.
    EXPECT_EQ(lire(edition("<p>λόγος</p>"), "1"),
              "!aucune unité « 1 » dans « essai.xml » (ce texte n'a pas d'unités citées).");
}

// A plain text yields the lines asked for, counted as the concordance counts them (CR, LF, CR LF).
TEST(Passages, APlainTextYieldsItsLines) {
    const std::string texte = "ἓν\nδύο\r\nτρία\rτέτταρα\nπέντε";
    struct Cas {
        const char* passage;
        const char* texte;
    };
    const std::vector<Cas> cas = {
        {"1", "ἓν\n"},
        {"2-3", "δύο\r\nτρία\r"},
        {"4-5", "τέτταρα\nπέντε"},
        {"5", "πέντε"},
        {"6", "!la ligne 6 n'est pas dans « essai.xml », qui compte 5 lignes."},
        {"3-8", "!les lignes 3-8 ne sont pas dans « essai.xml », qui compte 5 lignes."},
        {"1.2", "ἓν\nδύο\r\nτρία\rτέτταρα\nπέντε"},  // no lines named: read whole
    };
    for (const Cas& c : cas)
        for (std::size_t tranche : {std::size_t{1} << 15, std::size_t{1}, std::size_t{4}})
            EXPECT_EQ(lire(texte, c.passage, tranche), c.texte) << c.passage << " par " << tranche;
    EXPECT_EQ(lire("α\nβ\n", "2"), "β\n");
    EXPECT_EQ(lire("α\nβ\n", "3"), "!la ligne 3 n'est pas dans « essai.xml », qui compte 2 lignes.");
}

// The list of a passage counts only its words.
TEST(Passages, TheListFollowsThePassage) {
    const std::string chemin = ::testing::TempDir() + "/passage_prose.xml";
    {
        std::FILE* f = std::fopen(chemin.c_str(), "wb");
        std::fwrite(kProse.data(), 1, kProse.size(), f);
        std::fclose(f);
    }
    const PassageDemande p = *LirePassage("1.1");
    ListeOccurrences liste;
    AnalyserFichiers({chemin}, liste, false, true, &p);
    EXPECT_EQ(liste.nbOccurrences(), 3u);
    ASSERT_EQ(liste.nbFormes(), 3u);
    EXPECT_EQ(liste.forme(0), u"α");
    std::filesystem::remove(chemin);
}

}  // namespace

namespace {

const std::string kCorpusTei = PELVARO_CORPUS_DIR "/tei";

// The editions of the test corpus: a passage starts and ends where it says, and a reference
// they do not hold names units they do.
TEST(PassagesCorpus, EditionsYieldTheirPassages) {
    if (!std::filesystem::exists(kCorpusTei)) GTEST_SKIP() << "corpus absent: " << kCorpusTei;
    struct Cas {
        const char* fichier;
        const char* passage;
        const char* premiere;  // citation of its first unit
        const char* derniere;
    };
    const std::vector<Cas> cas = {
        {"tlg0011.tlg002.perseus-grc2.xml", "1-10", "1", "10"},
        {"tlg0012.tlg001.perseus-grc2.xml", "1.1-1.7", "1.1", "1.7"},
        {"tlg0012.tlg001.perseus-grc2.xml", "2", "2.1", "2.877"},
        {"tlg0032.tlg006.perseus-grc2.xml", "1.2-1.3", "1.2.1", "1.3.21"},
        {"tlg0016.tlg001.perseus-grc2.xml", "1.1", "1.1.0", "1.1.4"},
    };
    for (const Cas& c : cas) {
        const std::optional<PassageDemande> p = LirePassage(c.passage);
        Collecteur r;
        TableCitations t;
        OptionsLecture o;
        o.passage = &*p;
        o.citations = &t;
        LireParTranches(kCorpusTei + "/" + c.fichier, r, o);
        ASSERT_FALSE(t.vide()) << c.fichier << " " << c.passage;
        EXPECT_EQ(t.citation(0), c.premiere) << c.fichier << " " << c.passage;
        EXPECT_EQ(t.citation(t.taille() - 1), c.derniere) << c.fichier << " " << c.passage;
        EXPECT_GT(r.texte.size(), 100u);
    }
    const std::string chemin = kCorpusTei + "/tlg0032.tlg006.perseus-grc2.xml";
    const PassageDemande absent = *LirePassage("1.99");
    Collecteur r;
    OptionsLecture o;
    o.passage = &absent;
    try {
        LireParTranches(chemin, r, o);
        ADD_FAILURE() << "1.99 read";
    } catch (const PassageIntrouvable& e) {
        EXPECT_EQ(std::string(e.what()),
                  "aucune unité « 1.99 » dans « " + chemin + " » ; les plus proches : 1.8, 1.9, 1.10.");
    }
}

}  // namespace
