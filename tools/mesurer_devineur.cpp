// pelvaro-mesurer-devineur: how often the lookup and the guesser give a held-out form the
// headword the lexicon gives it. A random tenth of the rare forms (at most 2 tokens in all) is
// held out; the lexicon and the guesser's rules are built from the other rows; each held-out
// form is then looked up as a text's form would be. Prints the share right per step.
//   pelvaro-mesurer-devineur FORMES-LEMMES.tsv[.zst] [GRAINE]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <unordered_map>

#include "lexique/devineur.h"
#include "lexique/normalisation.h"
#include "tables/proprietes_unicode.h"

using namespace pelvaro;

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "utilisation : pelvaro-mesurer-devineur FORMES-LEMMES [GRAINE]\n";
        return 2;
    }
    try {
        const std::vector<LigneSource> lignes = LireSourceFormesLemmes(LireSourceLexique(argv[1]), argv[1]);
        // Each form's tokens and its answer (heaviest headword, ties in code point order).
        struct Forme {
            std::uint64_t jetons = 0, poids = 0;
            std::u16string lemme;
        };
        std::map<std::u16string, Forme> formes;
        for (const LigneSource& l : lignes) {
            // Forms are keyed after NFC, so rows that write one form in different normalisations
            // add up under one entry.
            Forme& f = formes[NfcDe(l.forme)];
            f.jetons += std::uint64_t{l.manuel} + l.automatique;
            // A manual token weighs as much as 20 automatic ones: 1 manual and 3 automatic tokens
            // give a weight of 23 but only 4 tokens.
            const std::uint64_t p = 20 * std::uint64_t{l.manuel} + l.automatique;
            const std::u16string lemme = NfcDe(l.lemme);
            // An empty lemma marks a form not yet seen, so its first row sets the answer. Later
            // rows replace it only when heavier, or when equally heavy with a lemma earlier in
            // code point order.
            if (f.lemme.empty() || p > f.poids || (p == f.poids && lemme < f.lemme)) {
                f.poids = p;
                f.lemme = lemme;
            }
        }
        // Without GRAINE the seed is 23. Since std::map visits forms in sorted order, one seed
        // holds out the same forms from the same source.
        std::mt19937_64 alea(argc == 3 ? std::stoull(argv[2]) : 23);
        std::bernoulli_distribution dixieme(0.1);
        std::map<std::u16string, std::u16string> tenues;  // form → its headword
        std::size_t rares = 0;
        for (const auto& [forme, f] : formes)
            if (f.jetons <= 2 && (++rares, dixieme(alea))) tenues[forme] = f.lemme;
        std::vector<LigneSource> reste;
        for (const LigneSource& l : lignes)
            if (!tenues.count(NfcDe(l.forme))) reste.push_back(l);

        // The timing covers only building the lexicon and the guesser, not reading the source.
        const auto t0 = std::chrono::steady_clock::now();
        const Lexique lexique = Lexique::Construire(reste);
        const Devineur devineur = Devineur::Construire(reste, &lexique);
        const auto t1 = std::chrono::steady_clock::now();

        static const char* const kEtapes[] = {"(a) exacte",          "(b) minuscule",   "(c) accents",
                                              "(d) élision",         "(e) terminaison", "(e) sans augment",
                                              "(e) dernier recours", "aucun lemme"};
        std::size_t total[8] = {}, justes[8] = {};
        // The guesser's steps by the length of the form's bare key (the last row: 12 letters or
        // more), and on capitalised forms.
        constexpr std::size_t kLongueurs = 13;
        std::size_t parLongueur[kLongueurs][3][2] = {}, capitales[3][2] = {};
        // Each held-out form goes through the lookup first, as a text's form would, and reaches
        // the guesser only when the lookup finds nothing.
        for (const auto& [forme, or_] : tenues) {
            const EntreeLexique e = lexique.chercher(forme);
            std::size_t etape;
            std::u16string lemme;
            if (e.trouvee()) {
                // The lookup's step, counted from 1, becomes its row in kEtapes by subtracting 1.
                // Its answer is the first candidate's lemma.
                etape = static_cast<std::size_t>(e.etape) - 1;
                lemme = std::u16string(e.candidats.front().lemme);
            } else {
                const Devinette d = devineur.deviner(forme, lexique);
                // The guesser's three named steps take rows 4 to 6. Any other outcome is counted
                // under "aucun lemme".
                etape = d.etape == EtapeDevinette::Terminaison      ? 4
                        : d.etape == EtapeDevinette::Augment        ? 5
                        : d.etape == EtapeDevinette::DernierRecours ? 6
                                                                    : 7;
                lemme = d.lemme;
            }
            ++total[etape];
            if (lemme == or_) ++justes[etape];
            // Only forms the guesser answered enter the per-length and capital tables, with etape
            // - 4 giving their column, 0 to 2.
            if (etape >= 4 && etape < 7) {
                // A bare key of 15 letters is counted in row 12, the last.
                const std::size_t l = std::min(CleNue(forme).size(), kLongueurs - 1);
                ++parLongueur[l][etape - 4][0];
                // The comparison adds 1 when the guess is right and 0 otherwise. Index 0 counts
                // forms and index 1 counts right answers.
                parLongueur[l][etape - 4][1] += lemme == or_;
                std::size_t i = 0;
                // Only the form's first code point is tested for a capital.
                if (EstCapitaleUnicode(PointSuivant(forme, i))) {
                    ++capitales[etape - 4][0];
                    capitales[etape - 4][1] += lemme == or_;
                }
            }
        }
        const auto t2 = std::chrono::steady_clock::now();
        std::printf("%zu formes rares, %zu tenues à l'écart (graine %s) ; construction %.1f s, recherche %.1f s\n",
                    rares, tenues.size(), argc == 3 ? argv[2] : "23", std::chrono::duration<double>(t1 - t0).count(),
                    std::chrono::duration<double>(t2 - t1).count());
        std::size_t t = 0, j = 0, tDev = 0, jDev = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            // Each row shows its share of all held-out forms and, when it is not empty, the share
            // of its answers that are right. An empty row shows 0.00.
            std::printf("%-22s %7zu formes  %6.2f %% du total  justes %6.2f %%\n", kEtapes[i], total[i],
                        100.0 * static_cast<double>(total[i]) / static_cast<double>(tenues.size()),
                        total[i] ? 100.0 * static_cast<double>(justes[i]) / static_cast<double>(total[i]) : 0.0);
            t += total[i];
            j += justes[i];
            if (i >= 4 && i < 7) {
                tDev += total[i];
                jDev += justes[i];
            }
        }
        // The guesser's subtotal sums rows 4 to 6 only; "ensemble" below sums all eight rows.
        std::printf("%-22s %7zu formes  justes %6.2f %%\n", "devineur (e)", tDev,
                    tDev ? 100.0 * static_cast<double>(jDev) / static_cast<double>(tDev) : 0.0);
        std::printf("%-22s %7zu formes  justes %6.2f %%\n", "ensemble", t,
                    t ? 100.0 * static_cast<double>(j) / static_cast<double>(t) : 0.0);
        // Gives the percentage right in a [forms, right] pair, or 0 when there are no forms.
        auto part = [](const std::size_t(&c)[2]) {
            return c[0] ? 100.0 * static_cast<double>(c[1]) / static_cast<double>(c[0]) : 0.0;
        };
        std::printf(
            "\ndevineur par longueur de la clé nue (formes, justes %%) : terminaison, sans augment, dernier recours\n");
        // Row 12 is labelled "12+" because it also holds longer keys.
        for (std::size_t l = 1; l < kLongueurs; ++l) {
            const auto& p = parLongueur[l];
            const std::size_t n = p[0][0] + p[1][0] + p[2][0], j = p[0][1] + p[1][1] + p[2][1];
            std::printf("%2zu%s %6zu %6.2f   %6zu %6.2f   %6zu %6.2f   ensemble %6zu %6.2f\n", l,
                        l + 1 == kLongueurs ? "+" : " ", p[0][0], part(p[0]), p[1][0], part(p[1]), p[2][0], part(p[2]),
                        n, n ? 100.0 * static_cast<double>(j) / static_cast<double>(n) : 0.0);
        }
        std::printf("capitales  %6zu %6.2f   %6zu %6.2f   %6zu %6.2f\n", capitales[0][0], part(capitales[0]),
                    capitales[1][0], part(capitales[1]), capitales[2][0], part(capitales[2]));
    } catch (const std::exception& e) {
        std::cerr << "pelvaro-mesurer-devineur : " << e.what() << '\n';
        return 1;
    }
    return 0;
}
