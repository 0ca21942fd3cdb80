// pelvaro-liste: how the texts are read (Beta Code, warnings, inputs checked before any output).
#pragma once

#include <string>
#include <vector>

#include "lecture/chargement.h"
#include "lecture/passage.h"

namespace CLI {
class App;
}

namespace pelvaro {

struct OptionsLectureTextes {
    bool betaCode = false;
    bool texteBrut = false;                   // a TEI edition read as plain text
    const PassageDemande* passage = nullptr;  // --passage: only it is read of each text
};

// Adds --betacode and --texte-brut.
void AjouterOptionsLecture(CLI::App& app, OptionsLectureTextes& o);

// Throws the ErreurFichier of the first input that cannot be opened, before anything is read or
// printed ("-" is standard input).
void VerifierEntrees(const std::vector<std::string>& fichiers);

// The concordance prints a file's lines before the next file is read: a TEI edition among the
// later files is parsed first (its text dropped), so that its malformed XML (or a passage it does
// not hold, as for a plain text given lines) is known before any line is printed. Standard input
// is not read twice.
void VerifierEditions(const std::vector<std::string>& fichiers, const OptionsLectureTextes& o);

// Prints each warning on standard error, after the program's name.
void AfficherAvertissements(const std::vector<std::string>& avertissements);

// Loads a whole text ("-": standard input) as the scan must see it: converted from Beta Code if
// asked; prints its warnings (an empty or binary file, or "aucune forme grecque" when it holds no
// Greek letter).
// A TEI edition's citations go to `citations` when given. `avertir` false: warnings are not
// printed (a text read a second time).
void ChargerTexte(const std::string& fichier, TexteCharge& texte, const OptionsLectureTextes& o,
                  TableCitations* citations = nullptr, bool avertir = true);

// The line of a plain text's first unit as read (a passage in lines starts further on).
std::uint64_t PremiereLigneLue(const OptionsLectureTextes& o, const TableCitations& citations);

}  // namespace pelvaro
