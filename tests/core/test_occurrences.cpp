#include <gtest/gtest.h>

#include <vector>

#include "analysis/occurrences.h"

using namespace pelvaro;

namespace {

std::vector<std::u16string> formes(const ListeOccurrences& l) {
    std::vector<std::u16string> r;
    for (std::size_t i = 0; i < l.nbOccurrences(); ++i) r.push_back(l.occurrence(i).forme);
    return r;
}

using V = std::vector<std::u16string>;

}  // namespace

TEST(Occurrences, FormBoundaries) {
    struct Cas {
        const char* nom;
        std::u16string texte;
        V attendu;
    };
    const Cas cas[] = {
        {"vide", u"", {}},
        {"sans lettre", u"abc 123, (x) \r\n", {}},
        {"une forme seule", u"λόγος", {u"λόγος"}},
        {"une lettre", u"α", {u"α"}},
        {"separateurs autour", u"  λόγος,\r\n\r\nλόγος  ", {u"λόγος", u"λόγος"}},
        {"accent seul est une lettre", u"δ´ ἄν ´ ", {u"δ´", u"ἄν", u"´"}},
        {"combinant coupe", u"\u03B1\u0301\u03B2", {u"\u03B1", u"\u03B2"}},
        {"elision koronis psili apostrophe", u"δ\u1FBDἀλλ\u1FBFοὐκ'ἐν\u2019τ\u0313", {u"δ", u"ἀλλ", u"οὐκ", u"ἐν", u"τ"}},
        {"jumeaux composes", u"Ἀτρε\u0390δης \u0386λφα \u03AAβ", {u"Ἀτρε\u0390δης", u"\u0386λφα", u"\u03AAβ"}},
        {"nul et surrogats", std::u16string(u"α\0β\xD800γ\xDC00", 6), {u"α", u"β", u"γ"}},
        {"prosgegrammeni coupe", u"ᾌδης", {u"δης"}},
        {"latin colle", u"abcλόγοςdef", {u"λόγος"}},
        {"forme de milliers de lettres", std::u16string(5000, u'α') + u"." + std::u16string(5000, u'α'),
         {std::u16string(5000, u'α'), std::u16string(5000, u'α')}},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(formes(ExtraireOccurrences(c.texte)), c.attendu) << c.nom;
    }
}

TEST(Occurrences, DerivedFieldsOfEachForm) {
    struct Cas {
        std::u16string forme;
        const char* cleTri;
        const char* cleNeutre;
        const char* code;
    };
    const Cas cas[] = {
        {u"\u03BB\u1F79\u03B3\u03BF\u03C2", "041045011045054", "lpcps", "&#955;&#8057;&#947;&#959;&#962;"},
        {u"\u039B\u1F79\u03B3\u03BF\u03C2", "041045011045054", "lpcps", "&#923;&#8057;&#947;&#959;&#962;"},
        {u"\u03B4\u00B4", "012000", "d000", "&#948;&#180;"},
        {u"\u1F04\u03BD", "003043", "an", "&#7940;&#957;"},
        {u"\u00B4", "000", "000", "&#180;"},
        {u"\u1F58", "057", "u", "&#8024;"},
        {u"ξοζηθφχψω", "044045020021030065066067068", "opfghvwxy", "&#958;&#959;&#950;&#951;&#952;&#966;&#967;&#968;&#969;"},
    };
    for (const auto& c : cas) {
        const ListeOccurrences l = ExtraireOccurrences(u" " + c.forme + u" ");
        ASSERT_EQ(l.nbOccurrences(), 1u);
        const Occurrence occ = l.occurrence(0);
        EXPECT_EQ(occ.forme, c.forme);
        EXPECT_EQ(occ.cleTri, c.cleTri);
        EXPECT_EQ(occ.cleNeutre, c.cleNeutre);
        EXPECT_EQ(occ.codeAffichage, c.code);
    }
}

TEST(Occurrences, RepeatedFormsShareOneEntryButKeepTextOrder) {
    const ListeOccurrences l = ExtraireOccurrences(u"λόγος α λόγος Λόγος α");
    EXPECT_EQ(formes(l), (V{u"λόγος", u"α", u"λόγος", u"Λόγος", u"α"}));
    EXPECT_EQ(l.nbFormes(), 3u);
    EXPECT_EQ(l.occurrence(0), l.occurrence(2));
    EXPECT_EQ(l.compte(l.indiceForme(0)), 2u);
    EXPECT_EQ(l.compte(l.indiceForme(3)), 1u);
}

TEST(Occurrences, TextsAppendedSeparatelyNeverJoinAForm) {
    ListeOccurrences l;
    ExtraireOccurrences(u"α λό", l);
    ExtraireOccurrences(u"γος", l);
    EXPECT_EQ(formes(l), (V{u"α", u"λό", u"γος"}));
}

TEST(Occurrences, ManyDistinctFormsSurviveTheHashTableGrowth) {
    std::u16string texte;
    std::vector<std::u16string> attendu;
    for (int i = 0; i < 20000; ++i) {
        std::u16string f;
        for (int n = i; n >= 0; n = n / 24 - 1) f += static_cast<char16_t>(u'α' + n % 24);
        texte += f + u" ";
        attendu.push_back(f);
    }
    texte += texte;
    const ListeOccurrences l = ExtraireOccurrences(texte);
    EXPECT_EQ(l.nbFormes(), 20000u);
    ASSERT_EQ(l.nbOccurrences(), 40000u);
    for (std::size_t i = 0; i < 40000; ++i) ASSERT_EQ(l.occurrence(i).forme, attendu[i % 20000]) << i;
}

namespace {

struct Journal : ObservateurProgression {
    std::vector<double> pourcentages;
    std::vector<std::size_t> comptes;
    std::vector<char> suite;  // 'p' and 'o' in the order of the reports
    void pourcentage(double v) override {
        pourcentages.push_back(v);
        suite.push_back('p');
    }
    void occurrencesTrouvees(std::size_t n) override {
        comptes.push_back(n);
        suite.push_back('o');
    }
};

}  // namespace

TEST(Occurrences, ReportsAPercentageBeforeEachUnitAndTheCountAfterEachForm) {
    Journal j;
    const ListeOccurrences l = ExtraireOccurrences(u"αβ γ", &j);
    EXPECT_EQ(l.nbOccurrences(), 2u);
    EXPECT_EQ(j.pourcentages, (std::vector<double>{12.5, 37.5, 62.5, 87.5}));
    EXPECT_EQ(j.comptes, (std::vector<std::size_t>{1, 2}));
    // the first form ends at the space (3rd unit); the last at the end marker
    EXPECT_EQ(std::string(j.suite.begin(), j.suite.end()), "pppopo");

    Journal vide;
    ExtraireOccurrences(u"", &vide);
    EXPECT_TRUE(vide.pourcentages.empty());
    EXPECT_TRUE(vide.comptes.empty());
}
