// pelvaro-generer-devineur: the guesser's rule tables (share/pelvaro/devineur.bin) learnt from
// the lexicon's rows in data/, at build time.
//   pelvaro-generer-devineur FORMES-LEMMES.tsv[.zst] SORTIE
#include <iostream>
#include <stdexcept>
#include <string>

#include "lexique/devineur.h"

using namespace pelvaro;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "utilisation : pelvaro-generer-devineur FORMES-LEMMES SORTIE\n";
        return 2;
    }
    try {
        const std::vector<LigneSource> lignes = LireSourceFormesLemmes(LireSourceLexique(argv[1]), argv[1]);
        const Lexique lexique = Lexique::Construire(lignes);
        const Devineur devineur = Devineur::Construire(lignes, &lexique);
        EnregistrerDevineur(devineur, argv[2], /*compresser=*/false);
        std::cout << argv[2] << " : " << devineur.nbRegles() << " règles, " << devineur.nbContextes() << " terminaisons\n";
    } catch (const std::exception& e) {
        std::cerr << "pelvaro-generer-devineur : " << e.what() << '\n';
        return 1;
    }
    return 0;
}
