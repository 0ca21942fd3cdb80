#include "lecture/encodages.h"

#include <cstdint>
#include <cstring>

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
    for (;;) {
        // The common characters, while four bytes can be read: eight ASCII bytes at once, then
        // one character of one, two or three bytes with its checks folded together.
        while (i + 8 <= n) {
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
