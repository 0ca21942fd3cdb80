#include <gtest/gtest.h>

#include <cmath>

#include "analysis/statistiques.h"

using namespace pelvaro;

namespace {

TableVocabulaire tableDe(std::u16string_view texte) {
    return ConstruireTable(ExtraireOccurrences(texte));
}

// A three-letter form for each k < 24^3, never a single letter.
std::u16string formeNumero(std::size_t k) {
    static const std::u16string lettres = u"αβγδεζηθικλμνξοπρστυφχψω";
    std::u16string f;
    for (int i = 0; i < 3; ++i, k /= lettres.size()) f += lettres[k % lettres.size()];
    return f;
}

std::u16string repeter(std::u16string_view forme, std::size_t n) {
    std::u16string t;
    for (std::size_t i = 0; i < n; ++i) (t += forme) += u' ';
    return t;
}

// Forms formeNumero(debut) .. formeNumero(debut + n - 1), once each.
std::u16string formesDistinctes(std::size_t debut, std::size_t n) {
    std::u16string t;
    for (std::size_t k = debut; k < debut + n; ++k) (t += formeNumero(k)) += u' ';
    return t;
}

}  // namespace

TEST(Statistiques, SmallTextWorkedOutByHand) {
    // καὶ 3, ὁ 3, λόγος 2, θεός 1, ἦν 1: 10 occurrences, 5 forms.
    const TableVocabulaire t = tableDe(u"καὶ ὁ λόγος καὶ ὁ θεός, καὶ ὁ λόγος ἦν.");
    const Statistiques s = CalculerStatistiques(t);
    EXPECT_EQ(s.occurrences, 10u);
    EXPECT_EQ(s.formes, 5u);
    EXPECT_EQ(s.hapax, 2u);
    EXPECT_EQ(s.disLegomena, 1u);
    ASSERT_TRUE(s.formesParOccurrences);
    EXPECT_DOUBLE_EQ(*s.formesParOccurrences, 50.0);
    EXPECT_FALSE(s.formesParOccurrencesStandardise) << "no full chunk of 1,000 occurrences";

    // Ties in count go alphabetically: κ before ο, η before θ.
    const std::vector<FormeFrequente> attendues = {
        {u"καὶ", 3, 30.0}, {u"ὁ", 3, 30.0}, {u"λόγος", 2, 20.0}, {u"ἦν", 1, 10.0}, {u"θεός", 1, 10.0}};
    EXPECT_EQ(s.plusFrequentes, attendues);
    const std::vector<PalierRangs> courbe = {{1, 2, 3}, {3, 3, 2}, {4, 5, 1}};
    EXPECT_EQ(s.courbe, courbe);

    // ln f against ln r for f = 3, 3, 2, 1, 1, weights 1, 1/2, ..., 1/5.
    ASSERT_TRUE(s.pente && s.ordonneeOrigine);
    EXPECT_NEAR(*s.pente, -0.623262833526, 1e-9);
    EXPECT_NEAR(*s.ordonneeOrigine, 1.199930951121, 1e-9);
}

TEST(Statistiques, SlopeOfAnExactPowerLaw) {
    struct Cas {
        const char* nom;
        std::vector<std::size_t> comptes;
        double pente;
        double ordonnee;
    };
    // f = 60 / r, and a two-point line: any fit must go through the points.
    const Cas cas[] = {{"Zipf", {60, 30, 20, 15, 12, 10}, -1.0, std::log(60.0)},
                       {"deux formes", {4, 1}, -2.0, std::log(4.0)}};
    for (const Cas& c : cas) {
        std::u16string texte;
        for (std::size_t i = 0; i < c.comptes.size(); ++i) texte += repeter(formeNumero(i), c.comptes[i]);
        const Statistiques s = CalculerStatistiques(tableDe(texte));
        ASSERT_TRUE(s.pente) << c.nom;
        EXPECT_NEAR(*s.pente, c.pente, 1e-12) << c.nom;
        EXPECT_NEAR(*s.ordonneeOrigine, c.ordonnee, 1e-12) << c.nom;
    }
}

TEST(Statistiques, FiguresThatDoNotExist) {
    const Statistiques vide = CalculerStatistiques(tableDe(u"123, abc"));
    EXPECT_EQ(vide.occurrences, 0u);
    EXPECT_EQ(vide.formes, 0u);
    EXPECT_FALSE(vide.formesParOccurrences);
    EXPECT_FALSE(vide.formesParOccurrencesStandardise);
    EXPECT_TRUE(vide.plusFrequentes.empty());
    EXPECT_TRUE(vide.courbe.empty());
    EXPECT_FALSE(vide.pente);

    // One form: a ratio, but no line through a single rank.
    const Statistiques une = CalculerStatistiques(tableDe(u"λόγος λόγος λόγος λόγος"));
    EXPECT_DOUBLE_EQ(*une.formesParOccurrences, 25.0);
    EXPECT_EQ(une.hapax, 0u);
    EXPECT_EQ(une.disLegomena, 0u);
    EXPECT_EQ(une.courbe, (std::vector<PalierRangs>{{1, 1, 4}}));
    EXPECT_FALSE(une.pente);
    EXPECT_FALSE(une.ordonneeOrigine);
}

TEST(Statistiques, StandardisedRatioOverFullChunksInTextOrder) {
    struct Cas {
        const char* nom;
        std::u16string texte;
        std::size_t occurrences;
        double rapport;
        std::optional<double> standardise;
    };
    const std::u16string alpha500 = repeter(u"α", 500);
    const Cas cas[] = {
        {"999 occurrences", repeter(u"α", 999), 999, 100.0 / 999, std::nullopt},
        // one chunk of one form
        {"1000 occurrences", repeter(u"α", 1000), 1000, 0.1, 0.1},
        // α β α β ...: two forms in each chunk
        {"deux formes alternées", repeter(u"α β", 1000), 2000, 0.1, 0.2},
        // α alone in the first chunk, 1,000 new forms in the second: (1 + 1000) / 2
        {"α puis 1000 formes", repeter(u"α", 1000) + formesDistinctes(0, 1000), 2000, 50.05, 50.05},
        // the same counts, α now in both chunks: (501 + 501) / 2
        {"α autour de 1000 formes", alpha500 + formesDistinctes(0, 1000) + alpha500, 2000, 50.05, 50.1},
        // a partial chunk at the end is left out
        {"2001 occurrences", alpha500 + formesDistinctes(0, 1000) + alpha500 + u"β", 2001, 100.0 * 1002 / 2001, 50.1},
    };
    for (const Cas& c : cas) {
        const Statistiques s = CalculerStatistiques(tableDe(c.texte));
        EXPECT_EQ(s.occurrences, c.occurrences) << c.nom;
        ASSERT_TRUE(s.formesParOccurrences) << c.nom;
        EXPECT_NEAR(*s.formesParOccurrences, c.rapport, 1e-9) << c.nom;
        EXPECT_EQ(s.formesParOccurrencesStandardise.has_value(), c.standardise.has_value()) << c.nom;
        if (s.formesParOccurrencesStandardise && c.standardise) {
            EXPECT_NEAR(*s.formesParOccurrencesStandardise, *c.standardise, 1e-9) << c.nom;
        }
    }
}

TEST(Statistiques, TwentyCommonestFormsInFrequencyOrder) {
    // ω three times, then the other 23 letters and αα once each, written backwards: the 19 that
    // follow ω are the first 19 alphabetically (αα right after α), not the first in the text.
    std::u16string texte = u"ω ω ";
    const std::u16string lettres = u"αβγδεζηθικλμνξοπρστυφχψω";
    for (std::size_t i = lettres.size(); i-- > 0;) (texte += lettres[i]) += u' ';
    texte += u"αα";
    const Statistiques s = CalculerStatistiques(tableDe(texte));
    ASSERT_EQ(s.plusFrequentes.size(), kNbFormesFrequentes);
    EXPECT_EQ(s.plusFrequentes[0], (FormeFrequente{u"ω", 3, 100.0 * 3 / 27}));
    std::u16string suivantes;
    for (std::size_t i = 1; i < s.plusFrequentes.size(); ++i) {
        suivantes += s.plusFrequentes[i].forme + u" ";
        EXPECT_EQ(s.plusFrequentes[i].nbAttestations, 1u);
    }
    EXPECT_EQ(suivantes, u"α αα β γ δ ε ζ η θ ι κ λ μ ν ξ ο π ρ σ ");

    // Equal keys: the display code decides (&#923; before &#955;).
    const Statistiques m = CalculerStatistiques(tableDe(u"λόγος Λόγος"));
    ASSERT_EQ(m.plusFrequentes.size(), 2u);
    EXPECT_EQ(m.plusFrequentes[0].forme, u"Λόγος");
}

TEST(Statistiques, SameFiguresInEveryOrderAndTheOrderIsKept) {
    TableVocabulaire t = tableDe(u"καὶ ὁ λόγος καὶ ὁ θεός καὶ ὁ λόγος ἦν " + repeter(u"α β γ", 400));
    const Statistiques alphabetique = CalculerStatistiques(t);
    for (void (*trier)(TableVocabulaire&) : {&TrierFrequences, &TrierATergo}) {
        trier(t);
        const OrdreTri ordre = t.ordreTri();
        const std::u16string premiere(t.forme(1));
        const Statistiques s = CalculerStatistiques(t);
        EXPECT_EQ(t.ordreTri(), ordre);
        EXPECT_EQ(t.forme(1), premiere);
        EXPECT_EQ(s.plusFrequentes, alphabetique.plusFrequentes);
        EXPECT_EQ(s.courbe, alphabetique.courbe);
        EXPECT_EQ(s.formesParOccurrencesStandardise, alphabetique.formesParOccurrencesStandardise);
        EXPECT_EQ(s.pente, alphabetique.pente);
    }
    // 1,210 occurrences: one chunk; its 1,000 hold the 5 forms of the sentence, α, β and γ.
    EXPECT_NEAR(*alphabetique.formesParOccurrencesStandardise, 0.8, 1e-9);
}

TEST(Statistiques, TextLinesForTheCommandLine) {
    EXPECT_EQ(TexteStatistiques(CalculerStatistiques(tableDe(u"καὶ ὁ λόγος καὶ ὁ θεός, καὶ ὁ λόγος ἦν."))),
              "Occurrences\t10\n"
              "Formes différentes\t5\n"
              "Hapax\t2\n"
              "Dis legomena\t1\n"
              "Formes/occurrences (%)\t50.00\n"
              "Formes/occurrences standardisé 1000 (%)\t-\n");
    EXPECT_EQ(TexteStatistiques(CalculerStatistiques(tableDe(u""))),
              "Occurrences\t0\nFormes différentes\t0\nHapax\t0\nDis legomena\t0\n"
              "Formes/occurrences (%)\t-\nFormes/occurrences standardisé 1000 (%)\t-\n");
    // Two decimals, rounded: 1002 / 2001 = 50.0749...%, 2 / 3 = 66.666...%.
    const std::u16string alpha500 = repeter(u"α", 500);
    const std::string t =
        TexteStatistiques(CalculerStatistiques(tableDe(alpha500 + formesDistinctes(0, 1000) + alpha500 + u"β")));
    EXPECT_NE(t.find("\nFormes/occurrences (%)\t50.07\nFormes/occurrences standardisé 1000 (%)\t50.10\n"),
              std::string::npos)
        << t;
    EXPECT_NE(TexteStatistiques(CalculerStatistiques(tableDe(u"α α β"))).find("(%)\t66.67\n"), std::string::npos);
}
