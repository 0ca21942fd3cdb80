// pelvaro-liste: how the texts are read (Beta Code, warnings, inputs checked before any output).
#pragma once

#include <string>
#include <vector>

#include "lecture/chargement.h"

namespace CLI {
class App;
}

namespace pelvaro {

struct OptionsLectureTextes {
    bool betaCode = false;
};

// Adds --betacode.
void AjouterOptionsLecture(CLI::App& app, OptionsLectureTextes& o);

// Throws the ErreurFichier of the first input that cannot be opened, before anything is read or
// printed ("-" is standard input).
void VerifierEntrees(const std::vector<std::string>& fichiers);

// Prints each warning on standard error, after the program's name.
void AfficherAvertissements(const std::vector<std::string>& avertissements);

// Loads a whole text ("-": standard input) as the scan must see it: converted from Beta Code if
// asked; prints its warnings (an empty or binary file, or "aucune forme grecque" when it holds no
// Greek letter).
void ChargerTexte(const std::string& fichier, TexteCharge& texte, const OptionsLectureTextes& o);

}  // namespace pelvaro
