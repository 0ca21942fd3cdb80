// Concordance lines as text: the same six fields, tab-separated, either as UTF-8 with LF
// (the command line) or as UTF-16 LE behind FF FE with CR LF (the window's file, the same
// family as the word-form list file). Both begin with the header line. Controls in the file
// name and the contexts are written as the escapes of echappement.h.
#pragma once

#include <functional>
#include <string>

#include "analysis/concordance.h"
#include "fichiers/sortie_octets.h"

namespace pelvaro {

enum class CodageConcordance { Utf8, Utf16 };

class EcritureConcordance {
public:
    // Writes the mark (UTF-16) and the header line.
    EcritureConcordance(SortieOctets& sortie, CodageConcordance codage);
    EcritureConcordance(const EcritureConcordance&) = delete;
    EcritureConcordance& operator=(const EcritureConcordance&) = delete;

    void ajouter(const LigneConcordance& ligne);
    // Hands what is still buffered to the sink.
    void terminer();

private:
    void texte(std::u16string_view t);
    void finDeLigne();

    SortieOctets& sortie_;
    CodageConcordance codage_;
    std::string tampon_;
};

// Replaces the file at `chemin` safely (see RemplacerFichier) with the UTF-16 form of the lines
// that `remplir` adds.
void EnregistrerConcordance(const std::string& chemin, const std::function<void(EcritureConcordance&)>& remplir);

}  // namespace pelvaro
