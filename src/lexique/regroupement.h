// Related headwords grouped as learners' lists give them: εἶπον and ἐρῶ under λέγω, ἄριστος
// under ἀγαθός, πορεύω under πορεύομαι.
//
// A groups file is UTF-8 or UTF-16 (read by the rules of the text loader), tab-separated, one
// `entree<TAB>regroupee_sous<TAB>type` per line (type is free text, possibly empty), an
// optional header line with those names, `#` comments and empty lines ignored. The program
// ships one (share/pelvaro/regroupements.tsv beside the lexicon); the user may add their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    static Regroupements DepuisTexte(std::u16string_view texte, const std::string& nom, const Regroupements& base = {});

    // The headword `lemme` is grouped under (NFC), into these groups; none when it is grouped
    // under no other.
    std::optional<std::u16string_view> sous(std::u16string_view lemme) const;

    std::size_t taille() const { return rangees_.size(); }
    bool vide() const { return rangees_.empty(); }

private:
    // Stored as the lexicon stores its rows: the headwords end to end, each row two (start,
    // length) pairs into them, and a hash index of the rows by entry, so that a large user file
    // costs little more than its text (the lemma table asks once per distinct form).
    struct Rangee {
        std::uint32_t debut, longueur, debutSous, longueurSous;
    };
    std::u16string_view entree(std::size_t r) const {
        return {unites_.data() + rangees_[r].debut, rangees_[r].longueur};
    }
    std::u16string_view cible(std::size_t r) const {
        return {unites_.data() + rangees_[r].debutSous, rangees_[r].longueurSous};
    }
    // The row of `entree`, or taille().
    std::size_t trouver(std::u16string_view entree) const;
    // Adds the row, or gives an existing row of the same entry this target.
    void definir(std::u16string_view entree, std::u16string_view sous);
    std::uint32_t ajouterUnites(std::u16string_view s);
    // The letters packed, without room to spare.
    void tasser();

    std::u16string unites_;
    std::vector<Rangee> rangees_;
    std::vector<std::uint32_t> index_;  // open addressing, row + 1 (0: empty), at most half full
};

}  // namespace pelvaro
