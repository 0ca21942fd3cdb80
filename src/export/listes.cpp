/*
 * Writes the list files as UTF-16 LE bytes, or ASCII bytes for the display codes, into a buffer
 * handed to the sink each time it reaches 64 KiB after a row, then once at the end. Each UTF-16
 * writer puts the mark, the reference from ReferenceDeListe and the header before the rows. The
 * Enregistrer functions wrap the writers in RemplacerFichier with the default optional columns for
 * forms, and glossaries but no citations for lemmas.
 */
#include "export/listes.h"

#include "fichiers/remplacement_fichier.h"
#include "lecture/encodages.h"

namespace pelvaro {
namespace {

// Low byte first, as the FF FE mark announces.
void ajouterUnite(std::string& s, char16_t u) {
    s.push_back(static_cast<char>(u & 0xFF));
    s.push_back(static_cast<char>(u >> 8));
}

void ajouterUtf16(std::string& s, std::u16string_view texte) {
    for (char16_t u : texte) ajouterUnite(s, u);
}

void ajouterAscii(std::string& s, std::string_view texte) {
    // Each byte becomes one unit of the same value, which matches the text only for ASCII input
    // such as the digits and display codes written here.
    for (char c : texte) ajouterUnite(s, static_cast<unsigned char>(c));
}

// The column "premiere": a citation kept as UTF-8, written as a field of the UTF-16 file.
void ajouterPremiere(std::string& s, std::string_view citation, std::u16string& brouillon) {
    // The scratch string is reused between rows, so it is emptied first to hold only this
    // citation.
    brouillon.clear();
    DecoderUtf8(citation, brouillon, false);
    // The tab comes before the field, so the column always follows the preceding one on the row.
    ajouterUnite(s, u'\t');
    ajouterUtf16(s, brouillon);
}

constexpr std::size_t kPaquet = 1 << 16;  // bytes gathered before each write

}  // namespace

std::u16string ReferenceDeListe(std::u16string_view reference) {
    std::u16string r(reference);
    // Only tabs change; line breaks stay, which keeps a reference of several lines on several
    // lines.
    for (char16_t& u : r)
        if (u == u'\t') u = u' ';
    return r;
}

void EcrireListeFormes(const TableVocabulaire& table, std::u16string_view reference, SortieOctets& sortie,
                       const Apparitions* apparitions) {
    std::string tampon("\xFF\xFE", 2);
    ajouterUtf16(tampon, ReferenceDeListe(reference));
    ajouterUtf16(tampon, u"\r\n");
    // The tab goes only between headers, so the header line has no leading tab.
    for (int c : {ColForme, ColNbAttestations, ColCodeAffichage}) {
        if (c != ColForme) ajouterUnite(tampon, u'\t');
        ajouterUtf16(tampon, TableVocabulaire::enTete(c));
    }
    if (apparitions) ajouterUtf16(tampon, u"\tpremiere");
    ajouterUtf16(tampon, u"\r\n");
    std::u16string premiere;
    std::string code;  // reused: spelling each code into a new string costs more than the writing
    // Rows run from 1 to nbLignes() - 1; row 0 of the vocabulary table is not written, in this
    // list or the codes list.
    for (std::size_t ligne = 1; ligne < table.nbLignes(); ++ligne) {
        ajouterUtf16(tampon, table.forme(ligne));
        ajouterUnite(tampon, u'\t');
        ajouterAscii(tampon, std::to_string(table.nbAttestations(ligne)));
        ajouterUnite(tampon, u'\t');
        code.clear();
        table.ajouterCodeAffichage(ligne, code);
        ajouterAscii(tampon, code);
        if (apparitions) {
            // The citation is found by the form's number, not its position, so it stays with its
            // form whatever the current order.
            ajouterPremiere(tampon, apparitions->premiere(table.numero(ligne)), premiere);
        }
        ajouterUtf16(tampon, u"\r\n");
        if (tampon.size() >= kPaquet) {
            sortie.ecrire(tampon);
            tampon.clear();
        }
    }
    // This last write also carries a buffer smaller than a chunk, or only the mark and header when
    // the table has no rows past row 0.
    sortie.ecrire(tampon);
}

void EcrireListeCodes(const TableVocabulaire& table, SortieOctets& sortie) {
    std::string tampon;
    // Codes go straight into the buffer: no mark, no reference and no header.
    for (std::size_t ligne = 1; ligne < table.nbLignes(); ++ligne) {
        table.ajouterCodeAffichage(ligne, tampon);
        tampon += "\r\n";
        if (tampon.size() >= kPaquet) {
            sortie.ecrire(tampon);
            tampon.clear();
        }
    }
    sortie.ecrire(tampon);
}

void EnregistrerListeFormes(const TableVocabulaire& table, std::u16string_view reference, const std::string& chemin) {
    // No Apparitions is passed, so a file saved this way has no "premiere" column.
    RemplacerFichier(chemin, [&](SortieOctets& sortie) { EcrireListeFormes(table, reference, sortie); });
}

void EnregistrerListeCodes(const TableVocabulaire& table, const std::string& chemin) {
    RemplacerFichier(chemin, [&](SortieOctets& sortie) { EcrireListeCodes(table, sortie); });
}

void EcrireListeLemmes(const TableLemmes& table, std::u16string_view reference, SortieOctets& sortie,
                       const Glossaires* glossaires, const std::vector<std::string>* premieres) {
    std::string tampon("\xFF\xFE", 2);
    ajouterUtf16(tampon, ReferenceDeListe(reference));
    ajouterUtf16(tampon, u"\r\n");
    ajouterUtf16(tampon, u"Lemme\tNbre d'attestations\tNbre de formes\tFormes\tStatut");
    if (glossaires) ajouterUtf16(tampon, u"\tSens\tSource du sens");
    // The header gets "premiere" only when citations are given, matching the field added on each
    // row.
    ajouterUtf16(tampon, premieres ? u"\tpremiere\r\n" : u"\r\n");
    std::u16string premiere;
    for (std::size_t ligne = 0; ligne < table.nbLignes(); ++ligne) {
        ajouterUtf16(tampon, table.lemme(ligne));
        ajouterUnite(tampon, u'\t');
        ajouterAscii(tampon, std::to_string(table.nbAttestations(ligne)));
        ajouterUnite(tampon, u'\t');
        ajouterAscii(tampon, std::to_string(table.nbFormes(ligne)));
        ajouterUnite(tampon, u'\t');
        ajouterUtf16(tampon, table.listeFormes(ligne));
        ajouterUnite(tampon, u'\t');
        ajouterUtf16(tampon, TexteStatut(table.statut(ligne)));
        if (glossaires) {
            const SensTrouve sens = glossaires->chercher(table.lemme(ligne), table.regroupes(ligne));
            // With glossaries both fields are written on every row, with the source left empty
            // when nothing was found, so every row has as many columns as the header.
            ajouterUnite(tampon, u'\t');
            ajouterUtf16(tampon, sens.sens);
            ajouterUnite(tampon, u'\t');
            if (sens.trouve()) ajouterUtf16(tampon, sens.etiquette());
        }
        if (premieres) {
            // Indexed by row position, so `premieres` needs at least nbLignes() entries in the
            // table's order.
            ajouterPremiere(tampon, (*premieres)[ligne], premiere);
        }
        ajouterUtf16(tampon, u"\r\n");
        if (tampon.size() >= kPaquet) {
            sortie.ecrire(tampon);
            tampon.clear();
        }
    }
    sortie.ecrire(tampon);
}

void EnregistrerListeLemmes(const TableLemmes& table, std::u16string_view reference, const std::string& chemin,
                            const Glossaires* glossaires) {
    RemplacerFichier(chemin, [&](SortieOctets& sortie) { EcrireListeLemmes(table, reference, sortie, glossaires); });
}

}  // namespace pelvaro
