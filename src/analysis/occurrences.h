// Cutting a text into word-form occurrences.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/progression.h"
#include "fichiers/memoire.h"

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
// The same, appended to `dest` (no temporary string).
void AjouterCleTri(std::u16string_view forme, std::string& dest);
void AjouterCleNeutre(std::u16string_view forme, std::string& dest);
void AjouterCodeAffichage(std::u16string_view forme, std::string& dest);

// Consecutive chunks of this many occurrences, in text order, give the standardised
// type/token ratio (distinct forms per chunk).
inline constexpr std::uint32_t TailleBloc = 1000;

// A form found in a text, for a list to add later: where it starts, its length, its Empreinte.
struct FormeTrouvee {
    std::uint32_t debut;
    std::uint32_t longueur;
    std::uint64_t empreinte;
    std::uint64_t mots[2];  // the first 8 units, zeros past the form's end: most forms compare in two words
};

// Masks keeping the first min(n, 8) units of two words of 4 units.
struct MasquesTete {
    std::uint64_t mots[2];
};
inline const MasquesTete& MasquesDe(std::size_t longueur) {
    static constexpr MasquesTete kMasques[9] = {
        {{0, 0}},
        {{0xFFFF, 0}},
        {{0xFFFFFFFF, 0}},
        {{0xFFFFFFFFFFFF, 0}},
        {{~std::uint64_t{0}, 0}},
        {{~std::uint64_t{0}, 0xFFFF}},
        {{~std::uint64_t{0}, 0xFFFFFFFF}},
        {{~std::uint64_t{0}, 0xFFFFFFFFFFFF}},
        {{~std::uint64_t{0}, ~std::uint64_t{0}}},
    };
    // min(longueur, 8) without a branch: lengths are anyone's guess
    const std::size_t k = 8 ^ ((longueur ^ 8) & (std::size_t{0} - static_cast<std::size_t>(longueur < 8)));
    return kMasques[k];
}

// The distinct forms of one or more texts with their counts. Each distinct form is stored once
// (interned); the occurrences themselves are only counted, in text order.
class ListeOccurrences {
public:
    std::size_t nbOccurrences() const { return nbOccurrences_; }
    std::size_t nbFormes() const { return debuts_.size(); }
    // Total length in units of the distinct forms.
    std::size_t nbUnitesFormes() const { return nbUnites_; }

    // Distinct forms are numbered from 0 in order of first occurrence.
    std::u16string_view forme(std::uint32_t f) const {
        const char16_t* r = arena_.data() + debuts_[f];
        return {r + kEnTete, lire(r, kLongueur)};
    }
    // How many occurrences the distinct form f has (64 bits: a corpus can hold more than 2^32).
    std::uint64_t compte(std::uint32_t f) const { return lire64(arena_.data() + debuts_[f], kCompte); }

    // Over the consecutive full chunks of TailleBloc occurrences: how many there are, and the
    // sum over them of each chunk's number of distinct forms.
    std::size_t nbBlocsComplets() const { return blocs_.complets; }
    std::uint64_t sommeFormesBlocs() const { return blocs_.somme; }

    // Appends one occurrence of `forme` (letters only, not empty).
    void ajouter(std::u16string_view forme) { ajouter(forme.data(), forme.size(), Empreinte(forme.data(), forme.size())); }
    // The same with the form's Empreinte already computed.
    void ajouter(const char16_t* forme, std::size_t longueur, std::uint64_t empreinte);
    // `fois` occurrences of `forme` in a row, as that many calls of ajouter() would add them
    // (counts and chunks alike), in constant time: for merging counts, and for tests of counts
    // beyond 32 bits.
    void ajouterPlusieurs(std::u16string_view forme, std::uint64_t fois);

    // Appends the forms that TrouverFormes found in `texte`, in order.
    void ajouterTrouvees(const char16_t* texte, const FormeTrouvee* formes, std::size_t nombre);

    // Asks for the bucket of a form's hash ahead of ajouter(), which then finds it in cache.
    void prechauffer(std::uint64_t empreinte) const {
        if (!seaux_.empty()) __builtin_prefetch(seaux_.data() + (empreinte & (seaux_.size() - 1)));
    }

    void prechaufferForme(std::uint64_t empreinte) const {
        if (seaux_.empty()) return;
        const std::uint64_t occupant = seaux_[empreinte & (seaux_.size() - 1)];
        if (occupant != 0) __builtin_prefetch(arena_.data() + (static_cast<std::uint32_t>(occupant) - 1));
    }

    // Makes room for the forms of a text of `unites` more units at most. Only address space is
    // taken: pages are touched (and counted) as forms fill them, and nothing is copied later.
    void prevoir(std::size_t unites);

    // Gives back the hash table's memory once no form will be added (a list of 60,000 forms
    // holds 1 MiB of it); adding a form later builds it again.
    void libererIndex() { VecteurGrandesPages<std::uint64_t>().swap(seaux_); }

    // Hash of a form: its units four to a word (the last word padded with zeros), at least two
    // words, so that forms of up to 8 units hash without a loop.
    static std::uint64_t Empreinte(const char16_t* forme, std::size_t longueur) {
        std::uint64_t mots[2] = {0, 0};
        for (std::size_t j = 0; j < longueur && j < 8; ++j) mots[j / 4] |= std::uint64_t{forme[j]} << (16 * (j % 4));
        return EmpreinteSuite(forme, longueur, mots[0], mots[1]);
    }
    // The same, given the first two words.
    static std::uint64_t EmpreinteSuite(const char16_t* forme, std::size_t longueur, std::uint64_t mot0,
                                        std::uint64_t mot1) {
        std::uint64_t h = Debuter(longueur, mot0, mot1);
        for (std::size_t i = 8; i < longueur; i += 4) {
            std::uint64_t mot = 0;
            for (std::size_t j = 0; j < 4 && i + j < longueur; ++j) mot |= std::uint64_t{forme[i + j]} << (16 * j);
            h = Melanger(h, mot);
        }
        return Finir(h);
    }
    // The first 8 units in two independent products, which the processor runs side by side.
    // Only the top bits of a product depend on every unit: folded down, they make the table's
    // index (its low bits), and the high half is left whole for the records' marks.
    static std::uint64_t Debuter(std::size_t longueur, std::uint64_t mot0, std::uint64_t mot1) {
        return (mot0 ^ longueur) * 0x9E3779B97F4A7C15ull + mot1 * 0xD6E8FEB86659FD93ull;
    }
    static std::uint64_t Finir(std::uint64_t h) { return h ^ (h >> 40); }
    static std::uint64_t Melanger(std::uint64_t h, std::uint64_t mot) {
        h = (h ^ mot) * 0xD6E8FEB86659FD93ull;
        return h ^ (h >> 32);
    }

private:
    // A record in arena_: compte (four units), dernier bloc vu, longueur (two units each), then
    // the units, followed by zeros up to 8 units.
    static constexpr std::size_t kCompte = 0, kBloc = 4, kLongueur = 6, kEnTete = 8;
    static std::uint32_t lire(const char16_t* r, std::size_t champ) {
        std::uint32_t v;
        std::memcpy(&v, r + champ, sizeof v);
        return v;
    }
    static void ecrire(char16_t* r, std::size_t champ, std::uint32_t v) { std::memcpy(r + champ, &v, sizeof v); }
    static std::uint64_t lire64(const char16_t* r, std::size_t champ) {
        std::uint64_t v;
        std::memcpy(&v, r + champ, sizeof v);
        return v;
    }
    static void ecrire64(char16_t* r, std::size_t champ, std::uint64_t v) { std::memcpy(r + champ, &v, sizeof v); }
    // The record of `forme`, made when it is new.
    char16_t* enregistrement(const char16_t* forme, std::size_t longueur, std::uint64_t empreinte);

    std::uint32_t nouvelleForme(const char16_t* forme, std::size_t longueur);
    void agrandirSeaux();

    VecteurGrandesPages<char16_t> arena_;        // the records of the distinct forms, end to end
    std::vector<std::uint32_t> debuts_;  // offset of each form's record in arena_ (small: plain pages)
    // Open addressing: high half of the hash << 32 | record offset + 1; 0 when empty.
    VecteurGrandesPages<std::uint64_t> seaux_;
    std::size_t nbOccurrences_ = 0;
    std::size_t nbUnites_ = 0;
    // Chunks: numbered from 1 (0 in a record: never seen).
    // The chunks of TailleBloc occurrences: each record keeps the last chunk it was seen in.
    struct Blocs {
        std::uint32_t courant = 1;
        std::uint32_t reste = TailleBloc;
        std::uint32_t formesCourant = 0;
        std::size_t complets = 0;
        std::uint64_t somme = 0;
        // One occurrence of the form of record `r`. No branch on whether the form was seen in
        // the chunk already: that is anyone's guess.
        void compter(char16_t* r) {
            formesCourant += lire(r, kBloc) != courant;
            ecrire(r, kBloc, courant);
            if (--reste == 0) {
                ++complets;
                somme += formesCourant;
                formesCourant = 0;
                ++courant;
                reste = TailleBloc;
            }
        }
    };
    Blocs blocs_;
};

// Units examined between two progress reports (and cancellation points) of the scan.
inline constexpr std::size_t PasRapportAnalyse = 4096;

// Appends the occurrences of `texte` to `liste`. A form is a maximal run of letters; a form
// never spans two calls. With an observer: before unit 1, 4097, 8193... the percentage of the
// text examined (as before that unit), then the number of occurrences found so far when it
// changed, then a cancellation point; at the end the final count when it changed.
void ExtraireOccurrences(std::u16string_view texte, ListeOccurrences& liste,
                         ObservateurProgression* observateur = nullptr);

ListeOccurrences ExtraireOccurrences(std::u16string_view texte, ObservateurProgression* observateur = nullptr);

// The first half of ExtraireOccurrences: appends the forms of `texte` (shorter than 2^32 units)
// to `formes`; ListeOccurrences::ajouterTrouvees is the second half. The two may run on two
// threads, one text slice apart.
void TrouverFormes(std::u16string_view texte, std::vector<FormeTrouvee>& formes);

}  // namespace pelvaro
