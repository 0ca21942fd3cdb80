#include "tables/tables_grecques.h"

// The vector classification: on x86 chosen at run time (AVX2 and AVX-512 are not in the x86-64
// baseline), in the browser build at compile time (-msimd128); every other target classifies
// unit by unit.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define PELVARO_LETTRES_AVX2 1
#include <immintrin.h>
#endif

#include <array>

namespace pelvaro {
namespace {

struct Entree {
    char16_t unite;
    std::uint8_t code;
};

// Every unit that belongs to a word, one line per sort code. Besides the Greek Extended
// letters, the composed-form twins (U+0386..U+038F with tonos, U+0390, U+03B0, U+03AA, U+03AB)
// and U+1FD7, U+1FE7 take the code of the letter they stand for: NFC texts write them, and
// without them a word would be cut in two at every such letter.
constexpr Entree kEntrees[] = {
    {0x00B4, 0},
    {0x0391, 1}, {0x03AC, 1}, {0x03B1, 1}, {0x1F70, 1}, {0x1F71, 1}, {0x1FB2, 1}, {0x1FB3, 1}, {0x1FB4, 1},
    {0x1FB6, 1}, {0x1FB7, 1}, {0x1FBA, 1}, {0x1FBB, 1}, {0x0386, 1},
    {0x1F00, 2}, {0x1F08, 2}, {0x1F80, 2},
    {0x1F04, 3}, {0x1F0C, 3}, {0x1F84, 3},
    {0x1F02, 4}, {0x1F0A, 4}, {0x1F82, 4},
    {0x1F06, 5}, {0x1F0E, 5}, {0x1F86, 5},
    {0x1F01, 6}, {0x1F09, 6}, {0x1F81, 6},
    {0x1F05, 7}, {0x1F0D, 7}, {0x1F85, 7}, {0x1F8D, 7},
    {0x1F03, 8}, {0x1F0B, 8}, {0x1F83, 8},
    {0x1F07, 9}, {0x1F0F, 9}, {0x1F87, 9},
    {0x0392, 10}, {0x03B2, 10},
    {0x0393, 11}, {0x03B3, 11},
    {0x0394, 12}, {0x03B4, 12},
    {0x0395, 13}, {0x03AD, 13}, {0x03B5, 13}, {0x1F72, 13}, {0x1F73, 13}, {0x1FC8, 13}, {0x1FC9, 13}, {0x0388, 13},
    {0x1F10, 14}, {0x1F18, 14},
    {0x1F14, 15}, {0x1F1C, 15},
    {0x1F12, 16}, {0x1F1A, 16},
    {0x1F11, 17}, {0x1F19, 17},
    {0x1F15, 18}, {0x1F1D, 18},
    {0x1F13, 19}, {0x1F1B, 19},
    {0x0396, 20}, {0x03B6, 20},
    {0x0397, 21}, {0x03AE, 21}, {0x03B7, 21}, {0x1F74, 21}, {0x1F75, 21}, {0x1FC2, 21}, {0x1FC3, 21}, {0x1FC4, 21},
    {0x1FC6, 21}, {0x1FC7, 21}, {0x1FCA, 21}, {0x1FCB, 21}, {0x0389, 21},
    {0x1F20, 22}, {0x1F28, 22}, {0x1F90, 22},
    {0x1F24, 23}, {0x1F2C, 23}, {0x1F94, 23},
    {0x1F22, 24}, {0x1F2A, 24}, {0x1F92, 24},
    {0x1F26, 25}, {0x1F2E, 25}, {0x1F96, 25},
    {0x1F21, 26}, {0x1F29, 26}, {0x1F91, 26},
    {0x1F25, 27}, {0x1F2D, 27}, {0x1F95, 27},
    {0x1F23, 28}, {0x1F2B, 28}, {0x1F93, 28},
    {0x1F27, 29}, {0x1F2F, 29}, {0x1F97, 29},
    {0x0398, 30}, {0x03B8, 30},
    {0x0399, 31}, {0x03AF, 31}, {0x03B9, 31}, {0x03CA, 31}, {0x1F76, 31}, {0x1F77, 31}, {0x1FD2, 31}, {0x1FD3, 31},
    {0x1FD6, 31}, {0x1FDA, 31}, {0x1FDB, 31}, {0x038A, 31}, {0x0390, 31}, {0x03AA, 31}, {0x1FD7, 31},
    {0x1F30, 32}, {0x1F38, 32},
    {0x1F34, 33}, {0x1F3C, 33},
    {0x1F32, 34}, {0x1F3A, 34},
    {0x1F36, 35}, {0x1F3E, 35},
    {0x1F31, 36}, {0x1F39, 36},
    {0x1F35, 37}, {0x1F3D, 37},
    {0x1F33, 38}, {0x1F3B, 38},
    {0x1F37, 39}, {0x1F3F, 39},
    {0x039A, 40}, {0x03BA, 40},
    {0x039B, 41}, {0x03BB, 41},
    {0x039C, 42}, {0x03BC, 42},
    {0x039D, 43}, {0x03BD, 43},
    {0x039E, 44}, {0x03BE, 44},
    {0x039F, 45}, {0x03BF, 45}, {0x03CC, 45}, {0x1F78, 45}, {0x1F79, 45}, {0x1FF8, 45}, {0x1FF9, 45}, {0x038C, 45},
    {0x1F40, 46}, {0x1F48, 46},
    {0x1F44, 47}, {0x1F4C, 47},
    {0x1F42, 48}, {0x1F4A, 48},
    {0x1F41, 49}, {0x1F49, 49},
    {0x1F45, 50}, {0x1F4D, 50},
    {0x1F43, 51}, {0x1F4B, 51},
    {0x03A0, 52}, {0x03C0, 52},
    {0x03A1, 53}, {0x03C1, 53}, {0x1FE4, 53}, {0x1FE5, 53}, {0x1FEC, 53},
    {0x03A3, 54}, {0x03C2, 54}, {0x03C3, 54},
    {0x03A4, 55}, {0x03C4, 55},
    {0x03A5, 56}, {0x03C5, 56}, {0x03CB, 56}, {0x03CD, 56}, {0x1F7A, 56}, {0x1F7B, 56}, {0x1FE2, 56}, {0x1FE3, 56},
    {0x1FE6, 56}, {0x1FEA, 56}, {0x1FEB, 56}, {0x038E, 56}, {0x03B0, 56}, {0x03AB, 56}, {0x1FE7, 56},
    {0x1F50, 57}, {0x1F58, 57},
    {0x1F54, 58}, {0x1F5C, 58},
    {0x1F52, 59}, {0x1F5A, 59},
    {0x1F56, 60}, {0x1F5E, 60},
    {0x1F51, 61}, {0x1F59, 61},
    {0x1F55, 62}, {0x1F5D, 62},
    {0x1F53, 63}, {0x1F5B, 63},
    {0x1F57, 64}, {0x1F5F, 64},
    {0x03A6, 65}, {0x03C6, 65},
    {0x03A7, 66}, {0x03C7, 66},
    {0x03A8, 67}, {0x03C8, 67},
    {0x03A9, 68}, {0x03C9, 68}, {0x03CE, 68}, {0x1F7C, 68}, {0x1F7D, 68}, {0x1FF2, 68}, {0x1FF3, 68}, {0x1FF4, 68},
    {0x1FF6, 68}, {0x1FF7, 68}, {0x1FFA, 68}, {0x1FFB, 68}, {0x038F, 68},
    {0x1F60, 69}, {0x1F68, 69}, {0x1FA0, 69},
    {0x1F64, 70}, {0x1F6C, 70}, {0x1FA4, 70},
    {0x1F62, 71}, {0x1F6A, 71}, {0x1FA2, 71},
    {0x1F66, 72}, {0x1F6E, 72}, {0x1FA6, 72},
    {0x1F61, 73}, {0x1F69, 73}, {0x1FA1, 73},
    {0x1F65, 74}, {0x1F6D, 74}, {0x1FA5, 74},
    {0x1F63, 75}, {0x1F6B, 75}, {0x1FA3, 75},
    {0x1F67, 76}, {0x1F6F, 76}, {0x1FA7, 76},
};
static_assert(std::size(kEntrees) == NombreEntrees);

// "<decimal>;" of a unit, as its display code without the shared "&#".
struct Jeton {
    char c[7]{};
    int n = 0;
};

constexpr Jeton jetonDe(char16_t u) {
    char chiffres[5]{};
    int k = 0;
    unsigned v = u;
    do chiffres[k++] = static_cast<char>('0' + v % 10);
    while ((v /= 10) != 0);
    Jeton j;
    while (k > 0) j.c[j.n++] = chiffres[--k];
    j.c[j.n++] = ';';
    return j;
}

constexpr std::array<std::uint8_t, 65536> construireIndex() {
    std::array<std::uint8_t, 65536> index{};
    for (auto& v : index) v = AucunCode;
    for (const Entree& e : kEntrees) index[e.unite] = e.code;
    return index;
}

// The token as a number that sorts as the text does: its characters big-endian, padded with
// zeros (";" sorts after the digits, so no token is a prefix of another).
constexpr std::uint64_t cleDe(const Jeton& j) {
    std::uint64_t cle = 0;
    for (int i = 0; i < 7; ++i) cle = (cle << 8) | (i < j.n ? static_cast<unsigned char>(j.c[i]) : 0u);
    return cle;
}

constexpr std::array<std::uint8_t, 65536> construireRangs() {
    // Keys computed once: the compile-time evaluation stays within every compiler's step limit.
    std::array<std::uint64_t, NombreEntrees> cles{};
    for (std::size_t i = 0; i < NombreEntrees; ++i) cles[i] = cleDe(jetonDe(kEntrees[i].unite));
    std::array<std::uint8_t, 65536> index{};
    for (auto& v : index) v = 0xFF;
    for (std::size_t i = 0; i < NombreEntrees; ++i) {
        int rang = 0;
        for (std::uint64_t autre : cles) rang += autre < cles[i] ? 1 : 0;
        index[kEntrees[i].unite] = static_cast<std::uint8_t>(rang);
    }
    return index;
}

constexpr std::array<char, 4 * NombreCodes> construireTextes() {
    std::array<char, 4 * NombreCodes> t{};
    for (std::size_t c = 0; c < NombreCodes; ++c) {
        t[4 * c] = static_cast<char>('0' + c / 100);
        t[4 * c + 1] = static_cast<char>('0' + c / 10 % 10);
        t[4 * c + 2] = static_cast<char>('0' + c % 10);
    }
    return t;
}

constexpr std::array<char, 4 * NombreCodes> kTextes = construireTextes();

// Neutral letter of each code: the Greek alphabet's n-th letter is the Latin n-th without "j".
constexpr char kLettres[NombreCodes + 1] =
    "0"          // 000  acute accent sign
    "aaaaaaaaa"  // 001-009 alpha
    "bcd"        // 010-012
    "eeeeeee"    // 013-019 epsilon
    "f"          // 020 zeta
    "ggggggggg"  // 021-029 eta
    "h"          // 030 theta
    "iiiiiiiii"  // 031-039 iota
    "klmno"      // 040-044 kappa..xi
    "ppppppp"    // 045-051 omicron
    "qrst"       // 052-055 pi..tau
    "uuuuuuuuu"  // 056-064 upsilon
    "vwx"        // 065-067 phi, chi, psi
    "yyyyyyyyy"; // 068-076 omega
static_assert(sizeof(kLettres) == NombreCodes + 1);

}  // namespace

// Declared extern in the header, so that every caller can inline the lookup.
constexpr std::array<std::uint8_t, 65536> IndexCodes = construireIndex();
constexpr std::array<std::uint8_t, 65536> IndexRangsAffichage = construireRangs();
constexpr std::array<std::uint64_t, 1024> BitsLettres = [] {
    std::array<std::uint64_t, 1024> bits{};
    for (const Entree& e : kEntrees) bits[e.unite >> 6] |= std::uint64_t{1} << (e.unite & 63);
    return bits;
}();

constexpr std::array<std::uint8_t, 256> RangsNeutres = [] {
    std::array<std::uint8_t, 256> rangs{};  // 0 for AucunCode and the unused values
    rangs[0] = 1;
    for (std::size_t c = 1; c < NombreCodes; ++c) rangs[c] = static_cast<std::uint8_t>(kLettres[c] - 'a' + 2);
    return rangs;
}();

namespace {

// The blocks of 256 unit values that hold letters: the only ones the vector classification looks at.
constexpr unsigned kBlocs[3] = {0x00, 0x03, 0x1F};
static_assert([] {
    for (unsigned u = 0; u < 65536; ++u)
        if ((BitsLettres[u >> 6] >> (u & 63)) & 1)
            if ((u >> 8) != kBlocs[0] && (u >> 8) != kBlocs[1] && (u >> 8) != kBlocs[2]) return false;
    return true;
}(), "a letter outside the blocks that the vector classification looks at");

std::uint64_t lettresUneAUne(const char16_t* u) noexcept {
    std::uint64_t lettres = 0;
    for (std::size_t j = 0; j < 64; ++j) lettres |= std::uint64_t{BitLettre(u[j])} << j;
    return lettres;
}

#if PELVARO_LETTRES_AVX2
// Sixteen units per register: a unit is a letter when its high byte names one of the blocks
// and its low byte's bit is set in that block's 256-bit map, looked up by byte shuffles (the
// map's byte by the low byte's five high bits, the bit by its three low ones).
struct CartesAvx2 {
    __m256i cartes[3][2];  // each block's map: bytes 0-15, then 16-31, in both halves
};

__attribute__((target("avx2"))) CartesAvx2 cartesAvx2() noexcept {
    CartesAvx2 c;
    for (int k = 0; k < 3; ++k)
        for (unsigned moitie = 0; moitie < 2; ++moitie) {
            alignas(32) unsigned char o[32];
            for (unsigned j = 0; j < 16; ++j)
                o[j] = o[j + 16] =
                    static_cast<unsigned char>(BitsLettres[(kBlocs[k] << 2) + moitie * 2 + j / 8] >> (8 * (j % 8)));
            c.cartes[k][moitie] = _mm256_load_si256(reinterpret_cast<const __m256i*>(o));
        }
    return c;
}

// 0xFFFF in each 16-bit lane whose unit is a letter.
__attribute__((target("avx2"), always_inline)) inline __m256i seizeAvx2(const CartesAvx2& c, const char16_t* v) noexcept {
    const __m256i puissances = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4,
                                                8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m256i basses = _mm256_set1_epi16(0xFF), zero = _mm256_setzero_si256();
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
    const __m256i haut = _mm256_srli_epi16(x, 8), bas = _mm256_and_si256(x, basses);
    const __m256i octet = _mm256_srli_epi16(bas, 3);  // 0..31; its high byte is 0
    const __m256i seconde = _mm256_cmpgt_epi16(octet, _mm256_set1_epi16(15));
    __m256i trouve = zero;
    for (int k = 0; k < 3; ++k) {
        const __m256i dans = _mm256_blendv_epi8(_mm256_shuffle_epi8(c.cartes[k][0], octet),
                                                _mm256_shuffle_epi8(c.cartes[k][1], octet), seconde);
        trouve = _mm256_or_si256(trouve, _mm256_and_si256(_mm256_cmpeq_epi16(haut, _mm256_set1_epi16(kBlocs[k])), dans));
    }
    const __m256i bit = _mm256_and_si256(_mm256_and_si256(trouve, _mm256_shuffle_epi8(puissances, _mm256_and_si256(bas, _mm256_set1_epi16(7)))), basses);
    return _mm256_cmpgt_epi16(bit, zero);
}

__attribute__((target("avx2"), always_inline)) inline std::uint32_t trenteDeuxAvx2(const CartesAvx2& c,
                                                                                     const char16_t* v) noexcept {
    const __m256i octets = _mm256_permute4x64_epi64(_mm256_packs_epi16(seizeAvx2(c, v), seizeAvx2(c, v + 16)), 0xD8);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(octets));
}

__attribute__((target("avx2"))) std::uint64_t lettresAvx2(const char16_t* u) noexcept {
    static const CartesAvx2 c = cartesAvx2();
    return std::uint64_t{trenteDeuxAvx2(c, u)} | std::uint64_t{trenteDeuxAvx2(c, u + 32)} << 32;
}

// The same with AVX-512 and its byte permutation across the register: 32 units per register,
// one permutation per block finds the map's byte, and the letters come out as a mask, without
// blends or packing: a third of the AVX2 path's instructions.
#define PELVARO_CIBLE_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))
struct CartesAvx512 {
    __m512i cartes[3];  // each block's 32-byte map, twice
};

PELVARO_CIBLE_AVX512 CartesAvx512 cartesAvx512() noexcept {
    CartesAvx512 c;
    for (int k = 0; k < 3; ++k) {
        alignas(64) unsigned char o[64];
        for (unsigned j = 0; j < 64; ++j)
            o[j] = static_cast<unsigned char>(BitsLettres[(kBlocs[k] << 2) + (j % 32) / 8] >> (8 * (j % 8)));
        c.cartes[k] = _mm512_load_si512(o);
    }
    return c;
}

PELVARO_CIBLE_AVX512 __attribute__((always_inline)) inline std::uint32_t trenteDeuxAvx512(const CartesAvx512& c,
                                                                                          const char16_t* v) noexcept {
    const __m512i puissances = _mm512_set1_epi64(static_cast<long long>(0x8040201008040201ull));
    const __m512i x = _mm512_loadu_si512(v);
    const __m512i haut = _mm512_srli_epi16(x, 8), bas = _mm512_and_si512(x, _mm512_set1_epi16(0xFF));
    const __m512i octet = _mm512_srli_epi16(bas, 3);  // 0..31 in each unit's low byte
    __m512i carte = _mm512_setzero_si512();
    for (int k = 0; k < 3; ++k)
        carte = _mm512_mask_mov_epi16(carte, _mm512_cmpeq_epi16_mask(haut, _mm512_set1_epi16(static_cast<short>(kBlocs[k]))),
                                      _mm512_maskz_permutexvar_epi8(~__mmask64{0}, octet, c.cartes[k]));
    const __m512i bit = _mm512_shuffle_epi8(puissances, _mm512_and_si512(bas, _mm512_set1_epi16(7)));
    return static_cast<std::uint32_t>(_mm512_test_epi16_mask(_mm512_and_si512(carte, bit), _mm512_set1_epi16(0xFF)));
}

PELVARO_CIBLE_AVX512 std::uint64_t lettresAvx512(const char16_t* u) noexcept {
    static const CartesAvx512 c = cartesAvx512();
    return std::uint64_t{trenteDeuxAvx512(c, u)} | std::uint64_t{trenteDeuxAvx512(c, u + 32)} << 32;
}
#endif

#ifdef __wasm_simd128__
#include "tables/lettres_wasm.inc"
#endif

}  // namespace

bool VoieLettresDisponible(VoieLettres voie) noexcept {
    switch (voie) {
        case VoieLettres::UneAUne:
            return true;
#if PELVARO_LETTRES_AVX2
        case VoieLettres::Avx2:
            return __builtin_cpu_supports("avx2");
        case VoieLettres::Avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vbmi");
#endif
        default:
            return false;
    }
}

std::uint64_t Lettres64Par(VoieLettres voie, const char16_t* unites) noexcept {
#if PELVARO_LETTRES_AVX2
    if (voie == VoieLettres::Avx512) return lettresAvx512(unites);
    if (voie == VoieLettres::Avx2) return lettresAvx2(unites);
#endif
    (void)voie;
    return lettresUneAUne(unites);
}

std::uint64_t Lettres64(const char16_t* unites) noexcept {
#if PELVARO_LETTRES_AVX2
    static const VoieLettres voie = VoieLettresDisponible(VoieLettres::Avx512) ? VoieLettres::Avx512
                                    : VoieLettresDisponible(VoieLettres::Avx2) ? VoieLettres::Avx2
                                                                               : VoieLettres::UneAUne;
    if (voie == VoieLettres::Avx512) return lettresAvx512(unites);
    if (voie == VoieLettres::Avx2) return lettresAvx2(unites);
#elif defined(__wasm_simd128__)
    return lettresSimd128(unites);
#endif
    return lettresUneAUne(unites);
}

std::string_view TexteCode(std::uint8_t code) noexcept {
    return code < NombreCodes ? std::string_view(&kTextes[4 * code], 3) : std::string_view();
}

std::string_view LettreDuCode(std::uint8_t code) noexcept {
    if (code == 0) return TexteCode(0);  // U+00B4 is its own token "000"
    return code < NombreCodes ? std::string_view(&kLettres[code], 1) : std::string_view();
}

std::string_view CodeTri(char16_t unite) noexcept { return TexteCode(NumeroCode(unite)); }

std::string_view LettreNeutre(char16_t unite) noexcept { return LettreDuCode(NumeroCode(unite)); }

}  // namespace pelvaro
