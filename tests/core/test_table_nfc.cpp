// The generated NFC table (builds without ICU) against ICU itself, exhaustively: every unit as a
// base with every mark of U+0300..U+036F; every base that decomposes to a letter's first unit
// with every pair of marks; and longer runs over the marks that Greek letters carry. Then the
// case mappings and letter classes of the whole BMP, and NFD and NFC of Greek words, as the
// lexicon's spellings use them there. And NfcDe, whose own shortcut skips ICU, as ICU.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/composition.h"
#include "lexique/normalisation.h"
#include "tables/proprietes_unicode.h"
#include "tables/table_nfc.h"
#include "tables/tables_grecques.h"

using namespace pelvaro;

namespace {

const UNormalizer2* Instance(bool nfd) {
    UErrorCode e = U_ZERO_ERROR;
    return nfd ? unorm2_getNFDInstance(&e) : unorm2_getNFCInstance(&e);
}

std::u16string Icu(std::u16string_view texte, bool nfd = false) {
    char16_t sortie[64];
    UErrorCode e = U_ZERO_ERROR;
    const std::int32_t n =
        unorm2_normalize(Instance(nfd), texte.data(), static_cast<std::int32_t>(texte.size()), sortie, 64, &e);
    EXPECT_TRUE(U_SUCCESS(e)) << u_errorName(e);
    return std::u16string(sortie, static_cast<std::size_t>(U_SUCCESS(e) ? n : 0));
}

// What composition does with a normalised run: it takes it only when it is one letter of the
// table followed by combining marks alone, and differs from the run.
bool Pris(const std::u16string& nfc, std::u16string_view run) {
    return !nfc.empty() && EstLettre(nfc[0]) && std::all_of(nfc.begin() + 1, nfc.end(), EstMarqueCombinante) &&
           std::u16string_view(nfc) != run;
}

// Counts the runs where the table and ICU part; reports the first few.
struct Comparaison {
    std::size_t ecarts = 0;
    std::size_t vus = 0;
    std::u16string table;
    void verifier(std::u16string_view run) {
        ++vus;
        const std::u16string icu = Icu(run);
        NormaliserRunNfc(run, table);
        const bool prisIcu = Pris(icu, run);
        // Where ICU's form is a letter with marks, the table must give exactly it; elsewhere it
        // must give nothing that composition would take.
        const bool lettreIcu =
            !icu.empty() && EstLettre(icu[0]) && std::all_of(icu.begin() + 1, icu.end(), EstMarqueCombinante);
        const bool bon = lettreIcu ? table == icu : !Pris(table, run);
        if (bon && prisIcu == Pris(table, run)) return;
        if (++ecarts <= 10) {
            std::string s;
            for (char16_t u : run) s += " U+" + std::to_string(static_cast<unsigned>(u));
            ADD_FAILURE() << "run" << s;
        }
    }
};

// Bases whose decomposition begins with the first unit of some letter's decomposition.
std::vector<char16_t> BasesGrecques() {
    std::vector<char16_t> premieres, bases;
    for (std::uint32_t u = 0; u < 0x10000; ++u)
        if (EstLettre(static_cast<char16_t>(u)))
            premieres.push_back(Icu(std::u16string(1, static_cast<char16_t>(u)), true)[0]);
    for (std::uint32_t u = 0; u < 0x10000; ++u) {
        if (u >= 0xD800 && u < 0xE000) continue;
        const std::u16string d = Icu(std::u16string(1, static_cast<char16_t>(u)), true);
        if (std::find(premieres.begin(), premieres.end(), d[0]) != premieres.end())
            bases.push_back(static_cast<char16_t>(u));
    }
    return bases;
}

}  // namespace

TEST(TableNfc, EveryUnitWithEveryMark) {
    Comparaison c;
    char16_t run[2];
    for (std::uint32_t u = 0; u < 0x10000; ++u) {
        if (EstMarqueCombinante(static_cast<char16_t>(u))) continue;
        run[0] = static_cast<char16_t>(u);
        for (char16_t m = 0x0300; m < 0x0370; ++m) {
            run[1] = m;
            c.verifier({run, 2});
        }
    }
    EXPECT_EQ(c.ecarts, 0u) << "of " << c.vus;
}

TEST(TableNfc, GreekBasesWithEveryPairOfMarks) {
    const std::vector<char16_t> bases = BasesGrecques();
    ASSERT_GT(bases.size(), 250u);
    Comparaison c;
    char16_t run[3];
    for (char16_t b : bases) {
        run[0] = b;
        for (char16_t m1 = 0x0300; m1 < 0x0370; ++m1)
            for (char16_t m2 = 0x0300; m2 < 0x0370; ++m2) {
                run[1] = m1;
                run[2] = m2;
                c.verifier({run, 3});
            }
    }
    EXPECT_EQ(c.ecarts, 0u) << "of " << c.vus;
}

// Up to four marks, among those of Greek letters, their singleton variants, and marks of other
// classes that reordering must move (below, iota subscript, class 0, double marks).
TEST(TableNfc, GreekBasesWithLongerRunsOfGreekMarks) {
    const std::u16string marques =
        u"\u0300\u0301\u0304\u0306\u0308\u0313\u0314\u0342\u0343\u0344\u0345"
        u"\u0340\u0341\u0323\u034F\u0361\u0331";
    const std::vector<char16_t> bases = BasesGrecques();
    Comparaison c;
    std::u16string run;
    for (char16_t b : bases)
        for (char16_t m1 : marques)
            for (char16_t m2 : marques)
                for (char16_t m3 : marques) {
                    run = {b, m1, m2, m3};
                    c.verifier(run);
                }
    const std::u16string voyelles = u"αεηιουωΑΕΗΙΟΥΩρῥ";
    for (char16_t b : voyelles)
        for (char16_t m1 : marques)
            for (char16_t m2 : marques)
                for (char16_t m3 : marques)
                    for (char16_t m4 : marques) {
                        run = {b, m1, m2, m3, m4};
                        c.verifier(run);
                    }
    EXPECT_EQ(c.ecarts, 0u) << "of " << c.vus;
}

TEST(ProprietesUnicode, CaseAndLetterClassesOfTheWholeBmp) {
    std::size_t ecarts = 0;
    for (std::uint32_t u = 0; u < 0x10000; ++u) {
        const auto c = static_cast<UChar32>(u);
        const bool bon = MinusculeUnicode(u) == static_cast<char32_t>(u_tolower(c)) &&
                         MajusculeUnicode(u) == static_cast<char32_t>(u_toupper(c)) &&
                         EstLettreUnicode(u) == (u_isalpha(c) != 0) &&
                         EstCapitaleUnicode(u) == (u_isupper(c) || u_istitle(c));
        if (!bon && ++ecarts <= 10) ADD_FAILURE() << "U+" << std::hex << u;
    }
    EXPECT_EQ(ecarts, 0u);
}

// Words of two letters, each a Greek base with up to two marks (Greek ones, their singleton
// variants, a mark below), in both normal forms; and the surrogates read back as ICU reads them.
TEST(ProprietesUnicode, GreekWordsInNfdAndNfcAsIcu) {
    const std::u16string marques = u"\u0300\u0301\u0308\u0313\u0314\u0342\u0343\u0344\u0345\u0341\u0323";
    const std::vector<char16_t> bases = BasesGrecques();
    std::vector<std::u16string> lettres;
    for (char16_t b : bases) {
        lettres.push_back({b});
        for (char16_t m1 : marques) {
            lettres.push_back({b, m1});
            for (char16_t m2 : marques) lettres.push_back({b, m1, m2});
        }
    }
    std::size_t ecarts = 0, vus = 0;
    auto verifier = [&](const std::u16string& mot) {
        ++vus;
        if ((NfdGrec(mot) != Icu(mot, true) || NfcGrec(mot) != Icu(mot)) && ++ecarts <= 10) {
            std::string s;
            for (char16_t u : mot) s += " U+" + std::to_string(static_cast<unsigned>(u));
            ADD_FAILURE() << "word" << s;
        }
    };
    for (const std::u16string& l : lettres) verifier(l);
    // Every letter after a few others, and before them.
    for (const std::u16string autre : {u"\u03B1", u"\u1F04", u"\u03C3\u0313", u"\u1FB3"})
        for (const std::u16string& l : lettres) {
            verifier(autre + l);
            verifier(l + autre);
        }
    EXPECT_EQ(ecarts, 0u) << "of " << vus;

    const std::u16string paire =
        u"a\U0001D400\xD800"
        u"b\xDC00";
    std::size_t i = 0;
    EXPECT_EQ(PointSuivant(paire, i), U'a');
    EXPECT_EQ(PointSuivant(paire, i), U'\U0001D400');
    EXPECT_EQ(PointSuivant(paire, i), char32_t{0xD800});
    EXPECT_EQ(i, 4u);
    i = paire.size();
    EXPECT_EQ(PointPrecedent(paire, i), char32_t{0xDC00});
    i = 3;
    EXPECT_EQ(PointPrecedent(paire, i), U'\U0001D400');
    EXPECT_EQ(i, 1u);
    std::u16string s;
    AjouterPointUtf16(s, U'\U0001D400');
    EXPECT_EQ(s, u"\U0001D400");
}

// NfcDe leaves a text that it finds already in NFC as it is, without asking ICU: every unit
// below U+2000 alone, twice, and beside a letter, a mark or a conjoining jamo must come out
// as ICU puts it.
TEST(NormalisationNfc, NfcDeAsIcuOnEveryUnitBeforeU2000) {
    std::size_t ecarts = 0, vus = 0;
    for (char16_t u = 1; u < 0x2000; ++u) {
        const std::u16string c(1, u);
        for (const std::u16string& mot : {c, c + c, u"\u03B1" + c, c + u"\u03B1", u"\u1100" + c, c + u"\u0301",
                                          c + u"\u0345", c + u"\u0342", u"\u1F71" + c, c + u"\u1F71"}) {
            ++vus;
            if (NfcDe(mot) != Icu(mot) && ++ecarts <= 10) ADD_FAILURE() << "unit U+" << static_cast<unsigned>(u);
        }
    }
    EXPECT_EQ(ecarts, 0u) << "of " << vus;
}
