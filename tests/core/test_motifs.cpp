// Search patterns against whole forms.
#include <gtest/gtest.h>

#include "analysis/motifs.h"

using namespace pelvaro;

namespace {

struct Cas {
    const char16_t* motif;
    bool exacte;
    const char16_t* forme;
    bool attendu;
};

std::string utf8(std::u16string_view t) {
    std::string s;
    for (char16_t u : t) {
        if (u < 0x80) {
            s += static_cast<char>(u);
        } else if (u < 0x800) {
            s += static_cast<char>(0xC0 | (u >> 6));
            s += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            s += static_cast<char>(0xE0 | (u >> 12));
            s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return s;
}

// λόγος with oxia (U+1F79) as in most texts, and with tonos (U+03CC).
const char16_t* const kLogosOxia = u"\u03BB\u1F79\u03B3\u03BF\u03C2";
const char16_t* const kLogosTonos = u"\u03BB\u03CC\u03B3\u03BF\u03C2";

const Cas kCas[] = {
    // prefix, suffix, infix: the whole form must match
    {u"λογ*", false, kLogosOxia, true},
    {u"λογ*", false, u"λόγου", true},
    {u"λογ*", false, u"ἄλογος", false},
    {u"λογ*", false, u"λο", false},
    {u"λογ", false, kLogosOxia, false},
    {u"*ους", false, u"ἀνθρώπους", true},
    {u"*ους", false, u"οὖς", true},  // the star may be empty
    {u"*ους", false, u"λόγου", false},
    {u"*λογ*", false, u"ἀνάλογον", true},
    {u"*λογ*", false, kLogosOxia, true},
    {u"*λογ*", false, u"λέγω", false},
    {u"**λογ**", false, u"ἀνάλογον", true},
    {u"*λα", false, u"λλα", true},  // the star has to give back what it took
    {u"λ*λ*ς", false, u"λόλος", true},
    {u"λ*λ*ς", false, u"λόγος", false},
    // ? is exactly one letter
    {u"λ?γος", false, kLogosOxia, true},
    {u"λ?γος", false, u"λγος", false},
    {u"λ?γος", false, u"λόγγος", false},
    {u"?", false, u"ὁ", true},
    {u"?", false, u"ὅς", false},
    {u"*", false, u"ἀνθρώπους", true},
    {u"??*", false, u"ὁ", false},
    // capitals, final sigma, iota subscript, accents and breathings, tonos against oxia
    {u"λογος", false, u"ΛΟΓΟΣ", true},
    {u"λογος", false, u"Λόγος", true},
    {u"λογοσ", false, kLogosOxia, true},
    {u"λογος", false, u"λόγοσ", true},
    {u"ωδη", false, u"ᾠδῇ", true},
    {u"ᾳ", false, u"α", true},
    {kLogosTonos, false, kLogosOxia, true},
    {u"αν", false, u"ἄν", true},
    {u"δ´", false, u"δ´", true},
    {u"δ´", false, u"δέ", false},
    // Beta Code, in either case; its accent signs and other characters are ignored
    {u"logos", false, kLogosOxia, true},
    {u"LOGOS", false, kLogosOxia, true},
    {u"lo/gos", false, kLogosOxia, true},
    {u"logo*", false, u"λόγοισιν", true},
    {u"a)nqrw/pous", false, u"ἀνθρώπους", true},
    {u"w)|dh=|", false, u"ᾠδῇ", true},
    {u"cenos", false, u"ξένος", true},
    {u"qeos", false, u"θεός", true},
    {u"yuxh/", false, u"ψυχή", true},
    {u"xaris", false, u"χάρις", true},
    {u"filos", false, u"φίλος", true},
    {u"zeus", false, u"Ζεύς", true},
    {u"logos", false, u"λόγου", false},
    {u"lo gos", false, kLogosOxia, true},
    {u"λο\u0301γος", false, kLogosOxia, true},  // a lone combining accent counts for nothing
    // exact mode compares the units; Latin letters count for nothing
    {kLogosOxia, true, kLogosOxia, true},
    {kLogosOxia, true, kLogosTonos, false},
    {kLogosOxia, true, u"λόγοσ", false},
    {kLogosOxia, true, u"Λόγος", false},
    {kLogosOxia, true, u"λὸγος", false},
    {u"λ\u03CC*", true, kLogosTonos, true},
    {u"λό*", true, u"λογος", false},
    {u"ᾳ", true, u"α", false},
    {u"λ?γος", true, kLogosOxia, true},
    {u"logos", true, kLogosOxia, false},
    {u"lλ\u03CCγgος", true, kLogosTonos, true},
};

}  // namespace

TEST(Motifs, MatchWholeForms) {
    for (const Cas& c : kCas) {
        const Motif m = CompilerMotif(c.motif, c.exacte);
        EXPECT_EQ(m.correspond(c.forme), c.attendu)
            << "motif " << utf8(c.motif) << (c.exacte ? " (exact)" : "") << ", forme " << utf8(c.forme);
    }
}

TEST(Motifs, APatternWithNoLetterAndNoWildcardIsEmpty) {
    for (const char16_t* vide : {u"", u"//", u"  ", u"()=|+\\", u"jv", u"123,.;", u"\u0301"})
        EXPECT_TRUE(CompilerMotif(vide).estVide()) << utf8(vide);
    EXPECT_TRUE(CompilerMotif(u"logos", true).estVide());  // nothing Greek in exact mode
    for (const char16_t* plein : {u"*", u"?", u"λ", u"/*/"}) {
        EXPECT_FALSE(CompilerMotif(plein).estVide()) << utf8(plein);
        EXPECT_FALSE(CompilerMotif(plein, true).estVide()) << utf8(plein);
    }
    EXPECT_FALSE(CompilerMotif(u"l").estVide());
    // An empty pattern matches nothing, not even an empty form.
    EXPECT_FALSE(CompilerMotif(u"//").correspond(u""));
    EXPECT_FALSE(CompilerMotif(u"//").correspond(kLogosOxia));
    EXPECT_TRUE(CompilerMotif(u"*").correspond(u""));
}

TEST(Motifs, NeutralLetterOfEveryUnitAgreesWithTheTable) {
    EXPECT_EQ(NeutreDe(u'ς'), 's');
    EXPECT_EQ(NeutreDe(u'Σ'), 's');
    EXPECT_EQ(NeutreDe(u'ᾷ'), 'a');
    EXPECT_EQ(NeutreDe(u'ξ'), 'o');
    EXPECT_EQ(NeutreDe(0x00B4), '0');
    EXPECT_EQ(NeutreDe(u'a'), '\0');
    EXPECT_EQ(NeutreDe(0x0301), '\0');
}

// The reasons a typed pattern is refused, the same wherever it is typed (the page, pelvaro-liste).
TEST(Motifs, RefusedPatternsSayWhy) {
    const std::u16string cent = u"*" + std::u16string(99, u'a'), centUn = u"*" + std::u16string(100, u'a');
    const struct {
        std::u16string motif;
        bool exacte;
        const char* raison;  // nullptr: accepted
    } cas[] = {
        {u"λογ*", false, nullptr},
        {cent, false, nullptr},  // exactly the limit
        {u"//", false, "le motif « // » ne contient ni lettre ni joker (* ou ?)."},
        {u"logos", true, "le motif « logos » ne contient ni lettre ni joker (* ou ?)."},
        {u"λόγος ἐστί", false, "le motif « λόγος ἐστί » contient une espace ; il désigne une seule forme."},
        {u"λογ*\t", false, "le motif « λογ*\t » contient une espace ; il désigne une seule forme."},
        {centUn, false, "le motif compte 101 lettres et jokers ; la limite est 100."},
    };
    for (const auto& c : cas) {
        const auto r = MotifRefuse(c.motif, utf8(c.motif), CompilerMotif(c.motif, c.exacte));
        if (c.raison)
            EXPECT_EQ(r.value_or("(accepté)"), c.raison) << utf8(c.motif);
        else
            EXPECT_FALSE(r.has_value()) << utf8(c.motif) << " : " << *r;
    }
}
