// Citations: where each citation unit of an edition ("1.2.3") starts in the text as read, so
// that an occurrence's citation is found from its offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelvaro {

// One level of an edition's citation scheme: the element whose `n` gives its value.
struct NiveauCitation {
    std::string nom;       // the level's name ("book", "chapter", "line"; empty when unnamed)
    std::string element;   // local name of the element ("div", "l")
    std::string sousType;  // when the pattern asks for one (@subtype='book'), else empty
};

// The levels a `cRefPattern`'s replacementPattern names, level by level
// ("#xpath(/tei:TEI/tei:text/tei:body/tei:div/tei:div[@n='$1']//tei:l[@n='$2'])" gives div, l).
// Empty when it names none.
std::vector<NiveauCitation> NiveauxDuMotif(std::string_view remplacement);

// The units of one text in text order, one entry per unit holding text (never one per word).
class TableCitations {
public:
    // The unit `citation` starts at unit `debut` of the text (offsets never decrease).
    void ajouter(std::uint64_t debut, std::string_view citation, std::uint8_t profondeur);
    void vider();

    bool vide() const { return entrees_.empty(); }
    std::size_t taille() const { return entrees_.size(); }
    std::uint64_t debut(std::size_t i) const { return entrees_[i].debut; }
    std::string_view citation(std::size_t i) const {
        return std::string_view(textes_).substr(entrees_[i].texte, entrees_[i].longueur);
    }
    // Levels open in unit i (1 for "1", 3 for "1.2.3").
    std::uint8_t profondeur(std::size_t i) const { return entrees_[i].profondeur; }

    // The citation of the unit whose range holds `position` (empty before the first unit).
    std::string_view citationA(std::uint64_t position) const;

    // The scheme's levels, top first.
    std::vector<NiveauCitation> niveaux;

private:
    struct Entree {
        std::uint64_t debut;
        std::uint32_t texte;
        std::uint16_t longueur;
        std::uint8_t profondeur;
    };
    std::vector<Entree> entrees_;
    std::string textes_;
};

}  // namespace pelvaro
