#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/chargement.h"
#include "analysis/erreur_fichier.h"
#include "fichier_temporaire.h"

using namespace pelvaro;

namespace {

struct CasChargement {
    const char* nom;
    std::string octets;
    std::u16string attendu;
};

std::string o(std::initializer_list<unsigned> octets) {
    std::string s;
    for (unsigned b : octets) s.push_back(static_cast<char>(b));
    return s;
}

}  // namespace

TEST(Chargement, DecodesByMark) {
    const CasChargement cas[] = {
        // FF FE: UTF-16 LE after the mark, whatever follows
        {"le", o({0xFF, 0xFE, 0xB1, 0x03, 0x20, 0x00}), u"\u03B1 "},
        {"le impair", o({0xFF, 0xFE, 0xB1, 0x03, 0x20}), u"\u03B1"},
        {"le vide", o({0xFF, 0xFE}), u""},
        {"le crlf", o({0xFF, 0xFE, 0x0D, 0x00, 0x0A, 0x00}), u"\r\n"},
        {"le nul et surrogat seul", o({0xFF, 0xFE, 0x00, 0x00, 0x00, 0xD8, 0x41, 0x00}), std::u16string(u"\0\xD800" u"A", 3)},
        // FE FF: big-endian
        {"be", o({0xFE, 0xFF, 0x03, 0xB1, 0x00, 0x20}), u"\u03B1 "},
        {"be impair", o({0xFE, 0xFF, 0x03, 0xB1, 0x1F}), u"\u03B1"},
        // EF BB BF: UTF-8, bad sequences become U+FFFD without eating the next letter
        {"utf8 bom", "\xEF\xBB\xBFλόγος", u"λόγος"},
        {"utf8 bom astral", "\xEF\xBB\xBF\xF0\x9D\x90\x80", u"\U0001D400"},
        {"utf8 bom tronque", "\xEF\xBB\xBF\xCE\xCE\xB1", u"\uFFFD\u03B1"},
        {"utf8 bom continuation", "\xEF\xBB\xBF\x80\xCE\xB2", u"\uFFFD\u03B2"},
        {"utf8 bom surrogate", "\xEF\xBB\xBF\xED\xA0\x80x", u"\uFFFD\uFFFD\uFFFDx"},
        {"utf8 bom surlong", "\xEF\xBB\xBF\xC0\xAF", u"\uFFFD\uFFFD"},
        {"utf8 bom trois tronque", "\xEF\xBB\xBF\xE1\xBC\xCE\xB1", u"\uFFFD\u03B1"},
        {"utf8 bom fin tronquee", "\xEF\xBB\xBF\xCE\xB1\xE1\xBC", u"\u03B1\uFFFD"},
        {"utf8 bom nul garde", o({0xEF, 0xBB, 0xBF, 0x61, 0x00}), std::u16string(u"a\0", 2)},
        // no mark: strict UTF-8 without NUL
        {"ascii", "abc 12", u"abc 12"},
        {"utf8", "ἄν λόγος\r\n", u"ἄν λόγος\r\n"},
        {"vide", "", u""},
        {"un octet", "a", u"a"},
        // no mark, not UTF-8: UTF-16 LE from the first byte
        {"le sans marque", o({0xB1, 0x03, 0xB2, 0x03}), u"\u03B1\u03B2"},
        {"le sans marque ascii", o({0x61, 0x00, 0x20, 0x00}), u"a "},
        {"le sans marque impair", o({0xB1, 0x03, 0xB2}), u"\u03B1"},
        {"utf8 invalide", "\xCE\xB1\xFF\xFE", u"\uB1CE\uFEFF"},
        {"utf8 surlong", "\xC0\xAF", u"\uAFC0"},
        {"utf8 au-dela", "\xF4\x90\x80\x80", u"\u90F4\u8080"},
    };
    DossierTemporaire d;
    for (const auto& c : cas) {
        const std::string chemin = d.ecrire("f.txt", c.octets);
        EXPECT_EQ(ChargerTexteUnicode(chemin), c.attendu) << c.nom;
    }
}

TEST(Chargement, GreekExtendedBetweenAsciiIsReadAsUtf16WhenItHasNul) {
    // "ἀ ἀ" in UTF-16 LE: bytes 00 1F 20 00 00 1F; without the NUL rule 1F 20 could pass for UTF-8.
    DossierTemporaire d;
    const std::string chemin = d.ecrire("f.txt", o({0x00, 0x1F, 0x20, 0x00, 0x00, 0x1F}));
    EXPECT_EQ(ChargerTexteUnicode(chemin), u"ἀ ἀ");
}

TEST(Chargement, CorpusFileLoadsAsItsUtf8Twin) {
    const std::string dossier = PELVARO_CORPUS_DIR;
    if (!std::filesystem::exists(dossier + "/big/all.txt")) GTEST_SKIP() << "no corpus";
    const std::u16string utf16 = ChargerTexteUnicode(dossier + "/big/all.txt");
    EXPECT_EQ(utf16.size(), (3734596u - 2) / 2);
    EXPECT_EQ(ChargerTexteUnicode(dossier + "/big/all.utf8.txt"), utf16);
}

TEST(Chargement, FailuresNameThePathAndTheReasonInFrench) {
    DossierTemporaire d;
    struct Cas {
        std::string chemin;
        const char* raison;
    };
    const Cas cas[] = {
        {d / "absent.txt", "n'existe pas"},
        {d.chemin().string(), "c'est un dossier"},
        {d / "absent/f.txt", "n'existe pas"},
    };
    for (const auto& c : cas) {
        try {
            ChargerTexteUnicode(c.chemin);
            ADD_FAILURE() << c.chemin << " loaded";
        } catch (const ErreurFichier& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("« " + c.chemin + " »"), std::string::npos) << message;
            EXPECT_NE(message.find(c.raison), std::string::npos) << message;
            EXPECT_EQ(e.chemin(), c.chemin);
        }
    }
}

TEST(Chargement, UnreadableFileIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    DossierTemporaire d;
    const std::string chemin = d.ecrire("secret.txt", "abc");
    std::filesystem::permissions(chemin, std::filesystem::perms::none);
    EXPECT_THROW(ChargerTexteUnicode(chemin), ErreurFichier);
}
