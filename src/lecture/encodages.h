// Byte-order marks and the decoders of each encoding, chunk by chunk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelvaro {

enum class Codage {
    Utf16Le,         // FF FE
    Utf16Be,         // FE FF
    Utf32Le,         // FF FE 00 00
    Utf32Be,         // 00 00 FE FF
    Utf8Marque,      // EF BB BF: invalid sequences become U+FFFD
    Utf8SansMarque,  // no mark: UTF-8 while it is valid, else UTF-16 LE from the first byte
};

struct Marque {
    Codage codage;
    std::size_t longueur;  // bytes of the mark
};

// The encoding that the first bytes of a text announce (at most four are looked at; fewer
// only when the text is that short).
Marque DetecterMarque(std::string_view debut) noexcept;

// What a chunk of UTF-8 gave.
struct ResultatUtf8 {
    std::size_t lus;       // bytes decoded: all of them, or up to the first invalid sequence
    std::size_t ecrites;   // units written
    bool invalide;         // strict only: an invalid sequence starts at `lus`
};

// Decodes UTF-8 into `sortie`, which has room for one unit per byte. In strict mode it stops at
// the first invalid sequence (overlong form, encoded surrogate, value above U+10FFFF, stray or
// missing continuation byte, truncated sequence); NUL is valid. Otherwise each maximal invalid
// subsequence becomes one U+FFFD, and a byte that can start a valid character is never
// swallowed by the error before it.
ResultatUtf8 DecoderMorceauUtf8(const unsigned char* octets, std::size_t n, char16_t* sortie, bool strict) noexcept;

// How many of the `n` bytes a chunk may keep so that the sequence it ends in the middle of
// goes to the next chunk whole (n when it ends between two characters).
std::size_t CoupeUtf8(const unsigned char* octets, std::size_t n) noexcept;

// Decodes whole UTF-32 code units (n a multiple of 4) into `sortie`, which has room for n / 2
// units; values above U+10FFFF and surrogates become U+FFFD. Returns the units written.
std::size_t DecoderMorceauUtf32(const unsigned char* octets, std::size_t n, bool grosBoutiste, char16_t* sortie) noexcept;

// The offset of the first of the whole UTF-32 code units of o[0, n) that is no code point
// (above U+10FFFF, or a surrogate); n when there is none.
std::size_t PremierUtf32Invalide(const unsigned char* octets, std::size_t n, bool grosBoutiste) noexcept;

// Swaps the two bytes of each unit (big-endian UTF-16 read as little-endian).
void InverserOctets(char16_t* unites, std::size_t nombre) noexcept;

// Decodes a whole UTF-8 string, appended to `sortie`; false in strict mode at an invalid
// sequence (what comes before it is appended).
bool DecoderUtf8(std::string_view octets, std::u16string& sortie, bool strict);

}  // namespace pelvaro
