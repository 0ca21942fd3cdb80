// The vocabulary in reading order: the column "premiere" of the lists, and the running vocabulary
// (the headwords new in each unit of the text).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/apparitions.h"
#include "analysis/table_vocabulaire.h"
#include "fichiers/sortie_octets.h"
#include "lexique/glossaire.h"
#include "lexique/table_lemmes.h"

namespace pelvaro {

// The citation of the first occurrence of the headword on row `ligne` of `lemmes` (built from
// `table`): that of its form met first.
const std::string& PremiereDuLemme(const TableLemmes& lemmes, std::size_t ligne, const TableVocabulaire& table,
                                   const Apparitions& apparitions);

// A headword new in a unit.
struct EntreeLecture {
    std::uint32_t unite;                 // in Apparitions::unites()
    std::size_t ligne;                   // its row among the lemma table's rows shown
    std::uint64_t nombre;                // its occurrences in the unit
    std::vector<std::uint32_t> numeros;  // its forms met in the unit (table numeros), in reading order
};

// For each unit in text order, the headwords shown (known words left out) whose first occurrence
// falls in it, in reading order. `apparitions` must follow units.
std::vector<EntreeLecture> VocabulaireDeLecture(const TableLemmes& lemmes, const TableVocabulaire& table,
                                                const Apparitions& apparitions);

// The running vocabulary as UTF-8 TSV: "passage TAB lemme TAB nombre TAB total TAB statut TAB formes"
// (`nombre` in the unit, `total` in the passage read), its header first; with `glossaires`, each
// headword's meaning and its source after them ("sens", "source_sens").
void EcrireVocabulaireLecture(const std::vector<EntreeLecture>& entrees, const TableLemmes& lemmes,
                              const TableVocabulaire& table, const Apparitions& apparitions, SortieOctets& sortie,
                              const Glossaires* glossaires = nullptr);

}  // namespace pelvaro
