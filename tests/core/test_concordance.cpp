// Concordance lines: which occurrences, their line numbers, their contexts, and the two files.
#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/concordance.h"
#include "export/fichier_concordance.h"
#include "fichier_temporaire.h"

using namespace pelvaro;

namespace {

// Three lines ended by CR LF, CR and LF, a tab, and λόγος at the very start and the very end.
const std::u16string kTexte = u"λόγος ἐν\r\nἀρχῇ\tἦν ὁ λόγος,\rκαὶ\nὁ λόγος";

std::vector<LigneConcordance> lignes(std::u16string_view fichier, std::u16string_view texte, const Motif& motif,
                                     std::size_t largeur = LargeurParDefaut) {
    std::vector<LigneConcordance> r;
    for (const PassageConcordance& p : TrouverPassages(texte, motif)) r.push_back(LigneDe(fichier, texte, p, largeur));
    return r;
}

std::string texteDe(const std::vector<LigneConcordance>& ls, CodageConcordance codage) {
    SortieMemoire sortie;
    EcritureConcordance ecriture(sortie, codage);
    for (const LigneConcordance& l : ls) ecriture.ajouter(l);
    ecriture.terminer();
    return sortie.contenu;
}

}  // namespace

TEST(Concordance, LinesOfAFixture) {
    const auto ls = lignes(u"a.txt", kTexte, CompilerMotif(u"logos"));
    ASSERT_EQ(ls.size(), 3u);
    EXPECT_EQ(ls[0].ligne, 1u);
    EXPECT_EQ(ls[0].avant, u"");  // the very start of the file
    EXPECT_EQ(ls[0].forme, u"λόγος");
    EXPECT_EQ(ls[0].apres, u" ἐν ἀρχῇ ἦν ὁ λόγος, καὶ ὁ λόγ");  // 30 characters
    EXPECT_EQ(ls[1].ligne, 2u);
    EXPECT_EQ(ls[1].avant, u"λόγος ἐν ἀρχῇ ἦν ὁ ");  // CR LF and the tab are one space each
    EXPECT_EQ(ls[1].apres, u", καὶ ὁ λόγος");
    EXPECT_EQ(ls[2].ligne, 4u);                                 // CR, then LF, each end a line
    EXPECT_EQ(ls[2].avant, u"γος ἐν ἀρχῇ ἦν ὁ λόγος, καὶ ὁ ");  // cut to 30
    EXPECT_EQ(ls[2].apres, u"");                                // the very end of the file
    EXPECT_EQ(ls[2].fichier, u"a.txt");

    // The same text, read as the scanner reads it: forms that merely contain the pattern are no match.
    EXPECT_TRUE(lignes(u"a", u"λόγοσλόγος ἀλόγος λόγοις", CompilerMotif(u"logos")).empty());
    EXPECT_TRUE(lignes(u"a", kTexte, CompilerMotif(u"//")).empty());
    EXPECT_EQ(lignes(u"a", kTexte, CompilerMotif(u"*")).size(), 9u);
}

TEST(Concordance, ContextsAreCutInCharacters) {
    // CR LF counts as one character, and so does a surrogate pair; a lone surrogate is one U+FFFD.
    EXPECT_EQ(lignes(u"b", u"ἀρχῇ\r\nλόγος", CompilerMotif(u"logos"), 2)[0].avant, u"ῇ ");
    const std::u16string texte = u"\xD800λόγος\xD835\xDC00\xDC01 \xD834";
    const auto l1 = lignes(u"b", texte, CompilerMotif(u"logos"), 1);
    EXPECT_EQ(l1[0].avant, u"\uFFFD");
    EXPECT_EQ(l1[0].apres, u"\xD835\xDC00");
    const auto l4 = lignes(u"b", texte, CompilerMotif(u"logos"), 4);
    EXPECT_EQ(l4[0].apres, u"\xD835\xDC00\uFFFD \uFFFD");

    // Every other line break becomes one space without ending a line; width 0 leaves nothing.
    const std::u16string sauts = u"α\u000Bβ\u000Cγ\u0085δ\u2028ε\u2029ζ\t\tλόγος\n\nη";
    const auto ls = lignes(u"c", sauts, CompilerMotif(u"logos"), 100);
    EXPECT_EQ(ls[0].ligne, 1u);
    EXPECT_EQ(ls[0].avant, u"α β γ δ ε ζ  ");
    EXPECT_EQ(ls[0].apres, u"  η");
    EXPECT_EQ(lignes(u"c", sauts, CompilerMotif(u"logos"), 0)[0].avant, u"");
    EXPECT_EQ(lignes(u"c", sauts, CompilerMotif(u"η"), 5)[0].ligne, 3u);
}

TEST(Concordance, TwoFilesAreWrittenAsUtf8AndAsUtf16) {
    // Each file is read on its own: no context runs from one into the other.
    auto ls = lignes(u"un.txt", u"ὁ λόγος", CompilerMotif(u"logos"));
    const auto deux = lignes(u"deux.txt", u"λόγος\tκαί", CompilerMotif(u"logos"));
    ls.insert(ls.end(), deux.begin(), deux.end());

    EXPECT_EQ(texteDe(ls, CodageConcordance::Utf8),
              "Fichier\tLigne\tAvant\tForme\tAprès\tPassage\n"
              "un.txt\t1\tὁ \tλόγος\t\t1\n"
              "deux.txt\t1\t\tλόγος\t καί\t1\n");
    const std::string utf16 = texteDe(ls, CodageConcordance::Utf16);
    EXPECT_EQ(utf16, FichierUtf16(u"Fichier\tLigne\tAvant\tForme\tAprès\tPassage\r\n"
                                  u"un.txt\t1\tὁ \tλόγος\t\t1\r\n"
                                  u"deux.txt\t1\t\tλόγος\t καί\t1\r\n"));

    // Characters beyond the first plane are whole in UTF-8; a lone surrogate in a name is U+FFFD.
    const std::u16string gothique = u"\xD800\xDF30";
    LigneConcordance l{u"x\xDC00", 7, gothique, u"α", u""};
    const std::string u8 = texteDe({l}, CodageConcordance::Utf8);
    EXPECT_EQ(u8.substr(u8.find('\n') + 1), "x\xEF\xBF\xBD\t7\t\xF0\x90\x8C\xB0\tα\t\t7\n");

    DossierTemporaire d;
    const std::string chemin = d.ecrire("concordance.txt", "ancien");
    EnregistrerConcordance(chemin, [&](EcritureConcordance& e) {
        for (const LigneConcordance& x : ls) e.ajouter(x);
    });
    EXPECT_EQ(lireOctets(chemin), utf16);
}

TEST(Concordance, ManyLinesGoThroughTheBufferWhole) {
    std::u16string texte;
    for (int i = 0; i < 5000; ++i) texte += u"ὁ λόγος καὶ ὁ ἄνθρωπος\r\n";
    const auto ls = lignes(u"long.txt", texte, CompilerMotif(u"logos"), 200);
    ASSERT_EQ(ls.size(), 5000u);
    EXPECT_EQ(ls.back().ligne, 5000u);
    const std::string octets = texteDe(ls, CodageConcordance::Utf16);
    EXPECT_EQ(std::count(octets.begin(), octets.end(), '\n'), 5001);
    EXPECT_EQ(octets.substr(octets.size() - 4), std::string("\r\0\n\0", 4));
}

TEST(Concordance, LeftContextsSortFromTheWordBefore) {
    // Read from right to left: the word just before the form decides first, then the one before it.
    std::vector<std::u16string> avant = {u"τοῦ ", u"καὶ ὁ ", u"τὸν ", u"ὁ ", u"Ὁ, ", u"ἔφη τὸν "};
    std::stable_sort(avant.begin(), avant.end(),
                     [](const auto& a, const auto& b) { return CleTriContexte(a, true) < CleTriContexte(b, true); });
    // τὸν (ends in ν) before ὁ (ends in ο) before τοῦ (ends in υ); a bare ὁ before a longer context.
    EXPECT_EQ(avant, (std::vector<std::u16string>{u"τὸν ", u"ἔφη τὸν ", u"Ὁ, ", u"ὁ ", u"καὶ ὁ ", u"τοῦ "}));

    std::vector<std::u16string> apres = {u" τοῦ", u" καὶ", u", ἀλλά", u" ἄν"};
    std::stable_sort(apres.begin(), apres.end(),
                     [](const auto& a, const auto& b) { return CleTriContexte(a, false) < CleTriContexte(b, false); });
    EXPECT_EQ(apres, (std::vector<std::u16string>{u", ἀλλά", u" ἄν", u" καὶ", u" τοῦ"}));
}

TEST(Concordance, PassagesSortByAColumnAsTheirKeysDo) {
    // Repeated passages, a context that differs only by punctuation, a capital, a file start.
    const std::u16string texte =
        u"λόγος. ὁ λόγος, καὶ ὁ λόγος· Ὁ λόγος τὸν λόγον, ὁ, λόγος ἔφη τὸν λόγον ὁ λόγος καὶ ὁ λόγος·";
    const std::vector<PassageConcordance> passages = TrouverPassages(texte, CompilerMotif(u"logo*"));
    ASSERT_EQ(passages.size(), 9u);
    for (ColonneTri colonne : {ColonneTri::Avant, ColonneTri::Forme, ColonneTri::Apres}) {
        for (std::size_t largeur : {std::size_t{3}, std::size_t{30}}) {
            auto cle = [&](std::uint32_t i) {
                const PassageConcordance& p = passages[i];
                if (colonne == ColonneTri::Avant) return CleTriContexte(ContexteAvant(texte, p.debut, largeur), true);
                if (colonne == ColonneTri::Forme) return CleTriContexte(texte.substr(p.debut, p.longueur), false);
                return CleTriContexte(ContexteApres(texte, p.debut + p.longueur, largeur), false);
            };
            for (bool descendant : {false, true}) {
                std::vector<std::uint32_t> attendu(passages.size());
                for (std::uint32_t i = 0; i < attendu.size(); ++i) attendu[i] = i;
                std::stable_sort(attendu.begin(), attendu.end(), [&](std::uint32_t a, std::uint32_t b) {
                    return descendant ? cle(b) < cle(a) : cle(a) < cle(b);
                });
                EXPECT_EQ(TrierPassages(texte, passages, colonne, largeur, descendant), attendu)
                    << static_cast<int>(colonne) << " " << largeur << " " << descendant;
            }
        }
    }
    const auto avant = TrierPassages(texte, passages, ColonneTri::Avant, 3);
    EXPECT_EQ(avant.front(), 0u);  // nothing before the first: the empty context comes first
}
