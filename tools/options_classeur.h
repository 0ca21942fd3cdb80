// --classeur FICHIER.xlsx: the list as a workbook, with its statistics and, with --concordance,
// the concordance; it combines with the other outputs.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/concordance.h"
#include "analysis/table_vocabulaire.h"
#include "export/vocabulaire_lecture.h"
#include "fichiers/sortie_octets.h"
#include "lexique/glossaire.h"
#include "lexique/table_lemmes.h"

namespace pelvaro {

struct OptionsClasseur {
    std::string chemin;
    CLI::Option* option = nullptr;
    bool demande() const { return option && option->count() > 0; }
};

void AjouterOptionClasseur(CLI::App& app, OptionsClasseur& c);

// Calls its argument for each concordance line, text after text.
using ParcoursConcordance = std::function<void(const std::function<void(const LigneConcordance&)>&)>;

// Writes to `sortie` the workbook of the "Formes" and "Statistiques" sheets of `table`, "Lemmes"
// (and each form's lemma; their meanings with `glossaires`) when `lemmes` is given, and "Concordance"
// when `concordance` is. With `apparitions`, "Formes" and "Lemmes" end with the column "premiere";
// with `lecture` (and `lemmes`), the sheet "Vocabulaire de lecture" follows "Lemmes".
// Throws ErreurFichier, without a path for the workbook's own failures.
void EcrireClasseurListe(const TableVocabulaire& table, std::u16string_view reference,
                         const ParcoursConcordance& concordance, const TableLemmes* lemmes,
                         pelvaro::SortieOctets& sortie, const Glossaires* glossaires = nullptr,
                         const Apparitions* apparitions = nullptr, const std::vector<EntreeLecture>* lecture = nullptr);

}  // namespace pelvaro
