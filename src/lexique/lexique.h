// The shipped form → headword lexicon: loaded once from a compact file, looked up form by form.
//
// The file (share/pelvaro/lexique.bin beside the program, see CheminLexiqueParDefaut) is one
// self-contained block generated at build time from the tab-separated sources in data/
// (tools/generer_lexique.cpp): forms, headwords, the accent-key index and the forms' hash index
// in the arrays the lookups use, read in place from the loaded copy (fichier_donnees.h); loading
// checks the header and the size first, then every bound. It is installed uncompressed (the
// package is compressed as a whole, and unpacking it at each start would cost more than the rest
// of the load); the same file compressed with zstd is read too (for a download).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pelvaro {

// Which step of the lookup found a form's entry.
enum class EtapeRecherche : std::uint8_t {
    Aucune,      // not found
    Exacte,      // (a) the form itself
    Minuscule,   // (b) its first letter lower-cased
    Accents,     // (c) its accent key
    Elision,     // (d) an elided vowel put back
    Personnelle, // the user's own lexicon
    Devinee      // (e) guessed from ending rules (lexique/devineur.h)
};

// One headword of an entry, with its weight (20 × hand-annotated tokens + automatic tokens).
struct Candidat {
    std::u16string_view lemme;
    std::uint32_t poids = 0;
    bool operator==(const Candidat&) const = default;
};

// What the lexicon says of a form: its candidates, heaviest first (ties in code point order of
// the headword), so that the first is the answer. Empty when the form is unknown.
struct EntreeLexique {
    EtapeRecherche etape = EtapeRecherche::Aucune;
    std::vector<Candidat> candidats;
    std::uint64_t poidsTotal() const;
    bool trouvee() const { return !candidats.empty(); }
};

// The answer alone (the lemma table's fast path): the heaviest headword, its weight and the
// entry's total weight. An empty headword when the form is unknown.
struct ReponseLexique {
    std::u16string_view lemme;
    EtapeRecherche etape = EtapeRecherche::Aucune;
    std::uint32_t poids = 0;
    std::uint64_t poidsTotal = 0;
};

// One row of the sources: form, headword, hand-annotated and automatic token counts.
struct LigneSource {
    std::u16string forme;
    std::u16string lemme;
    std::uint32_t manuel = 0;
    std::uint32_t automatique = 0;
};

class Lexique;
class Devineur;
class Regroupements;
std::string SerialiserLexique(const Lexique& lexique, int niveau);

class Lexique {
public:
    Lexique();
    ~Lexique();
    Lexique(Lexique&&) noexcept;
    Lexique& operator=(Lexique&&) noexcept;

    // Reads the file written by EnregistrerLexique. Throws ErreurFichier (French message naming
    // the file) when it is missing, unreadable, truncated or not a lexicon.
    static Lexique Charger(const std::string& chemin);
    // The same from the file's bytes (a browser build fetches them); `nom` names it in messages.
    static Lexique DepuisOctets(std::string_view octets, const std::string& nom);
    // Builds the lexicon from rows (any order; forms and headwords are put in NFC). Tests build
    // small ones this way; the generator builds the shipped one.
    static Lexique Construire(const std::vector<LigneSource>& lignes);

    // The lookup, steps (a) to (d) in that order, of a form as the program spells it (put in NFC
    // first). The views in the entry point into the lexicon.
    EntreeLexique chercher(std::u16string_view forme) const;
    // The same without the list of candidates, for a form already in NFC.
    ReponseLexique repondre(std::u16string_view formeNfc) const;
    // Step (a) alone, for a form in any normalisation: true, with the answer, when the lexicon
    // holds the form spelled exactly so (then it is in NFC, as the lexicon's forms are).
    bool repondreTelle(std::u16string_view forme, ReponseLexique& r) const;

    // For a loop of lookups, which waits on memory far more than it computes: starts loading
    // what repondreTelle will read for a form, in two steps some lookups apart. caseDe (the
    // form's slot in the hash index, whose line it asks for) first, then prechargerCase on the
    // slot it gave, then prechargerForme, prechargerLemme and prechargerLettresLemme on the same
    // slot. Nothing but the timing changes.
    std::size_t caseDe(std::u16string_view forme) const;
    void prechargerCase(std::size_t k) const;
    void prechargerForme(std::size_t k) const;
    // Then the answer's headword, in two steps: where it lies, then its letters.
    void prechargerLemme(std::size_t k) const;
    void prechargerLettresLemme(std::size_t k) const;

    std::size_t nbFormes() const;
    std::size_t nbLemmes() const;
    // Headwords by decreasing number of tokens (hand + automatic), ties in code point order:
    // rang 0 is the commonest. rang < nbLemmes().
    std::u16string_view lemmeDeRang(std::size_t rang) const;
    std::uint64_t occurrencesDeRang(std::size_t rang) const;

    // The guesser's rules and the groups of related headwords shipped beside the lexicon file
    // (null when absent): LexiquePartage loads them with it; tests set their own.
    const std::shared_ptr<const Devineur>& devineur() const { return devineur_; }
    const std::shared_ptr<const Regroupements>& regroupements() const { return regroupements_; }
    void definirDevineur(std::shared_ptr<const Devineur> d) { devineur_ = std::move(d); }
    void definirRegroupements(std::shared_ptr<const Regroupements> r) { regroupements_ = std::move(r); }

private:
    friend std::string SerialiserLexique(const Lexique&, int);
    struct Plage {
        EtapeRecherche etape = EtapeRecherche::Aucune;
        std::uint32_t debut = 0, fin = 0;  // the entries found
    };
    Plage plage(std::u16string_view formeNfc) const;
    ReponseLexique reponse(EtapeRecherche etape, std::uint32_t debut, std::uint32_t fin) const;
    static Lexique DepuisBloc(std::shared_ptr<const char> bloc, std::size_t taille, const std::string& nom);
    struct Donnees;
    std::unique_ptr<Donnees> d_;
    std::shared_ptr<const Devineur> devineur_;
    std::shared_ptr<const Regroupements> regroupements_;
};

// The compact file's bytes, zstd-compressed at `niveau` when it is above 0.
std::string SerialiserLexique(const Lexique& lexique, int niveau = 0);
// Writes them safely (RemplacerFichier).
void EnregistrerLexique(const Lexique& lexique, const std::string& chemin, int niveau = 0);

// Reads formes-lemmes.tsv (header `forme lemme manuel automatique`, UTF-8, tabs); `nom`
// names it in messages. Throws ErreurFichier naming the line of a malformed row.
std::vector<LigneSource> LireSourceFormesLemmes(std::string_view contenu, const std::string& nom);

// Where the shipped lexicon lies for a program in `dossierProgramme`: the build tree
// (build/bin → build/share/pelvaro) and an installed tree (/usr/bin → /usr/share/pelvaro) have
// the same layout. The PELVARO_LEXIQUE environment variable, when set, overrides it.
std::string CheminLexiqueParDefaut(const std::string& dossierProgramme);
// The folder of the running program (from /proc/self/exe; "." when unknown).
std::string DossierProgrammeCourant();

// The lexicon at `chemin` with the guesser's rules and the groups beside it (see
// ChargerCompagnons), loaded at the first call and shared afterwards (thread-safe: the
// window loads it on a worker thread). Throws as Lexique::Charger, and again at the next call.
std::shared_ptr<const Lexique> LexiquePartage(const std::string& chemin);

}  // namespace pelvaro
