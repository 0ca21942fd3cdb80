// The reading order's columns: where each form of a vocabulary table first occurs ("premiere"),
// and for the running vocabulary, the unit of that first occurrence and the form's occurrences in it.
// Found by reading the texts again (as the concordance does), only when asked.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/table_vocabulaire.h"
#include "lecture/citations.h"

namespace pelvaro {

// The units of the running vocabulary: the first `niveau` levels of the citations (1 = the top
// level), or blocks of `lignes` lines of a plain text.
struct NiveauUnites {
    std::string nom;           // a level's name (from the cRefPattern), when given by name
    std::size_t niveau = 0;    // by number; 0: no units
    std::uint64_t lignes = 0;  // "lignes:N"
    std::string texte;         // as the user wrote it, for messages
};

// "2", "chapter", "lignes:20"; false when it is none of these.
bool LireNiveauUnites(std::string_view texte, NiveauUnites& niveau);

// A level the text does not have (French message naming its levels): a usage error.
class NiveauInconnu : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Apparitions {
public:
    // `unites`: the units to follow (niveau 0 and lignes 0: none).
    Apparitions(const TableVocabulaire& table, NiveauUnites unites = {});

    // The next text read, composed as the scanner saw it. `citations`: a TEI edition's (empty or
    // null for a plain text, cited by its lines from `premiereLigne` on); `nom`: the text's name in
    // messages, and before its citations with `prefixer` (several texts read). Throws NiveauInconnu.
    void lire(std::u16string_view texte, const TableCitations* citations, std::uint64_t premiereLigne,
              const std::string& nom, bool prefixer = false);

    // The citation of the first occurrence of form `numero` (empty when it was not met).
    const std::string& premiere(std::uint32_t numero) const { return formes_[numero - 1].premiere; }
    // The unit of that first occurrence (an index into unites()) and the form's occurrences in it.
    std::uint32_t unite(std::uint32_t numero) const { return formes_[numero - 1].unite; }
    std::uint64_t nombreDansUnite(std::uint32_t numero) const { return formes_[numero - 1].nombre; }
    // The units met, in text order.
    const std::vector<std::string>& unites() const { return unites_; }

private:
    struct Forme {
        std::string premiere;
        std::uint32_t unite = ~std::uint32_t{0};
        std::uint64_t nombre = 0;
        bool vue = false;
    };
    std::size_t niveauDe(const TableCitations* citations, const std::string& nomTexte) const;

    NiveauUnites niveau_;
    std::unordered_map<std::u16string_view, std::uint32_t> numeros_;
    std::vector<Forme> formes_;
    std::vector<std::string> unites_;
};

}  // namespace pelvaro
