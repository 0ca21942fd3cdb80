// pelvaro-liste's output files (--formes, --codes, --enregistrer-lemmes, --classeur, --fiche): everything
// that can be refused is refused before the texts are read, and the files are written all or none.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fichiers/remplacement_fichier.h"
#include "fichiers/sortie_octets.h"

namespace pelvaro {

struct DemandeSorties {
    std::vector<std::string> entrees;  // the texts to read; "-" is standard input
    // The other files the run reads, by option: {"--lexique", path}... (an empty path: not given).
    std::vector<std::pair<std::string, std::string>> tables;
    std::string formes;  // empty: not asked for
    std::string codes;
    std::string lemmes;    // --enregistrer-lemmes
    std::string classeur;  // --classeur
    std::string fiche;     // --fiche
    bool ecraser = false;
};

// What writes each file, in the order of DemandeSorties; an empty one for a file not asked for.
using EcritureSortie = std::function<void(SortieOctets&)>;
struct EcrituresSorties {
    EcritureSortie formes, codes, lemmes, classeur, fiche;
};

class SortiesListe {
public:
    // Checks the targets and creates their temporary files; throws Arret: status 2 for the same
    // file twice, or a file the run reads (a text, a table) as an output, 1 for a target that
    // exists without --ecraser, is not a regular file, is read-only, or whose folder refuses new
    // files.
    explicit SortiesListe(const DemandeSorties& demande);
    ~SortiesListe();

    bool vide() const { return fichiers_.empty(); }

    // Writes each file with its writer, then puts them all in place. Nothing is replaced until
    // every file is written whole and every target is seen as it may be replaced (without
    // --ecraser, nothing appeared there); a failure says which files were saved and which were
    // not. A writer's ErreurFichier without a path is given the path of its file.
    void enregistrer(const EcrituresSorties& ecritures);

private:
    struct Fichier {
        EcritureSortie EcrituresSorties::*ecriture;
        std::unique_ptr<Remplacement> remplacement;
    };
    std::vector<Fichier> fichiers_;
    bool ecraser_ = false;
};

}  // namespace pelvaro
