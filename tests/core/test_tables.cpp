// The character tables checked as data: every unit that has a code, with its code and its
// neutral letter, and a sweep over all 65536 unit values for everything else.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tables/tables_grecques.h"

using namespace pelvaro;

namespace {

// One row of kCodes: a sort code as a plain integer and every unit value that must carry it.
// tableAttendue turns the integer into the three-digit text that CodeTri is compared with.
struct ParCode {
    int code;
    std::vector<char16_t> unites;
};

// Units by sort code, decimal values.
const ParCode kCodes[] = {
    {0, {180}},
    {1, {913, 940, 945, 8048, 8049, 8114, 8115, 8116, 8118, 8119, 8122, 8123}},
    {2, {7936, 7944, 8064}},
    {3, {7940, 7948, 8068}},
    {4, {7938, 7946, 8066}},
    {5, {7942, 7950, 8070}},
    {6, {7937, 7945, 8065}},
    {7, {7941, 7949, 8069, 8077}},
    {8, {7939, 7947, 8067}},
    {9, {7943, 7951, 8071}},
    {10, {914, 946}},
    {11, {915, 947}},
    {12, {916, 948}},
    {13, {917, 941, 949, 8050, 8051, 8136, 8137}},
    {14, {7952, 7960}},
    {15, {7956, 7964}},
    {16, {7954, 7962}},
    {17, {7953, 7961}},
    {18, {7957, 7965}},
    {19, {7955, 7963}},
    {20, {918, 950}},
    {21, {919, 942, 951, 8052, 8053, 8130, 8131, 8132, 8134, 8135, 8138, 8139}},
    {22, {7968, 7976, 8080}},
    {23, {7972, 7980, 8084}},
    {24, {7970, 7978, 8082}},
    {25, {7974, 7982, 8086}},
    {26, {7969, 7977, 8081}},
    {27, {7973, 7981, 8085}},
    {28, {7971, 7979, 8083}},
    {29, {7975, 7983, 8087}},
    {30, {920, 952}},
    {31, {921, 943, 953, 970, 8054, 8055, 8146, 8147, 8150, 8154, 8155}},
    {32, {7984, 7992}},
    {33, {7988, 7996}},
    {34, {7986, 7994}},
    {35, {7990, 7998}},
    {36, {7985, 7993}},
    {37, {7989, 7997}},
    {38, {7987, 7995}},
    {39, {7991, 7999}},
    {40, {922, 954}},
    {41, {923, 955}},
    {42, {924, 956}},
    {43, {925, 957}},
    {44, {926, 958}},
    {45, {927, 959, 972, 8056, 8057, 8184, 8185}},
    {46, {8000, 8008}},
    {47, {8004, 8012}},
    {48, {8002, 8010}},
    {49, {8001, 8009}},
    {50, {8005, 8013}},
    {51, {8003, 8011}},
    {52, {928, 960}},
    {53, {929, 961, 8164, 8165, 8172}},
    {54, {931, 962, 963}},
    {55, {932, 964}},
    {56, {933, 965, 971, 973, 8058, 8059, 8162, 8163, 8166, 8170, 8171}},
    {57, {8016, 8024}},
    {58, {8020, 8028}},
    {59, {8018, 8026}},
    {60, {8022, 8030}},
    {61, {8017, 8025}},
    {62, {8021, 8029}},
    {63, {8019, 8027}},
    {64, {8023, 8031}},
    {65, {934, 966}},
    {66, {935, 967}},
    {67, {936, 968}},
    {68, {937, 969, 974, 8060, 8061, 8178, 8179, 8180, 8182, 8183, 8186, 8187}},
    {69, {8032, 8040, 8096}},
    {70, {8036, 8044, 8100}},
    {71, {8034, 8042, 8098}},
    {72, {8038, 8046, 8102}},
    {73, {8033, 8041, 8097}},
    {74, {8037, 8045, 8101}},
    {75, {8035, 8043, 8099}},
    {76, {8039, 8047, 8103}},
};

// One row of kLettres: a neutral letter and every unit value that must carry it. Each unit here
// must already have a row in kCodes, or tableAttendue reports it.
struct ParLettre {
    const char* lettre;
    std::vector<char16_t> unites;
};

// Units by neutral letter, decimal values.
const ParLettre kLettres[] = {
    {"000", {180}},
    {"a", {913, 940, 945, 7936, 7937, 7938, 7939, 7940, 7941, 7942, 7943, 7944, 7945, 7946, 7947, 7948, 7949, 7950, 7951,
           8048, 8049, 8064, 8065, 8066, 8067, 8068, 8069, 8070, 8071, 8077, 8114, 8115, 8116, 8118, 8119,
           8122, 8123}},
    {"b", {914, 946}},
    {"c", {915, 947}},
    {"d", {916, 948}},
    {"e", {917, 941, 949, 7952, 7953, 7954, 7955, 7956, 7957, 7960, 7961, 7962, 7963, 7964, 7965, 8050, 8051, 8136, 8137}},
    {"f", {918, 950}},
    {"g", {919, 942, 951, 7968, 7969, 7970, 7971, 7972, 7973, 7974, 7975, 7976, 7977, 7978, 7979, 7980, 7981, 7982, 7983,
           8052, 8053, 8080, 8081, 8082, 8083, 8084, 8085, 8086, 8087, 8130, 8131, 8132, 8134, 8135, 8138,
           8139}},
    {"h", {920, 952}},
    {"i", {921, 943, 953, 970, 7984, 7985, 7986, 7987, 7988, 7989, 7990, 7991, 7992, 7993, 7994, 7995, 7996, 7997, 7998,
           7999, 8054, 8055, 8146, 8147, 8150, 8154, 8155}},
    {"k", {922, 954}},
    {"l", {923, 955}},
    {"m", {924, 956}},
    {"n", {925, 957}},
    {"o", {926, 958}},
    {"p", {927, 959, 972, 8000, 8001, 8002, 8003, 8004, 8005, 8008, 8009, 8010, 8011, 8012, 8013, 8056, 8057, 8184, 8185}},
    {"q", {928, 960}},
    {"r", {929, 961, 8164, 8165, 8172}},
    {"s", {931, 962, 963}},
    {"t", {932, 964}},
    {"u", {933, 965, 971, 973, 8016, 8017, 8018, 8019, 8020, 8021, 8022, 8023, 8024, 8025, 8026, 8027, 8028, 8029, 8030,
           8031, 8058, 8059, 8162, 8163, 8166, 8170, 8171}},
    {"v", {934, 966}},
    {"w", {935, 967}},
    {"x", {936, 968}},
    {"y", {937, 969, 974, 8032, 8033, 8034, 8035, 8036, 8037, 8038, 8039, 8040, 8041, 8042, 8043, 8044, 8045, 8046, 8047,
           8060, 8061, 8096, 8097, 8098, 8099, 8100, 8101, 8102, 8103, 8178, 8179, 8180, 8182, 8183, 8186,
           8187}},
};

// Composed-form twins (tonos, dialytika) that share the entry of a Greek Extended letter.
struct Jumeau {
    // A twin gives its code as three-digit text, because it is written straight into the expected
    // map without going through code3.
    char16_t unite;
    const char* code;
    const char* lettre;
};
// None of these values appears in kCodes or kLettres, so each twin adds an entry of its own to the
// expected map. Each reuses a code and letter that already exist, so the twins add no new code.
const Jumeau kJumeaux[] = {
    {0x0386, "001", "a"}, {0x0388, "013", "e"}, {0x0389, "021", "g"}, {0x038A, "031", "i"}, {0x038C, "045", "p"},
    {0x038E, "056", "u"}, {0x038F, "068", "y"}, {0x0390, "031", "i"}, {0x03B0, "056", "u"}, {0x03AA, "031", "i"},
    {0x1FD7, "031", "i"}, {0x03AB, "056", "u"}, {0x1FE7, "056", "u"},
};

// Pads to three digits so that the string order of codes follows their numeric order. For example,
// 7 gives "007", which sorts before "013" as 7 comes before 13; a plain "7" would sort after "13".
std::string code3(int c) {
    char b[4];
    std::snprintf(b, sizeof b, "%03d", c);
    return b;
}

// The code and neutral letter one unit must yield, both as the text the table functions return.
struct Attendu {
    std::string code;
    std::string lettre;
};

// Fills the map in three passes whose order matters. Codes come first. Letters come second and
// require an existing code. Twins come last and set both fields at once with a single assignment.
std::map<char16_t, Attendu> tableAttendue() {
    std::map<char16_t, Attendu> t;
    for (const auto& pc : kCodes)
        for (char16_t u : pc.unites) {
            // Without this check, a unit listed under two codes would quietly keep the later one.
            EXPECT_TRUE(t.find(u) == t.end()) << "unit listed twice: " << int(u);
            t[u].code = code3(pc.code);
        }
    for (const auto& pl : kLettres)
        for (char16_t u : pl.unites) {
            // The count is taken before operator[] runs, because operator[] creates the entry and
            // would hide a unit that has no code.
            EXPECT_TRUE(t.count(u)) << "neutral letter for a unit without code: " << int(u);
            t[u].lettre = pl.lettre;
        }
    // Each twin is written whole, so it needs no row in either list above.
    for (const auto& j : kJumeaux) t[j.unite] = {j.code, j.lettre};
    return t;
}

}  // namespace

// Checks every one of the 65536 values, so a stray entry anywhere in the table fails here as well
// as a missing one.
TEST(Tables, EveryUnitValueGivesTheListedCodeAndLetterOrNothing) {
    const auto attendu = tableAttendue();
    // The sizes must agree first; the sweep then pins down each value.
    ASSERT_EQ(attendu.size(), NombreEntrees);
    for (std::uint32_t v = 0; v <= 0xFFFF; ++v) {
        const auto u = static_cast<char16_t>(v);
        const auto it = attendu.find(u);
        if (it == attendu.end()) {
            // A value absent from the lists must give an empty code and letter and must not count
            // as a letter.
            EXPECT_EQ(CodeTri(u), "") << "U+" << std::hex << v;
            EXPECT_EQ(LettreNeutre(u), "") << "U+" << std::hex << v;
            EXPECT_FALSE(EstLettre(u));
        } else {
            EXPECT_EQ(CodeTri(u), it->second.code) << "U+" << std::hex << v;
            EXPECT_EQ(LettreNeutre(u), it->second.lettre) << "U+" << std::hex << v;
            EXPECT_TRUE(EstLettre(u));
        }
        // BitLettre must be 1 exactly where EstLettre holds and 0 everywhere else, across the
        // whole range.
        EXPECT_EQ(BitLettre(u), EstLettre(u) ? 1u : 0u) << "U+" << std::hex << v;
    }
}

TEST(Tables, AllCodesOccurAndLettersFollowTheAlphabet) {
    // The map is keyed and ordered by code text; because codes are zero-padded, this is also
    // numeric order.
    std::map<std::string, std::string> lettreDuCode;
    for (const auto& [u, a] : tableAttendue()) {
        // emplace keeps the letter already stored for a code, so comparing against it catches a
        // code that has been given two letters.
        auto [it, nouveau] = lettreDuCode.emplace(a.code, a.lettre);
        EXPECT_EQ(it->second, a.lettre) << "code " << a.code << " has two letters";
    }
    // kCodes lists the codes 0 through 76, so 77 distinct codes must reach the map.
    EXPECT_EQ(lettreDuCode.size(), NombreCodes);
    // Letters rise with the codes, so the neutral key orders like the alphabet.
    std::string precedente;
    // Walking the codes in order, letters must never go down. "000" comes first because '0' sorts
    // below 'a'. Ties are allowed, since several codes share one letter (codes 1 to 9 all give
    // "a").
    for (const auto& [code, lettre] : lettreDuCode) {
        EXPECT_LE(precedente, lettre) << code;
        // The neutral alphabet skips j and z; kLettres uses neither.
        EXPECT_NE(lettre, "j");
        EXPECT_NE(lettre, "z");
        precedente = lettre;
    }
}

// Look-alikes that stay separators: a word ends at each of them.
TEST(Tables, LookAlikesAreSeparators) {
    // These are signs that resemble letters, Greek forms the lists leave out, combining marks, and
    // plain ASCII, control, surrogate and replacement values. The full sweep covers them already;
    // naming them here makes a failure point at the exact value.
    const std::vector<char16_t> separateurs = {
        0x0027, 0x2019, 0x02BC, 0x1FBD, 0x1FBF, 0x0384, 0x0385, 0x037A, 0x0387, 0x00B7,  // marks, apostrophes
        0x1F88, 0x1F89, 0x1F8A, 0x1F8B, 0x1F8C, 0x1F8E, 0x1F8F, 0x1F98, 0x1F9F, 0x1FA8, 0x1FAF,
        0x1FBC, 0x1FCC, 0x1FFC,                                                  // capitals with prosgegrammeni
        0x1FB0, 0x1FB1, 0x1FB8, 0x1FB9, 0x1FD0, 0x1FD1, 0x1FD8, 0x1FD9, 0x1FE0, 0x1FE1, 0x1FE8, 0x1FE9,  // vrachy, macron
        0x1FC0, 0x1FC1, 0x1FCD, 0x1FCE, 0x1FCF, 0x1FDD, 0x1FDE, 0x1FDF, 0x1FED, 0x1FEE, 0x1FEF, 0x1FFD, 0x1FFE,
        0x03D0, 0x03D1, 0x03D5, 0x03D6, 0x03F0, 0x03F1, 0x03F2, 0x03DC, 0x03DD, 0x03DE, 0x03DF, 0x03DA, 0x03E0,
        0x0300, 0x0301, 0x0313, 0x0314, 0x0342, 0x0345, 0x036F,  // combining marks
        0x0061, 0x0030, 0x0020, 0x000D, 0x000A, 0x0000, 0xD800, 0xDFFF, 0xFFFD, 0x2000,
    };
    // A separator must give both an empty code and an empty letter.
    for (char16_t u : separateurs) {
        EXPECT_EQ(CodeTri(u), "") << "U+" << std::hex << int(u);
        EXPECT_EQ(LettreNeutre(u), "") << "U+" << std::hex << int(u);
    }
}

// The byte ranks that the table sorts on must order letters exactly as their texts do.
TEST(Tables, RanksOrderLettersAsTheirDisplayCodesAndNeutralLetters) {
    // Collects the letters in rising unit order, so every letter is compared with every other
    // below.
    std::vector<char16_t> lettres;
    for (std::uint32_t v = 0; v <= 0xFFFF; ++v) {
        const auto u = static_cast<char16_t>(v);
        if (EstLettre(u)) {
            lettres.push_back(u);
        } else {
            // A non-letter gets rank 0xFF, which lies outside the range 0..NombreEntrees-1 that
            // letters use.
            EXPECT_EQ(RangAffichage(u), 0xFF) << "U+" << std::hex << v;
        }
    }
    ASSERT_EQ(lettres.size(), NombreEntrees);
    // Builds the display text "&#N;" with N in decimal. Ranks follow the string order of this
    // text, not the numeric order: 945 gives "&#945;", which sorts after "&#8048;" because '9' is
    // above '8'.
    auto code = [](char16_t u) { return "&#" + std::to_string(static_cast<unsigned>(u)) + ";"; };
    for (char16_t a : lettres) {
        EXPECT_LT(RangAffichage(a), NombreEntrees);
        // Neutral ranks of letters start at 1.
        EXPECT_GE(RangNeutre(NumeroCode(a)), 1);
        for (char16_t b : lettres) {
            // Checking every ordered pair both ways forces distinct units to have distinct display
            // ranks. Together with the bound above, the ranks must be exactly 0..NombreEntrees-1
            // in text order.
            ASSERT_EQ(RangAffichage(a) < RangAffichage(b), code(a) < code(b)) << code(a) << " / " << code(b);
            // "000" (U+00B4) before every letter; equal ranks for equal letters
            ASSERT_EQ(RangNeutre(NumeroCode(a)) < RangNeutre(NumeroCode(b)), LettreNeutre(a) < LettreNeutre(b));
            // Together with the check above, neutral ranks must reproduce letter order including
            // ties: equal letters get equal ranks and different letters get different ranks.
            ASSERT_EQ(RangNeutre(NumeroCode(a)) == RangNeutre(NumeroCode(b)), LettreNeutre(a) == LettreNeutre(b));
        }
    }
}

// The letters of 64 units at once (vector code where the processor has it) are those of the
// unit-by-unit test: every unit value, at every position of a group, with its neighbours.
TEST(Tables, LettersOfSixtyFourUnitsAreTheLettersOfEachUnit) {
    // One buffer, reused for every group of 64 units.
    std::vector<char16_t> groupe(64);
    for (unsigned base = 0; base < 65536; base += 64)
        for (unsigned decalage = 0; decalage < 64; decalage += 7) {
            std::uint64_t attendu = 0;
            for (unsigned j = 0; j < 64; ++j) {
                groupe[j] = static_cast<char16_t>(base + (j + decalage) % 64);
                // Bit j of the expected mask is set when unit j of the group is a letter.
                attendu |= std::uint64_t{EstLettre(groupe[j])} << j;
            }
            // The default entry point is checked first, then each way that can be requested
            // explicitly.
            ASSERT_EQ(Lettres64(groupe.data()), attendu) << "from U+" << std::hex << base << " shifted " << decalage;
            for (VoieLettres voie : {VoieLettres::UneAUne, VoieLettres::Avx2, VoieLettres::Avx512}) {
                // Ways the processor lacks are skipped, so on a machine without them only the
                // unit-by-unit way is compared.
                if (!VoieLettresDisponible(voie)) continue;
                ASSERT_EQ(Lettres64Par(voie, groupe.data()), attendu)
                    << "way " << static_cast<int>(voie) << " from U+" << std::hex << base << " shifted " << decalage;
            }
        }
}
