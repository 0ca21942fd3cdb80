// Time and peak memory of writing a list as a workbook (.xlsx): the table is built first, as
// pelvaro-liste builds it, then the "Formes" and "Statistiques" sheets are written RUNS times
// into a counting sink. Prints the median wall time, the CPU time of that run, the workbook's
// size and the peak resident memory before and after the writes, then the target line.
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

    std::vector<double> murs;
    std::size_t octets = 0;
    for (int i = 0; i < essais; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        SortieNulle sortie;
        Classeur classeur(u"Référence");
        classeur.ajouterFormes(table);
        classeur.ajouterStatistiques(CalculerStatistiques(table));
        classeur.terminer(sortie);
        murs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        octets = sortie.octets;
    }
    std::sort(murs.begin(), murs.end());
    const double mediane = murs[murs.size() / 2];
    std::printf("  %zu rows, workbook %zu bytes, peak memory %ld -> %ld KiB (table built -> after the writes)\n",
                table.nbFormesDifferentes(), octets, picAvant, picKio());
    std::printf("%-44s %-34s target %-22s %s\n", "workbook of the list (wall, median)",
                (std::to_string(static_cast<int>(mediane * 1000)) + " ms").c_str(), "<= 1000 ms",
                mediane <= 1.0 ? "ok" : "MISSED");
    return 0;
}
