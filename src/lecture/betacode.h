// Beta Code, the ASCII spelling of Greek: `*)/A` for Ἄ, `LO/GOS` or `lo/gos` for λόγος.
//   letters       A B G D E Z H Q I K L M N C O P R S T U F X Y W, either case (j and v: none)
//   *             a capital: its marks come between the star and the letter
//   ) ( / \ = + | smooth, rough breathing, acute, grave, circumflex, diaeresis, iota subscript
//   S             final ς at the end of a word, else σ; S1 σ, S2 ς, S3 ϲ (lunate)
//   '             the elision mark ᾽ (U+1FBD)      :  the raised dot · (U+00B7)
// Everything else (spaces, line ends, digits, other punctuation, non-ASCII) stays as it is.
// Codes that are not understood (other signs such as # % @ $ & { } < > ^ _ ~, a mark that
// follows no letter, a star without a letter, j, v) stay as they are too, and are reported.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pelvaro {

// The Greek small letter a Latin letter stands for (either case), or 0 (j, v, anything else).
char16_t GrecDuBetaCode(char16_t latine) noexcept;

// The codes not understood in a text, with the first lines they occur on. It also carries the
// line count from one slice of a text to the next. Bounded whatever the text: a code is kept
// to its first LongueurGardee units, and only the first CodesGardes distinct codes are kept
// (the others are counted); each code is found in a hash table, not by a search of the list.
class RapportBetaCode {
public:
    struct Inconnu {
        std::u16string code;   // at most LongueurGardee units
        bool tronque = false;  // the code ran on beyond them
        std::size_t occurrences = 0;
        std::vector<std::size_t> lignes;  // the first few, from 1
    };
    static constexpr std::size_t LignesGardees = 3;
    static constexpr std::size_t LongueurGardee = 16;
    static constexpr std::size_t CodesGardes = 1000;

    const std::vector<Inconnu>& inconnus() const { return inconnus_; }
    bool vide() const { return inconnus_.empty(); }
    // Occurrences of codes beyond the first CodesGardes distinct ones.
    std::size_t autresOccurrences() const { return autres_; }
    // The warning's reason in French, empty when every code was understood.
    std::string texte() const;

    void noter(std::u16string_view code);
    std::size_t ligne = 1;  // the line the next unit is on

private:
    std::vector<Inconnu> inconnus_;
    std::unordered_map<std::u16string, std::size_t> index_;  // code (a last U+FFFF when cut) → inconnus_
    std::size_t autres_ = 0;
};

// Converts `nombre` units of Beta Code where they stand and returns the converted length, never
// longer. Each letter comes out with its marks composed (NFC), as Greek texts store them. A text
// converted slice by slice gives the text converted whole when no slice ends inside a word.
std::size_t ConvertirBetaCode(char16_t* unites, std::size_t nombre, RapportBetaCode& rapport);
std::u16string ConvertirBetaCode(std::u16string_view texte, RapportBetaCode* rapport = nullptr);

// Whether a text that holds no Greek letter looks like Beta Code: Latin words that carry Beta
// Code accent signs after their vowels, often enough.
bool RessembleBetaCode(std::u16string_view texte) noexcept;

}  // namespace pelvaro
