/*
 * Tests Glossaire, a table from headword to meaning read from tab-separated text, and Glossaires,
 * which stacks several such tables and answers a lookup from the first that knows the headword.
 * Files are written to a temporary folder as plain UTF-8, marked UTF-16 or marked UTF-8, then read
 * back. Lookups go by NFC, so composed and decomposed spellings meet. A bad line makes Lire throw
 * an ErreurFichier that names the file and the line, while ImporterGlossaire keeps the good lines
 * and lists why each other line was refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fichier_temporaire.h"
#include "fichiers/erreur_fichier.h"
#include "fichiers/sortie_octets.h"
#include "lexique/glossaire.h"
#include "lexique/normalisation.h"

using namespace pelvaro;

namespace {

// Returns the message of the ErreurFichier that reading `chemin` throws, or an empty string when
// the read succeeds; other exception types pass through.
std::string erreurDe(const std::string& chemin) {
    try {
        Glossaire::Lire(chemin);
    } catch (const ErreurFichier& e) {
        return e.what();
    }
    return "";
}

// Builds a shared read-only glossary from text, labelled "essai", in the form Glossaires::ajouter
// takes.
std::shared_ptr<const Glossaire> glossaire(std::u16string_view texte) {
    return std::make_shared<const Glossaire>(Glossaire::DepuisTexte(texte, "essai"));
}

}  // namespace

TEST(Glossaire, ReadsUtf8AndMarkedUtf16WithHeaderCommentsAndNfc) {
    DossierTemporaire d;
    // λέγω decomposed (ε + U+0301) in the file; the lookup is by NFC.
    const std::string texte = "lemme\tsens\n# mes sens\n\nλε\xCC\x81γω\t  dire \r\nἄνθρωπος\thomme\n";
    // The same content is written three ways. Each must give the same two entries: the header, the
    // comment and the blank line are skipped, and the meaning is trimmed of its spaces and CR.
    for (const std::string& chemin : {d.ecrire("a.tsv", texte), d.ecrire("b.tsv", FichierUtf16(Utf16De(texte))),
                                      d.ecrire("c.tsv", "\xEF\xBB\xBF" + texte)}) {
        SCOPED_TRACE(chemin);
        const Glossaire g = Glossaire::Lire(chemin);
        ASSERT_EQ(g.taille(), 2u);
        ASSERT_NE(g.chercher(u"λέγω"), nullptr);
        EXPECT_EQ(*g.chercher(u"λέγω"), u"dire");
        EXPECT_EQ(*g.chercher(u"λε\u0301γω"), u"dire");
        // ordre() keeps file order and holds the NFC form, not the decomposed spelling found in
        // the file.
        EXPECT_EQ(g.ordre().front(), u"λέγω");
    }
}

TEST(Glossaire, EachBadLineIsRefusedNamingFileAndLine) {
    DossierTemporaire d;
    struct Cas {
        std::string contenu;
        std::string attendu;
    };
    const Cas cas[] = {
        {"λέγω\tdire\nἄνθρωπος homme\n", "ligne 2, un lemme, une tabulation et un sens sont attendus"},
        {"λέγω\tdire\tverbe\n", "ligne 1, un lemme, une tabulation et un sens sont attendus"},
        {"λέγω\t  \n", "ligne 1, le sens est vide"},
        {"\tdire\n", "ligne 1, le lemme est vide"},
        {"λέγω\tdi\x07re\n", "ligne 1, le sens contient un caractère de contrôle"},
        {"λέγω\tdire\n#\nλέγω\tparler\n", "ligne 3, « λέγω » a déjà un sens à la ligne 1"},
        {"λέγω\tdire\nλόγος\tpa\xFFrole\n", "ligne 2"},  // invalid UTF-8: never read as UTF-16
    };
    // Every case overwrites the same g.tsv, so each message must name that file and hold the
    // expected line text.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.contenu);
        const std::string chemin = d.ecrire("g.tsv", c.contenu);
        const std::string e = erreurDe(chemin);
        EXPECT_NE(e.find("g.tsv"), std::string::npos) << e;
        EXPECT_NE(e.find(c.attendu), std::string::npos) << e;
    }
    // The same meaning twice is no contradiction.
    EXPECT_EQ(Glossaire::Lire(d.ecrire("h.tsv", "λέγω\tdire\nλέγω\tdire\n")).taille(), 1u);
    // A missing file gives some non-empty message.
    EXPECT_NE(erreurDe(d / "absent.tsv"), "");
}

TEST(Glossaire, EditsAreSavedSafelyAndReadBack) {
    DossierTemporaire d;
    Glossaire g;
    // Spaces around the headword are trimmed and the headword is stored by NFC, so the later
    // definir of λέγω replaces this entry rather than adding a second one.
    g.definir(u" λε\u0301γω ", u"dire");
    g.definir(u"ἀγαθός", u"bon");
    g.definir(u"λέγω", u"parler");  // replaces
    EXPECT_THROW(g.definir(u"λόγος", u""), std::invalid_argument);
    EXPECT_THROW(g.definir(u"λόγος", u"a\tb"), std::invalid_argument);
    EXPECT_TRUE(g.retirer(u"ἀγαθός"));
    EXPECT_FALSE(g.retirer(u"ἀγαθός"));
    const std::string chemin = d / "perso.tsv";
    g.enregistrer(chemin);
    // After ἀγαθός is removed only λέγω remains, written below the header row.
    EXPECT_EQ(lireOctets(chemin), "lemme\tsens\nλέγω\tparler\n");
    EXPECT_EQ(*Glossaire::Lire(chemin).chercher(u"λέγω"), u"parler");
}

TEST(Glossaires, FirstSourceWinsAndGroupedHeadwordsServeTheirRow) {
    Glossaires g;
    g.ajouter(u"personnel", u"", glossaire(u"λέγω\tdire\nπορεύω\tfaire marcher\n"));
    g.ajouter(u"classe.tsv", u"", glossaire(u"λέγω\tparler\nἀγαθός\tbon\n"));
    // With an empty language the label is the bare name; with "en" it becomes "dcc (en)", as the
    // cases expect.
    g.ajouter(u"dcc", u"en", glossaire(u"λέγω\tsay\nἀγαθός\tgood\nεἶπον\tsaid\nἄνθρωπος\tman\n"));
    g.ajouter(u"dodson", u"en", glossaire(u"ἄνθρωπος\ta man\nπορεύομαι\tI go\nθάλασσα\tthe sea\n"));
    struct Cas {
        std::u16string lemme, regroupes, sens, source;
    };
    const Cas cas[] = {
        {u"λέγω", u"εἶπον, ἐρῶ", u"dire", u"personnel"},  // personal > given > shipped
        {u"ἀγαθός", u"", u"bon", u"classe.tsv"},          // given > shipped
        {u"ἄνθρωπος", u"", u"man", u"dcc (en)"},          // dcc > dodson
        {u"θάλασσα", u"", u"the sea", u"dodson (en)"},
        {u"πορεύομαι", u"πορεύω", u"faire marcher", u"personnel"},  // a grouped headword's meaning
        {u"ἔχω", u"", u"", u""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(Utf8De(c.lemme));
        // When the lemma itself has no meaning anywhere, as with πορεύομαι, a headword grouped
        // under it answers instead; here πορεύω is answered from personnel.
        const SensTrouve s = g.chercher(c.lemme, c.regroupes);
        EXPECT_EQ(s.sens, c.sens);
        // The label is compared only when a meaning was found; an unknown headword gives an empty
        // meaning.
        EXPECT_EQ(s.trouve() ? s.etiquette() : u"", c.source);
    }
}

TEST(Glossaires, ShippedFilesAreReadableAndInRankOrder) {
    const std::string dossier = std::string(PELVARO_SOURCE_DIR) + "/data/gloses/";
    const Glossaire dcc = Glossaire::Lire(dossier + "dcc-noyau.tsv");
    // The shipped core list holds 524 headwords in rank order, with ὁ first.
    ASSERT_EQ(dcc.ordre().size(), 524u);
    EXPECT_EQ(dcc.ordre()[0], u"ὁ");
    EXPECT_EQ(dcc.ordre()[1], u"αὐτός");
    EXPECT_NE(dcc.chercher(u"πλείων"), nullptr);  // the lexicon's spelling of πλέων
    const Glossaire dodson = Glossaire::Lire(dossier + "dodson-nt.tsv");
    EXPECT_EQ(dodson.taille(), 5403u);
    EXPECT_EQ(*dodson.chercher(u"μήν"), u"certainly; a month");
}

TEST(Glossaire, ImportMergesGoodLinesAndSaysWhyOthersAreRefused) {
    Glossaire g;
    g.definir(u"λέγω", u"dire");
    g.definir(u"λόγος", u"parole");
    const BilanImport b = ImporterGlossaire(g,
                                            u"lemme\tsens\n"
                                            u"λέγω\tdire\n"            // the same: left as it was
                                            u"λόγος\tmot, discours\n"  // replaced
                                            u"ἀγαθός\tbon\n"           // added
                                            u"ἄνθρωπος\n"              // refused
                                            u"ἀγαθός\tbrave\n"         // refused: given twice
                                            u"θάλασσα\t \n");          // refused
    EXPECT_EQ(b.ajoutees, 1u);
    EXPECT_EQ(b.remplacees, 1u);
    EXPECT_EQ(b.inchangees, 1u);
    EXPECT_EQ(b.refus, (std::vector<std::string>{"ligne 5 : un lemme, une tabulation et un sens sont attendus",
                                                 "ligne 6 : « ἀγαθός » a déjà un sens à la ligne 4",
                                                 "ligne 7 : le sens est vide"}));
    EXPECT_EQ(*g.chercher(u"λόγος"), u"mot, discours");
    // The second ἀγαθός line is refused, so the first meaning from the same text, "bon", stays.
    EXPECT_EQ(*g.chercher(u"ἀγαθός"), u"bon");
    EXPECT_EQ(g.taille(), 3u);
}
