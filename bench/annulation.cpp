// How long closing the vocabulary window blocks when the build is under way: starts builds of
// one text and destroys the ConstructionListe at many moments across the build (its destructor
// cancels and waits), then prints the worst wait against the 50 ms target.
// Usage: pelvaro-bench-annulation FILE [MOMENTS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "analysis/chargement.h"
#include "ui/vocabulaire/construction_liste.h"

using namespace pelvaro;
using Horloge = std::chrono::steady_clock;

namespace {

double ms(Horloge::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

const char* nomPhase(ConstructionListe::Phase p) {
    switch (p) {
    case ConstructionListe::Phase::Analyse: return "scan";
    case ConstructionListe::Phase::Regroupement: return "grouping";
    case ConstructionListe::Phase::Pret: return "ready";
    default: return "other";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FICHIER [MOMENTS]\n", argv[0]);
        return 2;
    }
    const int moments = argc > 2 ? std::atoi(argv[2]) : 30;
    // Shared with every build (QString is implicitly shared), as the main window shares its text.
    const QString texte = QString::fromStdU16String(ChargerTexteUnicode(argv[1]));

    // One whole build first, for its length.
    auto t0 = Horloge::now();
    {
        ConstructionListe c{texte};
        t0 = Horloge::now();
        while (c.phase() != ConstructionListe::Phase::Pret) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double duree = ms(Horloge::now() - t0);
    std::printf("whole build: %.0f ms; closing at %d moments across it\n", duree, moments);

    std::vector<double> attentes;
    double pire = 0;
    const char* phasePire = "";
    for (int k = 0; k < moments; ++k) {
        auto* c = new ConstructionListe(texte);
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(duree * 1.05 * k / moments));
        const ConstructionListe::Phase phase = c->phase();
        const auto t = Horloge::now();
        delete c;  // what closing the window does
        const double attente = ms(Horloge::now() - t);
        attentes.push_back(attente);
        if (attente > pire) {
            pire = attente;
            phasePire = nomPhase(phase);
        }
    }
    std::sort(attentes.begin(), attentes.end());
    std::printf("wait on closing: median %.1f ms, worst %.1f ms (during %s)\n", attentes[attentes.size() / 2], pire,
                phasePire);
    std::printf("%-44s %-34s target %-22s %s\n", "closing during the build (worst wait)",
                (std::to_string(static_cast<int>(pire + 0.5)) + " ms").c_str(), "<= 50 ms", pire <= 50 ? "ok" : "MISSED");
    return 0;
}
