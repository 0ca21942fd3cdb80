// pelvaro-liste's lemma options: the list by headword, the personal lexicon, known words.
#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <future>
#include <memory>
#include <string>

#include "analysis/table_vocabulaire.h"
#include "export/sortie_octets.h"
#include "lexique/lemmatiseur.h"
#include "lexique/lexique.h"
#include "lexique/table_lemmes.h"

struct OptionsLemmes {
    bool formesLemmes = false;  // --formes-lemmes
    bool lemmes = false;        // --lemmes
    std::string enregistrer;    // --enregistrer-lemmes FICHIER
    std::string lexique;        // --lexique FICHIER
    std::string connus;         // --connus FICHIER
    std::size_t masquerFrequents = 0;
    bool masquerDonne = false;
    bool sansRegroupement = false;  // --sans-regroupement
    std::string regroupements;      // --regroupements FICHIER

    // Filled by PreparerLemmes and CommencerChargementLexique.
    pelvaro::LexiquePersonnel personnel;
    bool aCharger = false;
    std::future<std::shared_ptr<const pelvaro::Lexique>> livre;
    // Built once by ConstruireLemmes, for every output that asks.
    std::shared_ptr<const pelvaro::TableLemmes> construite;

    // Whether the lemmas are needed at all.
    bool demandees(bool statistiques) const;
    // Whether the form list must not go to standard output (a lemma output replaces it).
    bool remplacentLaListe() const { return formesLemmes || lemmes || !enregistrer.empty(); }
};

// Adds the options (after --formes, --codes, --statistiques and --concordance exist).
void AjouterOptionsLemmes(CLI::App& app, OptionsLemmes& o);

// Before any text is read: refuses a saved list in the way without --ecraser, an unwritable
// target, lemma options without a lemma output (ErreurFichier, or CLI::ParseError for a usage
// mistake); reads the personal lexicon (a bad line stops the run at once).
void PreparerLemmes(OptionsLemmes& o, bool ecraser, bool statistiques, const std::string& formes,
                    const std::string& codes);

// Once the texts are read, when the lemmas are asked for: starts loading the shipped lexicon on
// another thread, while the form table is built on this one. Loaded sooner, it would take a
// core from the reading, which uses both.
void CommencerChargementLexique(OptionsLemmes& o);

// The lemma table the options ask for: the lexicons loaded, sorted as `table`, known words hidden;
// built at the first call, after PreparerLemmes.
const pelvaro::TableLemmes& ConstruireLemmes(const pelvaro::TableVocabulaire& table, OptionsLemmes& o);

// Once the table is built and sorted: loads the lexicons and writes what was asked. With
// `statistiques`, appends the lemma figures to the statistics instead of printing lists.
void ExecuterLemmes(const pelvaro::TableVocabulaire& table, OptionsLemmes& o, const std::u16string& reference,
                    bool statistiques, pelvaro::SortieOctets& sortie);
