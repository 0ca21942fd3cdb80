/*
 * Tests how the vocabulary table is built from extracted occurrences and how it is ordered. Most
 * cases pass text through tableDe, which extracts occurrences and groups them, and compare the
 * rows that lignes renders. Row 0 is always the header, and each form's number follows
 * display-code order and stays with its row through every sort. The larger cases call
 * OrdreRegroupement and ConstruireTable separately. This lets the observer see grouping progress
 * and cancellation points in each phase. Other cases check the four orders and the toggle between
 * them, chunk figures, and counts above 2^32.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/statistiques.h"
#include "lecture/chargement.h"
#include "analysis/table_vocabulaire.h"
#include "export/listes.h"
#include "tables/tables_grecques.h"

using namespace pelvaro;

namespace {

// A null observer builds the table without reporting progress or offering cancellation points.
TableVocabulaire tableDe(std::u16string_view texte, ObservateurProgression* obs = nullptr) {
    return ConstruireTable(ExtraireOccurrences(texte), obs);
}

// "numero forme count" for each row, in the current order.
std::vector<std::u16string> lignes(const TableVocabulaire& t) {
    std::vector<std::u16string> r;
    // Starts at 1 to skip the header row; columns 0, 1 and 2 hold the number, the form and its
    // count.
    for (std::size_t i = 1; i < t.nbLignes(); ++i)
        r.push_back(t.texteCellule(i, 0) + u" " + t.texteCellule(i, 1) + u" " + t.texteCellule(i, 2));
    return r;
}

using V = std::vector<std::u16string>;

}  // namespace

// Text with no Greek letter gives only the header row, and a new table starts in alphabetical
// order.
TEST(Table, HeaderRowAndEmptyText) {
    const TableVocabulaire t = tableDe(u"123 abc");
    EXPECT_EQ(t.nbLignes(), 1u);
    EXPECT_EQ(t.nbFormesDifferentes(), 0u);
    EXPECT_EQ(t.nbOccurrences(), 0u);
    EXPECT_EQ(t.ordreTri(), OrdreTri::Alphabetique);
    const V entetes = {u"", u"Formes", u"Nbre d'attestations", u"tri", u"trineutre", u"Code affichage"};
    for (int c = 0; c < NombreColonnes; ++c) EXPECT_EQ(t.texteCellule(0, c), entetes[c]);
}

// Each case sorts by frequency and then back, so TrierAlphabetique must restore exactly the first
// row order, numbers included.
TEST(Table, GroupsNumbersAndOrders) {
    struct Cas {
        const char* nom;
        std::u16string texte;
        V alphabetique;
        V frequences;
    };
    const Cas cas[] = {
        {"une occurrence", u"λόγος", {u"1 λόγος 1"}, {u"1 λόγος 1"}},
        {"trois fois", u"λόγος λόγος λόγος", {u"1 λόγος 3"}, {u"1 λόγος 3"}},
        // grouping follows the digits of the display code: &#7936; before &#945;
        {"alpha et psili", u"α ἀ α", {u"2 α 2", u"1 ἀ 1"}, {u"2 α 2", u"1 ἀ 1"}},
        // equal keys: the display code settles it (&#923; before &#955;)
        {"majuscule", u"λόγος Λόγος", {u"1 Λόγος 1", u"2 λόγος 1"}, {u"1 Λόγος 1", u"2 λόγος 1"}},
        // the acute accent sign sorts before every letter
        {"accent seul", u"δέ δ´", {u"1 δ´ 1", u"2 δέ 1"}, {u"1 δ´ 1", u"2 δέ 1"}},
        // neutral key first, then breathing and accent; a prefix first
        {"ordre grec", u"ὁ ὅς ὡς ὦ ἄν ἀν ἀνά ζ ξ ο",
         {u"1 ἀν 1", u"3 ἄν 1", u"2 ἀνά 1", u"8 ζ 1", u"9 ξ 1", u"10 ο 1", u"4 ὁ 1", u"5 ὅς 1", u"7 ὦ 1", u"6 ὡς 1"},
         {u"1 ἀν 1", u"3 ἄν 1", u"2 ἀνά 1", u"8 ζ 1", u"9 ξ 1", u"10 ο 1", u"4 ὁ 1", u"5 ὅς 1", u"7 ὦ 1", u"6 ὡς 1"}},
    };
    for (const auto& c : cas) {
        TableVocabulaire t = tableDe(c.texte);
        EXPECT_EQ(lignes(t), c.alphabetique) << c.nom;
        TrierFrequences(t);
        EXPECT_EQ(lignes(t), c.frequences) << c.nom;
        EXPECT_EQ(t.ordreTri(), OrdreTri::Frequences);
        TrierAlphabetique(t);
        EXPECT_EQ(lignes(t), c.alphabetique) << c.nom;
    }
}

// γ (10) must come before β (9), which a text comparison of "10" and "9" would reverse. The three
// forms seen once then keep alphabetical order α, δ, ε.
TEST(Table, FrequencyOrderComparesCountsAsNumbersAndBreaksTiesAlphabetically) {
    std::u16string texte;
    for (int i = 0; i < 9; ++i) texte += u"β ";
    for (int i = 0; i < 10; ++i) texte += u"γ ";
    texte += u"ε δ α";
    TableVocabulaire t = tableDe(texte);
    TrierFrequences(t);
    EXPECT_EQ(lignes(t), (V{u"3 γ 10", u"2 β 9", u"1 α 1", u"4 δ 1", u"5 ε 1"}));
}

// One five-letter form, written with oxia, shows each key column, and the display code is one
// decimal entity per UTF-16 unit.
TEST(Table, KeysAndDisplayCodeInTheirColumns) {
    const TableVocabulaire t = tableDe(u"\u03BB\u1F79\u03B3\u03BF\u03C2");
    EXPECT_EQ(t.texteCellule(1, ColCleNeutre), u"lpcps");
    EXPECT_EQ(t.texteCellule(1, ColCleTri), u"041045011045054");
    EXPECT_EQ(t.texteCellule(1, ColCodeAffichage), u"&#955;&#8057;&#947;&#959;&#962;");
    EXPECT_EQ(t.codeAffichage(1), "&#955;&#8057;&#947;&#959;&#962;");
    EXPECT_EQ(t.numero(1), 1u);
    EXPECT_EQ(t.nbAttestations(1), 1u);
}

// BasculerOrdre returns the label for the order that the next toggle would give, not the order it
// has just set. Two toggles bring the rows back to alphabetical order.
TEST(Table, ToggleSwitchesOrderAndNamesTheNextOne) {
    TableVocabulaire t = tableDe(u"α ἀ α");
    EXPECT_EQ(BasculerOrdre(t), u"tri alphabétique");
    EXPECT_EQ(t.ordreTri(), OrdreTri::Frequences);
    EXPECT_EQ(BasculerOrdre(t), u"tri par fréquences décroissantes");
    EXPECT_EQ(t.ordreTri(), OrdreTri::Alphabetique);
    EXPECT_EQ(lignes(t), (V{u"2 α 2", u"1 ἀ 1"}));
}

namespace {

// Writes each observer call into suite as a letter and a value, so that a whole sequence of calls
// can be compared as one string.
struct Journal : ObservateurProgression {
    std::string suite;
    // The cast truncates, so 33.9% is logged as p33.
    void pourcentage(double v) override { noter('p', static_cast<std::size_t>(v)); }
    void lignesAjoutees(std::size_t n) override { noter('r', n); }
    void noter(char quoi, std::size_t valeur) {
        suite += quoi;
        suite += std::to_string(valeur);
        suite += ' ';
    }
};

}  // namespace

// Rows are reported every 4,096 groups and once at the end, each report preceded by the percentage
// of occurrences grouped so far. Empty text gets only the opening p0, with no row report.
TEST(Table, GroupingReportsRowsEveryStepAndAtTheEnd) {
    // Sorted by display code: ἀ (&#7936;), α, α, β (&#946;): n = 4, 3 rows.
    Journal j;
    tableDe(u"α β ἀ α", &j);
    EXPECT_EQ(j.suite, "p0 p100 r3 ");

    Journal un;
    tableDe(u"α", &un);
    EXPECT_EQ(un.suite, "p0 p100 r1 ");

    Journal vide;
    tableDe(u"", &vide);
    EXPECT_EQ(vide.suite, "p0 ");

    // 10,000 distinct forms once each, then the first 2,000 forms again (12,000 occurrences).
    std::u16string texte;
    for (int i = 0; i < 12000; ++i) {
        // Writes n in bijective base 24 (n = n / 24 - 1), so each n from 0 to 9,999 gives a
        // distinct non-empty form. i % 10000 makes i from 10,000 to 11,999 repeat forms 0 to
        // 1,999.
        for (int n = i % 10000; n >= 0; n = n / 24 - 1) texte += static_cast<char16_t>(u'α' + n % 24);
        texte += u' ';
    }
    const ListeOccurrences liste = ExtraireOccurrences(texte);
    // ordre lists the list's form indices in grouping order, so ordre[g] is the form behind group
    // g.
    const std::vector<std::uint32_t> ordre = OrdreRegroupement(liste);
    std::size_t avant4096 = 0, avant8192 = 0;
    // Adds the counts of groups 0 to 4,095 and of groups 4,096 to 8,191 separately. The next line
    // makes the second total cumulative, matching the percentage expected before each row report.
    for (std::size_t g = 0; g < 8192; ++g) (g < 4096 ? avant4096 : avant8192) += liste.compte(ordre[g]);
    avant8192 += avant4096;
    Journal grand;
    ConstruireTable(liste, ordre, &grand);
    // Mirrors Journal's truncation: 2,500 of 12,000 grouped gives 20.83, logged as p20.
    auto p = [](std::size_t groupees) { return std::to_string(static_cast<std::size_t>(100.0 * groupees / 12000)); };
    EXPECT_EQ(grand.suite, "p0 p" + p(avant4096) + " r4096 p" + p(avant8192) + " r8192 p100 r10000 ");
}

// A literal build: the forms cut by a plain walk over the text, grouped in a std::map over
// their display codes.
TEST(Table, MatchesALiteralBuildOnACorpusText) {
    const std::string chemin = std::string(PELVARO_CORPUS_DIR) + "/tlg0011.tlg002.txt";
    // The test is skipped rather than failed when the corpus file is absent.
    if (!std::filesystem::exists(chemin)) GTEST_SKIP() << "no corpus";
    const std::u16string texte = ChargerTexteUnicode(chemin);
    std::map<std::string, std::pair<std::u16string, int>> parCode;
    std::size_t nbOccurrences = 0;
    std::u16string forme;
    // Runs one step past the end so that a form still open at the end of the text is counted. A
    // character with an empty CodeTri closes the current form.
    for (std::size_t i = 0; i <= texte.size(); ++i) {
        if (i < texte.size() && !CodeTri(texte[i]).empty()) {
            forme += texte[i];
        } else if (!forme.empty()) {
            // Keying the map by display code makes its iteration order the display-code order, so
            // a form's position in the map plus 1 must equal its number.
            auto& e = parCode[CodeAffichageDe(forme)];
            e.first = forme;
            ++e.second;
            ++nbOccurrences;
            forme.clear();
        }
    }
    const ListeOccurrences occ = ExtraireOccurrences(texte);
    TableVocabulaire t = ConstruireTable(occ);
    ASSERT_EQ(t.nbFormesDifferentes(), parCode.size());
    EXPECT_EQ(t.nbOccurrences(), nbOccurrences);
    std::vector<bool> vu(parCode.size() + 1, false);
    std::size_t somme = 0;
    for (std::size_t i = 1; i < t.nbLignes(); ++i) {
        const auto it = parCode.find(t.codeAffichage(i));
        ASSERT_NE(it, parCode.end());
        EXPECT_EQ(t.numero(i), std::distance(parCode.begin(), it) + 1);
        EXPECT_EQ(t.forme(i), it->second.first);
        EXPECT_EQ(t.nbAttestations(i), static_cast<std::uint32_t>(it->second.second));
        vu[t.numero(i)] = true;
        somme += t.nbAttestations(i);
        // Alphabetical order must be strictly increasing on (neutral key, sort key, display code),
        // so no two rows may tie.
        if (i > 1) {
            const auto avant = std::make_tuple(t.cleNeutre(i - 1), t.cleTri(i - 1), t.codeAffichage(i - 1));
            EXPECT_LT(avant, std::make_tuple(t.cleNeutre(i), t.cleTri(i), t.codeAffichage(i)));
        }
    }
    EXPECT_EQ(somme, nbOccurrences);
    TrierFrequences(t);
    // Frequency order: counts never rise from one row to the next, and rows with equal counts stay
    // in strict alphabetical order.
    for (std::size_t i = 2; i < t.nbLignes(); ++i) {
        ASSERT_GE(t.nbAttestations(i - 1), t.nbAttestations(i));
        if (t.nbAttestations(i - 1) == t.nbAttestations(i)) {
            ASSERT_LT(std::make_tuple(t.cleNeutre(i - 1), t.cleTri(i - 1), t.codeAffichage(i - 1)),
                      std::make_tuple(t.cleNeutre(i), t.cleTri(i), t.codeAffichage(i)));
        }
    }
    // A tergo: the tokens of both keys read from the last unit, then the display code.
    auto aTergo = [&t](std::size_t i) {
        std::vector<std::string> neutres, codes;
        for (auto it = t.forme(i).rbegin(); it != t.forme(i).rend(); ++it) {
            neutres.emplace_back(LettreNeutre(*it));
            codes.emplace_back(CodeTri(*it));
        }
        return std::make_tuple(neutres, codes, t.codeAffichage(i));
    };
    TrierATergo(t);
    for (std::size_t i = 2; i < t.nbLignes(); ++i) ASSERT_LT(aTergo(i - 1), aTergo(i)) << i;
}

// CodeAffichageAvant must order any two forms as their display-code strings would, including the
// empty form and a tab. All 100 ordered pairs are checked, including each form against itself,
// which must give false.
TEST(Table, DisplayCodeOrderWithoutSpellingTheCodesOut) {
    // Pairs whose order hangs on the digits: "&#945;" < "&#94;" (';' after the digits),
    // "&#7936;" < "&#945;", and a form before any longer form it begins.
    const std::u16string formes[] = {u"\u005E", u"\u03B1", u"\u1F00", u"\u03B1\u03B2", u"\u03B1\u005E",
                                     u"\u00B4",  u"\u0009", u"",       u"\u2019\u03B1", u"\u03B1\u03B1"};
    for (const auto& a : formes)
        for (const auto& b : formes)
            EXPECT_EQ(CodeAffichageAvant(a, b), CodeAffichageDe(a) < CodeAffichageDe(b))
                << CodeAffichageDe(a) << " / " << CodeAffichageDe(b);
}

TEST(Table, ATergoOrderReadsBothKeysFromTheEnd) {
    // λόγος with oxia, with tonos and as a capital; shared endings; δ´ ends on "000"; ἀα and αἀ
    // tie on the neutral key and part on the codes read from the end.
    TableVocabulaire t = tableDe(u"ἄνθρωπος \u03BB\u1F79\u03B3\u03BF\u03C2 νόμος δ´ αἀ ἀα ἄν "
                                 u"\u03BB\u03CC\u03B3\u03BF\u03C2 ἀν \u039B\u1F79\u03B3\u03BF\u03C2 νόμος");
    // Numbers are recorded before the sort so the loop below can check that each number moved with
    // its form.
    std::map<std::u16string, std::uint32_t> numeros;
    for (std::size_t i = 1; i < t.nbLignes(); ++i) numeros[std::u16string(t.forme(i))] = t.numero(i);
    TrierATergo(t);
    EXPECT_EQ(t.ordreTri(), OrdreTri::ATergo);
    const V attendu = {u"δ´", u"ἀα", u"αἀ", u"ἀν", u"ἄν",
                       u"\u039B\u1F79\u03B3\u03BF\u03C2",   // &#923; before &#955;
                       u"\u03BB\u1F79\u03B3\u03BF\u03C2",   // &#8057; before &#972;
                       u"\u03BB\u03CC\u03B3\u03BF\u03C2", u"νόμος", u"ἄνθρωπος"};
    ASSERT_EQ(t.nbFormesDifferentes(), attendu.size());
    for (std::size_t i = 1; i < t.nbLignes(); ++i) {
        EXPECT_EQ(t.forme(i), attendu[i - 1]) << i;
        EXPECT_EQ(t.numero(i), numeros[attendu[i - 1]]) << i;  // numero moves with its row
    }
    // νόμος appears twice in the text and comes ninth a tergo.
    EXPECT_EQ(t.nbAttestations(9), 2u);

    // From a tergo the button goes to the alphabetical order; the two others alternate as before.
    EXPECT_EQ(BasculerOrdre(t), u"tri par fréquences décroissantes");
    EXPECT_EQ(t.ordreTri(), OrdreTri::Alphabetique);
    EXPECT_EQ(t.forme(1), u"αἀ");
    EXPECT_EQ(BasculerOrdre(t), u"tri alphabétique");
    EXPECT_EQ(t.ordreTri(), OrdreTri::Frequences);
    EXPECT_EQ(t.forme(1), u"νόμος");
    TrierATergo(t);
    EXPECT_EQ(BasculerOrdre(t), u"tri par fréquences décroissantes");
    EXPECT_EQ(t.ordreTri(), OrdreTri::Alphabetique);
}

// The reading order: forms as they first occur; a copy or a move keeps it, the button leaves it
// for the alphabetical order.
TEST(Table, ReadingOrderFollowsFirstOccurrences) {
    struct Cas {
        const char* nom;
        std::u16string texte;
        V apparition;
    };
    // ἰσόμοιρ᾽ shows that the apostrophe ends the form. Numbers still follow display-code order,
    // while rows follow first occurrence.
    const Cas cas[] = {
        {"vide", u"", {}},
        {"un", u"λόγος λόγος", {u"1 λόγος 2"}},
        {"ordre du texte",
         u"ὦ φῶς ἁγνὸν καὶ γῆς ἰσόμοιρ᾽ ἀὴρ ὦ φῶς",
         {u"4 ὦ 2", u"7 φῶς 2", u"2 ἁγνὸν 1", u"6 καὶ 1", u"5 γῆς 1", u"3 ἰσόμοιρ 1", u"1 ἀὴρ 1"}},
        {"une forme revue plus loin garde sa place", u"β α β γ α", {u"2 β 2", u"1 α 2", u"3 γ 1"}},
    };
    for (const auto& c : cas) {
        TableVocabulaire t = tableDe(c.texte);
        const V alphabetique = lignes(t);
        TrierApparition(t);
        EXPECT_EQ(t.ordreTri(), OrdreTri::Apparition);
        EXPECT_EQ(lignes(t), c.apparition) << c.nom;
        // apparition(i) is the zero-based rank of a row's first occurrence, and apparitionDeNumero
        // gives the same rank from the form's number.
        for (std::size_t i = 1; i < t.nbLignes(); ++i) {
            EXPECT_EQ(t.apparition(i), i - 1) << c.nom;
            EXPECT_EQ(t.apparitionDeNumero(t.numero(i)), i - 1) << c.nom;
        }
        // A copy, a move, and leaving the reading order and coming back must all keep the
        // first-occurrence order.
        const TableVocabulaire copie = t;
        EXPECT_EQ(lignes(copie), c.apparition) << c.nom;
        TableVocabulaire deplacee = std::move(t);
        EXPECT_EQ(lignes(deplacee), c.apparition) << c.nom;
        TrierFrequences(deplacee);
        TrierApparition(deplacee);
        EXPECT_EQ(lignes(deplacee), c.apparition) << c.nom;
        // From reading order the toggle goes to alphabetical order, restoring the rows seen before
        // TrierApparition.
        EXPECT_EQ(BasculerOrdre(deplacee), u"tri par fréquences décroissantes");
        EXPECT_EQ(lignes(deplacee), alphabetique) << c.nom;
    }
}

// An a tergo sort on a header-only table and on a one-row table must leave the rows unchanged.
TEST(Table, ATergoOrderOfEmptyAndOneRowTables) {
    TableVocabulaire vide = tableDe(u"");
    TrierATergo(vide);
    EXPECT_EQ(vide.nbLignes(), 1u);
    TableVocabulaire un = tableDe(u"λόγος");
    TrierATergo(un);
    EXPECT_EQ(lignes(un), (V{u"1 λόγος 1"}));
}

// 2,500 alternating occurrences give two full chunks of 1,000, each holding β and α, so the sum of
// forms per chunk is 2 + 2 = 4. The last 500 occurrences are left out.
TEST(Table, ChunkFiguresComeFromTheList) {
    std::u16string texte;
    for (int i = 0; i < 2500; ++i) texte += (i % 2 ? u"α " : u"β ");
    const TableVocabulaire t = tableDe(texte);
    EXPECT_EQ(t.nbBlocsComplets(), 2u);
    EXPECT_EQ(t.sommeFormesBlocs(), 4u);
}

// Every phase after the scan stops at a cancellation point: an observer that throws at the
// k-th point leaves no table, whatever k.
TEST(Table, EveryPhaseHasCancellationPoints) {
    std::u16string texte;
    for (int i = 0; i < 30000; ++i) {
        for (int n = i; n >= 0; n = n / 24 - 1) texte += static_cast<char16_t>(u'α' + n % 24);
        texte += u' ';
    }
    const ListeOccurrences liste = ExtraireOccurrences(texte);
    // The observer throws when the count of cancellation points reaches arret. With arret at 0 it
    // never throws, which is how the first runs count each phase's points.
    struct Compteur : ObservateurProgression {
        int points = 0, arret = 0;
        void pointAnnulation() override {
            if (++points == arret) throw std::runtime_error("annulé");
        }
    };
    Compteur regroupement;
    const std::vector<std::uint32_t> ordre = OrdreRegroupement(liste, &regroupement);
    EXPECT_GE(regroupement.points, 8);  // 30,000 forms: keys, then the sort
    Compteur table;
    ConstruireTable(liste, ordre, &table);
    EXPECT_GE(table.points, 15);  // rows, then the alphabetical keys and sort
    // Stopping at the first point, a middle point and the last point must each make the exception
    // propagate out of the call.
    for (int k : {1, regroupement.points / 2, regroupement.points}) {
        Compteur c;
        c.arret = k;
        EXPECT_THROW(OrdreRegroupement(liste, &c), std::runtime_error) << k;
    }
    for (int k : {1, table.points / 2, table.points}) {
        Compteur c;
        c.arret = k;
        EXPECT_THROW(ConstruireTable(liste, ordre, &c), std::runtime_error) << k;
    }
}

// Adding a form n times at once is adding it n times, chunks included, wherever the chunk
// borders fall.
TEST(Comptes, ManyAtOnceAreManyOneByOne) {
    // The starting positions put λόγος just before, at and across a 1,000-occurrence chunk border.
    // The repeat counts span one to several chunks.
    for (std::uint64_t avant : {0u, 1u, 998u, 999u, 1000u, 1500u}) {
        for (std::uint64_t fois : {1u, 2u, 999u, 1000u, 1001u, 2000u, 2999u, 3001u}) {
            ListeOccurrences unParUn, enBloc;
            for (std::uint64_t i = 0; i < avant; ++i) {
                // Cycles β, γ, λόγος, so once avant is at least 3, λόγος already exists when it is
                // added in bulk.
                const std::u16string autre = i % 3 == 0 ? u"β" : i % 3 == 1 ? u"γ" : u"λόγος";
                unParUn.ajouter(autre);
                enBloc.ajouter(autre);
            }
            for (std::uint64_t i = 0; i < fois; ++i) unParUn.ajouter(u"λόγος");
            enBloc.ajouterPlusieurs(u"λόγος", fois);
            // The trailing δ checks that the list's state after the bulk add accepts further
            // single additions the same way.
            unParUn.ajouter(u"δ");
            enBloc.ajouter(u"δ");
            // Compares the totals, the chunk figures and every form's count in one vector.
            const auto decrire = [](const ListeOccurrences& l) {
                std::vector<std::uint64_t> v{l.nbOccurrences(), l.nbFormes(), l.nbBlocsComplets(), l.sommeFormesBlocs()};
                for (std::uint32_t f = 0; f < l.nbFormes(); ++f) v.push_back(l.compte(f));
                return v;
            };
            EXPECT_EQ(decrire(enBloc), decrire(unParUn)) << avant << " " << fois;
        }
    }
}

// A form seen 4,320,000,000 times (more than 2^32) keeps its count in the table, its order, the
// statistics and the file: 32 bits would make it 25,032,704.
TEST(Comptes, BeyondThirtyTwoBitsNothingWraps) {
    // The totals are size_t: where it has 32 bits (the browser build) they are not meant to pass 2^32.
    if (sizeof(std::size_t) < 8) GTEST_SKIP() << "size_t has 32 bits here";
    // Above 2^32; taken modulo 2^32 it would be 25,032,704.
    constexpr std::uint64_t kBeaucoup = 4'320'000'000ull;
    ListeOccurrences l;
    l.ajouterPlusieurs(u"καί", kBeaucoup);
    l.ajouterPlusieurs(u"λόγος", 30'000'000);
    l.ajouter(u"β");
    TableVocabulaire t = ConstruireTable(l);
    EXPECT_EQ(t.nbOccurrences(), kBeaucoup + 30'000'001);
    TrierFrequences(t);
    EXPECT_EQ(t.forme(1), u"καί");
    EXPECT_EQ(t.nbAttestations(1), kBeaucoup);
    // The count cell prints the full 64-bit value.
    EXPECT_EQ(t.texteCellule(1, ColNbAttestations), u"4320000000");

    const Statistiques s = CalculerStatistiques(t);
    ASSERT_FALSE(s.plusFrequentes.empty());
    EXPECT_EQ(s.plusFrequentes[0].nbAttestations, kBeaucoup);
    // The first step of the rank curve carries the highest frequency.
    EXPECT_EQ(s.courbe.front().frequence, kBeaucoup);
    // β is the only form seen once.
    EXPECT_EQ(s.hapax, 1u);

    SortieMemoire fichier;
    EcrireListeFormes(t, u"", fichier);
    std::string ascii;  // the UTF-16 file's ASCII units
    // Keeps the first byte of each two-byte pair whose second byte is zero, which picks out the
    // ASCII units of little-endian UTF-16.
    for (std::size_t i = 0; i + 1 < fichier.contenu.size(); i += 2)
        if (fichier.contenu[i + 1] == 0) ascii += fichier.contenu[i];
    EXPECT_NE(ascii.find("\t4320000000\t"), std::string::npos);
}
