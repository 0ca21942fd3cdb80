// The guesser: a headword for a form the lexicon lacks, from ending rules learnt on the lexicon.
//
// Rules are learnt at build time (tools/generer_devineur.cpp) from every (form, headword) row:
// on bare keys (no accents, breathings or case, ς = σ) the form's ending after its longest
// common prefix with the headword becomes the headword's ending. A rule is counted once per
// distinct (form key, headword key) under every ending of the form of up to 10 letters that
// holds the part it strips; rules seen for fewer than 2 forms are dropped. An unknown form tries
// its own key and its keys without augment (at the start or after a preverb); the longest ending
// whose rule builds the bare key of a headword the lexicon knows wins, ties going to the rule
// seen for more forms, then to the commoner headword. The headword is the lexicon's, as written:
// the commonest lower-case one of that bare key, or for a capitalised form a name the lexicon
// has; headwords in capitals (Α, ΗΞ) are never guessed. As a last resort, rules learnt on
// accent-kept keys (endings of at most 6 letters, seen for at least 3 forms; learnt and applied
// on the form without its syllabic augment when the headword shares more of it) build a headword
// the lexicon may not know. Forms of fewer than 5 letters are not guessed.
//
// The tables (share/pelvaro/devineur.bin beside the lexicon) are two reversed-ending tries
// packed in varint columns and an index of the lexicon's headwords by bare key (compressed with
// zstd or not); loading unpacks them in one pass, checking every bound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lexique/lexique.h"

namespace pelvaro {

// The bare key of a form or headword: lower case, no accents, breathings, diaeresis or iota
// subscript, ς written σ. Empty when the text holds anything but Greek letters and marks.
std::u16string CleNue(std::u16string_view texte);

// Which rule made a guess.
enum class EtapeDevinette : std::uint8_t {
    Aucune,        // no rule applies (the form keeps no headword)
    Terminaison,   // an ending rule on the form's own bare key
    Augment,       // the same on the form without its augment
    DernierRecours // an accent-kept rule; the headword may be unknown to the lexicon
};

struct Devinette {
    std::u16string lemme;  // empty when nothing was guessed
    EtapeDevinette etape = EtapeDevinette::Aucune;
    // The rule, in French, for a tooltip: "terminaison -ους → -ος (57 formes)",
    // "sans augment (λυσα), terminaison -σα → -ω (12 formes)".
    std::u16string regle;
    bool trouvee() const { return !lemme.empty(); }
};

class Devineur {
public:
    Devineur();
    ~Devineur();
    Devineur(Devineur&&) noexcept;
    Devineur& operator=(Devineur&&) noexcept;

    // Reads the file written by EnregistrerDevineur. Throws ErreurFichier (French message naming
    // the file) when it is unreadable, truncated or not a table of Pelvaro's guesser.
    static Devineur Charger(const std::string& chemin);
    static Devineur DepuisOctets(std::string_view octets, const std::string& nom);
    // Learns the rules from the lexicon's rows (tests build small ones this way). Given the
    // lexicon built from the same rows, indexes its headwords by bare key too (otherwise that is
    // done at the first guess).
    static Devineur Construire(const std::vector<LigneSource>& lignes, const Lexique* lexique = nullptr);

    // A headword for a form that steps (a)–(d) of `lexique` did not find. The headwords of the
    // lexicon are indexed by bare key at the first call (the guesser serves one lexicon).
    Devinette deviner(std::u16string_view forme, const Lexique& lexique) const;
    // The same into `resultat`, whose strings keep their room from one guess to the next.
    void deviner(std::u16string_view forme, const Lexique& lexique, Devinette& resultat) const;

    std::size_t nbRegles() const;
    std::size_t nbContextes() const;

private:
    friend std::string SerialiserDevineur(const Devineur&, bool);
    struct Donnees;
    std::unique_ptr<Donnees> d_;
};

// The table file's bytes (varint columns and the index), zstd-compressed unless `compresser`
// is false. The installed file is not compressed, as the lexicon's is not (the package is
// compressed as a whole, and unpacking it took about half of its load).
std::string SerialiserDevineur(const Devineur& devineur, bool compresser = true);
void EnregistrerDevineur(const Devineur& devineur, const std::string& chemin, bool compresser = true);

// A source file of the lexicon (formes-lemmes.tsv), unpacked when it is zstd-compressed.
// Throws ErreurFichier when it cannot be read or unpacked.
std::string LireSourceLexique(const std::string& chemin);

// Where the guesser's tables and the groups lie beside a lexicon file.
std::string CheminDevineur(const std::string& cheminLexique);
std::string CheminRegroupements(const std::string& cheminLexique);
// Gives `lexique` the guesser's rules and the groups found beside `cheminLexique` (a missing
// file leaves that part out). Throws ErreurFichier when one is there but damaged or malformed.
void ChargerCompagnons(Lexique& lexique, const std::string& cheminLexique);

}  // namespace pelvaro
