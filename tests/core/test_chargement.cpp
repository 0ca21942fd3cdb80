#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include "fichier_temporaire.h"
#include "fichiers/erreur_fichier.h"
#include "lecture/chargement.h"
#include "lecture/encodages.h"

using namespace pelvaro;

namespace {

struct CasChargement {
    const char* nom;
    std::string octets;
    std::u16string attendu;
};

// Loads `octets` through a pipe, as standard input would give them: no size known beforehand.
std::u16string parTube(const std::string& octets) {
    int tube[2];
    if (::pipe(tube) != 0) throw std::runtime_error("pipe");
    std::thread ecrivain([&] {
        std::size_t fait = 0;
        while (fait < octets.size()) {
            const ssize_t r = ::write(tube[1], octets.data() + fait, octets.size() - fait);
            if (r <= 0) break;
            fait += static_cast<std::size_t>(r);
        }
        ::close(tube[1]);
    });
    TexteCharge tampon;
    try {
        ChargerTexteUnicode(tube[0], "-", tampon);
    } catch (...) {
        ::close(tube[0]);
        ecrivain.join();
        throw;
    }
    ::close(tube[0]);
    ecrivain.join();
    return std::u16string(tampon.vue());
}

// A caller's buffer that runs out of memory beyond `limite` units.
class DestinationLimitee : public DestinationTexte {
public:
    explicit DestinationLimitee(std::size_t limite) : limite_(limite) {}
    char16_t* redimensionner(std::size_t nombre) override {
        if (nombre > limite_) throw std::bad_alloc();
        texte_.resize(nombre);
        return texte_.data();
    }

private:
    std::size_t limite_;
    std::u16string texte_;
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
        {"le nul et surrogat seul", o({0xFF, 0xFE, 0x41, 0x00, 0x00, 0x00, 0x00, 0xD8}), std::u16string(u"A\0\xD800", 3)},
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
        {"un octet nul", o({0x00}), std::u16string(u"\0", 1)},  // NUL is valid UTF-8
        {"nul au milieu", std::string("λόγος ἐστί\0\nκαὶ", sizeof "λόγος ἐστί\0\nκαὶ" - 1),
         std::u16string(u"λόγος ἐστί\0\nκαὶ", 15)},
        // FF FE 00 00 and 00 00 FE FF: UTF-32, surrogates and values past U+10FFFF as U+FFFD
        {"utf32 le", o({0xFF, 0xFE, 0x00, 0x00, 0xB1, 0x03, 0x00, 0x00, 0x00, 0xD4, 0x01, 0x00}), u"\u03B1\U0001D400"},
        {"utf32 be", o({0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x03, 0xB1, 0x00, 0x00, 0x00, 0x0A}), u"\u03B1\n"},
        {"utf32 invalides", o({0xFF, 0xFE, 0x00, 0x00, 0x00, 0xD8, 0x00, 0x00, 0x00, 0x00, 0x11, 0x00}), u"\uFFFD\uFFFD"},
        {"utf32 vide", o({0xFF, 0xFE, 0x00, 0x00}), u""},
        {"utf32 reste", o({0xFF, 0xFE, 0x00, 0x00, 0xB1, 0x03, 0x00, 0x00, 0xB2, 0x03}), u"\u03B1"},
        // no mark, not UTF-8: UTF-16 LE from the first byte
        {"le sans marque", o({0xB1, 0x03, 0xB2, 0x03}), u"\u03B1\u03B2"},
        {"ascii et nul", o({0x61, 0x00, 0x20, 0x00}), std::u16string(u"a\0 \0", 4)},  // valid UTF-8
        {"le sans marque impair", o({0xB1, 0x03, 0xB2}), u"\u03B1"},
        {"utf8 invalide", "\xCE\xB1\xFF\xFE", u"\uB1CE\uFEFF"},
        {"utf8 surlong", "\xC0\xAF", u"\uAFC0"},
        {"utf8 au-dela", "\xF4\x90\x80\x80", u"\u90F4\u8080"},
    };
    DossierTemporaire d;
    for (const auto& c : cas) {
        const std::string chemin = d.ecrire("f.txt", c.octets);
        EXPECT_EQ(ChargerTexteUnicode(chemin), c.attendu) << c.nom;
        // The same rules from memory, into a caller's buffer, and from a stream of unknown size.
        EXPECT_EQ(DecoderTexteUnicode(c.octets), c.attendu) << c.nom;
        TexteCharge tampon;
        ChargerTexteUnicode(chemin, tampon);
        EXPECT_EQ(tampon.vue(), c.attendu) << c.nom;
        EXPECT_EQ(parTube(c.octets), c.attendu) << c.nom;
    }
}

TEST(Chargement, StreamsLargerThanAPipeGrowTheBuffer) {
    std::u16string grec;
    for (int i = 0; i < 100000; ++i) grec += u"μῆνιν ἄειδε ";
    std::string utf8;
    for (char16_t u : grec) {
        if (u < 0x80) {
            utf8.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (u >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            utf8.push_back(static_cast<char>(0xE0 | (u >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    EXPECT_EQ(parTube(FichierUtf16(grec)), grec);
    EXPECT_EQ(parTube(FichierUtf16(grec) + "x"), grec);
    EXPECT_EQ(parTube(utf8), grec);
    EXPECT_EQ(parTube(OctetsUtf16(grec)), grec);  // no mark, not UTF-8
}

TEST(Chargement, OneBufferServesSeveralTexts) {
    DossierTemporaire d;
    const std::string long_ = d.ecrire("long.txt", FichierUtf16(std::u16string(50000, u'α')));
    const std::string court = d.ecrire("court.txt", "βγ");
    TexteCharge tampon;
    ChargerTexteUnicode(long_, tampon);
    EXPECT_EQ(tampon.vue(), std::u16string(50000, u'α'));
    ChargerTexteUnicode(court, tampon);
    EXPECT_EQ(tampon.vue(), u"βγ");
}

TEST(Chargement, OnlyAnInvalidSequenceSendsATextWithoutMarkToUtf16) {
    // "ἀ ἀ" in UTF-16 LE without its mark (00 1F 20 00 00 1F) is valid UTF-8, NUL included: it
    // reads as such (and yields no Greek form, which the analysis reports).
    DossierTemporaire d;
    const std::string chemin = d.ecrire("f.txt", o({0x00, 0x1F, 0x20, 0x00, 0x00, 0x1F}));
    EXPECT_EQ(ChargerTexteUnicode(chemin), std::u16string(u"\0\x1F \0\0\x1F", 6));
    // One invalid byte anywhere, even far past what is held back, and it is UTF-16 after all.
    std::string texte(3'000'001, 'a');
    texte += "\xFF";
    const std::string loin = d.ecrire("loin.txt", texte);
    std::u16string attendu(texte.size() / 2, u'\u6161');
    attendu.back() = u'\uFF61';
    std::vector<std::string> avertissements;
    EXPECT_EQ(ChargerTexteUnicode(loin, &avertissements), attendu);
    EXPECT_EQ(avertissements, std::vector<std::string>{"ce n'est pas de l'UTF-8 valide (octet 3000001), lu comme UTF-16"});
#ifndef __EMSCRIPTEN__  // the browser build's test runner has no thread to feed a pipe
    EXPECT_EQ(parTube(texte), attendu);
#endif
}

TEST(Chargement, WarningsSayWhatWasDoneWithTheBytes) {
    const std::string impair = "nombre impair d'octets en UTF-16 : le dernier est ignoré";
    const std::pair<std::string, std::vector<std::string>> cas[] = {
        {"λόγος", {}},
        {o({0xFF, 0xFE, 0xB1, 0x03}), {}},
        {"\xCE\xB1\xFF\xFE", {"ce n'est pas de l'UTF-8 valide (octet 2), lu comme UTF-16"}},
        {"\xCE\xB1\xFF", {"ce n'est pas de l'UTF-8 valide (octet 2), lu comme UTF-16", impair}},
        {o({0xFF, 0xFE, 0xB1, 0x03, 0x20}), {impair}},
        {o({0xFE, 0xFF, 0x03, 0xB1, 0x20}), {impair}},
        {o({0xFF, 0xFE, 0x00, 0x00, 0xB1, 0x03, 0x00, 0x00, 0x20, 0x00}),
         {"2 octets en fin de texte ne font pas un caractère UTF-32 : ignorés"}},
        {o({0xFF, 0xFE, 0x00, 0x00, 0xB1, 0x03, 0x00, 0x00, 0x20}),
         {"1 octet en fin de texte ne fait pas un caractère UTF-32 : ignoré"}},
        // Values that are no code points: the first one's offset, once.
        {o({0xFF, 0xFE, 0x00, 0x00, 0xB1, 0x03, 0x00, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0xD8, 0x00, 0x00}),
         {"ce n'est pas de l'UTF-32 valide (octet 8), les valeurs invalides remplacées par U+FFFD"}},
        {o({0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x03, 0xB1, 0x00, 0x00, 0xDF, 0xFF}),
         {"ce n'est pas de l'UTF-32 valide (octet 8), les valeurs invalides remplacées par U+FFFD"}},
        {o({0xFF, 0xFE, 0x00, 0x00, 0xFF, 0xFF, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00}), {}},  // U+10FFFF, U+10000
        {"\xEF\xBB\xBF\xFF", {}},  // with its mark, UTF-8 all the same (U+FFFD)
    };
    DossierTemporaire d;
    for (const auto& [octets, attendus] : cas) {
        std::vector<std::string> avertissements;
        ChargerTexteUnicode(d.ecrire("f.txt", octets), &avertissements);
        EXPECT_EQ(avertissements, attendus) << octets;
        avertissements.clear();
        DecoderTexteUnicode(octets, &avertissements);
        EXPECT_EQ(avertissements, attendus) << octets;
    }
}

// A user's table is UTF-8 or has a mark: an invalid byte is an error naming its line, never a
// reason to read the table as UTF-16.
TEST(Chargement, UserTablesAreUtf8OrMarkedAndNameTheLineOfABadByte) {
    struct Cas {
        std::string octets;
        std::u16string texte;  // when read
        std::string erreur;    // else, part of the message
    };
    const Cas cas[] = {
        {"α\tβ\n", u"α\tβ\n", ""},
        {"\xEF\xBB\xBFα\n", u"α\n", ""},
        {o({0xFF, 0xFE, 0xB1, 0x03, 0x0A, 0x00}), u"α\n", ""},
        {o({0xFE, 0xFF, 0x03, 0xB1}), u"α", ""},
        {"α\tβ\n# c\n\xFF\tγ\n", u"", "t.tsv » : ligne 3, ce n'est pas de l'UTF-8 valide (octet 10)."},
        {"\xEF\xBB\xBFα\n\xCE", u"", "ligne 2, ce n'est pas de l'UTF-8 valide (octet 6)"},
        {"\xC0\x80", u"", "ligne 1, ce n'est pas de l'UTF-8 valide (octet 0)"},
    };
    DossierTemporaire d;
    for (const Cas& c : cas) {
        const std::string chemin = d.ecrire("t.tsv", c.octets);
        for (const bool fichier : {true, false}) {
            try {
                const std::u16string t = fichier ? ChargerTableUtilisateur(chemin, "Mots connus")
                                                 : DecoderTableUtilisateur(c.octets, "t.tsv", "Mots connus");
                EXPECT_TRUE(c.erreur.empty()) << c.octets;
                EXPECT_EQ(t, c.texte) << c.octets;
            } catch (const ErreurFichier& e) {
                EXPECT_NE(std::string(e.what()).find(c.erreur), std::string::npos) << e.what();
                EXPECT_FALSE(c.erreur.empty()) << e.what();
            }
        }
    }
    EXPECT_THROW(ChargerTableUtilisateur(d / "absent.tsv", "Mots connus"), ErreurFichier);
    EXPECT_THROW(ChargerTableUtilisateur(d.chemin().string(), "Mots connus"), ErreurFichier);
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
        {d / "boucle", "trop de niveaux de liens symboliques"},
        {d / "t.txt/f.txt", "un élément du chemin n'est pas un dossier"},
    };
    std::filesystem::create_symlink("boucle", d / "boucle");
    d.ecrire("t.txt", "abc");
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

TEST(ChargementDroits, UnreadableFileIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    DossierTemporaire d;
    const std::string chemin = d.ecrire("secret.txt", "abc");
    std::filesystem::permissions(chemin, std::filesystem::perms::none);
    EXPECT_THROW(ChargerTexteUnicode(chemin), ErreurFichier);
}

TEST(Chargement, RunningOutOfMemoryNamesTheFile) {
    DossierTemporaire d;
    const std::string cas[] = {
        d.ecrire("utf16.txt", FichierUtf16(std::u16string(5000, u'α'))),
        d.ecrire("utf8.txt", std::string(5000, 'a')),
        d.ecrire("brut.txt", std::string(5000, '\0')),
    };
    for (const std::string& chemin : cas) {
        DestinationLimitee destination(1000);
        try {
            ChargerTexteUnicode(chemin, destination);
            ADD_FAILURE() << chemin << " loaded";
        } catch (const ErreurFichier& e) {
            EXPECT_EQ(std::string(e.what()), "mémoire insuffisante pour lire « " + chemin + " ».");
            EXPECT_EQ(e.chemin(), chemin);
        }
    }
}

TEST(Chargement, TextBeyondTheThirtyTwoBitLimitIsRefusedBeforeReading) {
    DossierTemporaire d;
    const std::string chemin = d.ecrire("enorme.txt", "\xFF\xFE" "a");  // not FF FE 00 00 (UTF-32)
    // A sparse file: 2^32 units after the mark, one more than the limit, and no disk used. Made
    // by writing its last byte, which WebAssembly's file system also does beyond 4 GiB (its
    // truncate does not); there a 32-bit size_t must not take the size for 2 bytes.
    {
        const int fd = ::open(chemin.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::lseek(fd, 1 + (off_t{1} << 33), SEEK_SET), 1 + (off_t{1} << 33));
        ASSERT_EQ(::write(fd, "", 1), 1);
        ::close(fd);
    }
    TexteCharge tampon;
    try {
        ChargerTexteUnicode(chemin, tampon);
        ADD_FAILURE() << "loaded";
    } catch (const ErreurFichier& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("« " + chemin + " »"), std::string::npos) << message;
        EXPECT_NE(message.find("4 294 967 295"), std::string::npos) << message;
    }
    EXPECT_EQ(UnitesMaximum, 4294967295u);
}

// The limits must not wrap where size_t has 32 bits (WebAssembly): 3 * UnitesMaximum + 3 computed
// in 32 bits is 0, and every non-empty text was refused as too long there.
TEST(Chargement, SizeLimitsHoldForEveryWidthOfSizeT) {
    using L32 = LimitesLecture<std::uint32_t>;
    static_assert(L32::octets > 0 && L32::unites > 0);
    static_assert(L32::octets + 1 > L32::octets && 2 * std::uint32_t{L32::unites} > L32::unites);
    static_assert(L32::octets >= (std::uint32_t{1} << 29), "a 32-bit reader still takes texts of hundreds of MB");
    using L64 = LimitesLecture<std::uint64_t>;
    static_assert(L64::octets == 3 * std::uint64_t{0xFFFFFFFF} + 3 && L64::unites == std::uint64_t{1} << 32);
    // On this machine's width too: a short text of each encoding loads.
    for (const std::string& contenu : {std::string("\xFF\xFE\xB1\x03", 4), std::string("\xCE\xB1")}) {
        DossierTemporaire d;
        EXPECT_EQ(ChargerTexteUnicode(d.ecrire("court.txt", contenu)), u"\u03B1");
    }
}

TEST(RaisonSysteme, CommonErrorsInFrench) {
    const std::pair<int, const char*> cas[] = {
        {ELOOP, "trop de niveaux de liens symboliques"},
        {ENAMETOOLONG, "le nom est trop long"},
        {ENOSPC, "le disque est plein"},
        {EDQUOT, "le quota du disque est atteint"},
        {EROFS, "le support est en lecture seule"},
        {EACCES, "accès refusé"},
        {EISDIR, "c'est un dossier"},
        {ENOENT, "le fichier ou le dossier n'existe pas"},
        {ENOTDIR, "un élément du chemin n'est pas un dossier"},
        {EIO, "erreur d'entrée-sortie du support"},
    };
    for (const auto& [numero, texte] : cas) {
        EXPECT_EQ(RaisonSysteme(numero), texte) << std::strerror(numero);
    }
}

namespace {

// UTF-8 decoded one byte at a time by the rules DecoderMorceauUtf8 states (each maximal invalid
// subsequence becomes U+FFFD; strict mode stops there): what its block decoders must match.
ResultatUtf8 decoderPasAPas(const std::string& s, std::u16string& sortie, bool strict) {
    const auto a = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned b = a(i);
        unsigned longueur = 0, cp = 0, bas = 0x80, haut = 0xBF;
        if (b < 0x80) longueur = 1, cp = b;
        else if (b >= 0xC2 && b <= 0xDF) longueur = 2, cp = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF) longueur = 3, cp = b & 0x0F, bas = b == 0xE0 ? 0xA0 : 0x80, haut = b == 0xED ? 0x9F : 0xBF;
        else if (b >= 0xF0 && b <= 0xF4) longueur = 4, cp = b & 0x07, bas = b == 0xF0 ? 0x90 : 0x80, haut = b == 0xF4 ? 0x8F : 0xBF;
        std::size_t j = i + 1;
        bool valide = longueur > 0;
        for (unsigned k = 1; valide && k < longueur; ++k) {
            valide = j < s.size() && a(j) >= bas && a(j) <= haut;
            if (!valide) break;
            cp = (cp << 6) | (a(j) & 0x3F);
            ++j;
            bas = 0x80;
            haut = 0xBF;
        }
        if (!valide) {  // the error ends before the byte that broke it (examined again)
            if (strict) return {i, sortie.size(), true};
            sortie += u'\uFFFD';
            i = j;
            continue;
        }
        if (cp >= 0x10000) {
            sortie += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            sortie += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            sortie += static_cast<char16_t>(cp);
        }
        i = j;
    }
    return {s.size(), sortie.size(), false};
}

}  // namespace

// Greek decoded 16 and 32 bytes at a time where the processor allows it: generated texts, mostly
// Greek with now and then a broken, overlong, surrogate, four-byte or NUL sequence at any offset
// of a block, give exactly the units, the stop and the replacements of a plain decoder. The
// output buffer is exactly one unit per byte, as the contract says (sanitizer builds check it).
TEST(DecodageUtf8, BlocksGiveWhatAPlainDecoderGives) {
    const std::vector<std::string> morceaux = {
        "a", " ", "\n", std::string(1, '\0'), "\xCE\xB1", "\xCF\x82", "\xCE\xAC", "\xE1\xBC\x80", "\xE1\xBF\xB7",
        "\xE2\x80\x99", "\xC2\xB7", "\xDF\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF",
        // the rare and the wrong: four bytes, cut short, stray, overlong, surrogate, out of range
        "\xF0\x9D\x90\x80", "\xCE", "\xE1\xBC", "\xE1", "\x80", "\xBF", "\xC0\xAF", "\xC1\xBF", "\xE0\x80\x80",
        "\xE0\x9F\xBF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF5", "\xFF", "\xF0\x9D", "\xC2"};
    const std::size_t courants = 16;  // the first ones: valid characters of one to three bytes
    std::mt19937 alea(12345);
    for (int essai = 0; essai < 30000; ++essai) {
        std::string texte;
        const std::size_t longueur = alea() % 200, rares = 1 + alea() % 40;
        while (texte.size() < longueur)
            texte += morceaux[alea() % rares == 0 ? alea() % morceaux.size() : alea() % courants];
        const std::vector<unsigned char> octets(texte.begin(), texte.end());
        for (const bool strict : {false, true}) {
            std::vector<char16_t> sortie(octets.size());
            const ResultatUtf8 r = DecoderMorceauUtf8(octets.data(), octets.size(), sortie.data(), strict);
            std::u16string attendu;
            const ResultatUtf8 a = decoderPasAPas(texte, attendu, strict);
            ASSERT_EQ(std::u16string(sortie.data(), r.ecrites), attendu) << "essai " << essai << " strict " << strict;
            ASSERT_EQ(r.lus, a.lus) << "essai " << essai;
            ASSERT_EQ(r.invalide, a.invalide) << "essai " << essai;
        }
    }
}
