// Meanings beside the headwords: the user's glossaries (the personal one, the files given) and
// the shipped English glosses, looked up in that order.
//
// A glossary file is UTF-8 or UTF-16 with its mark (read as the user's other tables), one
// `lemme<TAB>sens` per line, an optional header line `lemme<TAB>sens`, `#` comments and empty
// lines ignored.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fichiers/sortie_octets.h"

namespace pelvaro {

class Glossaire {
public:
    // Throws ErreurFichier (French, naming the file and the line) when the file cannot be read or
    // a line is malformed: no tab, more than one, an empty headword or meaning, a control
    // character, or a headword given two different meanings. Nothing is kept from a refused file.
    static Glossaire Lire(const std::string& chemin);
    // The same from a text already decoded; `nom` names it in messages.
    static Glossaire DepuisTexte(std::u16string_view texte, const std::string& nom);

    // The meaning of `lemme` (any normalisation), or nullptr.
    const std::u16string* chercher(std::u16string_view lemme) const;
    // Adds or replaces an entry (headword in NFC, both trimmed). Throws std::invalid_argument
    // with a French message when either is empty or holds a tab, a line break or a control.
    void definir(std::u16string_view lemme, std::u16string_view sens);
    // Removes an entry; false when there was none.
    bool retirer(std::u16string_view lemme);

    std::size_t taille() const { return entrees_.size(); }
    bool vide() const { return entrees_.empty(); }
    const std::map<std::u16string, std::u16string, std::less<>>& entrees() const { return entrees_; }
    // The headwords in the order of the file read (entries added later at the end).
    const std::vector<std::u16string>& ordre() const { return ordre_; }

    // UTF-8 without mark, LF, the header line then one entry per line in code point order.
    void ecrire(SortieOctets& sortie) const;
    // The same, replacing the file at `chemin` safely (RemplacerFichier).
    void enregistrer(const std::string& chemin) const;

private:
    std::map<std::u16string, std::u16string, std::less<>> entrees_;
    std::vector<std::u16string> ordre_;
};

// What an import did: entries added, replaced (another meaning), left as they were (the same
// meaning), and the lines refused, each "ligne N : raison".
struct BilanImport {
    std::size_t ajoutees = 0, remplacees = 0, inchangees = 0;
    std::vector<std::string> refus;
};
// Merges a glossary's text into `cible`, line by line (the file's rules): a bad line is refused
// with its reason and the others are kept; a headword given twice in the text keeps its first
// meaning and refuses the other line.
BilanImport ImporterGlossaire(Glossaire& cible, std::u16string_view texte);

// Why a headword or meaning is refused ("le sens est vide"...), or nullptr when it may be kept.
const char* RefusSens(std::u16string_view sens);

// A meaning found, with its source's name ("personnel", a file's name, "dcc", "dodson") and,
// for the shipped ones, its language ("en"; empty for the user's own).
struct SensTrouve {
    std::u16string_view sens;
    std::u16string_view source;
    std::u16string_view langue;
    bool trouve() const { return !sens.empty(); }
    // "dcc (en)", "personnel": the `source_sens` column.
    std::u16string etiquette() const;
};

// The glossaries in the order they are asked.
class Glossaires {
public:
    void ajouter(std::u16string source, std::u16string langue, std::shared_ptr<const Glossaire> glossaire);
    // The first meaning of `lemme` by source; within a source, the headword first, then each
    // headword grouped under it (`regroupes`: ", "-joined, as TableLemmes::regroupes gives them),
    // so that a meaning given for πορεύω serves the row of πορεύομαι.
    SensTrouve chercher(std::u16string_view lemme, std::u16string_view regroupes = {}) const;
    bool vide() const { return sources_.empty(); }

private:
    struct Source {
        std::u16string nom, langue;
        std::shared_ptr<const Glossaire> glossaire;
    };
    std::vector<Source> sources_;
};

// The shipped glossaries, beside the lexicon at `cheminLexique`: dcc-noyau.tsv ("dcc") then
// dodson-nt.tsv ("dodson"), English. Read at the first call and shared afterwards
// (thread-safe); a missing file is left out, a damaged one throws ErreurFichier.
struct GlossaireFourni {
    std::u16string source;
    std::shared_ptr<const Glossaire> glossaire;
};
std::vector<GlossaireFourni> GlossairesFournis(const std::string& cheminLexique);
// The core vocabulary (dcc-noyau.tsv) alone, in rank order; null when it is missing.
std::shared_ptr<const Glossaire> VocabulaireDeBase(const std::string& cheminLexique);
inline constexpr std::u16string_view LangueGlossairesFournis = u"en";

}  // namespace pelvaro
