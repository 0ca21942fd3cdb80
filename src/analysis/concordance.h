// The concordance (key word in context): every occurrence whose form matches a pattern, with
// its line number and the text around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/motifs.h"
#include "lecture/citations.h"

namespace pelvaro {

// Where a matching occurrence lies in its text. The text itself is not kept, so a passage
// costs 16 bytes and its contexts are cut only when they are shown.
struct PassageConcordance {
    std::size_t debut;       // first unit of the form
    std::uint32_t longueur;  // units of the form
    std::uint32_t ligne;     // from 1; a line ends at LF, CR LF or CR
};

// Scans `texte` with the scanner's rule (a form is a maximal run of letters) and calls `trouve`
// for each form that matches, in text order.
void ParcourirPassages(std::u16string_view texte, const Motif& motif,
                       const std::function<void(const PassageConcordance&)>& trouve);
std::vector<PassageConcordance> TrouverPassages(std::u16string_view texte, const Motif& motif);
// The passages of the forms `correspond` accepts (e.g. every form of one headword).
std::vector<PassageConcordance> TrouverPassages(std::u16string_view texte,
                                                const std::function<bool(std::u16string_view)>& correspond);

inline constexpr std::size_t LargeurParDefaut = 30;

// The text before `debut` / from `fin` on, flattened (CR LF, every other line break and every
// tab become one space) and cut to at most `largeur` code points; a lone surrogate becomes one
// U+FFFD. A context never leaves its text.
std::u16string ContexteAvant(std::u16string_view texte, std::size_t debut, std::size_t largeur);
std::u16string ContexteApres(std::u16string_view texte, std::size_t fin, std::size_t largeur);

struct LigneConcordance {
    std::u16string_view fichier;  // as given by the caller
    std::uint32_t ligne;
    std::u16string avant;
    std::u16string_view forme;
    std::u16string apres;
    // The citation of the unit holding the form ("1.2.3", UTF-8); empty for a plain text, whose
    // passage is its line number (see Passage()).
    std::string_view citation = {};
};

// The column "Passage": the citation, else the line number.
std::u16string Passage(const LigneConcordance& ligne);

// `citations`, when given and not empty (a TEI edition), gives the line its citation.
LigneConcordance LigneDe(std::u16string_view fichier, std::u16string_view texte, const PassageConcordance& passage,
                         std::size_t largeur, const TableCitations* citations = nullptr);

// A key that sorts contexts the Greek way: first by their letters' neutral letters, a run of
// other characters counting as one word break, then unit by unit. `aRebours` reads the
// context from right to left, as concordancers sort the left context (the word before first).
std::u16string CleTriContexte(std::u16string_view contexte, bool aRebours);

enum class ColonneTri { Avant, Forme, Apres };

// The indices of `passages` ordered by one of their texts, as CleTriContexte orders it
// (ascending, or descending); passages with equal texts keep the text order either way.
// Fast on long lists full of repeated passages: the letters are compared as bytes.
std::vector<std::uint32_t> TrierPassages(std::u16string_view texte, const std::vector<PassageConcordance>& passages,
                                         ColonneTri colonne, std::size_t largeur, bool descendant = false);

}  // namespace pelvaro
