/*
 * Parses glossary text into Glossaire objects in two ways, both through the same line reader and
 * field checks. DepuisTexte is strict, and one bad line throws. ImporterGlossaire is lenient and
 * collects refused lines in a BilanImport. A Glossaire keeps a headword-to-meaning map plus a
 * vector of headwords in first-seen order, which definir and retirer keep in step. Glossaires
 * chains several glossaries and returns the first meaning found; the shipped glossaries beside the
 * lexicon are loaded once per lexicon path into a mutex-guarded cache.
 */
#include "lexique/glossaire.h"

#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "fichiers/echappement.h"
#include "fichiers/erreur_fichier.h"
#include "fichiers/remplacement_fichier.h"
#include "lecture/chargement.h"
#include "lexique/fichier_donnees.h"
#include "lexique/normalisation.h"

namespace pelvaro {
namespace {

const char* const kQuoi = "Glossaire";

// Reasons are checked in this order: empty, then a tab or line break anywhere, then anything
// TexteAEchapper flags; nullptr when none applies.
const char* refusChamp(std::u16string_view texte, const char* vide, const char* tabulation, const char* controle) {
    if (texte.empty()) return vide;
    for (char16_t u : texte)
        if (u == u'\t' || u == u'\n' || u == u'\r') return tabulation;
    // Meanings are printed and written as they are: no control may reach a terminal or a file.
    if (TexteAEchapper(texte)) return controle;
    return nullptr;
}

const char* refusLemme(std::u16string_view lemme) {
    return refusChamp(lemme, "le lemme est vide", "le lemme contient une tabulation ou un saut de ligne",
                      "le lemme contient un caractère de contrôle");
}

bool estEnTete(std::u16string_view ligne) {
    std::u16string bas;
    // Only ASCII capitals are folded (+32, e.g. 'L' to 'l'), so "LEMME\tSens" also counts as the
    // header.
    for (char16_t u : ligne) bas += (u >= u'A' && u <= u'Z') ? static_cast<char16_t>(u + 32) : u;
    return bas == u"lemme\tsens";
}

// Reads one line that is neither empty nor a comment; the reason it is refused, or nullptr.
std::string lireLigne(std::u16string_view ligne, std::u16string& lemme, std::u16string& sens) {
    const std::size_t tab = ligne.find(u'\t');
    if (tab == std::u16string_view::npos || ligne.find(u'\t', tab + 1) != std::u16string_view::npos)
        return "un lemme, une tabulation et un sens sont attendus";
    // The headword is trimmed and put in NFC so lookups and duplicate checks compare one spelling;
    // the meaning is only trimmed.
    lemme = NfcDe(RognerEspaces(ligne.substr(0, tab)));
    if (const char* r = refusLemme(lemme)) return r;
    sens = RognerEspaces(ligne.substr(tab + 1));
    if (const char* r = RefusSens(sens)) return r;
    return {};
}

// Calls f(numero, lemme, sens, raison) for each line but the header, comments and empty lines.
template <class F>
void pourChaqueEntree(std::u16string_view texte, F f) {
    bool premiere = true;
    std::u16string lemme, sens;
    PourChaqueLigne(texte, [&](std::size_t numero, std::u16string_view ligne) {
        // Only the first line handed over can be the header; a header-like line further down is
        // read as an ordinary entry.
        const bool enTete = premiere && estEnTete(RognerEspaces(ligne));
        premiere = false;
        if (enTete) return;
        const std::string raison = lireLigne(ligne, lemme, sens);
        f(numero, lemme, sens, raison);
    });
}

}  // namespace

BilanImport ImporterGlossaire(Glossaire& cible, std::u16string_view texte) {
    BilanImport bilan;
    std::map<std::u16string, std::size_t, std::less<>> ligneDe;
    pourChaqueEntree(texte, [&](std::size_t numero, const std::u16string& lemme, const std::u16string& sens,
                                const std::string& raison) {
        const auto refuser = [&](const std::string& r) {
            bilan.refus.push_back("ligne " + std::to_string(numero) + " : " + r);
        };
        if (!raison.empty()) return refuser(raison);
        // ligneDe tracks the headwords seen in this text: a second line for the same headword is
        // refused even with an identical meaning, citing the first line's number.
        if (const auto [it, nouvelle] = ligneDe.try_emplace(lemme, numero); !nouvelle)
            return refuser("« " + Utf8De(lemme) + " » a déjà un sens à la ligne " + std::to_string(it->second));
        // The counters compare against the target before definir, which trims and normalises again
        // and either appends the headword to the order or replaces its meaning in place.
        const std::u16string* avant = cible.chercher(lemme);
        if (!avant)
            ++bilan.ajoutees;
        else if (*avant == sens)
            ++bilan.inchangees;
        else
            ++bilan.remplacees;
        cible.definir(lemme, sens);
    });
    return bilan;
}

const char* RefusSens(std::u16string_view sens) {
    return refusChamp(sens, "le sens est vide", "le sens contient une tabulation ou un saut de ligne",
                      "le sens contient un caractère de contrôle");
}

Glossaire Glossaire::Lire(const std::string& chemin) {
    return DepuisTexte(ChargerTableUtilisateur(chemin, kQuoi), chemin);
}

Glossaire Glossaire::DepuisTexte(std::u16string_view texte, const std::string& nom) {
    Glossaire glossaire;  // filled aside: a bad line leaves the caller's glossary as it was
    std::map<std::u16string, std::size_t, std::less<>> ligneDe;
    pourChaqueEntree(texte, [&](std::size_t numero, const std::u16string& lemme, const std::u16string& sens,
                                const std::string& raison) {
        auto refuser = [&](const std::string& r) {
            LeverErreurFichier(kQuoi, nom, "ligne " + std::to_string(numero) + ", " + r);
        };
        if (!raison.empty()) refuser(raison);
        // A repeated headword with the same meaning is accepted silently; ligneDe records only the
        // first line, for the message.
        const auto [it, nouvelle] = glossaire.entrees_.try_emplace(lemme, sens);
        if (nouvelle) {
            ligneDe[lemme] = numero;
            glossaire.ordre_.push_back(lemme);
        } else if (it->second != sens) {
            // Which of two meanings the user meant is theirs to say.
            refuser("« " + Utf8De(lemme) + " » a déjà un sens à la ligne " + std::to_string(ligneDe[lemme]));
        }
    });
    return glossaire;
}

const std::u16string* Glossaire::chercher(std::u16string_view lemme) const {
    auto it = entrees_.find(lemme);
    // The exact key is tried first so already-normalised input skips NFC; a decomposed headword
    // matches only on the second find.
    if (it == entrees_.end()) it = entrees_.find(NfcDe(lemme));
    return it == entrees_.end() ? nullptr : &it->second;
}

void Glossaire::definir(std::u16string_view lemme, std::u16string_view sens) {
    const std::u16string l = NfcDe(RognerEspaces(lemme));
    if (const char* r = refusLemme(l)) throw std::invalid_argument(std::string(r) + ".");
    const std::u16string s(RognerEspaces(sens));
    if (const char* r = RefusSens(s)) throw std::invalid_argument(std::string(r) + ".");
    // insert_or_assign reports true only on insertion, so a replaced meaning keeps its headword's
    // place in ordre_.
    if (entrees_.insert_or_assign(l, s).second) ordre_.push_back(l);
}

bool Glossaire::retirer(std::u16string_view lemme) {
    const std::u16string l = NfcDe(RognerEspaces(lemme));
    if (entrees_.erase(l) == 0) return false;
    // ordre_ holds each headword once, so this removes exactly the erased one.
    std::erase(ordre_, l);
    return true;
}

void Glossaire::ecrire(SortieOctets& sortie) const {
    std::string texte = "lemme\tsens\n";
    // Entries follow the map's key order, not ordre_, so saving and rereading a file can reorder
    // its lines.
    for (const auto& [lemme, sens] : entrees_) {
        AjouterUtf8De(texte, lemme);
        texte += '\t';
        AjouterUtf8De(texte, sens);
        texte += '\n';
    }
    sortie.ecrire(texte);
}

void Glossaire::enregistrer(const std::string& chemin) const {
    RemplacerFichier(chemin, [&](SortieOctets& sortie) { ecrire(sortie); });
}

std::u16string SensTrouve::etiquette() const {
    std::u16string s(source);
    if (!langue.empty()) s += u" (" + std::u16string(langue) + u")";
    return s;
}

void Glossaires::ajouter(std::u16string source, std::u16string langue, std::shared_ptr<const Glossaire> glossaire) {
    // A null glossary is dropped, so chercher can dereference every stored source.
    if (glossaire) sources_.push_back({std::move(source), std::move(langue), std::move(glossaire)});
}

SensTrouve Glossaires::chercher(std::u16string_view lemme, std::u16string_view regroupes) const {
    for (const Source& s : sources_) {
        if (const std::u16string* sens = s.glossaire->chercher(lemme)) return {*sens, s.nom, s.langue};
        // With regroupes "a, b": virgule is 1, "a" is looked up and three units are removed, then
        // "b" (virgule npos) empties the rest. Sources are the outer loop, so a grouped headword
        // in an earlier source wins over the headword itself in a later one.
        for (std::u16string_view reste = regroupes; !reste.empty();) {
            const std::size_t virgule = reste.find(u", ");
            const std::u16string_view entree = reste.substr(0, virgule);
            reste.remove_prefix(virgule == std::u16string_view::npos ? reste.size() : virgule + 2);
            if (const std::u16string* sens = s.glossaire->chercher(entree)) return {*sens, s.nom, s.langue};
        }
    }
    // An empty SensTrouve, whose trouve() is false.
    return {};
}

namespace {

struct Fournis {
    std::string chemin;
    std::vector<GlossaireFourni> glossaires;
    std::shared_ptr<const Glossaire> base;
};

std::shared_ptr<const Glossaire> lireFourni(const std::filesystem::path& chemin) {
    std::error_code ec;
    // A failed existence check (ec set) is treated like a missing file.
    if (!std::filesystem::exists(chemin, ec)) return nullptr;
    { const FichierDonnees ordinaire(chemin.string(), "Impossible de lire le glossaire"); }  // no pipe is opened
    return std::make_shared<const Glossaire>(Glossaire::Lire(chemin.string()));
}

std::shared_ptr<const Fournis> fournis(const std::string& cheminLexique) {
    static std::mutex verrou;
    static std::shared_ptr<const Fournis> courant;
    const std::lock_guard<std::mutex> garde(verrou);
    // The cache holds one lexicon path; asking for another rebuilds it and replaces the pointer,
    // while callers holding the old one keep it alive.
    if (!courant || courant->chemin != cheminLexique) {
        auto f = std::make_shared<Fournis>();
        f->chemin = cheminLexique;
        const std::filesystem::path dossier = std::filesystem::path(cheminLexique).parent_path();
        f->base = lireFourni(dossier / "dcc-noyau.tsv");
        // The core vocabulary is both the "dcc" glossary and the base returned by
        // VocabulaireDeBase; without dcc-noyau.tsv the list starts with "dodson".
        if (f->base) f->glossaires.push_back({u"dcc", f->base});
        if (auto dodson = lireFourni(dossier / "dodson-nt.tsv")) f->glossaires.push_back({u"dodson", dodson});
        // courant is assigned only after both reads succeed, so a throwing file leaves the
        // previous cache in place, and lock_guard releases the mutex.
        courant = std::move(f);
    }
    return courant;
}

}  // namespace

std::vector<GlossaireFourni> GlossairesFournis(const std::string& cheminLexique) {
    // Returns a copy of the vector; the Glossaire objects themselves are shared.
    return fournis(cheminLexique)->glossaires;
}

std::shared_ptr<const Glossaire> VocabulaireDeBase(const std::string& cheminLexique) {
    return fournis(cheminLexique)->base;
}

}  // namespace pelvaro
