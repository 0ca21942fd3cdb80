// Passages: a unit of an edition with everything under it ("1.2"), a run of units ("1.2-1.5"),
// or lines of a plain text ("120-250"), kept while the text is read so that every output follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelvaro {

struct PassageDemande {
    std::string de;  // the first unit
    std::string a;   // the last one (equal to `de` for one unit)

    // The passage as the user wrote it ("1.2", "1.2-1.5").
    std::string texte() const { return de == a ? de : de + "-" + a; }
    // Both ends are whole numbers: lines of a plain text (or lines of an edition cited by line).
    bool enLignes() const;
    // Its ends as line numbers (enLignes() only).
    std::uint64_t premiereLigne() const;
    std::uint64_t derniereLigne() const;
};

// "DE" or "DE-A", ends made of letters, digits and dots, without empty parts; nullopt otherwise.
std::optional<PassageDemande> LirePassage(std::string_view texte);

// Whether `citation` is the unit `reference` or a unit under it ("1.2.3" is under "1.2", "1.20" is not).
bool SousUnite(std::string_view citation, std::string_view reference);

// A passage that names no unit of a text: a usage error (French message naming the text and the
// nearest units).
class PassageIntrouvable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Follows a text's citations in text order and tells which are in the passage.
class FiltrePassage {
public:
    explicit FiltrePassage(PassageDemande passage) : passage_(std::move(passage)) {}
    // The citation of the text that comes next; whether that text is in the passage.
    bool garder(std::string_view citation);
    bool dedans() const { return etat_ == Etat::Dedans || etat_ == Etat::Fin; }
    // Once the text is read: throws PassageIntrouvable when the passage was not met whole.
    void verifier(const std::string& nom) const;

private:
    enum class Etat : std::uint8_t { Avant, Dedans, Fin, Apres };
    PassageDemande passage_;
    Etat etat_ = Etat::Avant;
    std::vector<std::string> vues_;  // the citations met, in order (each once in a row)
};

// A plain text's lines kept by a passage in lines: knows from its units where each line starts.
// Throws PassageIntrouvable from verifier() when the text has fewer lines than the passage names.
struct FiltreLignes {
    std::uint64_t de = 1, a = 1;
    std::uint64_t ligne = 1;  // the line the next unit is on
    bool apresCr = false;     // a CR ended the last slice: a LF first in the next one is its pair
    bool entamee = false;     // units came after the last line break
    void verifier(const std::string& nom) const;
};

// The units nearest to `reference` among `citations` (in text order, at most `combien`), for messages.
std::vector<std::string> UnitesProches(const std::vector<std::string>& citations, std::string_view reference,
                                       std::size_t combien = 3);

}  // namespace pelvaro
