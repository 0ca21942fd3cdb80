/*
 * Writes concordance records as tab-separated text into a buffer in the chosen encoding, handing
 * the buffer to the sink whenever it passes 64 KiB and when terminer is called. The constructor
 * puts the mark (UTF-16) and the header first; each ajouter appends one whole record; terminer
 * must come last or the tail stays buffered. EnregistrerConcordance runs this order inside
 * RemplacerFichier.
 */
#include "export/fichier_concordance.h"

#include "fichiers/echappement.h"
#include "fichiers/remplacement_fichier.h"
#include "fichiers/utf8.h"

namespace pelvaro {
namespace {

constexpr std::size_t kPaquet = 1 << 16;  // bytes gathered before each write

}  // namespace

EcritureConcordance::EcritureConcordance(SortieOctets& sortie, CodageConcordance codage)
    : sortie_(sortie), codage_(codage) {
    if (codage_ == CodageConcordance::Utf16) tampon_.assign("\xFF\xFE", 2);
    texte(u"Fichier\tLigne\tAvant\tForme\tAprès\tPassage");
    finDeLigne();
}

void EcritureConcordance::texte(std::u16string_view t) {
    if (codage_ == CodageConcordance::Utf16) {
        for (char16_t u : t) {
            // Low byte first: little-endian. Here every unit is copied as it is, lone surrogates
            // included.
            tampon_.push_back(static_cast<char>(u & 0xFF));
            tampon_.push_back(static_cast<char>(u >> 8));
        }
        return;
    }
    for (std::size_t k = 0; k < t.size(); ++k) {
        const char16_t u = t[k];
        // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, and both units are consumed.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < t.size() && t[k + 1] >= 0xDC00 && t[k + 1] <= 0xDFFF) {
            AjouterUtf8(tampon_, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (t[k + 1] - 0xDC00));
            ++k;
        } else {
            // A lone surrogate cannot be encoded in UTF-8, so it is written as U+FFFD.
            AjouterUtf8(tampon_, u >= 0xD800 && u <= 0xDFFF ? char32_t(0xFFFD) : char32_t(u));
        }
    }
}

void EcritureConcordance::finDeLigne() {
    texte(codage_ == CodageConcordance::Utf16 ? u"\r\n" : u"\n");
}

void EcritureConcordance::ajouter(const LigneConcordance& ligne) {
    // One record per line, six fields, nothing a terminal would obey: see echappement.h.
    const auto champ = [this](std::u16string_view t) {
        if (TexteAEchapper(t))
            texte(EchapperTexte(t));
        else
            texte(t);
    };
    const std::string numero = std::to_string(ligne.ligne);
    champ(ligne.fichier);
    texte(u"\t");
    // The line number is ASCII digits widened unit by unit; it never needs escaping.
    texte(std::u16string(numero.begin(), numero.end()));
    for (std::u16string_view t : {std::u16string_view(ligne.avant), ligne.forme, std::u16string_view(ligne.apres)}) {
        texte(u"\t");
        champ(t);
    }
    texte(u"\t");
    champ(Passage(ligne));
    finDeLigne();
    // The flush test comes after a complete record, so sink writes break only between lines.
    if (tampon_.size() >= kPaquet) terminer();
}

void EcritureConcordance::terminer() {
    // An empty buffer is not written, and the buffer is cleared afterwards, so a second terminer
    // writes nothing.
    if (!tampon_.empty()) sortie_.ecrire(tampon_);
    tampon_.clear();
}

void EnregistrerConcordance(const std::string& chemin, const std::function<void(EcritureConcordance&)>& remplir) {
    RemplacerFichier(chemin, [&](SortieOctets& sortie) {
        EcritureConcordance ecriture(sortie, CodageConcordance::Utf16);
        remplir(ecriture);
        ecriture.terminer();
    });
}

}  // namespace pelvaro
