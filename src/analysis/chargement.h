// Reading a text file into UTF-16 units.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace pelvaro {

// The list's lengths and indexes are 32-bit: a longer text is refused before it is read.
inline constexpr std::size_t UnitesMaximum = 0xFFFFFFFFu;

// The loader's size limits for a size type `Taille`, computed in 64 bits and capped at a quarter
// of the type's range, so that no sum or product of them wraps where size_t has 32 bits.
template <class Taille>
struct LimitesLecture {
    static constexpr std::uint64_t plafond = std::numeric_limits<Taille>::max() / 4;
    // Every encoding gives at least one unit per three bytes (UTF-8 at worst), so a content
    // longer than this can never fit, whatever its encoding.
    static constexpr Taille octets = static_cast<Taille>(std::min<std::uint64_t>(3 * std::uint64_t{UnitesMaximum} + 3, plafond));
    // A buffer of units never grows beyond this: one unit more than a text may hold.
    static constexpr Taille unites = static_cast<Taille>(std::min<std::uint64_t>(std::uint64_t{UnitesMaximum} + 1, plafond));
};

// Storage for a loaded text, owned by the caller (a std::u16string, a QString, ...), so that
// the loader fills it in place without a second copy.
class DestinationTexte {
public:
    virtual ~DestinationTexte() = default;
    // Makes the text `nombre` units long and returns its first unit. Units already there keep
    // their values; new ones may be left uninitialised (the loader overwrites them). May throw
    // std::bad_alloc. The loader asks for more than it needs, then for the final length.
    virtual char16_t* redimensionner(std::size_t nombre) = 0;
};

// A growing buffer that is never zero-filled; it keeps its memory from one text to the next.
class TexteCharge : public DestinationTexte {
public:
    TexteCharge() = default;
    ~TexteCharge() override;
    TexteCharge(const TexteCharge&) = delete;
    TexteCharge& operator=(const TexteCharge&) = delete;

    char16_t* redimensionner(std::size_t nombre) override;
    std::u16string_view vue() const { return {unites_, taille_}; }
    // The units themselves, for work done in place (the composition of decomposed letters).
    char16_t* donnees() { return unites_; }

private:
    char16_t* unites_ = nullptr;
    std::size_t taille_ = 0;
    std::size_t capacite_ = 0;
};

// Reads the whole file and returns its text as UTF-16 units:
//   FF FE     UTF-16 little-endian after the mark (an odd last byte is dropped);
//   FE FF     UTF-16 big-endian after the mark;
//   EF BB BF  UTF-8 after the mark, invalid sequences becoming U+FFFD;
//   no mark   UTF-8 when the whole content is strictly valid UTF-8 without NUL bytes,
//             otherwise UTF-16 little-endian from the first byte.
// Throws ErreurFichier (French message naming the path and the reason, running out of memory
// included); never returns half a text.
std::u16string ChargerTexteUnicode(const std::string& chemin);
// The same into the caller's storage.
void ChargerTexteUnicode(const std::string& chemin, DestinationTexte& destination);
// The same from an open descriptor read to its end (standard input, a pipe); `nom` names it
// in messages. The descriptor stays open.
void ChargerTexteUnicode(int descripteur, const std::string& nom, DestinationTexte& destination);

// The same rules applied to a whole content already in memory (mark included). Throws
// ErreurFichier naming `nom` when the text is too long or memory runs out.
void DecoderTexteUnicode(std::string_view octets, DestinationTexte& destination, const std::string& nom = "-");
std::u16string DecoderTexteUnicode(std::string_view octets);

// Decodes UTF-8 into UTF-16. In strict mode it returns false at the first invalid sequence
// (overlong form, encoded surrogate, value above U+10FFFF, truncated sequence) or NUL byte.
// Otherwise each maximal invalid subsequence becomes one U+FFFD, and a byte that can start a
// valid character is never swallowed by the error before it.
bool DecoderUtf8(std::string_view octets, std::u16string& sortie, bool strict);

// The loader's message when memory runs out while `nom` is read.
std::string MessageMemoireInsuffisante(const std::string& nom);

// Receives a text slice by slice, in order.
class RecepteurTranches {
public:
    virtual ~RecepteurTranches() = default;
    // Once, before the first slice: about how many units will come (a hint for reservations).
    virtual void annoncer(std::size_t /*unites*/) {}
    // The next units. The receiver may rewrite them in place; they are gone once it returns.
    virtual void tranche(char16_t* unites, std::size_t nombre) = 0;
};

// Units a slice aims at: small enough to stay in cache between the reading and the scan.
inline constexpr std::size_t UnitesParTranche = std::size_t{1} << 15;

// Reads a file by the rules of ChargerTexteUnicode, handing its text over in slices of about
// `unites` units, so that a large text is never held whole (and no large block is ever
// touched for the first time). A slice ends after a space or a line feed that no combining
// mark follows, or at the end: no form, no letter with its marks and no CR LF lies across two
// slices, so that composing and scanning slice by slice gives what the whole text gives. A
// text without such a point for long makes the slice longer.
// A file without a mark is read twice (its encoding depends on all of it); from a pipe, such a
// text is gathered whole first. Throws ErreurFichier as ChargerTexteUnicode does, possibly
// after slices were handed over; what the receiver throws goes through unchanged.
void LireParTranches(const std::string& chemin, RecepteurTranches& recepteur, std::size_t unites = UnitesParTranche);
void LireParTranches(int descripteur, const std::string& nom, RecepteurTranches& recepteur,
                     std::size_t unites = UnitesParTranche);

}  // namespace pelvaro
