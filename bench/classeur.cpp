// Time and peak memory of writing a list as a workbook (.xlsx): the table is built first, as
// pelvaro-liste builds it, then the "Formes" and "Statistiques" sheets are written RUNS times
// into a counting sink. Prints the median wall and CPU times, the workbook's size and the peak
// resident memory before and after the writes, then the target line, judged on the CPU time: the
// writes run on one thread, and on a shared machine the wall time counts the others' work too.
// Usage: pelvaro-bench-classeur FILE [RUNS]
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/analyse_texte.h"
#include "analysis/statistiques.h"
#include "analysis/table_vocabulaire.h"
#include "export/classeur.h"

using namespace pelvaro;

namespace {

struct SortieNulle : SortieOctets {
    std::size_t octets = 0;
    void ecrire(std::string_view s) override { octets += s.size(); }
};

double cpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long picKio() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FICHIER [ESSAIS]\n", argv[0]);
        return 2;
    }
    const int essais = argc > 2 ? std::atoi(argv[2]) : 7;
    ListeOccurrences occ;
    AnalyserFichier(argv[1], occ);
    TableVocabulaire table = ConstruireTable(occ);
    TrierFrequences(table);
    const long picAvant = picKio();

    std::vector<double> murs, cpus;
    std::size_t octets = 0;
    for (int i = 0; i < essais; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpu();
        SortieNulle sortie;
        Classeur classeur(u"Référence");
        classeur.ajouterFormes(table);
        classeur.ajouterStatistiques(CalculerStatistiques(table));
        classeur.terminer(sortie);
        murs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        cpus.push_back(cpu() - c0);
        octets = sortie.octets;
    }
    std::sort(murs.begin(), murs.end());
    std::sort(cpus.begin(), cpus.end());
    const double mediane = cpus[cpus.size() / 2];
    std::printf("  %zu rows, workbook %zu bytes, wall %.0f ms (median), peak memory %ld -> %ld KiB (table built -> "
                "after the writes)\n",
                table.nbFormesDifferentes(), octets, murs[murs.size() / 2] * 1000, picAvant, picKio());
    std::printf("%-44s %-34s target %-22s %s\n", "workbook of the list (CPU, median)",
                (std::to_string(static_cast<int>(mediane * 1000)) + " ms").c_str(), "<= 1000 ms",
                mediane <= 1.0 ? "ok" : "MISSED");
    return 0;
}
