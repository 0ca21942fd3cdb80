/*
 * Turns a cRefPattern replacement path into citation levels, and records where each citation unit
 * starts in a text. TableCitations keeps its entries in text order and stores every citation
 * string in one shared string, addressed by a 32-bit offset and a 16-bit length. ajouter drops a
 * repeat of the last citation and replaces a previous unit that starts at the same offset.
 * citationA finds a position's unit by binary search over the starts.
 */
#include "lecture/citations.h"

#include <algorithm>

namespace pelvaro {

std::vector<NiveauCitation> NiveauxDuMotif(std::string_view motif) {
    // The path between "#xpath(" and its last ")", cut at each '/' ('//' gives an empty step).
    if (const std::size_t p = motif.find('('); p != std::string_view::npos) motif.remove_prefix(p + 1);
    if (const std::size_t p = motif.rfind(')'); p != std::string_view::npos) motif = motif.substr(0, p);
    std::vector<NiveauCitation> niveaux;
    std::size_t debut = 0;
    // Using <= visits a trailing empty step after a final '/'; debut passes the size once the last
    // step is read.
    while (debut <= motif.size()) {
        std::size_t fin = debut;
        int crochets = 0;
        // A '/' inside brackets does not end the step, so a predicate holding a path stays whole.
        while (fin < motif.size() && (motif[fin] != '/' || crochets > 0)) {
            if (motif[fin] == '[') ++crochets;
            if (motif[fin] == ']') --crochets;
            ++fin;
        }
        const std::string_view pas = motif.substr(debut, fin - debut);
        debut = fin + 1;
        const std::size_t crochet = pas.find('[');
        if (crochet == std::string_view::npos) continue;
        const std::string_view predicat = pas.substr(crochet);
        // Only a step whose `n` is a level's value ($1, $2...) is a level, in the order of its number.
        const std::size_t dollar = predicat.find("$");
        if (dollar == std::string_view::npos || predicat.find("@n") == std::string_view::npos) continue;
        std::size_t numero = 0;
        // Reads the digits after '$': "[@n='$12']" gives 12, while a '$' followed by no digit
        // leaves 0.
        for (std::size_t i = dollar + 1; i < predicat.size() && predicat[i] >= '0' && predicat[i] <= '9'; ++i)
            numero = numero * 10 + static_cast<std::size_t>(predicat[i] - '0');
        // A number of 0 or above 32 adds no level.
        if (numero == 0 || numero > 32) continue;
        std::string_view nom = pas.substr(0, crochet);
        // The namespace prefix goes: "tei:div" gives "div".
        if (const std::size_t deux = nom.rfind(':'); deux != std::string_view::npos) nom.remove_prefix(deux + 1);
        NiveauCitation n{.nom = {}, .element = std::string(nom), .sousType = {}};
        // s + 9 is the quote right after the nine characters of "@subtype=": "@subtype='book'"
        // gives "book".
        if (const std::size_t s = predicat.find("@subtype="); s != std::string_view::npos && s + 9 < predicat.size()) {
            const char guillemet = predicat[s + 9];
            const std::size_t f = predicat.find(guillemet, s + 10);
            if (f != std::string_view::npos) n.sousType = std::string(predicat.substr(s + 10, f - s - 10));
        }
        // Numbers that are skipped leave empty entries, which the check after the loop rejects.
        if (niveaux.size() < numero) niveaux.resize(numero);
        niveaux[numero - 1] = std::move(n);
    }
    // A pattern that skips a number names no scheme.
    if (std::any_of(niveaux.begin(), niveaux.end(), [](const NiveauCitation& n) { return n.element.empty(); }))
        return {};
    return niveaux;
}

void TableCitations::ajouter(std::uint64_t debut, std::string_view texte, std::uint8_t profondeur) {
    // Cut so that the length fits the entry's 16-bit field.
    texte = texte.substr(0, 0xFFFF);
    if (!entrees_.empty()) {
        if (citation(entrees_.size() - 1) == texte) return;  // the same unit goes on
        if (entrees_.back().debut == debut) {                // a unit without text gives way to the next
            entrees_.pop_back();
            if (!entrees_.empty() && citation(entrees_.size() - 1) == texte) return;
        }
    }
    if (textes_.size() > 0xFFFF0000u) return;  // offsets are 32-bit: a pathological edition's last units go unnamed
    // The text's offset is the shared string's length before the append.
    entrees_.push_back(Entree{debut, static_cast<std::uint32_t>(textes_.size()),
                              static_cast<std::uint16_t>(texte.size()), profondeur});
    textes_.append(texte);
}

void TableCitations::vider() {
    entrees_.clear();
    textes_.clear();
    // The public level list is cleared too, so a later text does not inherit the scheme.
    niveaux.clear();
}

std::string_view TableCitations::citationA(std::uint64_t position) const {
    // The entry before the first one starting after the position holds it: with starts 0, 50 and
    // 120, position 50 gives the second entry.
    const auto apres = std::upper_bound(entrees_.begin(), entrees_.end(), position,
                                        [](std::uint64_t p, const Entree& e) { return p < e.debut; });
    if (apres == entrees_.begin()) return {};
    return citation(static_cast<std::size_t>(apres - entrees_.begin() - 1));
}

}  // namespace pelvaro
