#include <gtest/gtest.h>

#include <unicode/unorm2.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analyse_texte.h"
#include "analysis/composition.h"
#include "analysis/motifs.h"
#include "analysis/occurrences.h"
#include "fichier_temporaire.h"
#include "lecture/betacode.h"
#include "lecture/chargement.h"
#include "lexique/normalisation.h"
#include "lexique/saisie_lemme.h"
#include "tables/tables_grecques.h"

using namespace pelvaro;

namespace {

std::u16string nfd(std::u16string_view s) {
    UErrorCode e = U_ZERO_ERROR;
    const UNormalizer2* n = unorm2_getNFDInstance(&e);
    std::u16string r(s.size() * 4 + 4, u'\0');
    const auto t = unorm2_normalize(n, s.data(), static_cast<int32_t>(s.size()), r.data(), static_cast<int32_t>(r.size()), &e);
    EXPECT_FALSE(U_FAILURE(e));
    r.resize(static_cast<std::size_t>(t));
    return r;
}

// Our own Beta Code of a Unicode text, for the round trip: each letter from its decomposed form
// (capitals behind a star, σ and ς spelled S1 and S2), the elision mark U+0313 that these texts
// write after a word as an apostrophe. What Beta Code would read as a sign (Latin letters,
// brackets, slashes...) becomes a space, and so does a mark it has no sign for: these separate
// forms in the text too.
std::u16string versBetaCode(std::u16string_view texte) {
    static constexpr std::u16string_view kGrec = u"αβγδεζηθικλμνξοπρστυφχψω", kLatin = u"ABGDEZHQIKLMNCOPRSTUFXYW";
    const auto signe = [](char16_t m) -> char16_t {
        switch (m) {
            case u'\u0313': return u')';
            case u'\u0314': return u'(';
            case u'\u0301': return u'/';
            case u'\u0300': return u'\\';
            case u'\u0342': return u'=';
            case u'\u0308': return u'+';
            case u'\u0345': return u'|';
            default: return u' ';
        }
    };
    std::u16string b;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const char16_t u = texte[i];
        const std::u16string d = nfd(std::u16string_view(&u, 1));
        const char16_t base = d[0];
        const bool capitale = base >= u'Α' && base <= u'Ω';
        const char16_t petite = capitale ? static_cast<char16_t>(base + 0x20) : base;
        const std::size_t k = kGrec.find(petite == u'ς' ? u'σ' : petite);
        std::u16string signes;
        for (std::size_t j = 1; j < d.size(); ++j) signes += signe(d[j]);
        if (k != std::u16string_view::npos && d.size() <= 4) {
            if (capitale) b += u'*' + signes + kLatin[k];
            else b += kLatin[k] + std::u16string(petite == u'σ' ? u"1" : petite == u'ς' ? u"2" : u"") + signes;
        } else if (u == u'\u0313' && (i + 1 == texte.size() || !EstLettre(texte[i + 1]))) {
            b += u'\'';
        } else if (EstMarqueCombinante(u)) {
            b += signe(u);
        } else if (u < 0x80 && u != u';' && u != u'.' && u != u',' && u != u' ' && u != u'\r' && u != u'\n' && u != u'-' &&
                   !(u >= u'0' && u <= u'9')) {
            b += u' ';
        } else {
            b += u;
        }
    }
    return b;
}

struct Liste {
    std::vector<std::u16string> formes;
    std::vector<std::uint32_t> comptes;
    bool operator==(const Liste&) const = default;
};

Liste lister(const ListeOccurrences& l) {
    Liste r;
    for (std::uint32_t f = 0; f < l.nbFormes(); ++f) {
        r.formes.emplace_back(l.forme(f));
        r.comptes.push_back(l.compte(f));
    }
    return r;
}

std::string texteReel() {
    const std::string corpus = PELVARO_CORPUS_DIR "/tlg0011.tlg002.txt";
    return std::filesystem::exists(corpus) ? corpus : PELVARO_DONNEES_DIR "/antigone_extrait.txt";
}

}  // namespace

TEST(BetaCode, LettersMarksSigmasAndPunctuation) {
    const std::pair<std::u16string, std::u16string> cas[] = {
        {u"LO/GOS", u"λόγος"},
        {u"lo/gos", u"λόγος"},
        {u"*)/A", u"Ἄ"},
        {u"*A)/", u"Ἄ"},  // marks after a capital, as some texts have them
        {u"A)NH/R", u"ἀνήρ"},
        {u"*(/OMHROS", u"Ὅμηρος"},
        {u"QEA=|", u"θεᾷ"},
        {u"W(=|", u"ᾧ"},
        {u"*W|", u"ῼ"},
        {u"*PHLHI+A/DEW", u"Πηληϊάδεω"},
        {u"I+/", u"ΐ"},
        {u"SS S1 S2 S3 S' *S", u"σς σ ς ϲ ς᾽ Σ"},
        {u"DI' A)/N", u"δι᾽ ἄν"},
        {u"E)STI/N: TI/;", u"ἐστίν· τί;"},
        {u"KAI\\ 12 [A]\r\n", u"καὶ 12 [α]\r\n"},
        {u"ΑΒ λόγος", u"ΑΒ λόγος"},  // Greek already there stays
    };
    for (const auto& [beta, grec] : cas) {
        RapportBetaCode rapport;
        EXPECT_EQ(ConvertirBetaCode(beta, &rapport), grec) << std::string(beta.begin(), beta.end());
        EXPECT_TRUE(rapport.vide()) << rapport.texte();
    }
}

// The search patterns read Latin letters through the same table.
TEST(BetaCode, OneTableForTextsAndPatterns) {
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        const char16_t grec = GrecDuBetaCode(c);
        EXPECT_EQ(GrecDuBetaCode(static_cast<char16_t>(c + 0x20)), grec);
        RapportBetaCode rapport;
        const std::u16string converti = ConvertirBetaCode(std::u16string(1, c) + u"A", &rapport);
        if (grec == 0) {
            EXPECT_FALSE(rapport.vide()) << static_cast<char>(c);
            continue;
        }
        EXPECT_EQ(converti, (std::u16string{grec, u'α'})) << static_cast<char>(c);
        EXPECT_TRUE(CompilerMotif(std::u16string(1, c)).correspond(std::u16string(1, grec))) << static_cast<char>(c);
    }
}

TEST(BetaCode, UnknownCodesStayAndAreReportedWithTheirFirstLines) {
    RapportBetaCode rapport;
    const std::u16string texte = u"A#2 B% J\n*) VA\n#2\n#2\n#2 / W";
    EXPECT_EQ(ConvertirBetaCode(texte, &rapport), u"α#2 β% J\n*) Vα\n#2\n#2\n#2 / ω");
    EXPECT_EQ(rapport.texte(),
              "codes Beta Code inconnus, laissés tels quels : « #2 » (4 fois, lignes 1, 3, 4…), « % » (ligne 1), "
              "« J » (ligne 1), « *) » (ligne 2), « V » (ligne 2), « / » (ligne 5)");
    // The line count goes on from one slice to the next.
    RapportBetaCode suite;
    std::u16string a = u"A\nB\n", b = u"C @\n";
    ConvertirBetaCode(a.data(), a.size(), suite);
    ConvertirBetaCode(b.data(), b.size(), suite);
    EXPECT_EQ(suite.texte(), "code Beta Code inconnu, laissé tel quel : « @ » (ligne 3)");
}

// A headword typed in a correction: Greek as it is, Latin letters read as Beta Code, the rest refused.
TEST(BetaCode, TypedHeadwords) {
    struct Cas {
        std::u16string saisie;
        std::u16string lemme;  // empty: refused, or an empty answer when `refus` is false
        bool betaCode;
        bool refus;
    };
    const std::vector<Cas> cas = {
        {u"ei)=pon", u"εἶπον", true, false},
        {u"  LO/GOS ", u"λόγος", true, false},
        {u"*)aqh=nai", u"Ἀθῆναι", true, false},
        {u"λέγω", u"λέγω", false, false},
        {u"λε\u0301γω", u"λέγω", false, false},  // composed
        {u" ", u"", false, false},
        {u"ei)=pon3", u"", false, true},
        {u"lo#gos", u"", false, true},
        {u"λόγος!", u"", false, true},
        {u"λόγος καί", u"", false, true},
        {u"Москва", u"", false, true},
        {u"\u0001λόγος", u"", false, true},
        {u"/=", u"", false, true},
        {u"ʹ", u"", false, true},
    };
    for (const Cas& c : cas) {
        const SaisieLemme s = LireSaisieLemme(c.saisie);
        const std::string quoi = Utf8De(c.saisie);
        EXPECT_EQ(s.lemme, c.lemme) << quoi;
        EXPECT_EQ(s.betaCode, c.betaCode) << quoi;
        EXPECT_EQ(!s.refus.empty(), c.refus) << quoi;
    }
}

// A hostile text makes neither a long report nor a long count: each code is found at once,
// long codes are cut, and past a thousand distinct codes the others are only counted.
TEST(BetaCode, TheReportStaysShortWhateverTheText) {
    std::u16string nombreux;
    for (int k = 0; k < 200000; ++k) {
        nombreux += u'#';
        for (char c : std::to_string(k)) nombreux += static_cast<char16_t>(c);
        nombreux += u' ';
    }
    nombreux += u"#0\n#0\n#0\n#0";
    std::u16string long_(1'000'000, u')');
    long_.insert(0, u"*");
    long_ += u" *" + std::u16string(20, u')');  // cut as the long one, and counted with it
    struct Cas {
        std::u16string texte;
        std::string attendu;
    };
    const Cas cas[] = {
        {nombreux, "« #0 » (5 fois, lignes 1, 2, 3…)"},
        {long_, "« " + std::string(16, ')') + "… » (2 fois, ligne 1…)"},
    };
    for (const Cas& c : cas) {
        RapportBetaCode rapport;
        std::u16string texte = c.texte;
        ConvertirBetaCode(texte.data(), texte.size(), rapport);
        const std::string t = rapport.texte();
        EXPECT_LT(t.size(), 600u) << t.substr(0, 600);
        EXPECT_NE(t.find(c.attendu), std::string::npos) << t.substr(0, 600);
    }
    RapportBetaCode rapport;
    ConvertirBetaCode(nombreux.data(), nombreux.size(), rapport);
    EXPECT_EQ(rapport.inconnus().size(), RapportBetaCode::CodesGardes);
    EXPECT_EQ(rapport.autresOccurrences(), 200000u - RapportBetaCode::CodesGardes);
    EXPECT_NE(rapport.texte().find(" et plus de 988 autres"), std::string::npos);
}

TEST(BetaCode, LooksLikeBetaCodeOnlyWithoutGreekAndWithSigns) {
    EXPECT_TRUE(RessembleBetaCode(u"MH=NIN A)/EIDE QEA\\ *PHLHI+A/DEW *)AXILH=OS\r\n"));
    EXPECT_TRUE(RessembleBetaCode(u"lo/gos"));
    EXPECT_FALSE(RessembleBetaCode(u"λόγος LO/GOS"));
    EXPECT_FALSE(RessembleBetaCode(u"The quick brown fox (and friends) jumps."));
    EXPECT_FALSE(RessembleBetaCode(u""));
}

// The Beta Code of a real text, read with --betacode's rules slice by slice, gives the list of
// the text itself.
TEST(BetaCode, ARealTextInBetaCodeGivesTheSameList) {
    const std::string source = texteReel();
    const std::u16string texte = ChargerTexteUnicode(source);
    ASSERT_GT(texte.size(), 1000u);
    const std::u16string beta = versBetaCode(texte);
    ASSERT_EQ(beta.find_first_of(u"αβγδεζηθικλμνξοπρστυφχψω"), std::u16string::npos);

    DossierTemporaire d;
    ListeOccurrences attendu, obtenu;
    EXPECT_EQ(AnalyserFichier(source, attendu), std::vector<std::string>{});
    const std::string fichier = d.ecrire("beta.txt", FichierUtf16(beta));
    for (const std::size_t taille : {std::size_t{7}, UnitesParTranche}) {
        ListeOccurrences liste;
        AnalyseTranches analyse(liste);
        analyse.lireBetaCode(true);
        LireParTranches(fichier, analyse, OptionsLecture(taille, Decoupage::BetaCode));
        analyse.terminer();
        EXPECT_EQ(analyse.finirTexte(), std::vector<std::string>{}) << taille;
        EXPECT_EQ(lister(liste), lister(attendu)) << taille;
    }
    EXPECT_EQ(AnalyserFichier(fichier, obtenu, true), std::vector<std::string>{});
    EXPECT_EQ(lister(obtenu), lister(attendu));
}
