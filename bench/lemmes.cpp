// The lemma list's costs: loading the shipped lexicon (time and memory), then the lemma list of a
// text against its form list in the same run, both as pelvaro-liste makes them (the lemma list
// pays for the form list, the lexicon's load and the grouping).
// Usage: pelvaro-bench-lemmes LEXIQUE FICHIER [RUNS]
// Prints one line per target, ending in "ok" or "MISSED".
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "analysis/analyse_texte.h"
#include "analysis/table_vocabulaire.h"
#include "lexique/devineur.h"
#include "lexique/lemmatiseur.h"
#include "lexique/lexique.h"
#include "lexique/table_lemmes.h"

using namespace pelvaro;

namespace {

double cpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double maintenant() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A field of /proc/self/status in kB (VmRSS, VmHWM).
long statutKo(const char* champ) {
    std::ifstream f("/proc/self/status");
    std::string ligne;
    while (std::getline(f, ligne))
        if (ligne.rfind(champ, 0) == 0) return std::atol(ligne.c_str() + std::string(champ).size() + 1);
    return -1;
}

double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void cible(const char* quoi, const std::string& mesure, const char* objectif, bool ok) {
    std::printf("%-44s %-34s target %-22s %s\n", quoi, mesure.c_str(), objectif, ok ? "ok" : "MISSED");
}

std::string format(const char* f, double a, double b = 0, double c = 0) {
    char s[128];
    std::snprintf(s, sizeof s, f, a, b, c);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s LEXIQUE FICHIER [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;

    // Memory first, in a process that has loaded nothing yet: the peak the load adds, and what
    // the loaded lexicon keeps.
    const long rssAvant = statutKo("VmRSS");
    auto tas = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;  // small blocks and mapped ones
    };
    const std::size_t tasAvant = tas();
    std::vector<double> chargements, chargementsCpu;
    double t = maintenant(), tc = cpu();
    auto lexique = std::make_shared<const Lexique>(Lexique::Charger(argv[1]));
    chargements.push_back(maintenant() - t);
    chargementsCpu.push_back(cpu() - tc);
    const double picMo = static_cast<double>(statutKo("VmHWM") - rssAvant) / 1024.0;
    const double gardeMo = static_cast<double>(tas() - tasAvant) / (1024.0 * 1024.0);
    for (int i = 1; i < runs; ++i) {
        t = maintenant();
        tc = cpu();
        const Lexique l = Lexique::Charger(argv[1]);
        chargements.push_back(maintenant() - t);
        chargementsCpu.push_back(cpu() - tc);
    }
    std::printf("lexicon: %zu forms, %zu headwords\n", lexique->nbFormes(), lexique->nbLemmes());
    // CPU time decides: wall time on a shared machine measures the neighbours too.
    const double charge = mediane(chargementsCpu);
    cible("lexicon load (median CPU)", format("%.1f ms (wall %.1f ms)", charge, mediane(chargements)), "<= 50 ms",
          charge <= 50);
    cible("lexicon load memory (peak RSS added)", format("%.1f MB (%.1f MB kept)", picMo, gardeMo), "<= 40 MB",
          picMo <= 40);
    // With the guesser's rules and the groups beside it, as the programs load it.
    std::vector<double> complets;
    for (int i = 0; i < runs; ++i) {
        tc = cpu();
        Lexique l = Lexique::Charger(argv[1]);
        ChargerCompagnons(l, argv[1]);
        complets.push_back(cpu() - tc);
    }
    const double complet = mediane(complets);
    std::vector<double> devineurs;
    for (int i = 0; i < runs && std::ifstream(CheminDevineur(argv[1])).good(); ++i) {
        tc = cpu();
        const Devineur d = Devineur::Charger(CheminDevineur(argv[1]));
        devineurs.push_back(cpu() - tc);
    }
    cible("lexicon + guesser + groups load (CPU)", format("%.1f ms (guesser alone %.1f ms)", complet, devineurs.empty() ? 0.0 : mediane(devineurs)),
          "<= 50 ms", complet <= 50);

    // The lemma list against the form list, alternately, in the same run.
    std::vector<double> formes, lemmes, formesCpu, lemmesCpu, groupement;
    std::size_t nbFormes = 0, nbLemmes = 0, nbInconnus = 0, nbDevines = 0;
    for (int i = 0; i < runs; ++i) {
        t = maintenant();
        tc = cpu();
        {
            ListeOccurrences occ;
            AnalyserFichier(argv[2], occ);
            TableVocabulaire table = ConstruireTable(occ);
            nbFormes = table.nbFormesDifferentes();
        }
        formes.push_back(maintenant() - t);
        formesCpu.push_back(cpu() - tc);
        t = maintenant();
        tc = cpu();
        {
            // As pelvaro-liste does: the lexicon loads on another thread once the text is read,
            // while the form table is built.
            ListeOccurrences occ;
            AnalyserFichier(argv[2], occ);
            auto livre = std::async(std::launch::async, [&] {
                Lexique lx = Lexique::Charger(argv[1]);
                ChargerCompagnons(lx, argv[1]);
                return std::make_shared<const Lexique>(std::move(lx));
            });
            TableVocabulaire table = ConstruireTable(occ);
            const Lemmatiseur lem(livre.get());  // guesser and groups loaded with it, as in pelvaro-liste
            const double g = cpu();
            TableLemmes tl = ConstruireTableLemmes(table, lem);
            groupement.push_back(cpu() - g);
            nbLemmes = tl.nbLemmes();
            nbInconnus = tl.nbInconnus();
            nbDevines = 0;
            for (std::size_t r = 0; r < tl.nbLignes(); ++r) nbDevines += tl.statut(r) == StatutLemme::Devine;
        }
        lemmes.push_back(maintenant() - t);
        lemmesCpu.push_back(cpu() - tc);
    }
    // The wait a user sees decides (the lexicon's load and half the lookups run beside the
    // rest); the quickest run of each is the one the neighbours disturbed least.
    const double f = *std::min_element(formes.begin(), formes.end()), l = *std::min_element(lemmes.begin(), lemmes.end());
    std::printf("text: %zu distinct forms -> %zu headwords (%zu guessed) + %zu unknown forms; grouping %.1f ms CPU\n",
                nbFormes, nbLemmes, nbDevines, nbInconnus, mediane(groupement));
    std::printf("median wall %.0f / %.0f ms, median CPU %.0f / %.0f ms (lemma list / form list)\n", mediane(lemmes),
                mediane(formes), mediane(lemmesCpu), mediane(formesCpu));
    cible("lemma list / form list (same text, best wall)", format("%.0f / %.0f ms = %.2fx", l, f, l / f), "<= 1.2x",
          l <= 1.2 * f);
    return 0;
}
