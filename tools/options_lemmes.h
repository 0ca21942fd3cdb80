// pelvaro-liste's lemma options: the list by headword, the personal lexicon, known words.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/table_vocabulaire.h"
#include "export/vocabulaire_lecture.h"
#include "fichiers/sortie_octets.h"
#include "lexique/glossaire.h"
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
    bool sens = false;              // --sens
    std::vector<std::string> glossaires;  // --glossaire FICHIER, repeatable, earlier ones first
    std::string connusBase;               // --connus-base N|tout
    std::string fiche;                    // --fiche FICHIER.html

    // Filled by PreparerLemmes and ChargerLemmes.
    pelvaro::LexiquePersonnel personnel;
    bool aCharger = false;
    std::unique_ptr<pelvaro::Lemmatiseur> lemmatiseur;
    pelvaro::MotsConnus motsConnus;
    // The given glossaries (read before any text), then the shipped ones (ChargerLemmes).
    std::vector<std::shared_ptr<const pelvaro::Glossaire>> glossairesLus;
    pelvaro::Glossaires sources;
    // Set by the caller before ExecuterLemmes: the column "premiere" of the reading order, and the
    // running vocabulary printed instead of the lemma list.
    const pelvaro::Apparitions* apparitions = nullptr;
    const std::vector<pelvaro::EntreeLecture>* lecture = nullptr;
    const pelvaro::Apparitions* releve = nullptr;  // what `lecture` was found from
    // Built once by ConstruireLemmes, for every output that asks.
    std::shared_ptr<const pelvaro::TableLemmes> construite;

    // Whether the lemmas are needed at all.
    bool demandees(bool statistiques) const;
    // Whether the form list must not go to standard output (a lemma output replaces it).
    bool remplacentLaListe() const { return formesLemmes || lemmes || !enregistrer.empty() || !fiche.empty(); }
    // The meanings for the lemma outputs that show them, or null.
    const pelvaro::Glossaires* glossairesDesListes() const { return sens ? &sources : nullptr; }
};

// Adds the options (after --formes, --codes, --statistiques and --concordance exist).
void AjouterOptionsLemmes(CLI::App& app, OptionsLemmes& o);

// Before any text is read: refuses lemma options without a lemma output (CLI::ParseError);
// reads the personal lexicon and the user's groups (a bad line stops the run at once).
// (--enregistrer-lemmes is checked with the other output files.)
void PreparerLemmes(OptionsLemmes& o, bool statistiques);

// The files the lemma options read, by option, to be refused as outputs.
std::vector<std::pair<std::string, std::string>> TablesLues(const OptionsLemmes& o);

// Before any text is read, once the outputs are checked, when the lemmas are asked for: loads
// the shipped lexicon and reads the user's tables against it (groups that chain through the
// shipped ones, known words). Throws ErreurFichier.
void ChargerLemmes(OptionsLemmes& o);

// The lemma table the options ask for: sorted as `table`, known words hidden; built at the
// first call, after ChargerLemmes.
const pelvaro::TableLemmes& ConstruireLemmes(const pelvaro::TableVocabulaire& table, OptionsLemmes& o);

// Once the table is built and sorted: prints what was asked on standard output (the lemma list
// file is written with the other files). With `statistiques`, appends the lemma figures to the
// statistics instead of printing lists.
// The vocabulary sheet of the lemma table (--fiche), with the reference as its title.
void EcrireFiche(const OptionsLemmes& o, std::u16string_view reference, pelvaro::SortieOctets& sortie);

void ExecuterLemmes(const pelvaro::TableVocabulaire& table, OptionsLemmes& o, bool statistiques,
                    pelvaro::SortieOctets& sortie);
