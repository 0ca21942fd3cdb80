// Time of each phase of a build on one file, as pelvaro-liste runs them: reading and scanning
// (a slice at a time, two threads on a large text), table, the orders, both writers.
// Prints the wall time and the process CPU time (every thread) of each phase in milliseconds.
// Usage: pelvaro-bench-phases FILE
#include <time.h>

#include <chrono>
#include <cstdio>

#include "analysis/analyse_texte.h"
#include "analysis/table_vocabulaire.h"
#include "export/listes.h"

using namespace pelvaro;

namespace {

double cpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Milliseconds since the previous lap, wall and CPU.
class Chrono {
public:
    void tour(const char* phase, const char* detail = "") {
        const auto m = std::chrono::steady_clock::now();
        const double c = cpu();
        std::printf("%-9s wall %8.1f ms  cpu %8.1f ms  %s\n", phase,
                    std::chrono::duration<double, std::milli>(m - mur_).count(), (c - cpu_) * 1e3, detail);
        mur_ = m;
        cpu_ = c;
    }

private:
    std::chrono::steady_clock::time_point mur_ = std::chrono::steady_clock::now();
    double cpu_ = cpu();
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
    char detail[128];
    Chrono c;
    ListeOccurrences occ;
    AnalyserFichier(argv[1], occ);
    std::snprintf(detail, sizeof detail, "(%zu occurrences, %zu forms)", occ.nbOccurrences(), occ.nbFormes());
    c.tour("read+scan", detail);
    TableVocabulaire table = ConstruireTable(occ);
    c.tour("table");
    TrierFrequences(table);
    TrierAlphabetique(table);
    c.tour("orders");
    SortieNulle formes, codes;
    EcrireListeFormes(table, u"", formes);
    EcrireListeCodes(table, codes);
    std::snprintf(detail, sizeof detail, "(%zu + %zu bytes)", formes.octets, codes.octets);
    c.tour("writers", detail);
    return 0;
}
