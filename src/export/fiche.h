// The vocabulary sheet a teacher hands out: a title, then the headwords with their count and
// meaning, in the list's order. The rows are gathered once (FicheDeLemmes) and written as HTML
// here, as PDF or ODT by the windows, so every form of the sheet has the same rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fichiers/sortie_octets.h"
#include "lexique/glossaire.h"
#include "lexique/table_lemmes.h"

namespace pelvaro {

struct LigneFiche {
    std::u16string lemme;
    std::uint64_t nombre = 0;
    std::u16string sens;    // empty when no glossary has it
    std::u16string source;  // "dcc (en)", "personnel"... (empty without a meaning)
    // The unit the row belongs to; a heading is written wherever it changes (empty: none).
    std::u16string section;
};

struct FicheVocabulaire {
    std::u16string titre;      // the reference and the passage ("Vocabulaire" without them)
    std::u16string sousTitre;  // "42 lemmes, 37 avec un sens"
    std::vector<LigneFiche> lignes;
};

// The rows shown by `table`, in its order, with their meanings from `glossaires` (none when null).
// `reference`, trimmed, is the title.
FicheVocabulaire FicheDeLemmes(const TableLemmes& table, const Glossaires* glossaires, std::u16string_view reference);

// The subtitle from the rows: "42 lemmes, 37 avec un sens".
void CompterFiche(FicheVocabulaire& fiche);

// One self-contained UTF-8 HTML page (style inline, no script, nothing fetched) printing on A4:
// the table's header repeated on every page, no row cut by a page break, long meanings wrapped.
// Every text is escaped.
void EcrireFicheHtml(const FicheVocabulaire& fiche, SortieOctets& sortie);

// `texte` with & < > " ' as entities.
std::string EchapperHtml(std::u16string_view texte);

}  // namespace pelvaro
