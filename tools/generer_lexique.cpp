// pelvaro-generer-lexique: the compact lexicon file (share/pelvaro/lexique.bin) from the
// tab-separated sources in data/, at build time.
//   pelvaro-generer-lexique FORMES-LEMMES.tsv[.zst] LEMMES-FREQUENTS.tsv[.zst] SORTIE [NIVEAU]
// The headwords' ranking is computed from the forms' rows and checked against the frequency
// file, so that "the N commonest headwords" are the ones that file lists.
#include <zstd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fichiers/erreur_fichier.h"
#include "lexique/lexique.h"
#include "lexique/normalisation.h"

using namespace pelvaro;

namespace {

// Reads the whole file into memory. When it starts with the four bytes that open a zstd frame, it
// is decompressed in one call into a buffer sized from the frame header, so a frame that does not
// state its content size is refused. Any other file is returned as read.
std::string lire(const std::string& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    if (!f) throw std::runtime_error("impossible de lire « " + chemin + " »");
    std::string octets((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (octets.size() >= 4 && octets.compare(0, 4, "\x28\xB5\x2F\xFD") == 0) {
        const unsigned long long taille = ZSTD_getFrameContentSize(octets.data(), octets.size());
        if (taille == ZSTD_CONTENTSIZE_ERROR || taille == ZSTD_CONTENTSIZE_UNKNOWN)
            throw std::runtime_error("« " + chemin + " » : taille inconnue dans l'en-tête zstd");
        std::string clair(taille, '\0');
        const std::size_t n = ZSTD_decompress(clair.data(), clair.size(), octets.data(), octets.size());
        // A decoder error and a short result both count as damage: the buffer was sized exactly,
        // so a good frame fills it to the byte.
        if (ZSTD_isError(n) || n != taille) throw std::runtime_error("« " + chemin + " » : archive zstd endommagée");
        return clair;
    }
    return octets;
}

// Each line "rang lemme occurrences" must be the headword of that rank with that count.
void verifierFrequents(const Lexique& lexique, std::string_view contenu, const std::string& nom) {
    // numero counts every line from 1 for messages and rang counts only data lines, so the two
    // differ by the header and by any blank lines.
    std::size_t numero = 0, rang = 0;
    while (!contenu.empty()) {
        const std::size_t fin = contenu.find('\n');
        std::string_view ligne = contenu.substr(0, fin);
        // A last line without a newline is taken whole and empties the view, which ends the loop.
        contenu.remove_prefix(fin == std::string_view::npos ? contenu.size() : fin + 1);
        if (++numero == 1 || ligne.empty()) continue;
        const std::size_t t1 = ligne.find('\t'), t2 = ligne.find('\t', t1 + 1);
        if (t1 == std::string_view::npos || t2 == std::string_view::npos)
            throw std::runtime_error(nom + ", ligne " + std::to_string(numero) + " : trois colonnes attendues");
        // The headword is brought to NFC so that it compares with the lexicon's form of it. The
        // count is compared as text, so "0042" fails against 42.
        const std::u16string lemme = NfcDe(Utf16De(ligne.substr(t1 + 1, t2 - t1 - 1)));
        const std::string occurrences(ligne.substr(t2 + 1));
        if (rang >= lexique.nbLemmes() || lexique.lemmeDeRang(rang) != lemme ||
            std::to_string(lexique.occurrencesDeRang(rang)) != occurrences)
            throw std::runtime_error(nom + ", ligne " + std::to_string(numero) +
                                     " : le classement des lemmes ne suit pas formes-lemmes.tsv");
        ++rang;
    }
    // A file that stops early is refused too: 3 lines listed against a lexicon of 5 headwords
    // reports "3 lemmes au lieu de 5".
    if (rang != lexique.nbLemmes())
        throw std::runtime_error(nom + " : " + std::to_string(rang) + " lemmes au lieu de " +
                                 std::to_string(lexique.nbLemmes()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::cerr << "utilisation : pelvaro-generer-lexique FORMES-LEMMES LEMMES-FREQUENTS SORTIE [NIVEAU]\n";
        return 2;
    }
    try {
        const std::string source = lire(argv[1]);
        const Lexique lexique = Lexique::Construire(LireSourceFormesLemmes(source, argv[1]));
        // The check runs before anything is written, so a ranking that disagrees leaves no output
        // file.
        verifierFrequents(lexique, lire(argv[2]), argv[2]);
        // Without NIVEAU the level passed is 0. A NIVEAU that is not a number makes std::stoi
        // throw, and the handler below turns that into status 1.
        EnregistrerLexique(lexique, argv[3], argc == 5 ? std::stoi(argv[4]) : 0);
        std::cout << argv[3] << " : " << lexique.nbFormes() << " formes, " << lexique.nbLemmes() << " lemmes\n";
    } catch (const std::exception& e) {
        std::cerr << "pelvaro-generer-lexique : " << e.what() << '\n';
        return 1;
    }
    return 0;
}
