// Time of each phase of a build on one file: load, scan, table, both orders, both writers.
// Usage: pelvaro-bench-phases FILE
#include <chrono>
#include <cstdio>

#include "analysis/chargement.h"
#include "analysis/table_vocabulaire.h"
#include "export/listes.h"

using namespace pelvaro;

namespace {

class Chrono {
public:
    double tour() {
        const auto t = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(t - debut_).count();
        debut_ = t;
        return s;
    }

private:
    std::chrono::steady_clock::time_point debut_ = std::chrono::steady_clock::now();
};

struct SortieNulle : SortieOctets {
    std::size_t octets = 0;
    void ecrire(std::string_view s) override { octets += s.size(); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FICHIER\n", argv[0]);
        return 2;
    }
    Chrono c;
    const std::u16string texte = ChargerTexteUnicode(argv[1]);
    std::printf("load      %.3f s  (%zu units)\n", c.tour(), texte.size());
    const ListeOccurrences occ = ExtraireOccurrences(texte);
    std::printf("scan      %.3f s  (%zu occurrences, %zu forms)\n", c.tour(), occ.nbOccurrences(), occ.nbFormes());
    TableVocabulaire table = ConstruireTable(occ);
    std::printf("table     %.3f s\n", c.tour());
    TrierFrequences(table);
    TrierAlphabetique(table);
    std::printf("orders    %.3f s\n", c.tour());
    SortieNulle formes, codes;
    EcrireListeFormes(table, u"", formes);
    EcrireListeCodes(table, codes);
    std::printf("writers   %.3f s  (%zu + %zu bytes)\n", c.tour(), formes.octets, codes.octets);
    return 0;
}
