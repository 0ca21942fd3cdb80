// Reading a text slice by slice, whatever its encoding, in one pass over its bytes.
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

// The reader's size limits for a size type `Taille`, computed in 64 bits and capped at a quarter
// of the type's range, so that no sum or product of them wraps where size_t has 32 bits.
template <class Taille>
struct LimitesLecture {
    static constexpr std::uint64_t plafond = std::numeric_limits<Taille>::max() / 4;
    // Every encoding gives at least one unit per three bytes (UTF-8 at worst), so a content
    // longer than this can never fit, whatever its encoding.
    static constexpr Taille octets =
        static_cast<Taille>(std::min<std::uint64_t>(3 * std::uint64_t{UnitesMaximum} + 3, plafond));
    // A buffer of units never grows beyond this: one unit more than a text may hold.
    static constexpr Taille unites =
        static_cast<Taille>(std::min<std::uint64_t>(std::uint64_t{UnitesMaximum} + 1, plafond));
};

// Receives a text slice by slice, in order.
class RecepteurTranches {
public:
    virtual ~RecepteurTranches() = default;
    // Before the first slice: about how many units will come (a hint for reservations). Called
    // again with a new hint when the text starts over.
    virtual void annoncer(std::size_t /*unites*/) {}
    // The next units. The receiver may rewrite them in place; they are gone once it returns.
    virtual void tranche(char16_t* unites, std::size_t nombre) = 0;
    // Something the user should know about the text (a French reason, without the file name).
    virtual void avertir(const std::string& /*raison*/) {}

    // A text without a mark is read as UTF-8 until a byte shows it is not; it then starts over
    // as UTF-16. A receiver that can forget what it was given says so here: the reader then
    // hands slices over at once, calling pointDeReprise() before the first one and
    // recommencer() if the text starts over. Any other receiver gets the slices of such a
    // text only once its encoding is certain (that is, once it is read whole).
    virtual bool peutRecommencer() const { return false; }
    virtual void pointDeReprise() {}
    virtual void recommencer() {}
};

// Units a slice aims at: small enough to stay in cache between the reading and the scan.
inline constexpr std::size_t UnitesParTranche = std::size_t{1} << 15;

// Where slices may end.
enum class Decoupage {
    // After any unit that is neither a letter nor a combining mark, when no combining mark
    // follows and a CR LF or a surrogate pair is not split: no form, no letter with its marks
    // lies across two slices, so composing and scanning slice by slice gives what the whole
    // text gives.
    Formes,
    // Only after a space, a tab, a line feed or a NUL, so that a Beta Code word with its signs
    // stays whole.
    BetaCode,
};

class TableCitations;
struct PassageDemande;

struct OptionsLecture {
    // A size alone converts: LireParTranches(chemin, recepteur, 100).
    constexpr OptionsLecture(std::size_t u = UnitesParTranche, Decoupage d = Decoupage::Formes) : unites(u), decoupage(d) {}
    std::size_t unites;  // the size slices aim at
    Decoupage decoupage;
    // A TEI edition (EstTei) is read as its text (LecteurTei); false reads it as plain text.
    bool tei = true;
    // When given, the citations of a TEI edition's units go there (emptied for any other text).
    TableCitations* citations = nullptr;
    // When given, only the passage is handed over: a TEI edition's units under it, or a plain
    // text's lines when it is given in lines (otherwise a plain text comes whole). Reading throws
    // PassageIntrouvable (passage.h) at the end of a text that does not hold it.
    const PassageDemande* passage = nullptr;
};

// Reads a text and hands it over in slices of about `options.unites` units (longer only when
// no cut point comes sooner), so that a large text is never held whole:
//   FF FE 00 00  UTF-32 little-endian after the mark;   00 00 FE FF  UTF-32 big-endian;
//   FF FE        UTF-16 little-endian after the mark;   FE FF        UTF-16 big-endian;
//   EF BB BF     UTF-8 after the mark, invalid sequences becoming U+FFFD;
//   no mark      UTF-8 when the whole content is valid UTF-8 (NUL included), otherwise
//                UTF-16 little-endian from the first byte.
// The receiver is warned of a text without a mark that is not valid UTF-8 and of trailing
// bytes that make no unit (which are dropped). A TEI edition (see tei.h) yields the text a reader
// sees, unless `options.tei` is false. Throws ErreurFichier (French message naming the
// path and the reason, running out of memory included), possibly after slices were handed
// over; what the receiver throws goes through unchanged.
void LireParTranches(const std::string& chemin, RecepteurTranches& recepteur, OptionsLecture options = {});
// The same from an open descriptor read to its end (standard input, a pipe); `nom` names it in
// messages. The descriptor stays open.
void LireParTranches(int descripteur, const std::string& nom, RecepteurTranches& recepteur, OptionsLecture options = {});
// The same from bytes already in memory (mark included).
void LireOctetsParTranches(std::string_view octets, const std::string& nom, RecepteurTranches& recepteur,
                           OptionsLecture options = {});

// Throws the ErreurFichier that reading `chemin` would start with when it cannot be opened or
// is a folder ("-", standard input, is always fine). Nothing is read; a FIFO is not opened.
void VerifierLecture(const std::string& chemin);

// The loader's message when memory runs out while `nom` is read.
std::string MessageMemoireInsuffisante(const std::string& nom);

// A warning as shown to the user: the file, then the reason.
std::string MessageAvertissement(const std::string& nom, const std::string& raison);

}  // namespace pelvaro
