// pelvaro-liste's lemma options: the list by headword, the personal lexicon, known words.
#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>

#include "analysis/table_vocabulaire.h"
#include "export/sortie_octets.h"
#include "lexique/table_lemmes.h"

struct OptionsLemmes {
    bool formesLemmes = false;  // --formes-lemmes
    bool lemmes = false;        // --lemmes
    std::string enregistrer;    // --enregistrer-lemmes FICHIER
    std::string lexique;        // --lexique FICHIER
    std::string connus;         // --connus FICHIER
    std::size_t masquerFrequents = 0;
    bool masquerDonne = false;

    // Whether the lemmas are needed at all.
    bool demandees(bool statistiques) const;
    // Whether the form list must not go to standard output (a lemma output replaces it).
    bool remplacentLaListe() const { return formesLemmes || lemmes || !enregistrer.empty(); }
};

// Adds the options (after --formes, --codes, --statistiques and --concordance exist).
void AjouterOptionsLemmes(CLI::App& app, OptionsLemmes& o);

// Refuses before any text is read: a saved list in the way without --ecraser, an unwritable
// target, lemma options without a lemma output. Throws ErreurFichier, or CLI::ParseError for
// a usage mistake.
void VerifierOptionsLemmes(const OptionsLemmes& o, bool ecraser, bool statistiques, const std::string& formes,
                           const std::string& codes);

// The lemma table the options ask for: the lexicons loaded, sorted as `table`, known words hidden.
pelvaro::TableLemmes ConstruireLemmes(const pelvaro::TableVocabulaire& table, const OptionsLemmes& o);

// Once the table is built and sorted: loads the lexicons and writes what was asked. With
// `statistiques`, appends the lemma figures to the statistics instead of printing lists.
void ExecuterLemmes(const pelvaro::TableVocabulaire& table, const OptionsLemmes& o, const std::u16string& reference,
                    bool statistiques, pelvaro::SortieOctets& sortie);
