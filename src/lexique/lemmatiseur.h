// Choosing a form's headword: the user's own lexicon first, then the shipped one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fichiers/sortie_octets.h"
#include "lexique/devineur.h"
#include "lexique/lexique.h"
#include "lexique/regroupement.h"

namespace pelvaro {

// How sure a headword is, weakest first (a headword's row takes the weakest of its forms').
// Devine: the lexicon lacks the form, its headword was guessed from ending rules.
enum class StatutLemme : std::uint8_t { Inconnu = 0, Devine = 1, Ambigu = 2, Sur = 3, Personnel = 4 };

// "sûr", "ambigu", "inconnu", "personnel", "deviné".
std::u16string_view TexteStatut(StatutLemme statut);
std::string_view TexteStatutUtf8(StatutLemme statut);

// The answer's weight must be at least this share of the entry's total for `sûr`.
inline constexpr double SeuilSur = 0.90;

// The user's lexicon: form → headword, both in NFC. The file is UTF-8 or UTF-16 (read by the
// rules of the text loader), one `forme<TAB>lemme` per line, an optional header line
// `forme<TAB>lemme`, `#` comments and empty lines ignored.
class LexiquePersonnel {
public:
    // Throws ErreurFichier when the file cannot be read or a line is malformed (French message
    // naming the file and the line number); nothing is kept from a file with a bad line.
    static LexiquePersonnel Lire(const std::string& chemin);
    // The same from a text already decoded; `nom` names it in messages.
    static LexiquePersonnel DepuisTexte(std::u16string_view texte, const std::string& nom);

    // The headword the user gave this form (in NFC), or nullptr.
    const std::u16string* chercher(std::u16string_view forme) const;
    // Adds or replaces an entry (both put in NFC). Throws std::invalid_argument with a French
    // message when the form is not one word of the text or the headword is empty or holds a tab
    // or a line break.
    void definir(std::u16string_view forme, std::u16string_view lemme);
    // Removes an entry; false when there was none.
    bool retirer(std::u16string_view forme);

    std::size_t taille() const { return entrees_.size(); }
    bool vide() const { return entrees_.empty(); }
    const std::map<std::u16string, std::u16string>& entrees() const { return entrees_; }

    // UTF-8 without mark, LF, the header line then one entry per line in code point order.
    void ecrire(SortieOctets& sortie) const;
    // The same, replacing the file at `chemin` safely (RemplacerFichier).
    void enregistrer(const std::string& chemin) const;

private:
    std::map<std::u16string, std::u16string> entrees_;
};

// A form's headword and how sure it is. `lemme` is empty when the status is Inconnu.
struct Lemmatisation {
    std::u16string lemme;
    StatutLemme statut = StatutLemme::Inconnu;
    EtapeRecherche etape = EtapeRecherche::Aucune;
    // The shipped lexicon's candidates, heaviest first (also for a personal entry: what the
    // lexicon would have said), for tooltips.
    std::vector<Candidat> candidats;
    // The headword before grouping (the same as `lemme` when it is grouped under no other).
    std::u16string entree;
    // For a guessed headword: the rule that made it (French, for a tooltip), and whether it is a
    // last-resort rule that may build a headword the lexicon does not know.
    std::u16string regle;
    bool dernierRecours = false;
};

class Lemmatiseur {
public:
    // Either lexicon may be absent (null shipped lexicon: only the personal one answers). The
    // lexicon's guesser and groups (Lexique::devineur, regroupements) are used, grouping on.
    explicit Lemmatiseur(std::shared_ptr<const Lexique> lexique, LexiquePersonnel personnel = {});

    // The guesser (fifth step, status Devine); null: forms the lexicon lacks stay unknown.
    void definirDevineur(std::shared_ptr<const Devineur> devineur) { devineur_ = std::move(devineur); }
    const Devineur* devineur() const { return devineur_.get(); }
    // Grouping of related headwords, after every step (personal entries and guesses too).
    void definirRegroupement(bool actif) { regrouper_ = actif; }
    bool regroupement() const { return regrouper_; }
    void definirRegroupements(std::shared_ptr<const Regroupements> r) { regroupements_ = std::move(r); }
    const Regroupements* regroupements() const { return regroupements_.get(); }
    // Adds the user's groups file to the current groups (Regroupements::Lire's rules and
    // errors; nothing changes when it throws).
    void ajouterRegroupements(const std::string& chemin);

    // The form as the program spells it (any normalisation; NFC is applied here).
    Lemmatisation lemmatiser(std::u16string_view forme) const;
    // The headword and status alone, without candidates or copies (the lemma table's fast
    // path): `lemme` points into the lexicons and stays valid while they are unchanged.
    StatutLemme choisir(std::u16string_view forme, std::u16string_view& lemme) const;

    const Lexique* lexique() const { return lexique_.get(); }
    const std::shared_ptr<const Lexique>& lexiquePartage() const { return lexique_; }
    const LexiquePersonnel& personnel() const { return personnel_; }
    // For a correction: the next lemmatisations see it (rebuild the table to apply it).
    LexiquePersonnel& personnel() { return personnel_; }

private:
    std::shared_ptr<const Lexique> lexique_;
    LexiquePersonnel personnel_;
    std::shared_ptr<const Devineur> devineur_;
    std::shared_ptr<const Regroupements> regroupements_;
    bool regrouper_ = true;
};

// Known words: headwords to leave out of the lemma list.
class MotsConnus {
public:
    // A file of one headword or form per line (UTF-8 or UTF-16, `#` comments and empty lines
    // ignored; only what comes before a tab counts, so that a saved lemma list can serve). Each
    // line counts as itself and, when the lemmatiser finds it a headword, as that headword too.
    // Throws ErreurFichier when the file cannot be read.
    void lireFichier(const std::string& chemin, const Lemmatiseur& lemmatiseur);
    void ajouterTexte(std::u16string_view texte, const Lemmatiseur& lemmatiseur);
    // The `n` commonest headwords of the lexicon (all of them when n is larger).
    void ajouterFrequents(const Lexique& lexique, std::size_t n);
    void ajouter(std::u16string_view lemme);  // put in NFC

    // `lemme` in NFC (the lemma table's headwords are).
    bool contient(std::u16string_view lemme) const;
    bool vide() const { return lemmes_.empty(); }
    std::size_t taille() const { return lemmes_.size(); }

private:
    std::set<std::u16string, std::less<>> lemmes_;  // NFC
};

}  // namespace pelvaro
