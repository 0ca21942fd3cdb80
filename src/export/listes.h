// The list files written from the vocabulary table and the lemma table, rows in the table's current order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/apparitions.h"
#include "analysis/table_vocabulaire.h"
#include "fichiers/sortie_octets.h"
#include "lexique/glossaire.h"
#include "lexique/table_lemmes.h"

namespace pelvaro {

// The reference line(s) as the list files write them: its lines (and their CR LF) kept, each tab
// written as a space, so that no line of it reads as the header or a row.
std::u16string ReferenceDeListe(std::u16string_view reference);

// Word-form list: FF FE, UTF-16 LE, CR LF after every line; the reference (ReferenceDeListe),
// the header line, then "form TAB count TAB display code" per row; with `apparitions`, a last
// column "premiere" (the citation of the form's first occurrence).
void EcrireListeFormes(const TableVocabulaire& table, std::u16string_view reference, SortieOctets& sortie,
                       const Apparitions* apparitions = nullptr);

// Display-code list: ASCII, one display code per row followed by CR LF; no header.
void EcrireListeCodes(const TableVocabulaire& table, SortieOctets& sortie);

// The same, replacing the file at `chemin` safely (see RemplacerFichier).
void EnregistrerListeFormes(const TableVocabulaire& table, std::u16string_view reference, const std::string& chemin);
void EnregistrerListeCodes(const TableVocabulaire& table, const std::string& chemin);

// The lemma list file, like the other list files: FF FE, UTF-16 LE, CR LF after every line; the
// reference (ReferenceDeListe: tabs written as spaces), the header line, then "headword TAB count TAB forms TAB list
// TAB status" per row shown, in the table's order; with `glossaires`, each row's meaning and its
// source after them ("Sens", "Source du sens"); with `premieres` (one per row shown, UTF-8), a last
// column "premiere".
void EcrireListeLemmes(const TableLemmes& table, std::u16string_view reference, SortieOctets& sortie,
                       const Glossaires* glossaires = nullptr, const std::vector<std::string>* premieres = nullptr);
// The same, replacing the file at `chemin` safely (RemplacerFichier); the caller applies the
// overwrite rule first.
void EnregistrerListeLemmes(const TableLemmes& table, std::u16string_view reference, const std::string& chemin,
                            const Glossaires* glossaires = nullptr);

}  // namespace pelvaro
