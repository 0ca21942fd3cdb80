// pelvaro-liste's output files (--formes, --codes): everything that can be refused is refused
// before the texts are read, and the files are written all or none.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/remplacement_fichier.h"
#include "export/sortie_octets.h"

namespace pelvaro {

struct DemandeSorties {
    std::vector<std::string> entrees;  // the texts to read; "-" is standard input
    std::string formes;                // empty: not asked for
    std::string codes;
    bool ecraser = false;
    // The files written elsewhere (--enregistrer-lemmes, --classeur): only checked here against
    // the texts to read.
    std::vector<std::string> autres;
};

class SortiesListe {
public:
    // Checks the targets and creates their temporary files; throws Arret: status 2 for the same
    // file twice or a text to read as output (any output, the other ones included), 1 for a target that exists without --ecraser, is
    // not a regular file, is read-only, or whose folder refuses new files.
    explicit SortiesListe(const DemandeSorties& demande);
    ~SortiesListe();

    bool vide() const { return fichiers_.empty(); }

    // Writes each file with its writer (in the order of the demand: --formes, then --codes),
    // then puts them all in place. Nothing is replaced until every file is written whole; a
    // failure says which files were saved and which were not.
    void enregistrer(const std::function<void(SortieOctets&)>& formes, const std::function<void(SortieOctets&)>& codes);

private:
    std::vector<std::unique_ptr<Remplacement>> fichiers_;
    bool formes_ = false;
    bool ecraser_ = false;
};

}  // namespace pelvaro
