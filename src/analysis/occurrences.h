// Cutting a text into word-form occurrences.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/progression.h"

namespace pelvaro {

// One occurrence spelled out with its derived fields.
struct Occurrence {
    std::u16string forme;
    std::string cleTri;         // three digits per unit
    std::string cleNeutre;      // one neutral letter per unit ("000" for U+00B4)
    std::string codeAffichage;  // "&#<decimal>;" per unit
    bool operator==(const Occurrence&) const = default;
};

// The derived fields of a form (each unit must be a letter).
std::string CleTriDe(std::u16string_view forme);
std::string CleNeutreDe(std::u16string_view forme);
std::string CodeAffichageDe(std::u16string_view forme);

// The occurrences of one or more texts, in text order. Each distinct form is stored once
// (interned); an occurrence is the index of its form, so millions of occurrences stay small.
class ListeOccurrences {
public:
    std::size_t nbOccurrences() const { return occurrences_.size(); }
    std::size_t nbFormes() const { return formes_.size(); }

    // i from 0; builds the four fields.
    Occurrence occurrence(std::size_t i) const;
    std::uint32_t indiceForme(std::size_t i) const { return occurrences_[i]; }

    std::u16string_view forme(std::uint32_t f) const {
        return {unites_.data() + formes_[f].debut, formes_[f].longueur};
    }
    // How many occurrences the distinct form f has.
    std::uint32_t compte(std::uint32_t f) const { return formes_[f].compte; }

    // Appends one occurrence of `forme` (letters only).
    void ajouter(std::u16string_view forme);
    // Makes room for `nombre` more occurrences at most (no memory is touched yet).
    void prevoir(std::size_t nombre);

private:
    struct Forme {
        std::size_t debut;
        std::uint32_t longueur;
        std::uint32_t compte;
        std::uint64_t empreinte;
    };

    std::uint32_t interner(std::u16string_view forme);
    void agrandirSeaux();

    std::vector<char16_t> unites_;          // the distinct forms, end to end
    std::vector<Forme> formes_;             // in order of first occurrence
    std::vector<std::uint32_t> occurrences_;  // form index of each occurrence
    // Open addressing: high half of the hash << 32 | form index + 1; 0 when empty.
    std::vector<std::uint64_t> seaux_;
};

// Appends the occurrences of `texte` to `liste`. A form is a maximal run of letters; a form
// never spans two calls. Reports to `observateur` when one is given.
void ExtraireOccurrences(std::u16string_view texte, ListeOccurrences& liste,
                         ObservateurProgression* observateur = nullptr);

ListeOccurrences ExtraireOccurrences(std::u16string_view texte, ObservateurProgression* observateur = nullptr);

}  // namespace pelvaro
