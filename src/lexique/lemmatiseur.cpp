/*
 * Turns word forms into lemmas with a status. It tries in order the user's personal lexicon, the
 * lexicon's weighted candidates and then the lexicon's guesser, and can afterwards replace the
 * lemma through the groupings. LexiquePersonnel parses and saves a form-to-lemma table with strict
 * line rules, keyed by the program's NFC spelling of a single word. choisir is a lighter path that
 * returns only status and lemma and tries the form unnormalised first. MotsConnus collects NFC
 * lemmas from user files or from the lexicon's most frequent ranks.
 */
#include "lexique/lemmatiseur.h"

#include <stdexcept>

#include "analysis/chargement.h"
#include "analysis/composition.h"
#include "analysis/occurrences.h"
#include "fichiers/echappement.h"
#include "fichiers/erreur_fichier.h"
#include "fichiers/remplacement_fichier.h"
#include "lexique/normalisation.h"

namespace pelvaro {
namespace {

// The program's form of a word typed by the user (δ’ → δ, decomposed letters composed), in NFC;
// empty when the text is not exactly one word.
std::u16string formeDuMot(std::u16string_view mot) {
    // Composition comes before TrouverFormes; a blank or two-word entry gives zero or two forms
    // and so an empty result.
    const std::u16string compose = ComposerLettres(RognerEspaces(mot));
    std::vector<FormeTrouvee> formes;
    TrouverFormes(compose, formes);
    if (formes.size() != 1) return {};
    // Only the span the segmenter reports is kept, then put in NFC.
    return NfcDe(std::u16string_view(compose).substr(formes[0].debut, formes[0].longueur));
}

// The reason a headword is refused, or nullptr.
const char* refusLemme(std::u16string_view lemme) {
    if (lemme.empty()) return "le lemme est vide";
    for (char16_t u : lemme)
        if (u == u'\t' || u == u'\n' || u == u'\r') return "le lemme contient une tabulation ou un saut de ligne";
    // A headword is printed as it is: no control may reach a terminal or a file through it.
    if (TexteAEchapper(lemme)) return "le lemme contient un caractère de contrôle";
    return nullptr;
}

bool estEnTete(std::u16string_view ligne) {
    std::u16string bas;
    // Only ASCII capitals are folded, so "Forme\tLemme" is also taken as the header.
    for (char16_t u : ligne) bas += (u >= u'A' && u <= u'Z') ? static_cast<char16_t>(u + 32) : u;
    return bas == u"forme\tlemme";
}

}  // namespace

// Must stay in step with TexteStatutUtf8 below; any other value, Inconnu included, reads
// "inconnu".
std::u16string_view TexteStatut(StatutLemme statut) {
    switch (statut) {
    case StatutLemme::Sur: return u"sûr";
    case StatutLemme::Ambigu: return u"ambigu";
    case StatutLemme::Personnel: return u"personnel";
    case StatutLemme::Devine: return u"deviné";
    default: return u"inconnu";
    }
}

std::string_view TexteStatutUtf8(StatutLemme statut) {
    switch (statut) {
    case StatutLemme::Sur: return "sûr";
    case StatutLemme::Ambigu: return "ambigu";
    case StatutLemme::Personnel: return "personnel";
    case StatutLemme::Devine: return "deviné";
    default: return "inconnu";
    }
}

LexiquePersonnel LexiquePersonnel::Lire(const std::string& chemin) {
    return DepuisTexte(ChargerTableUtilisateur(chemin, "Lexique personnel"), chemin);
}

LexiquePersonnel LexiquePersonnel::DepuisTexte(std::u16string_view texte, const std::string& nom) {
    LexiquePersonnel lexique;  // filled aside: a bad line leaves the caller's lexicon as it was
    std::map<std::u16string, std::size_t, std::less<>> ligneDe;  // where each form was given
    bool premiere = true;
    PourChaqueLigne(texte, [&](std::size_t numero, std::u16string_view ligne) {
        auto refuser = [&](const std::string& raison) {
            LeverErreurFichier("Lexique personnel", nom, "ligne " + std::to_string(numero) + ", " + raison);
        };
        // Only the first line offered by PourChaqueLigne may be the header.
        const bool enTete = premiere && estEnTete(RognerEspaces(ligne));
        premiere = false;
        if (enTete) return;
        const std::size_t tab = ligne.find(u'\t');
        if (tab == std::u16string_view::npos || ligne.find(u'\t', tab + 1) != std::u16string_view::npos)
            refuser("une forme, une tabulation et un lemme sont attendus");
        // The key is the segmented NFC word, so it matches what a lookup from text will produce.
        const std::u16string forme = formeDuMot(ligne.substr(0, tab));
        if (forme.empty()) refuser("« " + Utf8De(RognerEspaces(ligne.substr(0, tab))) + " » n'est pas un mot grec seul");
        const std::u16string lemme = NfcDe(RognerEspaces(ligne.substr(tab + 1)));
        if (const char* r = refusLemme(lemme)) refuser(r);
        // A form repeated with the same lemma is accepted; a different lemma throws, naming the
        // line where the first was given.
        const auto [it, nouvelle] = lexique.entrees_.try_emplace(forme, lemme);
        if (nouvelle) {
            ligneDe[forme] = numero;
        } else if (it->second != lemme) {
            // Which of two lemmas the user meant is theirs to say.
            refuser("« " + Utf8De(forme) + " » a déjà le lemme « " + Utf8De(it->second) + " » à la ligne " +
                    std::to_string(ligneDe[forme]));
        }
    });
    return lexique;
}

const std::u16string* LexiquePersonnel::chercher(std::u16string_view forme) const {
    // The key is NFC, so any normalisation of the same form finds it; unlike Glossaire::chercher
    // there is no exact-match shortcut.
    const auto it = entrees_.find(NfcDe(forme));
    return it == entrees_.end() ? nullptr : &it->second;
}

void LexiquePersonnel::definir(std::u16string_view forme, std::u16string_view lemme) {
    const std::u16string f = formeDuMot(forme);
    if (f.empty()) throw std::invalid_argument("« " + Utf8De(RognerEspaces(forme)) + " » n'est pas un mot grec seul.");
    const std::u16string l = NfcDe(RognerEspaces(lemme));
    if (const char* r = refusLemme(l)) throw std::invalid_argument(std::string(r) + ".");
    // operator[] either adds the form or replaces its lemma.
    entrees_[f] = l;
}

bool LexiquePersonnel::retirer(std::u16string_view forme) {
    const std::u16string f = formeDuMot(forme);
    // When the input is not a single word, its plain NFC spelling is tried as the key instead.
    return entrees_.erase(f.empty() ? NfcDe(forme) : f) > 0;
}

void LexiquePersonnel::ecrire(SortieOctets& sortie) const {
    std::string texte = "forme\tlemme\n";
    // Map key order, so a saved file comes out sorted whatever order it was read in.
    for (const auto& [forme, lemme] : entrees_) texte += Utf8De(forme) + '\t' + Utf8De(lemme) + '\n';
    sortie.ecrire(texte);
}

void LexiquePersonnel::enregistrer(const std::string& chemin) const {
    RemplacerFichier(chemin, [&](SortieOctets& sortie) { ecrire(sortie); });
}

Lemmatiseur::Lemmatiseur(std::shared_ptr<const Lexique> lexique, LexiquePersonnel personnel)
    : lexique_(std::move(lexique)), personnel_(std::move(personnel)) {
    // Without a lexicon there is no guesser or groupings, and lemmatiser can only use the personal
    // lexicon.
    if (lexique_) {
        devineur_ = lexique_->devineur();
        regroupements_ = lexique_->regroupements();
    }
}

void Lemmatiseur::ajouterRegroupements(const std::string& chemin) {
    // The file is read on top of the current groupings (or an empty set) into a new shared object,
    // so any other holder of the previous pointer keeps the old groupings.
    regroupements_ = std::make_shared<const Regroupements>(Regroupements::Lire(chemin, regroupements_ ? *regroupements_ : Regroupements{}));
}

Lemmatisation Lemmatiseur::lemmatiser(std::u16string_view forme) const {
    Lemmatisation r;
    const std::u16string f = NfcDe(forme);
    EntreeLexique entree;
    if (lexique_) entree = lexique_->chercher(f);
    // Candidates and the lexicon's lookup step are kept even when the personal lexicon decides the
    // lemma.
    r.candidats = std::move(entree.candidats);
    r.etape = entree.etape;
    if (const std::u16string* lemme = personnel_.chercher(f)) {
        r.lemme = *lemme;
        r.statut = StatutLemme::Personnel;
        r.etape = EtapeRecherche::Personnelle;
    } else if (!r.candidats.empty()) {
        std::uint64_t total = 0;
        for (const Candidat& c : r.candidats) total += c.poids;
        r.lemme = r.candidats.front().lemme;
        // The first candidate is sure when it carries at least 90% of the total weight, computed
        // in 64 bits so 10×poids cannot overflow. Weights 9 and 1 give 90 ≥ 90, which is sure;
        // weights 8 and 2 give 80 < 90, which is ambiguous.
        r.statut = 10 * std::uint64_t{r.candidats.front().poids} >= 9 * total ? StatutLemme::Sur : StatutLemme::Ambigu;
    } else if (devineur_ && lexique_) {
        Devinette d = devineur_->deviner(f, *lexique_);
        if (d.trouvee()) {
            r.lemme = std::move(d.lemme);
            r.statut = StatutLemme::Devine;
            r.etape = EtapeRecherche::Devinee;
            r.regle = std::move(d.regle);
            r.dernierRecours = d.etape == EtapeDevinette::DernierRecours;
        }
    }
    // entree keeps the lemma before regrouping, so callers see both the lemma found and the one
    // regrouping gave.
    r.entree = r.lemme;
    if (regrouper_ && regroupements_ && !r.lemme.empty())
        if (const auto sous = regroupements_->sous(r.lemme)) r.lemme = *sous;
    return r;
}

StatutLemme Lemmatiseur::choisir(std::u16string_view forme, std::u16string_view& lemme) const {
    ReponseLexique r;
    // Most forms of a text are spelled as the lexicon has them: those need no normalisation.
    if (!personnel_.vide() || !lexique_ || !lexique_->repondreTelle(forme, r)) {
        const std::u16string f = NfcDe(forme);
        if (!personnel_.vide()) {
            if (const std::u16string* l = personnel_.chercher(f)) {
                lemme = *l;
                return StatutLemme::Personnel;
            }
        }
        lemme = {};
        if (!lexique_) return StatutLemme::Inconnu;
        r = lexique_->repondre(f);
    }
    lemme = r.lemme;
    // An answer with no lookup step is unknown; choisir never consults the guesser, so it never
    // returns Devine.
    if (r.etape == EtapeRecherche::Aucune) return StatutLemme::Inconnu;
    // The same 90% rule as lemmatiser, from the answer's own weight and total.
    return 10 * std::uint64_t{r.poids} >= 9 * r.poidsTotal ? StatutLemme::Sur : StatutLemme::Ambigu;
}

void MotsConnus::lireFichier(const std::string& chemin, const Lemmatiseur& lemmatiseur) {
    ajouterTexte(ChargerTableUtilisateur(chemin, "Mots connus"), lemmatiseur);
}

void MotsConnus::ajouterTexte(std::u16string_view texte, const Lemmatiseur& lemmatiseur) {
    PourChaqueLigne(texte, [&](std::size_t, std::u16string_view ligne) {
        // The first column only: a saved lemma list can serve as a list of known words.
        const std::u16string_view mot = RognerEspaces(ligne.substr(0, ligne.find(u'\t')));
        if (mot.empty()) return;
        // The word itself is kept (in NFC) as well as its lemma, so both count as known.
        ajouter(mot);
        const Lemmatisation l = lemmatiseur.lemmatiser(mot);
        // A guess is no word the user named.
        if (l.statut != StatutLemme::Inconnu && l.statut != StatutLemme::Devine) ajouter(l.lemme);
    });
}

void MotsConnus::ajouterFrequents(const Lexique& lexique, std::size_t n) {
    // Stops at the lexicon's lemma count, so a large n takes every lemma.
    for (std::size_t r = 0; r < n && r < lexique.nbLemmes(); ++r) ajouter(lexique.lemmeDeRang(r));
}

void MotsConnus::ajouter(std::u16string_view lemme) { lemmes_.insert(NfcDe(lemme)); }

// No NFC here: the lemma must already be in NFC to match, as the stored keys are.
bool MotsConnus::contient(std::u16string_view lemme) const { return lemmes_.find(lemme) != lemmes_.end(); }

}  // namespace pelvaro
