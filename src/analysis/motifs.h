// Search patterns typed by the user, matched against whole forms.
//   *  any run of letters (empty too)     ?  exactly one letter
// By default two letters match when their neutral letters are equal (case, breathings, accents,
// iota subscript and final sigma ignored), and Latin letters are read as Beta Code. In exact
// mode the units themselves are compared and Latin letters are dropped. Every other character
// of the pattern (Beta Code accent signs, spaces, punctuation) is ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelvaro {

class Motif {
public:
    // True when nothing is left to match: no letter and no wildcard (an empty pattern, "//").
    bool estVide() const { return elements_.empty(); }
    bool exacte() const { return exacte_; }
    // Letters and wildcards, a run of '*' counting as one: matching a form costs at most its
    // length times this.
    std::size_t taille() const { return elements_.size(); }

    // Whether the whole form matches (a prefix or a part is not enough).
    bool correspond(std::u16string_view forme) const;

private:
    friend Motif CompilerMotif(std::u16string_view texte, bool exacte);

    // A letter: its neutral letter ('0' for U+00B4) by default, its unit in exact mode.
    static constexpr char16_t kEtoile = 0xFFFF;
    static constexpr char16_t kUne = 0xFFFE;

    bool egal(char16_t element, char16_t unite) const;

    std::vector<char16_t> elements_;  // letters and wildcards, runs of '*' folded into one
    std::size_t lettres_ = 0;         // elements that must each take one unit (letters and '?')
    bool etoile_ = false;
    bool exacte_ = false;
};

Motif CompilerMotif(std::u16string_view texte, bool exacte = false);

// The most letters and wildcards a pattern typed by the user may have (no Greek form comes
// near): with it, a search stays linear in the text whatever the pattern.
inline constexpr std::size_t LongueurMaxMotif = 100;

// Why a pattern typed by the user is refused, as a French sentence that quotes it as `affiche`
// (its text in UTF-8): nothing to match, a space (a form has none: it would match nothing the
// text holds), or more than LongueurMaxMotif letters and wildcards. Nothing for a valid pattern.
std::optional<std::string> MotifRefuse(std::u16string_view texte, const std::string& affiche, const Motif& motif);

// The neutral letter of a unit as one character ('0' for U+00B4), or 0 when it is no letter.
char NeutreDe(char16_t unite) noexcept;

}  // namespace pelvaro
