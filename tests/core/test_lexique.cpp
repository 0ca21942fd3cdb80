#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/occurrences.h"
#include "analysis/table_vocabulaire.h"
#include "export/listes.h"
#include "fichier_temporaire.h"
#include "fichiers/erreur_fichier.h"
#include "fichiers/sortie_octets.h"
#include "lexique/lemmatiseur.h"
#include "lexique/lexique.h"
#include "lexique/normalisation.h"
#include "lexique/regroupement.h"
#include "lexique/table_lemmes.h"

using namespace pelvaro;

namespace {

// A small lexicon that shows each step of the lookup. Weights are 20 × manuel + automatique.
const std::vector<LigneSource> kSource = {
    {u"λέγει", u"λέγω", 10, 0},
    {u"ἔλεγε", u"λέγω", 4, 0},
    {u"εἶπε", u"εἶπον", 5, 0},  // 100 against 60: ambiguous
    {u"εἶπε", u"λέγω", 3, 0},
    {u"λόγους", u"λόγος", 1, 0},
    {u"λόγος", u"λόγος", 2, 0},
    {u"καί", u"καί", 100, 0},
    {u"ἄνθρωπος", u"ἄνθρωπος", 3, 0},
    {u"ἀλλά", u"ἀλλά", 2, 0},
    {u"ὑπό", u"ὑπό", 2, 0},
    {u"δ", u"δέ", 5, 0},
    {u"τις", u"τις", 1, 0},  // a tie: the headword first in code point order answers
    {u"τις", u"τίς", 1, 0},
    {u"ἦν", u"εἰμί", 9, 0},  // 180 of 200: exactly 90 %, sure
    {u"ἦν", u"ἐάν", 0, 20},
    {u"ὅτι", u"ὅτι", 1, 0},  // 20 manual against 21 automatic
    {u"ὅτι", u"ὅστις", 0, 21},
};

// The fixture written to its compact form and read back: every test goes through the file format
// (packed, but where the browser build runs these tests: it reads unpacked files only).
#ifdef __EMSCRIPTEN__
constexpr int kNiveauFixture = 0;
#else
constexpr int kNiveauFixture = 3;
#endif
std::shared_ptr<const Lexique> lexiqueFixture() {
    static const std::shared_ptr<const Lexique> lex = std::make_shared<const Lexique>(
        Lexique::DepuisOctets(SerialiserLexique(Lexique::Construire(kSource), kNiveauFixture), "fixture"));
    return lex;
}

TableVocabulaire tableDe(std::u16string_view texte) { return ConstruireTable(ExtraireOccurrences(texte)); }

std::u16string u16(std::string_view s) { return Utf16De(s); }

// "lemme count forms status" per row shown.
std::vector<std::u16string> lignes(const TableLemmes& t) {
    std::vector<std::u16string> r;
    for (std::size_t i = 0; i < t.nbLignes(); ++i)
        r.push_back(std::u16string(t.lemme(i)) + u" " + u16(std::to_string(t.nbAttestations(i))) + u" " +
                    t.listeFormes(i) + u" " + std::u16string(TexteStatut(t.statut(i))));
    return r;
}

}  // namespace

TEST(Lexique, EachStepOfTheLookup) {
    struct Cas {
        std::u16string forme;
        std::u16string lemme;  // empty: unknown
        EtapeRecherche etape;
    };
    const Cas cas[] = {
        {u"λέγει", u"λέγω", EtapeRecherche::Exacte},
        {u"Καί", u"καί", EtapeRecherche::Minuscule},        // first letter lower-cased
        {u"καὶ", u"καί", EtapeRecherche::Accents},          // grave read as acute
        {u"ΛΈΓΕΙ", u"λέγω", EtapeRecherche::Accents},       // every letter lower-cased
        {u"ΛΌΓΟΣ", u"λόγος", EtapeRecherche::Accents},      // a final Σ is ς
        {u"ἄνθρωπός", u"ἄνθρωπος", EtapeRecherche::Accents},  // the accent an enclitic throws back
        {u"ἀλλ", u"ἀλλά", EtapeRecherche::Elision},         // α then ά, after ε and έ
        {u"ὑφ", u"ὑπό", EtapeRecherche::Elision},           // φ for π before a rough breathing
        {u"δ", u"δέ", EtapeRecherche::Exacte},              // elided forms in the table as they are
        {u"ἀλλ\u1F71", u"ἀλλά", EtapeRecherche::Exacte},    // oxia letter: NFC first
        {u"λε\u0301γει", u"λέγω", EtapeRecherche::Exacte},  // decomposed letter: NFC first
        {u"ξυζ", u"", EtapeRecherche::Aucune},              // ends in a consonant, no vowel helps
        {u"λέγο", u"", EtapeRecherche::Aucune},             // ends in a vowel: no elision
        {u"ἄλλ", u"", EtapeRecherche::Aucune},              // accented stem: only unaccented vowels
    };
    const Lemmatiseur lem(lexiqueFixture());
    for (const Cas& c : cas) {
        const Lemmatisation l = lem.lemmatiser(c.forme);
        EXPECT_EQ(l.lemme, c.lemme) << Utf8De(c.forme);
        EXPECT_EQ(l.etape, c.etape) << Utf8De(c.forme);
        EXPECT_EQ(l.statut == StatutLemme::Inconnu, c.lemme.empty()) << Utf8De(c.forme);
        // The lemma table's path (which skips the normalisation of forms found as they are).
        std::u16string_view choisi;
        EXPECT_EQ(lem.choisir(c.forme, choisi), l.statut) << Utf8De(c.forme);
        EXPECT_EQ(choisi, c.lemme) << Utf8De(c.forme);
    }
}

TEST(Lexique, StatusAndCandidatesFollowTheWeights) {
    struct Cas {
        std::u16string forme;
        std::u16string lemme;
        StatutLemme statut;
        std::vector<Candidat> candidats;
    };
    const Cas cas[] = {
        {u"λέγει", u"λέγω", StatutLemme::Sur, {{u"λέγω", 200}}},
        {u"εἶπε", u"εἶπον", StatutLemme::Ambigu, {{u"εἶπον", 100}, {u"λέγω", 60}}},
        {u"τις", u"τίς", StatutLemme::Ambigu, {{u"τίς", 20}, {u"τις", 20}}},
        {u"ἦν", u"εἰμί", StatutLemme::Sur, {{u"εἰμί", 180}, {u"ἐάν", 20}}},
        {u"ὅτι", u"ὅστις", StatutLemme::Ambigu, {{u"ὅστις", 21}, {u"ὅτι", 20}}},
        // The accent index sums the weights of every form with the same key.
        {u"λογους", u"", StatutLemme::Inconnu, {}},
    };
    const Lemmatiseur lem(lexiqueFixture());
    for (const Cas& c : cas) {
        const Lemmatisation l = lem.lemmatiser(c.forme);
        EXPECT_EQ(l.lemme, c.lemme) << Utf8De(c.forme);
        EXPECT_EQ(l.statut, c.statut) << Utf8De(c.forme);
        EXPECT_EQ(l.candidats, c.candidats) << Utf8De(c.forme);
    }
    const EntreeLexique e = lexiqueFixture()->chercher(u"ΕἾΠΕ");
    ASSERT_EQ(e.etape, EtapeRecherche::Accents);
    EXPECT_EQ(e.poidsTotal(), 160u);
}

TEST(Lexique, AccentIndexSumsFormsWithOneKey) {
    const Lexique lex = Lexique::Construire({
        {u"ὃν", u"ὅς", 1, 0},
        {u"ὅν", u"ὅς", 1, 0},
        {u"ὅν", u"ὁ", 0, 30},
    });
    // ὋΝ is found by its key only, ὅν, which ὃν and ὅν share: ὅς 20 + 20, ὁ 30.
    const EntreeLexique e = lex.chercher(u"ὋΝ");
    ASSERT_EQ(e.etape, EtapeRecherche::Accents);
    EXPECT_EQ(e.candidats, (std::vector<Candidat>{{u"ὅς", 40}, {u"ὁ", 30}}));
    // The exact form keeps its own rows.
    EXPECT_EQ(lex.chercher(u"ὅν").candidats, (std::vector<Candidat>{{u"ὁ", 30}, {u"ὅς", 20}}));
}

TEST(Lexique, RanksAndFileErrors) {
    const std::shared_ptr<const Lexique> lex = lexiqueFixture();
    ASSERT_GE(lex->nbLemmes(), 3u);
    EXPECT_EQ(lex->lemmeDeRang(0), u"καί");  // 100 tokens
    EXPECT_EQ(lex->occurrencesDeRang(0), 100u);
    EXPECT_EQ(lex->lemmeDeRang(1), u"ὅστις");  // 21 automatic tokens: plain counts, no weighting
    EXPECT_EQ(lex->lemmeDeRang(2), u"ἐάν");
    EXPECT_EQ(lex->lemmeDeRang(3), u"λέγω");  // 17

    DossierTemporaire d;
    const std::string bon = SerialiserLexique(Lexique::Construire(kSource), 3);
    struct Cas {
        std::string octets;
        const char* quoi;
    };
    std::string abime = bon;
    abime[abime.size() / 2] ^= 0x5A;
    // The forms' hash index ends the file: without an empty slot, the lookup of an absent form
    // would go round it for ever.
    std::string indexPlein = SerialiserLexique(Lexique::Construire(kSource), 0);
    std::size_t slots = 16;
    while (slots < 2 * Lexique::Construire(kSource).nbFormes()) slots *= 2;
    for (std::size_t k = 1; k <= slots; ++k) indexPlein.replace(indexPlein.size() - 4 * k, 4, std::string("\x01\0\0\0", 4));
    // A file of the previous format (its arrays packed otherwise): its version word says so.
    std::string ancien = SerialiserLexique(Lexique::Construire(kSource), 0);
    ancien[4] = 4;
    const Cas cas[] = {
        {"", "vide"},
        {"forme\tlemme\n", "texte"},
        {bon.substr(0, bon.size() - 5), "tronqué"},
        {abime, "un octet changé"},
        {indexPlein, "index sans case vide"},
        {ancien, "version précédente"},
    };
    for (const Cas& c : cas) {
        const std::string chemin = d.ecrire("lexique.bin", c.octets);
        try {
            Lexique::Charger(chemin);
            ADD_FAILURE() << c.quoi;
        } catch (const ErreurFichier& e) {
            EXPECT_NE(std::string(e.what()).find(chemin), std::string::npos) << c.quoi;
        }
    }
    EXPECT_THROW(Lexique::Charger(d / "absent.bin"), ErreurFichier);
    EXPECT_EQ(Lexique::Charger(d.ecrire("lexique.bin", bon)).nbFormes(), Lexique::Construire(kSource).nbFormes());
}

// Every byte of an uncompressed file changed in turn: refused, or loaded and searchable, never
// a read outside the data (run under the sanitizers in the sanitizer build).
TEST(Lexique, DamagedBytesNeverCrash) {
    const std::string bon = SerialiserLexique(Lexique::Construire(kSource), 0);
    std::size_t refuses = 0;
    for (std::size_t i = 0; i < bon.size(); ++i) {
        for (unsigned char masque : {0x01, 0x80, 0xFF}) {
            std::string abime = bon;
            abime[i] = static_cast<char>(abime[i] ^ masque);
            try {
                const Lexique lex = Lexique::DepuisOctets(abime, "abîmé");
                for (const LigneSource& l : kSource) lex.chercher(l.forme);
                for (std::size_t r = 0; r < lex.nbLemmes(); ++r) (void)lex.lemmeDeRang(r);
            } catch (const ErreurFichier&) {
                ++refuses;
            }
        }
    }
    EXPECT_GT(refuses, bon.size());  // most changes are seen
}

TEST(Lexique, SourceRowsAreChecked) {
    const std::vector<LigneSource> l =
        LireSourceFormesLemmes("forme\tlemme\tmanuel\tautomatique\nλέγει\tλέγω\t3\t4\n", "f.tsv");
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].lemme, u"λέγω");
    EXPECT_EQ(l[0].automatique, 4u);
    for (const char* mauvais : {"a\tb\t1\n", "a\tb\t1\tx\n", "a\t\t1\t2\n", "a\tb\t1\t2\t3\n"}) {
        try {
            LireSourceFormesLemmes(std::string("forme\tlemme\tmanuel\tautomatique\n") + mauvais, "f.tsv");
            ADD_FAILURE() << mauvais;
        } catch (const ErreurFichier& e) {
            EXPECT_NE(std::string(e.what()).find("ligne 2"), std::string::npos) << e.what();
        }
    }
}

TEST(LexiquePersonnel, WinsOverTheShippedLexicon) {
    DossierTemporaire d;
    // UTF-16 with its mark, a header, a comment, spaces around the fields, an elided form.
    const std::string chemin = d.ecrire(
        "perso.tsv", FichierUtf16(u"Forme\tLemme\r\n# mes corrections\r\n εἶπε \t λέγω \r\n\r\nδ’\tδή\r\n"));
    const Lemmatiseur lem(lexiqueFixture(), LexiquePersonnel::Lire(chemin));
    const Lemmatisation l = lem.lemmatiser(u"εἶπε");
    EXPECT_EQ(l.lemme, u"λέγω");
    EXPECT_EQ(l.statut, StatutLemme::Personnel);
    EXPECT_EQ(l.candidats.size(), 2u);  // what the lexicon would say, for the tooltip
    EXPECT_EQ(lem.lemmatiser(u"δ").lemme, u"δή");
    EXPECT_EQ(lem.lemmatiser(u"ει\u0313\u0342πε").statut, StatutLemme::Personnel);  // NFC of the form
    EXPECT_EQ(lem.lemmatiser(u"λέγει").statut, StatutLemme::Sur);
    // Without the shipped lexicon, only the user's answers.
    const Lemmatiseur seul(nullptr, LexiquePersonnel::Lire(chemin));
    EXPECT_EQ(seul.lemmatiser(u"εἶπε").lemme, u"λέγω");
    EXPECT_EQ(seul.lemmatiser(u"λέγει").statut, StatutLemme::Inconnu);
}

TEST(LexiquePersonnel, MalformedLinesNameTheFileAndLine) {
    struct Cas {
        std::string texte;
        std::string ligne;
    };
    const Cas cas[] = {
        {"εἶπε λέγω\n", "ligne 1"},                 // no tab
        {"forme\tlemme\n\nεἶπε\tλέγω\tx\n", "ligne 3"},  // three fields
        {"# c\nεἶπε\t\n", "ligne 2"},               // empty headword
        {"δύο λέξεις\tλέξις\n", "ligne 1"},          // two words
        {"123\tλέξις\n", "ligne 1"},                 // no Greek word
        {"εἶπε\tλέγω\nforme\tlemme\nx", "ligne 2"},  // a header is only first
        // One invalid byte: an error on its line, not a file read as UTF-16.
        {"εἶπε\tλέγω\n# c\nλόγος\tλό\xFFγος\n", "ligne 3, ce n'est pas de l'UTF-8 valide"},
        // Controls in a headword would reach the terminal and the files.
        {"εἶπε\tλέ\x1B[31mγω\x07\n", "ligne 1, le lemme contient un caractère de contrôle"},
        {std::string("λόγος\tλόγος\nεἶπε\tx\0y\n", 36), "ligne 2, le lemme contient un caractère de contrôle"},
        {"εἶπε\tλέγω\xC2\x9B\n", "ligne 1, le lemme contient un caractère de contrôle"},
        {"εἶπε\t\xE2\x80\xAEλέγω\n", "ligne 1, le lemme contient un caractère de contrôle"},
        // A form given two lemmas: both lines named (the same lemma twice is harmless).
        {"εἶπε\tλέγω\nλόγος\tλόγος\nλόγος\tλόγος\nεἶπε\tεἶπον\n",
         "ligne 4, « εἶπε » a déjà le lemme « λέγω » à la ligne 1"},
    };
    DossierTemporaire d;
    for (const Cas& c : cas) {
        const std::string chemin = d.ecrire("perso.tsv", c.texte);
        LexiquePersonnel p;
        p.definir(u"καί", u"καί");
        try {
            p = LexiquePersonnel::Lire(chemin);
            ADD_FAILURE() << c.texte;
        } catch (const ErreurFichier& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(chemin), std::string::npos) << m;
            EXPECT_NE(m.find(c.ligne), std::string::npos) << m;
            EXPECT_EQ(m.rfind("Lexique personnel", 0), 0u) << m;
        }
        EXPECT_EQ(p.taille(), 1u);  // nothing half-applied
    }
    EXPECT_THROW(LexiquePersonnel::Lire(d / "absent.tsv"), ErreurFichier);
}

TEST(LexiquePersonnel, DefineReplaceAndSaveSafely) {
    LexiquePersonnel p;
    p.definir(u"εἶπε", u"εἶπον");
    p.definir(u"εἶπε", u"λέγω");  // replaces
    p.definir(u"ἀλλ’", u"ἀλλά");  // the program's form: ἀλλ
    EXPECT_THROW(p.definir(u"δύο λέξεις", u"x"), std::invalid_argument);
    EXPECT_THROW(p.definir(u"λέγω", u" "), std::invalid_argument);
    EXPECT_EQ(p.taille(), 2u);
    ASSERT_NE(p.chercher(u"ἀλλ"), nullptr);

    DossierTemporaire d;
    const std::string chemin = d / "perso.tsv";
    p.enregistrer(chemin);
    EXPECT_EQ(lireOctets(chemin), "forme\tlemme\nεἶπε\tλέγω\nἀλλ\tἀλλά\n");  // code point order
    EXPECT_EQ(LexiquePersonnel::Lire(chemin).entrees(), p.entrees());
    EXPECT_TRUE(p.retirer(u"ἀλλ"));
    EXPECT_FALSE(p.retirer(u"ἀλλ"));
    // A save that cannot be made leaves the file as it was.
    std::filesystem::create_directory(d / "dossier.tsv");
    EXPECT_THROW(p.enregistrer(d / "dossier.tsv"), ErreurFichier);
    EXPECT_EQ(LexiquePersonnel::Lire(chemin).taille(), 2u);
}

TEST(TableLemmes, GroupsFormsKeepsUnknownsAndAddsUp) {
    const TableVocabulaire formes = tableDe(u"λέγει λέγει ἔλεγε λόγους λόγος καὶ Καί ξυζ ξυζ ξυζ");
    const TableLemmes t = ConstruireTableLemmes(formes, Lemmatiseur(lexiqueFixture()));
    EXPECT_EQ(lignes(t), (std::vector<std::u16string>{u"καί 2 Καί, καὶ sûr", u"λέγω 3 λέγει, ἔλεγε sûr",
                                                       u"λόγος 2 λόγος, λόγους sûr", u"ξυζ 3 ξυζ inconnu"}));
    EXPECT_EQ(t.nbLemmes(), 3u);
    EXPECT_EQ(t.nbInconnus(), 1u);
    EXPECT_EQ(t.nbFormesDifferentes(), 7u);
    EXPECT_EQ(t.nbOccurrences(), formes.nbOccurrences());
    std::uint64_t somme = 0;
    for (std::size_t i = 0; i < t.nbLignes(); ++i) somme += t.nbAttestations(i);
    EXPECT_EQ(somme, 10u);
    // By form of the vocabulary table.
    for (std::size_t ligne = 1; ligne < formes.nbLignes(); ++ligne) {
        const std::uint32_t n = formes.numero(ligne);
        if (formes.forme(ligne) == u"ξυζ") {
            EXPECT_EQ(t.lemmeDeForme(n), u"");
            EXPECT_EQ(t.statutDeForme(n), StatutLemme::Inconnu);
        } else if (formes.forme(ligne) == u"Καί") {
            EXPECT_EQ(t.lemmeDeForme(n), u"καί");
        }
    }
    const TableLemmes::FormeDuLemme f = t.forme(1, 0);
    EXPECT_EQ(f.forme, u"λέγει");
    EXPECT_EQ(f.nbAttestations, 2u);
}

TEST(TableLemmes, WeakestStatusOfItsForms) {
    LexiquePersonnel p;
    p.definir(u"λόγους", u"λόγος");
    const TableLemmes t = ConstruireTableLemmes(tableDe(u"εἶπε λέγει λόγους λόγος λόγους"),
                                                Lemmatiseur(lexiqueFixture(), p));
    EXPECT_EQ(lignes(t), (std::vector<std::u16string>{u"εἶπον 1 εἶπε ambigu", u"λέγω 1 λέγει sûr",
                                                       u"λόγος 3 λόγους, λόγος sûr"}));
    const TableLemmes seul = ConstruireTableLemmes(tableDe(u"λόγους"), Lemmatiseur(lexiqueFixture(), p));
    EXPECT_EQ(lignes(seul), std::vector<std::u16string>{u"λόγος 1 λόγους personnel"});
}

TEST(TableLemmes, ThreeOrders) {
    TableLemmes t = ConstruireTableLemmes(tableDe(u"λέγει λέγει ἔλεγε λόγους λόγος καὶ Καί ξυζ ξυζ ξυζ"),
                                          Lemmatiseur(lexiqueFixture()));
    auto lemmes = [&] {
        std::vector<std::u16string> r;
        for (std::size_t i = 0; i < t.nbLignes(); ++i) r.emplace_back(t.lemme(i));
        return r;
    };
    using V = std::vector<std::u16string>;
    EXPECT_EQ(lemmes(), (V{u"καί", u"λέγω", u"λόγος", u"ξυζ"}));
    t.trier(OrdreTri::Frequences);  // ties in alphabetical order
    EXPECT_EQ(lemmes(), (V{u"λέγω", u"ξυζ", u"καί", u"λόγος"}));
    t.trier(OrdreTri::ATergo);  // ζ, ι, ς, ω
    EXPECT_EQ(lemmes(), (V{u"ξυζ", u"καί", u"λόγος", u"λέγω"}));
    EXPECT_EQ(t.ordreTri(), OrdreTri::ATergo);
    t.trier(OrdreTri::Alphabetique);
    EXPECT_EQ(lemmes(), (V{u"καί", u"λέγω", u"λόγος", u"ξυζ"}));
    // The program's order, not code points: bare letters first, then breathing and accent.
    EXPECT_TRUE(LemmeAvant(u"αβ", u"ἄα") == false);
    EXPECT_TRUE(LemmeAvant(u"ἀγαθός", u"ἄγω"));
    EXPECT_TRUE(LemmeAvant(u"ἄγω", u"ἀγωγή"));
    EXPECT_TRUE(LemmeAvantATergo(u"λόγος", u"λέγω"));
}

TEST(TableLemmes, KnownWordsAreHiddenAndCounted) {
    const Lemmatiseur lem(lexiqueFixture());
    TableLemmes t = ConstruireTableLemmes(tableDe(u"λέγει λέγει ἔλεγε λόγους λόγος καὶ Καί ξυζ ξυζ ξυζ"), lem);
    MotsConnus connus;
    // A headword, a form (counts as its headword), an unknown form, a comment.
    connus.ajouterTexte(u"λέγω\n# c\nλόγους\t12\n", lem);
    t.masquer(connus);
    EXPECT_EQ(lignes(t), (std::vector<std::u16string>{u"καί 2 Καί, καὶ sûr", u"ξυζ 3 ξυζ inconnu"}));
    EXPECT_EQ(t.nbLignesMasquees(), 2u);
    EXPECT_EQ(t.attestationsMasquees(), 5u);
    EXPECT_DOUBLE_EQ(t.couverture(), 0.5);
    t.trier(OrdreTri::Frequences);  // hiding holds in every order
    EXPECT_EQ(t.nbLignes(), 2u);
    EXPECT_EQ(t.lemme(0), u"ξυζ");

    MotsConnus frequents;
    frequents.ajouterFrequents(*lexiqueFixture(), 1);  // καί
    frequents.ajouter(u"ξυζ");
    t.masquer(frequents);
    EXPECT_EQ(lignes(t), (std::vector<std::u16string>{u"λέγω 3 λέγει, ἔλεγε sûr", u"λόγος 2 λόγος, λόγους sûr"}));
    t.masquer(MotsConnus());
    EXPECT_EQ(t.nbLignes(), 4u);
    EXPECT_EQ(t.attestationsMasquees(), 0u);

    DossierTemporaire d;
    EXPECT_THROW(MotsConnus().lireFichier(d / "absent.txt", lem), ErreurFichier);
}

// From 8192 distinct forms, half the lookups run on a second thread: the same answers, and a
// cancellation from the observer stops both threads.
TEST(TableLemmes, LargeTableAndCancellation) {
    const std::u16string_view lettres = u"αβγδεζηθικλμνξοπρστυφχψω";
    std::u16string texte = u"λέγει εἶπε ";
    for (char16_t a : lettres)
        for (char16_t b : lettres)
            for (char16_t c : lettres.substr(0, 16)) texte += std::u16string{a, b, c, u' '};
    const TableVocabulaire formes = tableDe(texte);
    ASSERT_GT(formes.nbFormesDifferentes(), 9000u);
    const Lemmatiseur lem(lexiqueFixture());
    const TableLemmes t = ConstruireTableLemmes(formes, lem);
    std::uint64_t somme = 0;
    for (std::size_t i = 0; i < t.nbLignes(); ++i) somme += t.nbAttestations(i);
    EXPECT_EQ(somme, formes.nbOccurrences());
    for (std::size_t ligne = 1; ligne < formes.nbLignes(); ligne += 97) {
        const Lemmatisation l = lem.lemmatiser(formes.forme(ligne));
        EXPECT_EQ(t.lemmeDeForme(formes.numero(ligne)), l.lemme);
        EXPECT_EQ(t.statutDeForme(formes.numero(ligne)), l.statut);
    }
    EXPECT_EQ(t.lemmeDeForme(formes.numero(formes.nbLignes() - 1)), lem.lemmatiser(formes.forme(formes.nbLignes() - 1)).lemme);

    struct Annulation {};
    struct Observateur : ObservateurProgression {
        int points = 0;
        void pointAnnulation() override {
            if (++points == 2) throw Annulation{};
        }
    } obs;
    EXPECT_THROW(ConstruireTableLemmes(formes, lem, &obs), Annulation);
}

namespace {

// Every row of `t` as the lemmatiser's answers for each form of `formes` make it: headword,
// status, count, forms in their order, grouped headwords.
void verifierLignes(const TableLemmes& t, const TableVocabulaire& formes, const Lemmatiseur& lem) {
    struct Attendue {
        std::u16string lemme;
        StatutLemme statut = StatutLemme::Personnel;
        std::uint64_t nbAttestations = 0;
        std::vector<std::pair<std::uint64_t, std::size_t>> formes;  // count, alphabetical position
        std::vector<std::u16string> regroupes;
    };
    std::vector<Attendue> attendues;
    std::map<std::u16string, std::size_t> parLemme;
    for (std::size_t i = 0; i < formes.nbFormesDifferentes(); ++i) {
        const std::uint32_t numero = formes.numeroAlphabetique(i);
        const Lemmatisation l = lem.lemmatiser(formes.formeDeNumero(numero));
        std::size_t r;
        if (l.statut == StatutLemme::Inconnu) {
            r = attendues.size();
            attendues.push_back({std::u16string(formes.formeDeNumero(numero)), StatutLemme::Inconnu, 0, {}, {}});
        } else {
            const auto [it, nouveau] = parLemme.try_emplace(l.lemme, attendues.size());
            if (nouveau) attendues.push_back({l.lemme, StatutLemme::Personnel, 0, {}, {}});
            r = it->second;
            if (l.entree != l.lemme) attendues[r].regroupes.push_back(l.entree);
        }
        Attendue& a = attendues[r];
        a.statut = std::min(a.statut, l.statut);
        a.nbAttestations += formes.nbAttestationsDeNumero(numero);
        a.formes.push_back({formes.nbAttestationsDeNumero(numero), i});
    }
    std::sort(attendues.begin(), attendues.end(), [](const Attendue& a, const Attendue& b) { return LemmeAvant(a.lemme, b.lemme); });
    ASSERT_EQ(t.nbLignes(), attendues.size());
    for (std::size_t ligne = 0; ligne < t.nbLignes(); ++ligne) {
        Attendue& a = attendues[ligne];
        std::sort(a.formes.begin(), a.formes.end(), [](const auto& x, const auto& y) {
            return x.first != y.first ? x.first > y.first : x.second < y.second;
        });
        std::u16string liste, regroupes;
        for (const auto& [n, i] : a.formes) liste += (liste.empty() ? u"" : u", ") + std::u16string(formes.formeDeNumero(formes.numeroAlphabetique(i)));
        std::sort(a.regroupes.begin(), a.regroupes.end(), LemmeAvant);
        a.regroupes.erase(std::unique(a.regroupes.begin(), a.regroupes.end()), a.regroupes.end());
        for (const std::u16string& g : a.regroupes) regroupes += (regroupes.empty() ? u"" : u", ") + g;
        EXPECT_EQ(t.lemme(ligne), a.lemme) << ligne;
        EXPECT_EQ(t.statut(ligne), a.statut) << ligne;
        EXPECT_EQ(t.nbAttestations(ligne), a.nbAttestations) << ligne;
        EXPECT_EQ(t.listeFormes(ligne), liste) << ligne;
        EXPECT_EQ(t.regroupes(ligne), regroupes) << ligne;
        for (std::size_t k = 0; k < t.nbFormes(ligne); ++k) {
            const auto f = t.forme(ligne, k);
            EXPECT_EQ(t.lemmeDeForme(f.numero), a.statut == StatutLemme::Inconnu ? u"" : a.lemme);
            EXPECT_EQ(std::u16string(f.entree), a.statut == StatutLemme::Inconnu ? u"" : lem.lemmatiser(f.forme).entree);
        }
    }
}

}  // namespace

// On a large table each thread gathers the rows of its half, merged afterwards: every row, its
// count, forms (by decreasing count, then alphabetically), status and grouped headwords as worked
// out here form by form. Each headword has forms in both halves (it is given by the last
// letter), some forms are ambiguous, some unknown, two headwords are grouped under others.
TEST(TableLemmes, RowsOfBothHalvesMerged) {
    const std::u16string_view lettres = u"αβγδεζηθικλμνξοπρστυφχψω";
    std::vector<LigneSource> lignes;
    std::u16string texte;
    for (std::size_t a = 0; a < 24; ++a)
        for (std::size_t b = 0; b < 24; ++b)
            for (std::size_t c = 0; c < 16; ++c) {
                const std::u16string forme{lettres[a], lettres[b], lettres[c]};
                for (std::size_t n = 0; n <= (a + 2 * b + c) % 4; ++n) texte += forme + u' ';
                if ((a + b) % 5 == 0) continue;  // unknown
                lignes.push_back({forme, u"λέγ" + std::u16string(1, lettres[c]), 3, 0});
                if ((a * b) % 7 == 0) lignes.push_back({forme, u"εἶπ" + std::u16string(1, lettres[a % 16]), 4, 0});
            }
    Lexique lexique = Lexique::Construire(lignes);
    lexique.definirRegroupements(std::make_shared<const Regroupements>(Regroupements::DepuisTexte(
        u"λέγβ\tλέγα\tx\nλέγδ\tλέγγ\tx\nεἶπβ\tλέγα\tx\nλέγπ\tλέγο\tx\n", "groupes")));
    const Lemmatiseur lem(std::make_shared<const Lexique>(std::move(lexique)));
    const TableVocabulaire formes = tableDe(texte);
    ASSERT_GT(formes.nbFormesDifferentes(), 9000u);
    const TableLemmes t = ConstruireTableLemmes(formes, lem);

    verifierLignes(t, formes, lem);
    EXPECT_GT(t.nbLemmes(), 20u);
}

// Texts with about as many headwords as half their forms: the rows gathered by headword
// outgrow the room first made for them (on one thread; on two, in each half and in the merge),
// and the forms of a headword seen before that still find its row.
TEST(TableLemmes, RowsOutgrowTheirFirstRoom) {
    const std::u16string_view lettres = u"αβγδεζηθικλμνξοπρστυφχψω";
    for (const std::size_t nbC : {std::size_t{2}, std::size_t{16}}) {  // 1,152 forms, then 9,216
        std::vector<LigneSource> lignes;
        std::u16string texte;
        for (std::size_t a = 0; a < 24; ++a)
            for (std::size_t b = 0; b < 24; ++b)
                for (std::size_t c = 0; c < nbC; ++c) {
                    const std::u16string forme{lettres[a], lettres[b], lettres[c]};
                    for (std::size_t n = 0; n <= (a + b) % 3; ++n) texte += forme + u' ';
                    if ((a + b + c) % 23 == 0) continue;  // unknown
                    // Two forms a block of the alphabet apart share each headword.
                    lignes.push_back({forme, std::u16string{lettres[a - a % 2], lettres[b], lettres[c], u'ω'}, 2, 0});
                    if (c % 4 == 0) lignes.push_back({forme, u"λέγω", 1, 0});  // ambiguous
                }
        const Lemmatiseur lem(std::make_shared<const Lexique>(Lexique::Construire(lignes)));
        const TableVocabulaire formes = tableDe(texte);
        const TableLemmes t = ConstruireTableLemmes(formes, lem);
        SCOPED_TRACE(formes.nbFormesDifferentes());
        verifierLignes(t, formes, lem);
        EXPECT_GT(t.nbLemmes(), formes.nbFormesDifferentes() * 45 / 100);
    }
}

TEST(TableLemmes, ListFileLikeTheOtherLists) {
    TableLemmes t = ConstruireTableLemmes(tableDe(u"λέγει λέγει ἔλεγε ξυζ"), Lemmatiseur(lexiqueFixture()));
    MotsConnus connus;
    connus.ajouter(u"ξυζ");
    t.masquer(connus);
    SortieMemoire m;
    EcrireListeLemmes(t, u"Auteur, œuvre", m);
    EXPECT_EQ(m.contenu, FichierUtf16(u"Auteur, œuvre\r\nLemme\tNbre d'attestations\tNbre de formes\tFormes\tStatut\r\n"
                                      u"λέγω\t3\t2\tλέγει, ἔλεγε\tsûr\r\n"));
    // A reference's lines stay, but none may read as the header or a row.
    m.contenu.clear();
    EcrireListeLemmes(t, u"X\r\nLemme\t9\t1\tx\tsûr", m);
    const std::string debut = FichierUtf16(u"X\r\nLemme 9 1 x sûr\r\nLemme\t");
    EXPECT_EQ(m.contenu.substr(0, debut.size()), debut);
    DossierTemporaire d;
    const std::string chemin = d.ecrire("lemmes.xls", "ancien");
    EnregistrerListeLemmes(t, u"R", chemin);
    EXPECT_EQ(lireOctets(chemin).substr(0, 4), std::string("\xFF\xFE" "R\0", 4));
}

TEST(Normalisation, Keys) {
    struct Cas {
        std::u16string entree, cle;
    };
    const Cas cas[] = {
        {u"Καὶ", u"καί"}, {u"ἄνθρωπός", u"ἄνθρωπος"}, {u"σῶμά", u"σῶμα"},  {u"ΛΌΓΟΣ", u"λόγος"},
        {u"Σ", u"σ"},     {u"ὃ", u"ὅ"},                {u"τίς", u"τίς"}, {u"ἀλλ\u1F71", u"ἀλλά"},
    };
    for (const Cas& c : cas) EXPECT_EQ(CleAccents(c.entree), c.cle) << Utf8De(c.entree);
    EXPECT_EQ(PremiereMinuscule(u"ἈΛΛΆ"), u"ἀΛΛΆ");
    EXPECT_EQ(DerniereLettreNue(u"ὑφ"), u'φ');
    EXPECT_EQ(DerniereLettreNue(u"ῥ"), u'ρ');
    EXPECT_EQ(DerniereLettreNue(u"λόγοι"), u'ι');
}


// What the command line prints: every width of UTF-8, pairs joined, a lone surrogate as U+FFFD,
// appended after what the line already holds.
TEST(Normalisation, Utf8OfEveryUnit) {
    struct Cas {
        std::u16string entree;
        std::string utf8;
    };
    const Cas cas[] = {
        {u"", ""},
        {u"a\t1", "a\t1"},
        {u"λόγος", "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82"},
        {u"ἄνθρωπος", "\xE1\xBC\x84\xCE\xBD\xCE\xB8\xCF\x81\xCF\x89\xCF\x80\xCE\xBF\xCF\x82"},
        {u"\u00E9\u0301", "\xC3\xA9\xCC\x81"},
        {u"x\U0001D538y", "x\xF0\x9D\x94\xB8y"},
        {std::u16string(u"a") + char16_t(0xD835) + u"b", "a\xEF\xBF\xBD" "b"},  // high surrogate alone
        {std::u16string(u"a") + char16_t(0xDD38), "a\xEF\xBF\xBD"},            // low surrogate alone
        {std::u16string(u"a") + char16_t(0xD835), "a\xEF\xBF\xBD"},            // high at the end
        {std::u16string{char16_t(0xDD38), char16_t(0xD835)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // pair reversed
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(Utf8De(c.entree), c.utf8) << c.utf8;
        std::string ligne = "avant\t";
        AjouterUtf8De(ligne, c.entree);
        EXPECT_EQ(ligne, "avant\t" + c.utf8);
    }
}
// The lexicon the build generated from data/: part of the project, always there.
TEST(LexiqueLivre, FoundBesideTheProgramAndAnswers) {
    const std::string chemin = CheminLexiqueParDefaut(PELVARO_BIN_DIR);
    ASSERT_TRUE(std::filesystem::exists(chemin)) << chemin;
    const std::shared_ptr<const Lexique> lex = LexiquePartage(chemin);
    EXPECT_EQ(LexiquePartage(chemin), lex);  // loaded once
    EXPECT_EQ(lex->nbFormes(), 399490u);
    EXPECT_EQ(lex->nbLemmes(), 83911u);
    const std::u16string premiers[] = {u"ὁ", u"καί", u"δέ", u"εἰμί", u"αὐτός"};
    for (std::size_t r = 0; r < 5; ++r) EXPECT_EQ(lex->lemmeDeRang(r), premiers[r]);
    struct Cas {
        std::u16string forme, lemme;
    };
    const Cas cas[] = {{u"λέγει", u"λέγω"}, {u"καὶ", u"καί"}, {u"Ἀλλὰ", u"ἀλλά"}, {u"δ", u"δέ"},
                       {u"λόγους", u"λόγος"}, {u"ἀνθρώπων", u"ἄνθρωπος"}};
    const Lemmatiseur lem(lex);
    for (const Cas& c : cas) EXPECT_EQ(lem.lemmatiser(c.forme).lemme, c.lemme) << Utf8De(c.forme);
}

// Against the sources themselves, when they are beside the project: step (a) gives each form's
// first row.
TEST(LexiqueSource, FirstRowOfEachFormAnswers) {
    const std::string source = std::string(PELVARO_LEXIQUE_SOURCE) + "/formes-lemmes.tsv";
    if (!std::filesystem::exists(source)) GTEST_SKIP() << source << " absent (../shared/lexique)";
    std::ifstream f(source);
    std::string ligne, precedente;
    std::getline(f, ligne);
    const std::shared_ptr<const Lexique> lex = LexiquePartage(CheminLexiqueParDefaut(PELVARO_BIN_DIR));
    std::size_t n = 0, verifiees = 0;
    while (std::getline(f, ligne)) {
        const std::string forme = ligne.substr(0, ligne.find('\t'));
        if (forme == precedente) continue;
        precedente = forme;
        if (++n % 37 != 0) continue;
        const std::size_t t = ligne.find('\t');
        const std::string lemme = ligne.substr(t + 1, ligne.find('\t', t + 1) - t - 1);
        const EntreeLexique e = lex->chercher(Utf16De(forme));
        ASSERT_EQ(e.etape, EtapeRecherche::Exacte) << forme;
        EXPECT_EQ(Utf8De(e.candidats.front().lemme), lemme) << forme;
        ++verifiees;
    }
    EXPECT_GT(verifiees, 10000u);
}
