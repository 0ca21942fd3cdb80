#include "lecture/encodages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

// The vector decoder is x86 only, chosen at run time (SSSE3 is not in the x86-64 baseline);
// every other target, the browser build included, has the scalar decoder alone.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define PELVARO_UTF8_VECTORIEL 1
#include <immintrin.h>
#endif

namespace pelvaro {
namespace {

// One sequence at s[i] examined with every rule (the rare cases: four bytes, errors, the end
// of the chunk). Returns its length and sets `cp`, or 0 when it is invalid; `fin` then holds
// where the error ends (the offending byte is examined again as a possible start).
std::size_t sequenceLente(const unsigned char* s, std::size_t n, std::size_t i, char32_t& cp, std::size_t& fin) noexcept {
    const unsigned char b = s[i];
    int suite;
    unsigned char bas = 0x80, haut = 0xBF;  // allowed range of the next byte
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        suite = 1;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        suite = 2;
        cp = b & 0x0F;
        if (b == 0xE0) bas = 0xA0;   // no overlong forms
        if (b == 0xED) haut = 0x9F;  // no encoded surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        suite = 3;
        cp = b & 0x07;
        if (b == 0xF0) bas = 0x90;
        if (b == 0xF4) haut = 0x8F;  // nothing above U+10FFFF
    } else {
        fin = i + 1;
        return 0;
    }
    std::size_t j = i + 1;
    for (int k = 0; k < suite; ++k) {
        if (j < n && s[j] >= bas && s[j] <= haut) {
            cp = (cp << 6) | (s[j] & 0x3F);
            ++j;
            bas = 0x80;
            haut = 0xBF;
        } else {
            fin = j;
            return 0;
        }
    }
    return j - i;
}

std::uint32_t lire32(const unsigned char* p) noexcept {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint64_t lire64(const unsigned char* p) noexcept {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

#if PELVARO_UTF8_VECTORIEL
// For each 8-bit mask, the byte shuffle that packs the 16-bit lanes it selects to the front.
constexpr std::array<std::array<unsigned char, 16>, 256> kTasser = [] {
    std::array<std::array<unsigned char, 16>, 256> t{};
    for (unsigned m = 0; m < 256; ++m) {
        unsigned o = 0;
        for (unsigned k = 0; k < 8; ++k)
            if (m & (1u << k)) {
                t[m][2 * o] = static_cast<unsigned char>(2 * k);
                t[m][2 * o + 1] = static_cast<unsigned char>(2 * k + 1);
                ++o;
            }
        for (; o < 8; ++o) t[m][2 * o] = t[m][2 * o + 1] = 0x80;
    }
    return t;
}();

// Decodes s[i, n) sixteen bytes at a time while every block holds characters of one to three
// bytes (ASCII and Greek, monotonic and polytonic) and is valid UTF-8, each block checked
// against the two bytes before it: a block writes the characters that end in it, so blocks
// follow one another at a fixed stride. Anything else (four-byte characters, any invalid byte)
// stops it at the start of the character in progress, where the scalar decoder takes over:
// both give the same units. `i` starts at the start of a character. Writes 8 units at a time
// past what it keeps, never beyond one unit per byte of the blocks read.
__attribute__((target("ssse3,popcnt"))) void decoderVectoriel(const unsigned char* s, std::size_t n, std::size_t& pos,
                                                                char16_t*& sortie) noexcept {
    std::size_t i = pos;
    char16_t* u = sortie;
    const __m128i zero = _mm_setzero_si128();
    // Bytes compared as signed: 80..BF are -128..-65, C0..DF -64..-33, E0..EF -32..-17, F0..FF -16..-1.
    const __m128i m64 = _mm_set1_epi8(-64), m63 = _mm_set1_epi8(-63), m33 = _mm_set1_epi8(-33),
                  m16 = _mm_set1_epi8(-16), m17 = _mm_set1_epi8(-17), m62 = _mm_set1_epi8(-62),
                  m65 = _mm_set1_epi8(-65);
    const __m128i e0 = _mm_set1_epi8(static_cast<char>(0xE0)), ed = _mm_set1_epi8(static_cast<char>(0xED));
    const __m128i a0 = _mm_set1_epi8(static_cast<char>(0xA0)), x9f = _mm_set1_epi8(static_cast<char>(0x9F));
    const __m128i x3f = _mm_set1_epi8(0x3F), xc0 = _mm_set1_epi8(static_cast<char>(0xC0)), x0f = _mm_set1_epi8(0x0F),
                  xf0 = _mm_set1_epi8(static_cast<char>(0xF0));
    __m128i avant = zero;  // the block before: nothing is in progress at the start
    while (i + 17 <= n) {  // byte 16 tells whether the character at byte 15 ends there
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i apres = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
        const __m128i p1 = _mm_alignr_epi8(b, avant, 15), p2 = _mm_alignr_epi8(b, avant, 14);  // one, two before
        const __m128i suite = _mm_cmpgt_epi8(m64, b);                                        // 80..BF
        const __m128i trois1 = _mm_and_si128(_mm_cmpgt_epi8(p1, m33), _mm_cmpgt_epi8(m16, p1));  // E0..EF
        // C2..EF one before, or E0..EF two before: this byte must continue a character.
        const __m128i tete1 = _mm_and_si128(_mm_cmpgt_epi8(p1, m63), _mm_cmpgt_epi8(m16, p1));
        const __m128i tete2 = _mm_and_si128(_mm_cmpgt_epi8(p2, m33), _mm_cmpgt_epi8(m16, p2));
        // C0, C1 (overlong) and F0..FF (four bytes, or never valid) are left to the scalar decoder.
        const __m128i rare = _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi8(b, m65), _mm_cmpgt_epi8(m62, b)),
                                          _mm_and_si128(_mm_cmpgt_epi8(b, m17), _mm_cmpgt_epi8(zero, b)));
        // E0 then 80..9F: overlong; ED then A0..BF: a surrogate.
        const __m128i surlong = _mm_and_si128(_mm_cmpeq_epi8(p1, e0), _mm_cmpeq_epi8(_mm_max_epu8(b, x9f), x9f));
        const __m128i substitut = _mm_and_si128(_mm_cmpeq_epi8(p1, ed), _mm_cmpeq_epi8(_mm_max_epu8(b, a0), b));
        const __m128i erreur = _mm_or_si128(_mm_or_si128(_mm_xor_si128(suite, _mm_or_si128(tete1, tete2)), rare),
                                            _mm_or_si128(surlong, substitut));
        // A character ends where the next byte does not continue it.
        const unsigned fins = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(m64, apres))) & 0xFFFFu;
        // Which the checks above do not see at byte 15, whose next bytes are the next block's:
        // a character cut short (a lead byte, or two bytes of three) must not be written.
        const __m128i courte = _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi8(b, m65), _mm_cmpgt_epi8(zero, b)),
                                            _mm_and_si128(suite, trois1));
        if (_mm_movemask_epi8(erreur) != 0 || (_mm_movemask_epi8(courte) & fins) != 0) break;
        // Each byte's unit as if a character ended there, its low and high bytes apart:
        // 0xxxxxxx -> x; 110aaaaa 10bbbbbb -> aaaaabbbbbb; 1110cccc 10aaaaaa 10bbbbbb -> ccccaaaaaabbbbbb.
        const __m128i bas2 = _mm_or_si128(_mm_and_si128(b, x3f), _mm_and_si128(_mm_slli_epi16(p1, 6), xc0));
        const __m128i bas = _mm_or_si128(_mm_and_si128(suite, bas2), _mm_andnot_si128(suite, b));
        const __m128i haut3 = _mm_and_si128(_mm_cmpgt_epi8(m64, p1), _mm_and_si128(_mm_slli_epi16(p2, 4), xf0));
        const __m128i haut = _mm_and_si128(suite, _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p1, 2), x0f), haut3));
        const __m128i v0 = _mm_unpacklo_epi8(bas, haut), v1 = _mm_unpackhi_epi8(bas, haut);
        const unsigned f0 = fins & 0xFF, f1 = fins >> 8;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u),
                         _mm_shuffle_epi8(v0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTasser[f0].data()))));
        u += __builtin_popcount(f0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u),
                         _mm_shuffle_epi8(v1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTasser[f1].data()))));
        u += __builtin_popcount(f1);
        avant = b;
        i += 16;
    }
    // Back to the start of the character in progress, which no block has written yet (its
    // bytes before i were checked).
    while (i > pos && (s[i] & 0xC0) == 0x80) --i;
    pos = i;
    sortie = u;
}

// The same, thirty-two bytes at a time: each 128-bit half of the AVX2 registers is one block
// of the decoder above.
__attribute__((target("avx2,popcnt"))) void decoderAvx2(const unsigned char* s, std::size_t n, std::size_t& pos,
                                                          char16_t*& sortie) noexcept {
    std::size_t i = pos;
    char16_t* u = sortie;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i m64 = _mm256_set1_epi8(-64), m63 = _mm256_set1_epi8(-63), m33 = _mm256_set1_epi8(-33),
                  m16 = _mm256_set1_epi8(-16), m17 = _mm256_set1_epi8(-17), m62 = _mm256_set1_epi8(-62),
                  m65 = _mm256_set1_epi8(-65);
    const __m256i e0 = _mm256_set1_epi8(static_cast<char>(0xE0)), ed = _mm256_set1_epi8(static_cast<char>(0xED));
    const __m256i a0 = _mm256_set1_epi8(static_cast<char>(0xA0)), x9f = _mm256_set1_epi8(static_cast<char>(0x9F));
    const __m256i x3f = _mm256_set1_epi8(0x3F), xc0 = _mm256_set1_epi8(static_cast<char>(0xC0)),
                  x0f = _mm256_set1_epi8(0x0F), xf0 = _mm256_set1_epi8(static_cast<char>(0xF0));
    __m256i avant = zero;
    const auto tasser = [](unsigned f) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTasser[f].data())); };
    while (i + 33 <= n) {
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i apres = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 1));
        const __m256i pont = _mm256_permute2x128_si256(avant, b, 0x21);  // the 16 bytes before each half
        const __m256i p1 = _mm256_alignr_epi8(b, pont, 15), p2 = _mm256_alignr_epi8(b, pont, 14);
        const __m256i suite = _mm256_cmpgt_epi8(m64, b);
        const __m256i trois1 = _mm256_and_si256(_mm256_cmpgt_epi8(p1, m33), _mm256_cmpgt_epi8(m16, p1));
        const __m256i tete1 = _mm256_and_si256(_mm256_cmpgt_epi8(p1, m63), _mm256_cmpgt_epi8(m16, p1));
        const __m256i tete2 = _mm256_and_si256(_mm256_cmpgt_epi8(p2, m33), _mm256_cmpgt_epi8(m16, p2));
        const __m256i rare = _mm256_or_si256(_mm256_and_si256(_mm256_cmpgt_epi8(b, m65), _mm256_cmpgt_epi8(m62, b)),
                                             _mm256_and_si256(_mm256_cmpgt_epi8(b, m17), _mm256_cmpgt_epi8(zero, b)));
        const __m256i surlong =
            _mm256_and_si256(_mm256_cmpeq_epi8(p1, e0), _mm256_cmpeq_epi8(_mm256_max_epu8(b, x9f), x9f));
        const __m256i substitut =
            _mm256_and_si256(_mm256_cmpeq_epi8(p1, ed), _mm256_cmpeq_epi8(_mm256_max_epu8(b, a0), b));
        const __m256i erreur =
            _mm256_or_si256(_mm256_or_si256(_mm256_xor_si256(suite, _mm256_or_si256(tete1, tete2)), rare),
                            _mm256_or_si256(surlong, substitut));
        const unsigned fins = ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(m64, apres)));
        const __m256i courte = _mm256_or_si256(_mm256_and_si256(_mm256_cmpgt_epi8(b, m65), _mm256_cmpgt_epi8(zero, b)),
                                               _mm256_and_si256(suite, trois1));
        if (_mm256_movemask_epi8(erreur) != 0 || (static_cast<unsigned>(_mm256_movemask_epi8(courte)) & fins) != 0)
            break;
        const __m256i bas2 =
            _mm256_or_si256(_mm256_and_si256(b, x3f), _mm256_and_si256(_mm256_slli_epi16(p1, 6), xc0));
        const __m256i bas = _mm256_blendv_epi8(b, bas2, suite);
        const __m256i haut3 =
            _mm256_and_si256(_mm256_cmpgt_epi8(m64, p1), _mm256_and_si256(_mm256_slli_epi16(p2, 4), xf0));
        const __m256i haut =
            _mm256_and_si256(suite, _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(p1, 2), x0f), haut3));
        // Units of bytes 0-7 and 16-23, then of bytes 8-15 and 24-31.
        const unsigned f0 = fins & 0xFF, f1 = (fins >> 8) & 0xFF, f2 = (fins >> 16) & 0xFF, f3 = fins >> 24;
        const __m256i v0 = _mm256_shuffle_epi8(_mm256_unpacklo_epi8(bas, haut), _mm256_set_m128i(tasser(f2), tasser(f0)));
        const __m256i v1 = _mm256_shuffle_epi8(_mm256_unpackhi_epi8(bas, haut), _mm256_set_m128i(tasser(f3), tasser(f1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u), _mm256_castsi256_si128(v0));
        u += __builtin_popcount(f0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u), _mm256_castsi256_si128(v1));
        u += __builtin_popcount(f1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u), _mm256_extracti128_si256(v0, 1));
        u += __builtin_popcount(f2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(u), _mm256_extracti128_si256(v1, 1));
        u += __builtin_popcount(f3);
        avant = b;
        i += 32;
    }
    while (i > pos && (s[i] & 0xC0) == 0x80) --i;
    pos = i;
    sortie = u;
}

// The same, sixty-four bytes at a time, with AVX-512 masks and compression (VBMI2): the bytes
// before and after each block come from two-register byte permutations.
__attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt"))) void decoderAvx512(const unsigned char* s,
                                                                                          std::size_t n, std::size_t& pos,
                                                                                          char16_t*& sortie) noexcept {
    std::size_t i = pos;
    char16_t* u = sortie;
    alignas(64) unsigned char indices1[64], indices2[64], unites1[64], unites2[64];
    for (unsigned j = 0; j < 64; ++j) {  // byte j - 1 and j - 2, from the block before (bit 6) at the start
        indices1[j] = static_cast<unsigned char>(j >= 1 ? j - 1 : 64 + 63);
        indices2[j] = static_cast<unsigned char>(j >= 2 ? j - 2 : 64 + 62 + j);
        // unit k of each half: its low byte from `bas`, its high byte from `haut` (bit 6)
        unites1[j] = static_cast<unsigned char>(j / 2 + (j % 2) * 64);
        unites2[j] = static_cast<unsigned char>(32 + j / 2 + (j % 2) * 64);
    }
    const __m512i un = _mm512_load_si512(indices1), deux = _mm512_load_si512(indices2);
    const __m512i mots1 = _mm512_load_si512(unites1), mots2 = _mm512_load_si512(unites2);
    const __m512i m64 = _mm512_set1_epi8(-64), m63 = _mm512_set1_epi8(-63), m33 = _mm512_set1_epi8(-33),
                  m16 = _mm512_set1_epi8(-16), m17 = _mm512_set1_epi8(-17), m62 = _mm512_set1_epi8(-62),
                  m65 = _mm512_set1_epi8(-65), zero = _mm512_setzero_si512();
    const __m512i e0 = _mm512_set1_epi8(static_cast<char>(0xE0)), ed = _mm512_set1_epi8(static_cast<char>(0xED));
    const __m512i a0 = _mm512_set1_epi8(static_cast<char>(0xA0)), x9f = _mm512_set1_epi8(static_cast<char>(0x9F));
    const __m512i x3f = _mm512_set1_epi8(0x3F), xc0 = _mm512_set1_epi8(static_cast<char>(0xC0)),
                  x0f = _mm512_set1_epi8(0x0F), xf0 = _mm512_set1_epi8(static_cast<char>(0xF0));
    __m512i avant = zero;
    while (i + 65 <= n) {
        const __m512i b = _mm512_loadu_si512(s + i);
        const __m512i apres = _mm512_loadu_si512(s + i + 1);
        const __m512i p1 = _mm512_permutex2var_epi8(b, un, avant), p2 = _mm512_permutex2var_epi8(b, deux, avant);
        const __mmask64 suite = _mm512_cmplt_epi8_mask(b, m64);
        const __mmask64 trois1 = _mm512_cmpgt_epi8_mask(p1, m33) & _mm512_cmplt_epi8_mask(p1, m16);
        const __mmask64 tete1 = _mm512_cmpgt_epi8_mask(p1, m63) & _mm512_cmplt_epi8_mask(p1, m16);
        const __mmask64 tete2 = _mm512_cmpgt_epi8_mask(p2, m33) & _mm512_cmplt_epi8_mask(p2, m16);
        const __mmask64 rare = (_mm512_cmpgt_epi8_mask(b, m65) & _mm512_cmplt_epi8_mask(b, m62)) |
                               (_mm512_cmpgt_epi8_mask(b, m17) & _mm512_cmplt_epi8_mask(b, zero));
        const __mmask64 surlong = _mm512_cmpeq_epi8_mask(p1, e0) & _mm512_cmple_epu8_mask(b, x9f);
        const __mmask64 substitut = _mm512_cmpeq_epi8_mask(p1, ed) & _mm512_cmpge_epu8_mask(b, a0);
        const __mmask64 fins = ~_mm512_cmplt_epi8_mask(apres, m64);
        const __mmask64 courte = (_mm512_cmpgt_epi8_mask(b, m65) & _mm512_cmplt_epi8_mask(b, zero)) | (suite & trois1);
        if (((suite ^ (tete1 | tete2)) | rare | surlong | substitut | (courte & fins)) != 0) break;
        const __m512i bas = _mm512_mask_blend_epi8(
            suite, b, _mm512_or_si512(_mm512_and_si512(b, x3f), _mm512_and_si512(_mm512_slli_epi16(p1, 6), xc0)));
        const __m512i haut3 = _mm512_maskz_mov_epi8(_mm512_cmplt_epi8_mask(p1, m64), _mm512_and_si512(_mm512_slli_epi16(p2, 4), xf0));
        const __m512i haut =
            _mm512_maskz_mov_epi8(suite, _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi16(p1, 2), x0f), haut3));
        for (int moitie = 0; moitie < 2; ++moitie) {
            const __m512i mots = _mm512_permutex2var_epi8(bas, moitie ? mots2 : mots1, haut);
            const auto f = static_cast<__mmask32>(fins >> (32 * moitie));
            _mm512_storeu_si512(u, _mm512_maskz_compress_epi16(f, mots));
            u += __builtin_popcount(f);
        }
        avant = b;
        i += 64;
    }
    while (i > pos && (s[i] & 0xC0) == 0x80) --i;
    pos = i;
    sortie = u;
}

enum class Jeu { Scalaire, Ssse3, Avx2, Avx512 };

Jeu jeuDisponible() noexcept {
    static const Jeu jeu = !__builtin_cpu_supports("popcnt") ? Jeu::Scalaire
                           : __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("avx512bw") &&
                                   __builtin_cpu_supports("avx512vbmi")
                               ? Jeu::Avx512
                           : __builtin_cpu_supports("avx2")   ? Jeu::Avx2
                           : __builtin_cpu_supports("ssse3")  ? Jeu::Ssse3
                                                              : Jeu::Scalaire;
    return jeu;
}
#endif

}  // namespace

Marque DetecterMarque(std::string_view d) noexcept {
    const auto commence = [&](std::string_view m) { return d.substr(0, m.size()) == m; };
    using namespace std::string_view_literals;
    if (commence("\xFF\xFE\x00\x00"sv)) return {Codage::Utf32Le, 4};
    if (commence("\x00\x00\xFE\xFF"sv)) return {Codage::Utf32Be, 4};
    if (commence("\xFF\xFE"sv)) return {Codage::Utf16Le, 2};
    if (commence("\xFE\xFF"sv)) return {Codage::Utf16Be, 2};
    if (commence("\xEF\xBB\xBF"sv)) return {Codage::Utf8Marque, 3};
    return {Codage::Utf8SansMarque, 0};
}

ResultatUtf8 DecoderMorceauUtf8(const unsigned char* s, std::size_t n, char16_t* sortie, bool strict) noexcept {
    std::size_t i = 0;
    char16_t* u = sortie;
#if PELVARO_UTF8_VECTORIEL
    const Jeu jeu = jeuDisponible();
#endif
    for (;;) {
        std::size_t limite = n;
#if PELVARO_UTF8_VECTORIEL
        if (jeu != Jeu::Scalaire) {
            if (jeu == Jeu::Avx512) decoderAvx512(s, n, i, u);
            if (jeu == Jeu::Avx2 || jeu == Jeu::Avx512) decoderAvx2(s, n, i, u);
            decoderVectoriel(s, n, i, u);  // the last bytes, or the half block before a stop
            // The block it stopped at goes to the scalar decoder, then it tries again.
            limite = std::min(n, i + 16);
        }
#endif
        // The common characters, while four bytes can be read: eight ASCII bytes at once, then
        // one character of one, two or three bytes with its checks folded together.
        while (i + 8 <= n && i < limite) {
            const std::uint64_t huit = lire64(s + i);
            if ((huit & 0x8080808080808080ull) == 0) {
                for (int k = 0; k < 8; ++k) u[k] = static_cast<char16_t>((huit >> (8 * k)) & 0xFF);
                u += 8;
                i += 8;
                continue;
            }
            const std::uint32_t w = lire32(s + i);
            const unsigned b0 = w & 0xFF, b1 = (w >> 8) & 0xFF, b2 = (w >> 16) & 0xFF;
            if (b0 < 0x80) {
                *u++ = static_cast<char16_t>(b0);
                i += 1;
            } else if ((w & 0xC0E0) == 0x80C0 && b0 >= 0xC2) {
                *u++ = static_cast<char16_t>(((b0 & 0x1F) << 6) | (b1 & 0x3F));
                i += 2;
            } else if ((w & 0xC0C0F0) == 0x8080E0) {
                const unsigned cp = ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
                if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) break;
                *u++ = static_cast<char16_t>(cp);
                i += 3;
            } else {
                break;
            }
        }
        if (i >= n) break;
        if (i >= limite) continue;
        char32_t cp = 0;
        std::size_t fin = 0;
        const std::size_t longueur = sequenceLente(s, n, i, cp, fin);
        if (longueur == 0) {
            if (strict) return {i, static_cast<std::size_t>(u - sortie), true};
            *u++ = u'\uFFFD';
            i = fin;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *u++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *u++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *u++ = static_cast<char16_t>(cp);
        }
        i += longueur;
    }
    return {n, static_cast<std::size_t>(u - sortie), false};
}

std::size_t CoupeUtf8(const unsigned char* o, std::size_t n) noexcept {
    for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
        const unsigned char c = o[n - k];
        if (c < 0x80) return n;
        if (c >= 0xC0) {
            const std::size_t longueur = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            return k < longueur ? n - k : n;
        }
    }
    return n;
}

std::size_t DecoderMorceauUtf32(const unsigned char* o, std::size_t n, bool grosBoutiste, char16_t* sortie) noexcept {
    char16_t* u = sortie;
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
        std::uint32_t v = lire32(o + i);
        if (grosBoutiste) v = __builtin_bswap32(v);
        if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
            *u++ = u'\uFFFD';
        } else if (v >= 0x10000) {
            v -= 0x10000;
            *u++ = static_cast<char16_t>(0xD800 + (v >> 10));
            *u++ = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            *u++ = static_cast<char16_t>(v);
        }
    }
    return static_cast<std::size_t>(u - sortie);
}

std::size_t PremierUtf32Invalide(const unsigned char* o, std::size_t n, bool grosBoutiste) noexcept {
    for (std::size_t i = 0; i + 4 <= n; i += 4) {
        std::uint32_t v = lire32(o + i);
        if (grosBoutiste) v = __builtin_bswap32(v);
        if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return i;
    }
    return n;
}

void InverserOctets(char16_t* unites, std::size_t nombre) noexcept {
    for (std::size_t i = 0; i < nombre; ++i) unites[i] = static_cast<char16_t>((unites[i] >> 8) | (unites[i] << 8));
}

bool DecoderUtf8(std::string_view octets, std::u16string& sortie, bool strict) {
    const std::size_t avant = sortie.size();
    sortie.resize(avant + octets.size());
    const ResultatUtf8 r = DecoderMorceauUtf8(reinterpret_cast<const unsigned char*>(octets.data()), octets.size(),
                                              sortie.data() + avant, strict);
    sortie.resize(avant + r.ecrites);
    return !r.invalide;
}

}  // namespace pelvaro
