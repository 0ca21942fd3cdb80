// Related headwords grouped as learners' lists give them: εἶπον and ἐρῶ under λέγω, ἄριστος
// under ἀγαθός, πορεύω under πορεύομαι.
//
// A groups file is UTF-8 or UTF-16 (read by the rules of the text loader), tab-separated, one
// `entree<TAB>regroupee_sous<TAB>type` per line (type is free text, possibly empty), an
// optional header line with those names, `#` comments and empty lines ignored. The program
// ships one (share/pelvaro/regroupements.tsv beside the lexicon); the user may add their own.
#pragma once

#include <bitset>
#include <map>
#include <string>
#include <string_view>

namespace pelvaro {

class Regroupements {
public:
    // Reads a groups file whose rows join those of `base` (a row of the file wins over base's
    // row for the same headword). Throws ErreurFichier (French, naming the file and the line)
    // when the file cannot be read, a line is malformed, a headword is grouped under two others
    // in the file, or a row makes a chain across both tables (a headword that is grouped under
    // another and has others grouped under it, or grouped under itself). Nothing of a refused
    // file is kept.
    static Regroupements Lire(const std::string& chemin, const Regroupements& base = {});
    // The same from a text already decoded; `nom` names it in messages.
    static Regroupements DepuisTexte(std::u16string_view texte, const std::string& nom,
                                     const Regroupements& base = {});

    // The headword `lemme` is grouped under (NFC), or nullptr.
    const std::u16string* sous(std::u16string_view lemme) const;

    std::size_t taille() const { return sous_.size(); }
    bool vide() const { return sous_.empty(); }
    // entree → regroupee_sous, both in NFC.
    const std::map<std::u16string, std::u16string, std::less<>>& entrees() const { return sous_; }

private:
    static std::size_t empreinte(std::u16string_view lemme);
    void noter();

    std::map<std::u16string, std::u16string, std::less<>> sous_;
    // Length, first and last unit of each entry: most headwords are ruled out without a search
    // (the lemma table asks once per distinct form).
    std::bitset<4096> empreintes_;
};

}  // namespace pelvaro
