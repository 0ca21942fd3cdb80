// Letters written with combining marks are composed before the scan.
#include <gtest/gtest.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lecture/chargement.h"
#include "analysis/composition.h"
#include "analysis/occurrences.h"
#include "tables/tables_grecques.h"

using namespace pelvaro;

namespace {

std::u16string Normaliser(const UNormalizer2* n, std::u16string_view texte) {
    std::u16string sortie(texte.size() * 4 + 8, u'\0');
    UErrorCode erreur = U_ZERO_ERROR;
    const std::int32_t taille = unorm2_normalize(n, texte.data(), static_cast<std::int32_t>(texte.size()),
                                                 sortie.data(), static_cast<std::int32_t>(sortie.size()), &erreur);
    EXPECT_TRUE(U_SUCCESS(erreur)) << u_errorName(erreur);
    sortie.resize(static_cast<std::size_t>(taille));
    return sortie;
}

std::u16string Nfd(std::u16string_view texte) {
    UErrorCode erreur = U_ZERO_ERROR;
    return Normaliser(unorm2_getNFDInstance(&erreur), texte);
}

std::u16string Nfc(std::u16string_view texte) {
    UErrorCode erreur = U_ZERO_ERROR;
    return Normaliser(unorm2_getNFCInstance(&erreur), texte);
}

// The forms of a text in text order: maximal runs of letters, as the scanner cuts them (the
// list keeps counts only, so the order is read off the text; the count is checked against it).
std::vector<std::u16string> Formes(std::u16string_view texte) {
    std::vector<std::u16string> formes;
    std::size_t debut = 0;
    for (std::size_t k = 0; k <= texte.size(); ++k) {
        if (k < texte.size() && EstLettre(texte[k])) continue;
        if (k > debut) formes.emplace_back(texte.substr(debut, k - debut));
        debut = k + 1;
    }
    EXPECT_EQ(ExtraireOccurrences(texte).nbOccurrences(), formes.size());
    return formes;
}

std::u16string EnPlace(std::u16string texte) {
    ComposerLettresSiBesoin(texte);
    return texte;
}

// Escapes for readable failure messages.
std::string Code(std::u16string_view texte) {
    std::string s;
    for (char16_t u : texte) {
        char tampon[8];
        std::snprintf(tampon, sizeof tampon, "%04X ", static_cast<unsigned>(u));
        s += tampon;
    }
    return s;
}

std::vector<std::string> Codes(const std::vector<std::u16string>& formes) {
    std::vector<std::string> v;
    for (const auto& f : formes) v.push_back(Code(f));
    return v;
}

struct Cas {
    std::u16string texte;
    std::u16string compose;
    std::vector<std::u16string> formes;
};

}  // namespace

TEST(Composition, ComposesRunsIntoTableLetters) {
    const std::vector<Cas> cas = {
        // Accent after the letter: one form, with the tonos letter NFC gives.
        {u"λο\u0301γος", u"λ\u03CCγος", {u"λ\u03CCγος"}},
        // Elision mark and numeral sign ending a word stay separators.
        {u"δι\u0313", u"δι\u0313", {u"δι"}},
        {u"παρ\u0313", u"παρ\u0313", {u"παρ"}},
        {u"ἀλλ\u0313", u"ἀλλ\u0313", {u"ἀλλ"}},
        {u"α\u0313", u"α\u0313", {u"α"}},
        {u"δ\u0343 ου\u0313", u"δ\u0343 οὐ", {u"δ", u"οὐ"}},
        // The second letter of a diphthong composes, in any form of the first vowel, not further on.
        {u"ου\u0313", u"οὐ", {u"οὐ"}},
        {u"Αυ\u0343", u"Αὐ", {u"Αὐ"}},
        {u"\u1F75ι\u0313", u"\u1F75ἰ", {u"\u1F75ἰ"}},
        {u"ἀκου\u0313", u"ἀκου\u0313", {u"ἀκου"}},
        {u"δι\u0313 αι\u0313", u"δι\u0313 αἰ", {u"δι", u"αἰ"}},
        {u"α\u0304ι\u0313", u"α\u0304ι\u0313", {u"α", u"ι"}},  // a word cut by a macron starts again
        // Crasis without accent: a known limit, the breathing is taken for an elision mark.
        {u"κει\u0313", u"κει\u0313", {u"κει"}},
        // Smooth breathing inside a word composes.
        {u"κα\u0313γω\u0301", u"κἀγ\u03CE", {u"κἀγ\u03CE"}},
        {u"κα\u0343γ", u"κἀγ", {u"κἀγ"}},
        // The tonos letters NFC makes, which the table holds beside their oxia twins.
        {u"ι\u0308\u0301", u"\u0390", {u"\u0390"}},
        {u"Ἀτρει\u0308\u0301δης", u"Ἀτρε\u0390δης", {u"Ἀτρε\u0390δης"}},
        {u"Α\u0301", u"\u0386", {u"\u0386"}},
        // Canonical order: the subscript after the breathing whatever the typing order.
        {u"ω\u0345\u0313δη\u0301", u"ᾠδ\u03AE", {u"ᾠδ\u03AE"}},
        // A letter followed by marks NFC cannot fold in: the letter, the marks stay separators.
        {u"ε\u0301\u0313ν", u"\u03AD\u0313ν", {u"\u03AD", u"ν"}},
        // No table letter comes out: the run stays as it is.
        {u"α\u0304", u"α\u0304", {u"α"}},
        {u"α\u0304\u0301", u"α\u0304\u0301", {u"α"}},
        {u"e\u0301 \u0301", u"e\u0301 \u0301", {}},
        // Marks opening the text have no base.
        {u"\u0301\u0313α", u"\u0301\u0313α", {u"α"}},
        // A composed run longer than the run it replaces, then more runs.
        {u"α\u0344 λο\u0301γος α\u0344", u"α\u0308\u0301 λ\u03CCγος α\u0308\u0301", {u"α", u"λ\u03CCγος", u"α"}},
        {u"", u"", {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(Code(c.texte));
        const std::u16string compose = ComposerLettres(c.texte);
        EXPECT_EQ(Code(compose), Code(c.compose));
        EXPECT_EQ(Code(EnPlace(c.texte)), Code(c.compose));
        EXPECT_EQ(CompositionChange(c.texte), c.compose != c.texte);  // else the text is scanned as it is
        EXPECT_EQ(Codes(Formes(compose)), Codes(c.formes));
    }
}

TEST(Composition, DecomposedWordsGiveTheirPrecomposedForms) {
    const std::u16string phrase = Nfc(u"εἰ οἱ ὁ οἰκία κἀγώ τοὔνομα ῥήτωρ Ἀτρεΐδης ᾄδω ᾠδή αὐτός υἱός κεἴ ἐν ἀεί");
    const std::u16string decomposee = Nfd(phrase);
    ASSERT_NE(decomposee, phrase);
    EXPECT_EQ(Code(ComposerLettres(decomposee)), Code(phrase));
    EXPECT_EQ(Code(EnPlace(decomposee)), Code(phrase));
    // Word by word too, so that each word is a text of its own (no context from the previous one).
    std::size_t debut = 0;
    while (debut < phrase.size()) {
        std::size_t fin = phrase.find(u' ', debut);
        if (fin == std::u16string::npos) fin = phrase.size();
        const std::u16string mot = phrase.substr(debut, fin - debut);
        EXPECT_EQ(Code(ComposerLettres(Nfd(mot))), Code(mot));
        debut = fin + 1;
    }
}

TEST(Composition, FindsAMarkWhereverItStands) {
    EXPECT_FALSE(ContientMarques(u""));
    EXPECT_FALSE(ContientMarques(u"λόγος ἀεί ᾠδή · ; 0 z"));
    for (char16_t borne : {u'\u02FF', u'\u0370', u'\u0000', u'\uFFFF'}) {
        EXPECT_FALSE(ContientMarques(std::u16string(100, borne)));
    }
    // Every position of texts around the length of a vector block, for the first and last mark.
    for (std::size_t longueur : {1u, 31u, 32u, 33u, 100u}) {
        for (std::size_t i = 0; i < longueur; ++i) {
            std::u16string texte(longueur, u'α');
            texte[i] = u'\u036F';  // folds into no letter
            EXPECT_TRUE(ContientMarques(texte)) << longueur << " " << i;
            EXPECT_EQ(ComposerLettres(texte), texte);
            texte[i] = u'\u0300';  // α and varia make ὰ
            EXPECT_TRUE(ContientMarques(texte)) << longueur << " " << i;
            std::u16string attendu = texte;
            if (i > 0) attendu.replace(i - 1, 2, u"\u1F70");
            EXPECT_EQ(Code(ComposerLettres(texte)), Code(attendu)) << longueur << " " << i;
            EXPECT_EQ(Code(EnPlace(texte)), Code(attendu)) << longueur << " " << i;
        }
    }
    // Several marks in one block: each is found after the one before.
    std::u16string texte, attendu;
    for (int k = 0; k < 20; ++k) {
        texte += k % 2 ? u"ὰ " : u"αὰ";
        attendu += k % 2 ? u"ὰ " : u"αὰ";
    }
    EXPECT_EQ(Code(ComposerLettres(texte)), Code(attendu));
    EXPECT_EQ(Code(EnPlace(texte)), Code(attendu));
}

// No letter carries more than 16 marks: a longer run stays as it is, so that a hostile text of
// marks (a letter with 160,000 of them) costs linear time rather than hours of reordering.
TEST(Composition, ALetterWithTooManyMarksStaysAsItIs) {
    const std::u16string seize = u"α" + std::u16string(16, u'\u0301');
    EXPECT_EQ(Code(ComposerLettres(seize + u" ")), Code(u"ά" + std::u16string(15, u'\u0301') + u" "));
    for (const std::size_t marques : {17u, 1000u, 20000u}) {
        std::u16string texte = u"λόγος α";
        for (std::size_t k = 0; k < marques; ++k) texte += k < marques / 2 ? u'\u0345' : u'\u0301';  // reordered by NFC
        texte += u" ἀ\u0300";
        std::u16string attendu = texte;
        attendu.replace(attendu.size() - 2, 2, u"ἂ");
        EXPECT_EQ(ComposerLettres(texte), attendu) << marques;
        EXPECT_EQ(EnPlace(texte), attendu) << marques;
    }
}

TEST(Composition, LeavesAPrecomposedTextAlone) {
    const std::u16string texte = u"μῆνιν ἄειδε θεὰ Πηληϊάδεω Ἀχιλῆος";
    std::u16string copie = texte;
    const char16_t* donnees = copie.data();
    ComposerLettresSiBesoin(copie);
    EXPECT_EQ(copie, texte);
    EXPECT_EQ(copie.data(), donnees);
    EXPECT_EQ(ComposerLettres(texte), texte);
}

namespace {

std::vector<std::filesystem::path> TextesDuCorpus() {
    std::vector<std::filesystem::path> textes;
    if (!std::filesystem::is_directory(PELVARO_CORPUS_DIR)) return textes;
    for (const auto& e : std::filesystem::directory_iterator(PELVARO_CORPUS_DIR)) {
        if (e.path().extension() == ".txt") textes.push_back(e.path());
    }
    std::sort(textes.begin(), textes.end());
    return textes;
}

bool EstVoyelleDeBase(char16_t u) {  // α ε η ο υ ω, small or capital, once the marks are taken off
    const char16_t base = Nfd(std::u16string(1, u))[0];
    return std::u16string_view(u"αεηουωΑΕΗΟΥΩ").find(base) != std::u16string_view::npos;
}

// What the decomposed text must give: the precomposed text where every word that ends in a
// letter with smooth breathing alone loses that breathing to an elision mark, except the
// diphthongs of two letters (εἰ, οὐ); and where an elision mark after a letter with iota
// subscript becomes that letter's breathing (NFD cannot tell ῳ U+0313 from ᾠ). Written from the
// words, not from the runs.
std::u16string AvecLimites(std::u16string_view texte, std::size_t& limites) {
    std::u16string sortie;
    std::size_t i = 0;
    while (i < texte.size()) {
        if (!EstLettre(texte[i])) {
            sortie += texte[i++];
            continue;
        }
        const std::size_t debut = i;
        while (i < texte.size() && EstLettre(texte[i])) ++i;
        const std::u16string_view mot = texte.substr(debut, i - debut);
        const std::u16string derniere = Nfd(mot.substr(mot.size() - 1));
        const bool psiliSeule = derniere.size() == 2 && derniere[1] == u'\u0313';
        // A following unit that decomposes into a letter keeps the word open once decomposed.
        const bool finDeMot = i == texte.size() || !EstLettre(Nfd(texte.substr(i, 1))[0]);
        const bool diphtongue =
            mot.size() == 2 && EstVoyelleDeBase(mot[0]) && (derniere[0] == u'ι' || derniere[0] == u'υ');
        const bool ypoElidee =
            derniere.size() == 2 && derniere[1] == u'\u0345' && i < texte.size() && texte[i] == u'\u0313';
        if (psiliSeule && finDeMot && !diphtongue) {
            sortie.append(mot.substr(0, mot.size() - 1));
            sortie += derniere;
            ++limites;
        } else if (ypoElidee) {
            sortie.append(mot.substr(0, mot.size() - 1));
            sortie += Nfc(std::u16string(mot.substr(mot.size() - 1)) + u"\u0313");
            ++i;
            ++limites;
        } else {
            sortie.append(mot);
        }
    }
    return sortie;
}

}  // namespace

TEST(CompositionCorpus, PrecomposedTextsKeepTheirForms) {
    if (TextesDuCorpus().empty()) GTEST_SKIP() << "no corpus";
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> changements;
    for (const auto& chemin : TextesDuCorpus()) {
        const std::u16string texte = ChargerTexteUnicode(chemin.string());
        const auto avant = Formes(texte);
        const auto apres = Formes(ComposerLettres(texte));
        EXPECT_EQ(EnPlace(texte), ComposerLettres(texte)) << chemin;
        EXPECT_EQ(CompositionChange(texte), ComposerLettres(texte) != texte) << chemin;
        ASSERT_EQ(avant.size(), apres.size()) << chemin;
        for (std::size_t i = 0; i < avant.size(); ++i) {
            if (avant[i] != apres[i])
                changements[chemin.filename().string()].emplace_back(Code(avant[i]), Code(apres[i]));
        }
    }
    // The one decomposed letter of the corpus: οὐ written ο υ U+0313.
    const std::map<std::string, std::vector<std::pair<std::string, std::string>>> attendu = {
        {"tlg0008.tlg001.12.txt", {{Code(u"ου"), Code(u"οὐ")}}}};
    EXPECT_EQ(changements, attendu);
}

TEST(CompositionCorpus, DecomposedTextsGiveThePrecomposedFormsButForTheKnownLimits) {
    if (TextesDuCorpus().empty()) GTEST_SKIP() << "no corpus";
    std::size_t limitesEnTout = 0;
    for (const auto& chemin : TextesDuCorpus()) {
        SCOPED_TRACE(chemin.filename().string());
        const std::u16string precompose = ComposerLettres(ChargerTexteUnicode(chemin.string()));
        const std::u16string decompose = Nfd(precompose);
        std::size_t limites = 0;
        const std::u16string attendu = AvecLimites(precompose, limites);
        limitesEnTout += limites;

        const auto formes = Formes(ComposerLettres(decompose));
        EXPECT_EQ(EnPlace(decompose), ComposerLettres(decompose));
        const auto formesAttendues = Formes(attendu);
        ASSERT_EQ(formes.size(), formesAttendues.size());
        std::size_t differences = 0;
        for (std::size_t i = 0; i < formes.size() && differences < 10; ++i) {
            if (formes[i] != formesAttendues[i]) {
                ++differences;
                ADD_FAILURE() << "occurrence " << i << ": " << Code(formes[i]) << "instead of "
                              << Code(formesAttendues[i]);
            }
        }
    }
    // The limits are met in these texts (κεἰ, κοὐ, χὠ, κείνῳ U+0313...), so the check above is no
    // empty comparison.
    EXPECT_GT(limitesEnTout, 0u);
}
