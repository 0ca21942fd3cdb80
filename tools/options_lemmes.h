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

struct OptionsLemmes {
    bool formesLemmes = false;  // --formes-lemmes
    bool lemmes = false;        // --lemmes
    std::string enregistrer;    // --enregistrer-lemmes FICHIER
    std::string lexique;        // --lexique FICHIER
    std::string connus;         // --connus FICHIER
    std::size_t masquerFrequents = 0;
    bool masquerDonne = false;

    // Filled by PreparerLemmes.
    pelvaro::LexiquePersonnel personnel;
    std::future<std::shared_ptr<const pelvaro::Lexique>> livre;

    // Whether the lemmas are needed at all.
    bool demandees(bool statistiques) const;
    // Whether the form list must not go to standard output (a lemma output replaces it).
    bool remplacentLaListe() const { return formesLemmes || lemmes || !enregistrer.empty(); }
};

// Adds the options (after --formes, --codes, --statistiques and --concordance exist).
void AjouterOptionsLemmes(CLI::App& app, OptionsLemmes& o);

// Before any text is read: refuses a saved list in the way without --ecraser, an unwritable
// target, lemma options without a lemma output (ErreurFichier, or CLI::ParseError for a usage
// mistake); reads the personal lexicon (a bad line stops the run at once); and starts loading
// the shipped lexicon on another thread, so that it is ready when the texts are.
void PreparerLemmes(OptionsLemmes& o, bool ecraser, bool statistiques, const std::string& formes,
                    const std::string& codes);

// Once the table is built and sorted: loads the lexicons and writes what was asked. With
// `statistiques`, appends the lemma figures to the statistics instead of printing lists.
void ExecuterLemmes(const pelvaro::TableVocabulaire& table, OptionsLemmes& o, const std::u16string& reference,
                    bool statistiques, pelvaro::SortieOctets& sortie);
