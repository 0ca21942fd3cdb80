// The core's entry points for the page's Worker (and for node): a small C interface over one
// session (one text, its table). Texts are read from the Worker's file system, where the page's
// File is mounted, a slice at a time as pelvaro-liste reads them. Results are handed back as a
// pointer and a length (pv_taille) into a buffer that lives until the next call.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "analysis/analyse_texte.h"
#include "analysis/chargement.h"
#include "analysis/composition.h"
#include "analysis/concordance.h"
#include "analysis/motifs.h"
#include "analysis/statistiques.h"
#include "analysis/table_vocabulaire.h"
#include "export/listes.h"
#include "fichiers/erreur_fichier.h"
#include "fichiers/sortie_octets.h"
#include "lexique/lemmatiseur.h"
#include "lexique/lexique.h"
#include "lexique/normalisation.h"
#include "lexique/table_lemmes.h"

using namespace pelvaro;

// The page's progress bar: the share of the work done, 0 to 1.
EM_JS(void, pv_signaler_avancement, (double part), {
    if (Module["avancement"]) Module["avancement"](part);
});

namespace {

struct Session {
    std::string chemin;
    std::unique_ptr<TableVocabulaire> table;
    std::unique_ptr<TableLemmes> lemmes;  // built when the page first asks for it
};
Session session;
// The shipped lexicon with its guesser and groups, loaded once the page asks for lemmas.
std::unique_ptr<Lemmatiseur> lemmatiseur;
std::string resultat;  // bytes handed back by the last call
std::string erreur;
bool memoireEpuisee = false;  // the last failure was memory running out
// The warnings of the text read last, as pelvaro-liste prints them, one a line (UTF-8).
std::string avertissements;

// Larger slices than the desktop's: each read of the page's File crosses into JavaScript
// (FileReaderSync), which costs far more than the cache misses of a larger slice.
constexpr std::size_t kUnitesParTranche = std::size_t{1} << 20;

// Share of the work: the scan takes most of it, the grouping the rest.
constexpr double kPartLecture = 0.8;

class Avancement : public RecepteurTranches, public ObservateurProgression {
public:
    explicit Avancement(AnalyseTranches& analyse) : analyse_(analyse) {}
    void annoncer(std::size_t unites) override {
        total_ = unites;
        analyse_.annoncer(unites);
    }
    void tranche(char16_t* unites, std::size_t nombre) override {
        analyse_.tranche(unites, nombre);
        lues_ += nombre;
        if (total_ > 0) pv_signaler_avancement(kPartLecture * std::min(1.0, double(lues_) / double(total_)));
    }
    void avertir(const std::string& raison) override { analyse_.avertir(raison); }
    void pourcentage(double valeur) override {
        if (valeur - dernier_ >= 5 || valeur >= 100) {
            dernier_ = valeur;
            pv_signaler_avancement(kPartLecture + (1 - kPartLecture) * valeur / 100);
        }
    }

private:
    AnalyseTranches& analyse_;
    std::size_t total_ = 0, lues_ = 0;
    double dernier_ = -100;
};

std::u16string_view vue(const char16_t* p, std::uint32_t n) { return {p, n}; }

// Runs `f`, keeping the French message of a failure; returns 0 on success, 1 on failure.
template <class F>
int proteger(F&& f) {
    memoireEpuisee = false;
    try {
        f();
        return 0;
    } catch (const ErreurFichier& e) {
        erreur = e.what();
        memoireEpuisee = erreur == MessageMemoireInsuffisante(e.chemin());
    } catch (const std::bad_alloc&) {
        erreur = "Mémoire insuffisante pour ce texte.";
        memoireEpuisee = true;
    } catch (const std::exception& e) {
        erreur = std::string("Erreur inattendue : ") + e.what();
    }
    return 1;
}

void ajouter32(std::string& s, std::uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* pv_erreur() { return erreur.c_str(); }
// 1 when the last failure was memory running out (the page then starts the core afresh).
EMSCRIPTEN_KEEPALIVE int pv_memoire_epuisee() { return memoireEpuisee ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE const char* pv_avertissements() { return avertissements.c_str(); }
EMSCRIPTEN_KEEPALIVE std::uint32_t pv_taille() { return static_cast<std::uint32_t>(resultat.size()); }
EMSCRIPTEN_KEEPALIVE const char* pv_resultat() { return resultat.data(); }

// Reads the text at `chemin`, builds its list in the alphabetical order.
EMSCRIPTEN_KEEPALIVE int pv_analyser(const char* chemin) {
    session = Session{};
    resultat.clear();
    resultat.shrink_to_fit();
    avertissements.clear();
    return proteger([&] {
        ListeOccurrences occurrences;
        {
            AnalyseTranches analyse(occurrences);
            Avancement avancement(analyse);
            LireParTranches(chemin, avancement, kUnitesParTranche);
            // Named as the user chose it, not by the folder the page mounts it in.
            const std::string nom(chemin);
            for (const std::string& raison : analyse.finirTexte())
                avertissements += MessageAvertissement(nom.substr(nom.rfind('/') + 1), raison) + '\n';
            analyse.terminer();
            session.table = std::make_unique<TableVocabulaire>(ConstruireTable(occurrences, &avancement));
        }
        session.chemin = chemin;
    });
}

EMSCRIPTEN_KEEPALIVE double pv_nb_occurrences() { return session.table ? double(session.table->nbOccurrences()) : 0; }
EMSCRIPTEN_KEEPALIVE std::uint32_t pv_nb_formes() {
    return session.table ? static_cast<std::uint32_t>(session.table->nbFormesDifferentes()) : 0;
}

// 0 alphabetical, 1 frequencies, 2 a tergo.
EMSCRIPTEN_KEEPALIVE int pv_trier(int ordre) {
    if (!session.table) return 1;
    return proteger([&] {
        if (ordre == 1)
            TrierFrequences(*session.table);
        else if (ordre == 2)
            TrierATergo(*session.table);
        else
            TrierAlphabetique(*session.table);
        // The lemma list follows the order of the forms, as pelvaro-liste's does.
        if (session.lemmes) session.lemmes->trier(session.table->ordreTri());
    });
}

// The rows in the current order, laid out for the page to read without a loop: numero of each
// row, count of each row, start of each row's form in the units (one more for the end), all as
// 32-bit words, then the forms' units end to end.
EMSCRIPTEN_KEEPALIVE const char* pv_lignes() {
    resultat.clear();
    if (!session.table) return resultat.data();
    const TableVocabulaire& t = *session.table;
    const std::size_t n = t.nbFormesDifferentes();
    resultat.resize(4 * (3 * n + 1));
    auto* mots = reinterpret_cast<std::uint32_t*>(resultat.data());
    std::uint32_t debut = 0;
    for (std::size_t l = 1; l <= n; ++l) {
        mots[l - 1] = t.numero(l);
        mots[n + l - 1] = t.nbAttestations(l);
        mots[2 * n + l - 1] = debut;
        debut += static_cast<std::uint32_t>(t.forme(l).size());
    }
    mots[3 * n] = debut;
    resultat.reserve(resultat.size() + 2 * std::size_t{debut});
    for (std::size_t l = 1; l <= n; ++l) {
        const std::u16string_view f = t.forme(l);
        resultat.append(reinterpret_cast<const char*>(f.data()), 2 * f.size());
    }
    return resultat.data();
}

// The word-form list file, exactly as pelvaro-liste --formes writes it.
EMSCRIPTEN_KEEPALIVE const char* pv_fichier_formes(const char16_t* reference, std::uint32_t longueur) {
    resultat.clear();
    if (!session.table) return nullptr;
    if (proteger([&] {
            SortieMemoire sortie;
            EcrireListeFormes(*session.table, vue(reference, longueur), sortie);
            resultat = std::move(sortie.contenu);
        }) != 0)
        return nullptr;
    return resultat.data();
}

// The display-code list file, exactly as pelvaro-liste --codes writes it.
EMSCRIPTEN_KEEPALIVE const char* pv_fichier_codes() {
    resultat.clear();
    if (!session.table) return nullptr;
    if (proteger([&] {
            SortieMemoire sortie;
            EcrireListeCodes(*session.table, sortie);
            resultat = std::move(sortie.contenu);
        }) != 0)
        return nullptr;
    return resultat.data();
}

// Why the pattern (its units, and its text in UTF-8 to quote) is refused, as pelvaro-liste says;
// an empty string for a valid pattern.
EMSCRIPTEN_KEEPALIVE const char* pv_motif_refuse(const char16_t* motif, std::uint32_t longueur, const char* affiche,
                                                 int exacte) {
    const Motif m = CompilerMotif(vue(motif, longueur), exacte != 0);
    erreur = MotifRefuse(vue(motif, longueur), affiche, m).value_or("");
    return erreur.c_str();
}

// The rows (1-based, current order) whose form matches the pattern, as 32-bit words; then the
// number of occurrences they hold, as a double. Returns -1 for a pattern with nothing to match.
EMSCRIPTEN_KEEPALIVE int pv_rechercher(const char16_t* motif, std::uint32_t longueur, int exacte) {
    resultat.clear();
    if (!session.table) return -1;
    const Motif m = CompilerMotif(vue(motif, longueur), exacte != 0);
    if (m.estVide()) return -1;
    const TableVocabulaire& t = *session.table;
    double attestations = 0;
    for (std::size_t l = 1; l <= t.nbFormesDifferentes(); ++l) {
        if (!m.correspond(t.forme(l))) continue;
        ajouter32(resultat, static_cast<std::uint32_t>(l));
        attestations += t.nbAttestations(l);
    }
    const int nombre = static_cast<int>(resultat.size() / 4);
    resultat.append(reinterpret_cast<const char*>(&attestations), sizeof attestations);
    return nombre;
}

// The concordance of a pattern over the text, as UTF-16 lines "line TAB before TAB form TAB
// after LF"; returns the number of lines, -1 for an empty pattern, -2 on failure (pv_erreur).
EMSCRIPTEN_KEEPALIVE int pv_concordance(const char16_t* motif, std::uint32_t longueur, int exacte,
                                        std::uint32_t largeur, std::uint32_t maximum) {
    resultat.clear();
    if (!session.table) return -2;
    const Motif m = CompilerMotif(vue(motif, longueur), exacte != 0);
    if (m.estVide()) return -1;
    int nombre = 0;
    std::u16string lignes;
    const int r = proteger([&] {
        TexteCharge texte;
        ChargerTexteUnicode(session.chemin, texte);
        std::u16string debordement;
        const std::u16string_view unites = ComposerSurPlace(texte.donnees(), texte.vue().size(), debordement);
        ParcourirPassages(unites, m, [&](const PassageConcordance& p) {
            ++nombre;
            if (static_cast<std::uint32_t>(nombre) > maximum) return;
            const LigneConcordance l = LigneDe(u"", unites, p, largeur);
            for (char c : std::to_string(l.ligne)) lignes.push_back(static_cast<char16_t>(c));
            lignes += u'\t';
            lignes += l.avant;
            lignes += u'\t';
            lignes += l.forme;
            lignes += u'\t';
            lignes += l.apres;
            lignes += u'\n';
        });
    });
    if (r != 0) return -2;
    resultat.assign(reinterpret_cast<const char*>(lignes.data()), 2 * lignes.size());
    return nombre;
}

// The statistics: TexteStatistiques's lines (UTF-8), a NUL, then the commonest forms as
// "form TAB count TAB share" lines (UTF-8), a NUL; at the next multiple of 4 the number of
// rank-frequency steps and the steps as 32-bit words (first rank, last rank, frequency); at the
// next multiple of 8 the slope and the intercept as doubles (NaN where there is none).
EMSCRIPTEN_KEEPALIVE const char* pv_statistiques() {
    resultat.clear();
    if (!session.table) return nullptr;
    if (proteger([&] {
            const Statistiques s = CalculerStatistiques(*session.table);
            resultat = TexteStatistiques(s);
            resultat += '\0';
            for (const FormeFrequente& f : s.plusFrequentes) {
                resultat += Utf8De(f.forme);
                resultat += '\t' + std::to_string(f.nbAttestations) + '\t';
                char part[32];
                std::snprintf(part, sizeof part, "%.2f", f.part);
                resultat += part;
                resultat += '\n';
            }
            resultat += '\0';
            while (resultat.size() % 4 != 0) resultat += '\0';
            ajouter32(resultat, static_cast<std::uint32_t>(s.courbe.size()));
            for (const PalierRangs& p : s.courbe) {
                ajouter32(resultat, static_cast<std::uint32_t>(p.premierRang));
                ajouter32(resultat, static_cast<std::uint32_t>(p.dernierRang));
                ajouter32(resultat, p.frequence);
            }
            while (resultat.size() % 8 != 0) resultat += '\0';
            const double rien = __builtin_nan("");
            const double pente = s.pente.value_or(rien), origine = s.ordonneeOrigine.value_or(rien);
            resultat.append(reinterpret_cast<const char*>(&pente), 8);
            resultat.append(reinterpret_cast<const char*>(&origine), 8);
        }) != 0)
        return nullptr;
    return resultat.data();
}

// Loads the lexicon at `chemin`, with the guesser's rules and the groups beside it, as the
// desktop does (grouping on, no personal lexicon). 0 on success, 1 on failure (pv_erreur).
EMSCRIPTEN_KEEPALIVE int pv_charger_lexique(const char* chemin) {
    if (lemmatiseur) return 0;
    return proteger([&] {
        auto l = std::make_unique<Lemmatiseur>(LexiquePartage(chemin));
        l->definirRegroupement(true);
        lemmatiseur = std::move(l);
    });
}

// The lemma list of the text in the current order, built at the first call after the text
// was read (once the lexicon is loaded): UTF-16 lines "headword TAB count TAB forms TAB status
// TAB list TAB grouped LF", the rows of pelvaro-liste --lemmes. Returns the number of rows, -1
// on failure (pv_erreur).
EMSCRIPTEN_KEEPALIVE int pv_lemmes() {
    resultat.clear();
    if (!session.table || !lemmatiseur) return -1;
    std::u16string lignes;
    const int r = proteger([&] {
        if (!session.lemmes) {
            TableLemmes t = ConstruireTableLemmes(*session.table, *lemmatiseur);
            t.trier(session.table->ordreTri());
            t.masquer(MotsConnus{});
            session.lemmes = std::make_unique<TableLemmes>(std::move(t));
        }
        const TableLemmes& t = *session.lemmes;
        for (std::size_t l = 0; l < t.nbLignes(); ++l) {
            lignes += t.lemme(l);
            lignes += u'\t';
            for (char c : std::to_string(t.nbAttestations(l))) lignes += static_cast<char16_t>(c);
            lignes += u'\t';
            for (char c : std::to_string(t.nbFormes(l))) lignes += static_cast<char16_t>(c);
            lignes += u'\t';
            lignes += TexteStatut(t.statut(l));
            lignes += u'\t';
            lignes += t.listeFormes(l);
            lignes += u'\t';
            lignes += t.regroupes(l);
            lignes += u'\n';
        }
    });
    if (r != 0) return -1;
    resultat.assign(reinterpret_cast<const char*>(lignes.data()), 2 * lignes.size());
    return static_cast<int>(session.lemmes->nbLignes());
}

// The lemma list file, exactly as pelvaro-liste --enregistrer-lemmes writes it (after pv_lemmes).
EMSCRIPTEN_KEEPALIVE const char* pv_fichier_lemmes(const char16_t* reference, std::uint32_t longueur) {
    resultat.clear();
    if (!session.lemmes) return nullptr;
    if (proteger([&] {
            SortieMemoire sortie;
            EcrireListeLemmes(*session.lemmes, vue(reference, longueur), sortie);
            resultat = std::move(sortie.contenu);
        }) != 0)
        return nullptr;
    return resultat.data();
}

// Memory the module holds, in bytes (the wasm heap only grows).
EMSCRIPTEN_KEEPALIVE double pv_memoire() { return double(__builtin_wasm_memory_size(0)) * 65536; }

}  // extern "C"
