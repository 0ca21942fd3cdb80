// The two character tables: which UTF-16 units belong to Greek words, their sort code
// and their neutral letter. Constant data, looked up directly by unit value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelvaro {

// Sort code of a unit as a number 0..76, or AucunCode when the unit is no letter.
inline constexpr std::uint8_t AucunCode = 0xFF;
inline constexpr std::size_t NombreCodes = 77;
inline constexpr std::size_t NombreEntrees = 253;

// Direct index: one byte per 16-bit unit value (AucunCode for units that are no letter).
extern const std::array<std::uint8_t, 65536> IndexCodes;

inline std::uint8_t NumeroCode(char16_t unite) noexcept { return IndexCodes[unite]; }

// "000".."076", or "" when the unit is no letter.
std::string_view CodeTri(char16_t unite) noexcept;

// "a".."y" (no "j"), "000" for U+00B4, or "" when the unit is no letter.
std::string_view LettreNeutre(char16_t unite) noexcept;

// Both strings for a code number 0..76 (callers that already hold NumeroCode).
std::string_view TexteCode(std::uint8_t code) noexcept;
std::string_view LettreDuCode(std::uint8_t code) noexcept;

inline bool EstLettre(char16_t unite) noexcept { return NumeroCode(unite) != AucunCode; }

// One bit per unit value, set for letters: 8 KiB, small enough to stay in the first-level cache
// while a whole text is classified.
extern const std::array<std::uint64_t, 1024> BitsLettres;

inline unsigned BitLettre(char16_t unite) noexcept { return (BitsLettres[unite >> 6] >> (unite & 63)) & 1u; }

// The letters among 64 units: bit j set when unites[j] is a letter (16 units at a time where
// the processor allows it).
std::uint64_t Lettres64(const char16_t* unites) noexcept;

// The ways Lettres64 may classify, the fastest the processor has being chosen once; each one
// can be asked for by name, so that tests check them all.
enum class VoieLettres { UneAUne, Avx2, Avx512 };
bool VoieLettresDisponible(VoieLettres voie) noexcept;
std::uint64_t Lettres64Par(VoieLettres voie, const char16_t* unites) noexcept;  // the voie must be available

// Rank 0..NombreEntrees-1 of a letter's display code "&#<decimal>;" among the letters' display
// codes, compared as text; 0xFF for units that are no letter. Comparing forms unit by unit on
// these ranks orders them exactly as their display codes, without spelling the codes out.
extern const std::array<std::uint8_t, 65536> IndexRangsAffichage;

inline std::uint8_t RangAffichage(char16_t unite) noexcept { return IndexRangsAffichage[unite]; }

// Rank of a code's neutral letter: 1 for "000" (U+00B4), then 2.. in alphabetical order, so
// that 0 is left free to end a key. Equal ranks exactly when the neutral letters are equal.
extern const std::array<std::uint8_t, 256> RangsNeutres;

inline std::uint8_t RangNeutre(std::uint8_t code) noexcept { return RangsNeutres[code]; }

// The combining diacritical marks (U+0300–U+036F): a slice never ends before one, and composition
// looks for them.
inline constexpr bool EstMarqueCombinante(char16_t unite) noexcept {
    return static_cast<char16_t>(unite - 0x0300) < 0x70;
}

}  // namespace pelvaro
