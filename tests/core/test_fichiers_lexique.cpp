// The lexicon's data files as hostile inputs: a lexicon or guesser's tables that change, shrink or
// are no regular file at all while the program loads or uses them, and groups files of any size.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fichier_temporaire.h"
#include "fichiers/erreur_fichier.h"
#include "lexique/devineur.h"
#include "lexique/lexique.h"
#include "lexique/regroupement.h"

using namespace pelvaro;

namespace {

// A lexicon of some hundred pages, so that most of it lies past the first page.
const std::vector<LigneSource>& sourceAmple() {
    static const std::vector<LigneSource> lignes = [] {
        std::vector<LigneSource> v;
        const std::u16string lettres = u"αβγδεζηθικλμνξοπρστυφχψω";
        for (std::uint32_t i = 0; i < 20000; ++i) {
            std::u16string forme, lemme;
            for (std::uint32_t k = i; forme.size() < 4; k /= 24) forme += lettres[k % 24];
            lemme = forme.substr(0, 3) + u"ω";
            v.push_back({forme + u"ος", lemme, i % 7, i % 5 + 1});
        }
        return v;
    }();
    return lignes;
}

long picKo() {
    struct rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

// Loaded, the lexicon no longer depends on its file: cut shorter (the pages past its end would
// fault, SIGBUS, and kill the program) or rewritten in place (the lookups would read what the
// load's checks never saw), it answers as before.
TEST(LexiqueFichier, ItsFileCutOrRewrittenAfterTheLoadChangesNothing) {
    const Lexique reference = Lexique::Construire(sourceAmple());
    const std::string octets = SerialiserLexique(reference, 0);
    ASSERT_GT(octets.size(), 100000u);
    for (const char* quoi : {"raccourci", "réécrit"}) {
        DossierTemporaire d;
        const std::string chemin = d.ecrire("lexique.bin", octets);
        const Lexique lex = Lexique::Charger(chemin);
        if (std::string(quoi) == "raccourci") {
            ASSERT_EQ(::truncate(chemin.c_str(), 4096), 0);
        } else {
            std::fstream f(chemin, std::ios::in | std::ios::out | std::ios::binary);
            const std::string zeros(octets.size() - 64, '\xFF');
            f.seekp(64);
            f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
        }
        for (const LigneSource& l : sourceAmple()) {
            const ReponseLexique a = lex.repondre(l.forme), b = reference.repondre(l.forme);
            ASSERT_EQ(a.lemme, b.lemme) << quoi;
            ASSERT_EQ(a.poidsTotal, b.poidsTotal) << quoi;
        }
        for (std::size_t r = 0; r < lex.nbLemmes(); ++r)
            ASSERT_EQ(lex.lemmeDeRang(r), reference.lemmeDeRang(r)) << quoi;
    }
}

// What is no lexicon is refused from its first bytes: a named pipe without a writer (whose open
// would wait for ever), a device, a header that is not a lexicon's or that announces another
// size than the file's, whatever the file's size.
TEST(LexiqueFichier, RefusedFromItsHeaderNeverReadWhole) {
    DossierTemporaire d;
    const std::string bon = SerialiserLexique(Lexique::Construire(sourceAmple()), 0);
    const std::string tube = d / "tube.bin";
    ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
    // 512 MiB of nothing behind a header: sparse, it costs no disk, but read whole it would.
    auto creux = [&](const std::string& nom, std::string_view debut) {
        const std::string c = d.ecrire(nom, debut);
        EXPECT_EQ(::truncate(c.c_str(), off_t{512} << 20), 0);
        return c;
    };
    std::string autreTaille = bon;
    autreTaille[8] ^= 1;  // one form more or fewer: the arrays would lie elsewhere
    struct Cas {
        std::string chemin;
        const char* raison;
    };
    const Cas cas[] = {
        {tube, "c'est un tube nommé, pas un fichier ordinaire"},
        {"/dev/zero", "c'est un périphérique, pas un fichier ordinaire"},
        {creux("creux.bin", "PVLX"), "ce n'est pas un lexique de Pelvaro, ou il est endommagé"},
        {creux("entete.bin", bon.substr(0, 32)), "ce n'est pas un lexique de Pelvaro, ou il est endommagé"},
        {creux("zstd.bin", SerialiserLexique(Lexique::Construire(sourceAmple()), 1).substr(0, 4096)),
         "ce n'est pas un lexique de Pelvaro, ou il est endommagé"},
        {d.ecrire("autre-taille.bin", autreTaille), "ce n'est pas un lexique de Pelvaro, ou il est endommagé"},
        {d.ecrire("plus-long.bin", bon + "x"), "ce n'est pas un lexique de Pelvaro, ou il est endommagé"},
    };
    const long avant = picKo();
    for (const Cas& c : cas) {
        try {
            Lexique::Charger(c.chemin);
            ADD_FAILURE() << c.chemin;
        } catch (const ErreurFichier& e) {
            EXPECT_NE(std::string(e.what()).find(c.raison), std::string::npos) << e.what();
        }
    }
    EXPECT_LT(picKo() - avant, 64 * 1024) << "a refused file was read whole";
    // The guesser's tables and the groups beside a lexicon: the same for a named pipe.
    ASSERT_EQ(::mkfifo((d / "devineur.bin").c_str(), 0600), 0);
    EXPECT_THROW(Devineur::Charger(d / "devineur.bin"), ErreurFichier);
    EXPECT_THROW(Devineur::Charger(creux("creux-devineur.bin", "PVDV")), ErreurFichier);
    Lexique lex = Lexique::Construire(sourceAmple());
    EXPECT_THROW(ChargerCompagnons(lex, d / "lexique.bin"), ErreurFichier);
    ASSERT_EQ(::unlink((d / "devineur.bin").c_str()), 0);
    ASSERT_EQ(::mkfifo((d / "regroupements.tsv").c_str(), 0600), 0);
    EXPECT_THROW(ChargerCompagnons(lex, d / "lexique.bin"), ErreurFichier);
    // And a good file, packed or not, still loads.
    for (int niveau : {0, 3}) {
        const Lexique l =
            Lexique::Charger(d.ecrire("bon.bin", SerialiserLexique(Lexique::Construire(sourceAmple()), niveau)));
        EXPECT_EQ(l.nbFormes(), sourceAmple().size());
    }
}

// A large groups file is kept as compactly as the lexicon keeps its rows: the headwords' letters
// and a few words per row, not a tree of strings.
TEST(Regroupement, ALargeFileCostsLittleMoreThanItsLetters) {
    const std::u16string lettres = u"αβγδεζηθικλμνξοπρστυφχψω";
    auto mot = [&](std::uint32_t k, char16_t debut, std::u16string_view fin) {
        std::u16string s(1, debut);
        for (int i = 0; i < 5; ++i, k /= 24) s += lettres[k % 24];
        return s + std::u16string(fin);
    };
    constexpr std::uint32_t kLignes = 200000;
    std::u16string texte = u"entree\tregroupee_sous\ttype\n";
    for (std::uint32_t i = 0; i < kLignes; ++i)
        texte += mot(i, u'ἐ', u"ος") + u'\t' + mot(i * 7919 % 5000, u'λ', u"ω") + u"\tsynthétique\n";
    auto tas = [] {
        const struct mallinfo2 m = ::mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    const std::size_t avant = tas();
    const Regroupements r = Regroupements::DepuisTexte(texte, "grand.tsv");
    const std::size_t garde = tas() - avant;
    EXPECT_EQ(r.taille(), kLignes);
    for (std::uint32_t i : {0u, 1u, kLignes / 2, kLignes - 1}) {
        ASSERT_NE(r.sous(mot(i, u'ἐ', u"ος")), std::nullopt) << i;
        EXPECT_EQ(*r.sous(mot(i, u'ἐ', u"ος")), mot(i * 7919 % 5000, u'λ', u"ω"));
    }
    EXPECT_EQ(r.sous(mot(0, u'λ', u"ω")), std::nullopt);
    // 15 units of letters per row (30 bytes), 16 bytes of row, up to 8 of index.
    EXPECT_LT(garde / kLignes, 70u) << garde << " bytes kept";
}
