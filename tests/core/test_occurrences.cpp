/*
 * Checks how ExtraireOccurrences cuts a UTF-16 text into Greek forms and gathers them in a
 * ListeOccurrences, where each distinct form has one entry, in order of first occurrence, with its
 * count. The tests cover form boundaries, the keys derived from a form, text appended by separate
 * calls and hash table growth. They also cover progress and cancellation through an
 * ObservateurProgression, distinct forms per chunk of a thousand, and the batched path through
 * TrouverFormes and ajouterTrouvees, which must match the one-thread scan.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "analysis/occurrences.h"

using namespace pelvaro;

namespace {

using V = std::vector<std::u16string>;
using Comptes = std::vector<std::pair<std::u16string, std::uint32_t>>;

// The distinct forms in order of first occurrence, with their counts.
Comptes comptes(const ListeOccurrences& l) {
    Comptes r;
    // Walking indices 0 to nbFormes - 1 makes the comparison check both the counts and the
    // first-occurrence order.
    for (std::uint32_t f = 0; f < l.nbFormes(); ++f) r.emplace_back(l.forme(f), l.compte(f));
    return r;
}

// The same, from the occurrences in text order.
Comptes comptes(const V& occurrences) {
    Comptes r;
    for (const auto& o : occurrences) {
        // A linear search keeps entries in the order forms were first seen, matching the list's
        // index order.
        auto it = std::find_if(r.begin(), r.end(), [&](const auto& e) { return e.first == o; });
        if (it == r.end())
            r.emplace_back(o, 1);
        else
            ++it->second;
    }
    return r;
}

}  // namespace

TEST(Occurrences, FormBoundaries) {
    struct Cas {
        const char* nom;
        std::u16string texte;
        V attendu;
    };
    // Forms are cut by Latin letters, digits, NUL, lone surrogates, a combining accent and the
    // elision marks (koronis, psili, apostrophes), while the standalone acute ´ counts as a letter
    // and the capital with prosgegrammeni in ᾌδης is dropped, leaving δης.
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
        // the scan with an observer walks the text in steps of PasRapportAnalyse units
        {"forme a cheval sur deux pas", std::u16string(PasRapportAnalyse - 1, u' ') + u"αβγ δ", {u"αβγ", u"δ"}},
        {"forme finie au bord d'un pas", std::u16string(PasRapportAnalyse, u'α') + u" β",
         {std::u16string(PasRapportAnalyse, u'α'), u"β"}},
    };
    // Muet overrides nothing, so only the path changes: with an observer the scan walks in steps
    // of PasRapportAnalyse units, and the last two cases put a form across a step's edge and
    // against it.
    struct Muet : ObservateurProgression {};
    for (const auto& c : cas) {
        const ListeOccurrences l = ExtraireOccurrences(c.texte);
        EXPECT_EQ(comptes(l), comptes(c.attendu)) << c.nom;
        EXPECT_EQ(l.nbOccurrences(), c.attendu.size()) << c.nom;
        Muet muet;
        const ListeOccurrences avecObservateur = ExtraireOccurrences(c.texte, &muet);
        EXPECT_EQ(comptes(avecObservateur), comptes(c.attendu)) << c.nom;
        EXPECT_EQ(avecObservateur.nbOccurrences(), c.attendu.size()) << c.nom;
    }
}

TEST(Occurrences, DerivedFieldsOfEachForm) {
    struct Cas {
        std::u16string forme;
        const char* cleTri;
        const char* cleNeutre;
        const char* code;
    };
    // Each unit gives three digits in the sort key, a letter or 000 in the neutral key and a
    // decimal character reference in the display code: Λ and λ both give 041 and l, so case leaves
    // both keys alike, and the acute ´ gives 000 in both.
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
        EXPECT_EQ(l.forme(0), c.forme);
        EXPECT_EQ(CleTriDe(l.forme(0)), c.cleTri);
        EXPECT_EQ(CleNeutreDe(l.forme(0)), c.cleNeutre);
        EXPECT_EQ(CodeAffichageDe(l.forme(0)), c.code);
        std::string suite = "x";  // the appending forms add to what is there
        AjouterCleTri(l.forme(0), suite);
        AjouterCleNeutre(l.forme(0), suite);
        AjouterCodeAffichage(l.forme(0), suite);
        EXPECT_EQ(suite, std::string("x") + c.cleTri + c.cleNeutre + c.code);
    }
}

TEST(Occurrences, RepeatedFormsShareOneEntryButKeepTextOrder) {
    const ListeOccurrences l = ExtraireOccurrences(u"λόγος α λόγος Λόγος α");
    // Λόγος keeps its own entry: forms are compared as written, not through their case-blind keys.
    EXPECT_EQ(comptes(l), (Comptes{{u"λόγος", 2}, {u"α", 2}, {u"Λόγος", 1}}));
    EXPECT_EQ(l.nbOccurrences(), 5u);
    // 11 counts the units of the three distinct forms, 5 + 1 + 5, not of the five occurrences,
    // which would be 17.
    EXPECT_EQ(l.nbUnitesFormes(), 11u);
}

TEST(Occurrences, TextsAppendedSeparatelyNeverJoinAForm) {
    ListeOccurrences l;
    // Each call closes the form open at its text's end, so λό and γος stay two forms though the
    // list is shared.
    ExtraireOccurrences(u"α λό", l);
    ExtraireOccurrences(u"γος", l);
    EXPECT_EQ(comptes(l), (Comptes{{u"α", 1}, {u"λό", 1}, {u"γος", 1}}));
}

TEST(Occurrences, ManyDistinctFormsSurviveTheHashTableGrowth) {
    std::u16string texte;
    std::vector<std::u16string> attendu;
    for (int i = 0; i < 20000; ++i) {
        std::u16string f;
        // Writes i in bijective base 24 over the units from α, so each i gives a different form: 0
        // gives α, 24 gives αα, 25 gives βα.
        for (int n = i; n >= 0; n = n / 24 - 1) f += static_cast<char16_t>(u'α' + n % 24);
        texte += f + u" ";
        attendu.push_back(f);
    }
    // Doubling the text gives every form a count of 2, while 20,000 distinct forms are enough to
    // grow the table.
    texte += texte;
    const ListeOccurrences l = ExtraireOccurrences(texte);
    ASSERT_EQ(l.nbFormes(), 20000u);
    ASSERT_EQ(l.nbOccurrences(), 40000u);
    for (std::uint32_t f = 0; f < 20000; ++f) {
        ASSERT_EQ(l.forme(f), attendu[f]) << f;
        ASSERT_EQ(l.compte(f), 2u) << f;
    }
}

namespace {

struct Journal : ObservateurProgression {
    std::vector<double> pourcentages;
    std::vector<std::size_t> comptes;
    // Records every report, and in suite the order in which percentages and counts arrive.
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

TEST(Occurrences, ReportsEveryStepOfUnitsAndTheCountWhenItChanged) {
    Journal j;
    const ListeOccurrences l = ExtraireOccurrences(u"αβ γ", &j);
    EXPECT_EQ(l.nbOccurrences(), 2u);
    EXPECT_EQ(j.pourcentages, (std::vector<double>{12.5}));  // before the 1st of 4 units
    EXPECT_EQ(j.comptes, (std::vector<std::size_t>{2}));     // at the end
    // A percentage is (start + 0.5) / size of the step about to run: for 4 units, 0.5 / 4 gives
    // 12.5.
    EXPECT_EQ(std::string(j.suite.begin(), j.suite.end()), "po");

    // "α " 5000 times: 10,000 units, steps start at units 0, 4096 and 8192 (from 0).
    std::u16string texte;
    for (int i = 0; i < 5000; ++i) texte += u"α ";
    Journal pas;
    ExtraireOccurrences(texte, &pas);
    // Steps starting at 0, 4096 and 8192 of 10,000 units give 0.5, 4096.5 and 8192.5 over 10,000,
    // written as odd numbers over 20,000.
    EXPECT_EQ(pas.pourcentages, (std::vector<double>{100.0 * 1 / 20000, 100.0 * 8193 / 20000, 100.0 * 16385 / 20000}));
    EXPECT_EQ(pas.comptes, (std::vector<std::size_t>{2048, 4096, 5000}));
    // The 2048 forms of the first 4096 units are reported after the second step's percentage, 4096
    // after the third's, and 5000 once the scan ends.
    EXPECT_EQ(std::string(pas.suite.begin(), pas.suite.end()), "ppopoo");

    Journal vide;
    ExtraireOccurrences(u"", &vide);
    // An empty text makes no report at all.
    EXPECT_TRUE(vide.pourcentages.empty());
    EXPECT_TRUE(vide.comptes.empty());
}

TEST(Occurrences, ScanStopsAtACancellationPoint) {
    struct Annule : ObservateurProgression {
        int points = 0;
        void pointAnnulation() override {
            // The exception thrown at the second point leaves ExtraireOccurrences; points staying
            // at 2 shows no later point was reached.
            if (++points == 2) throw std::runtime_error("annulé");
        }
    } annule;
    EXPECT_THROW(ExtraireOccurrences(std::u16string(3 * PasRapportAnalyse, u'α'), &annule), std::runtime_error);
    EXPECT_EQ(annule.points, 2);
}

// Chunks of 1,000 occurrences: the first 1,000 cycle over α β γ (3 forms), the next 1,000 over
// α β δ ε ζ (5 forms, two of them already seen in the first chunk).
TEST(Occurrences, DistinctFormsPerFullChunkOfAThousand) {
    const V premier = {u"α", u"β", u"γ"}, second = {u"α", u"β", u"δ", u"ε", u"ζ"};
    auto texte = [&](int debut, int fin) {
        std::u16string t;
        // Occurrence i takes premier[i % 3] below 1000 and second[i % 5] after, so the chunks hold
        // 3 and then 5 distinct forms.
        for (int i = debut; i < fin; ++i) t += (i < 1000 ? premier[i % 3] : second[i % 5]) + u" ";
        return t;
    };
    struct Cas {
        int occurrences;
        std::size_t blocs;
        std::uint64_t somme;
    };
    // Only full chunks count: 999 occurrences give none, 1001 still one chunk of 3, 2000 give 3 +
    // 5 = 8, and the 999 of a third chunk add nothing.
    for (const Cas& c : {Cas{0, 0, 0}, Cas{999, 0, 0}, Cas{1000, 1, 3}, Cas{1001, 1, 3}, Cas{2000, 2, 8}, Cas{2999, 2, 8}}) {
        const ListeOccurrences l = ExtraireOccurrences(texte(0, c.occurrences));
        EXPECT_EQ(l.nbBlocsComplets(), c.blocs) << c.occurrences;
        EXPECT_EQ(l.sommeFormesBlocs(), c.somme) << c.occurrences;
    }
    // Chunks run on across the texts appended to one list.
    ListeOccurrences l;
    ExtraireOccurrences(texte(0, 500), l);
    ExtraireOccurrences(texte(500, 1500), l);
    ExtraireOccurrences(texte(1500, 2000), l);
    // The first chunk spans the first two calls and the second spans the last two, yet the totals
    // equal those of one 2000-occurrence text.
    EXPECT_EQ(l.nbBlocsComplets(), 2u);
    EXPECT_EQ(l.sommeFormesBlocs(), 8u);
}

// The second thread's path (forms found first, added in batches later) must give the list the
// one-thread scan gives: forms alike in their first 8 units, long forms at the very end of the
// text, and enough forms to grow the hash table.
TEST(Occurrences, FormsFoundThenAddedInBatchesGiveTheOneThreadList) {
    std::u16string croissance;
    for (int i = 0; i < 5000; ++i) {
        std::u16string f;
        for (int n = i; n >= 0; n = n / 24 - 1) f += static_cast<char16_t>(u'α' + n % 24);
        // Each f comes also with eight more units after it, giving pairs alike at the start, and
        // 5000 of them grow the hash table.
        croissance += f + u"ικλμνξοπ " + f + u" ";
    }
    const std::u16string textes[] = {
        u"αβγδεζηθ αβγδεζηθι αβγδεζηθκ αβγδεζη αβγδεζηθ αβγδεζηθικλμ αβγδεζηθικλμν αβγδεζηθικλμνξοπρ",
        u"α αβ αβγ αβγδ αβγδε αβ α αβγδ αβγδ αβγδεζηθικλμνξοπ αβγδεζηθικλμνξοπ",
        u"λόγος λόγου λόγοι λογογράφος λογογράφοι λογογράφου λογογράφος",
        u"ἀντιλαμβάνεσθαι ἀντιλαμβάνεσθε ἀντιλαμβάνεσθαι",  // ends inside the last form
        croissance,
    };
    for (const std::u16string& t : textes) {
        const ListeOccurrences seule = ExtraireOccurrences(t);
        std::vector<FormeTrouvee> formes;
        TrouverFormes(t, formes);
        ListeOccurrences parLots;
        parLots.prevoir(t.size());
        const std::size_t moitie = formes.size() / 2;
        // Splitting at the middle checks that state carries from one batch to the next; each batch
        // gets the text's data with its own slice of found forms.
        parLots.ajouterTrouvees(t.data(), formes.data(), moitie);
        parLots.ajouterTrouvees(t.data(), formes.data() + moitie, formes.size() - moitie);
        const std::string cas = std::string("text of ") + std::to_string(t.size()) + " units";
        EXPECT_EQ(comptes(parLots), comptes(seule)) << cas;
        EXPECT_EQ(parLots.nbOccurrences(), seule.nbOccurrences()) << cas;
        EXPECT_EQ(parLots.nbBlocsComplets(), seule.nbBlocsComplets()) << cas;
        EXPECT_EQ(parLots.sommeFormesBlocs(), seule.sommeFormesBlocs()) << cas;
        // A form added one at a time (its hash computed from scratch) finds its record, also
        // once the hash table was given back and must be built again for every form.
        parLots.libererIndex();
        for (std::uint32_t f = 0; f < parLots.nbFormes(); ++f) parLots.ajouter(parLots.forme(f));
        parLots.ajouter(u"ωωωωωωωωωωωωω");
        EXPECT_EQ(parLots.nbFormes(), seule.nbFormes() + 1) << cas;
        // Re-adding each form raises every count by one and the new form adds one: the third text,
        // 7 occurrences of 6 forms, ends with 7 forms and 14 occurrences.
        EXPECT_EQ(parLots.nbOccurrences(), seule.nbOccurrences() + seule.nbFormes() + 1) << cas;
    }
}
