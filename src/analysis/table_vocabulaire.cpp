#include "analysis/table_vocabulaire.h"

#include <algorithm>
#include <cstring>

#include "tables/tables_grecques.h"

namespace pelvaro {
namespace {

constexpr std::u16string_view kEnTetes[NombreColonnes] = {u"",    u"Formes",    u"Nbre d'attestations",
                                                            u"tri", u"trineutre", u"Code affichage"};

std::u16string versUtf16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::u16string nombre(std::uint32_t n) { return versUtf16(std::to_string(n)); }

// Cancellation points every few thousand items of work, whatever the phase.
class PointsAnnulation {
public:
    explicit PointsAnnulation(ObservateurProgression* obs) : obs_(obs) {}
    void avancer(std::size_t travail) {
        if (obs_ == nullptr) return;
        fait_ += travail;
        if (fait_ >= 4096) {
            fait_ = 0;
            obs_->pointAnnulation();
        }
    }

private:
    ObservateurProgression* obs_;
    std::size_t fait_ = 0;
};

// One byte key per item, end to end: item i's key is cles[debuts[i] .. debuts[i + 1]).
struct Cles {
    std::vector<std::uint8_t> octets;
    std::vector<std::uint32_t> debuts{0};

    void finirCle() { debuts.push_back(static_cast<std::uint32_t>(octets.size())); }
};

// Sorts item numbers by their byte keys (a key that is a prefix of another first; equal keys by
// item number), most significant byte first.
class TriRadix {
public:
    TriRadix(const Cles& cles, PointsAnnulation& arret) : cles_(cles), arret_(arret) {}

    void trier(std::vector<std::uint32_t>& items) {
        tampon_.resize(items.size());
        trier(items.data(), tampon_.data(), items.size(), 0);
    }

private:
    static constexpr std::size_t kPetit = 32;      // below this, compare keys
    static constexpr std::size_t kProfondeur = 64;  // beyond this, compare keys (bounds the recursion)

    std::size_t longueur(std::uint32_t i) const { return cles_.debuts[i + 1] - cles_.debuts[i]; }
    // 0 past the end of the key, so that a prefix comes first.
    unsigned octet(std::uint32_t i, std::size_t d) const {
        return d < longueur(i) ? cles_.octets[cles_.debuts[i] + d] + 1u : 0u;
    }

    bool avant(std::uint32_t a, std::uint32_t b, std::size_t d) const {
        const std::size_t la = longueur(a), lb = longueur(b);
        const std::size_t commun = std::min(la, lb);
        if (commun > d) {
            const int c = std::memcmp(cles_.octets.data() + cles_.debuts[a] + d,
                                      cles_.octets.data() + cles_.debuts[b] + d, commun - d);
            if (c != 0) return c < 0;
        }
        if (la != lb) return la < lb;
        return a < b;
    }

    void trier(std::uint32_t* v, std::uint32_t* tmp, std::size_t n, std::size_t d) {
        for (;;) {
            arret_.avancer(n);
            if (n < kPetit || d > kProfondeur) {
                std::sort(v, v + n, [this, d](std::uint32_t a, std::uint32_t b) { return avant(a, b, d); });
                return;
            }
            std::size_t compte[258] = {};
            for (std::size_t i = 0; i < n; ++i) ++compte[octet(v[i], d) + 1];
            if (compte[1] == n) {  // every key ended here: equal keys, by item number
                std::sort(v, v + n);
                return;
            }
            bool unSeul = false;
            for (std::size_t b = 2; b < 258 && !unSeul; ++b) unSeul = compte[b] == n;
            if (unSeul) {  // a byte shared by all: no need to move anything
                ++d;
                continue;
            }
            for (std::size_t b = 1; b < 258; ++b) compte[b] += compte[b - 1];
            for (std::size_t i = 0; i < n; ++i) tmp[compte[octet(v[i], d)]++] = v[i];
            std::memcpy(v, tmp, n * sizeof *v);
            // compte[b] is now where bucket b ends; bucket 0 holds the keys that ended.
            std::sort(v, v + compte[0]);
            for (std::size_t b = 1, debut = compte[0]; b < 257; debut = compte[b], ++b)
                if (compte[b] - debut > 1) trier(v + debut, tmp + debut, compte[b] - debut, d + 1);
            return;
        }
    }

    const Cles& cles_;
    PointsAnnulation& arret_;
    std::vector<std::uint32_t> tampon_;
};

// Keys of the alphabetical order (forward) or of the a tergo order (backward): the neutral
// letters' ranks, a 0 that ends them, then the sort codes. Equal keys are settled by the row's
// grouping rank, that is by display code.
template <bool ATergo>
Cles clesOrdre(const std::vector<char16_t>& unites, const std::vector<std::uint32_t>& debuts,
               std::size_t nbLignes, PointsAnnulation& arret) {
    Cles cles;
    cles.octets.reserve(2 * unites.size() + nbLignes);
    cles.debuts.reserve(nbLignes + 1);
    for (std::size_t r = 0; r < nbLignes; ++r) {
        const char16_t* d = unites.data() + debuts[r];
        const std::size_t n = debuts[r + 1] - debuts[r];
        for (std::size_t i = 0; i < n; ++i) cles.octets.push_back(RangNeutre(NumeroCode(d[ATergo ? n - 1 - i : i])));
        cles.octets.push_back(0);
        for (std::size_t i = 0; i < n; ++i) cles.octets.push_back(NumeroCode(d[ATergo ? n - 1 - i : i]));
        cles.finirCle();
        arret.avancer(1);
    }
    return cles;
}

}  // namespace

bool CodeAffichageAvant(std::u16string_view a, std::u16string_view b) {
    // Equal units give equal "&#n;" groups; the first unit that differs decides by its group.
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (ia == a.end()) return ib != b.end();
    if (ib == b.end()) return false;
    const std::uint8_t ra = RangAffichage(*ia), rb = RangAffichage(*ib);
    if (ra != 0xFF && rb != 0xFF) return ra < rb;
    return CodeAffichageDe(std::u16string_view(&*ia, 1)) < CodeAffichageDe(std::u16string_view(&*ib, 1));
}

std::u16string_view TableVocabulaire::enTete(int colonne) { return kEnTetes[colonne]; }

std::u16string TableVocabulaire::texteCellule(std::size_t ligne, int colonne) const {
    if (ligne == 0) return std::u16string(enTete(colonne));
    switch (colonne) {
    case ColNumero: return nombre(numero(ligne));
    case ColForme: return std::u16string(forme(ligne));
    case ColNbAttestations: return nombre(nbAttestations(ligne));
    case ColCleNeutre: return versUtf16(cleNeutre(ligne));
    case ColCleTri: return versUtf16(cleTri(ligne));
    default: return versUtf16(codeAffichage(ligne));
    }
}

std::vector<std::uint32_t> OrdreRegroupement(const ListeOccurrences& occurrences, ObservateurProgression* observateur) {
    PointsAnnulation arret(observateur);
    const std::size_t nbFormes = occurrences.nbFormes();
    // One byte per unit, the rank of its display code: these keys compare as the codes.
    Cles cles;
    cles.octets.reserve(occurrences.nbUnitesFormes());
    cles.debuts.reserve(nbFormes + 1);
    for (std::uint32_t f = 0; f < nbFormes; ++f) {
        for (char16_t u : occurrences.forme(f)) cles.octets.push_back(RangAffichage(u));
        cles.finirCle();
        arret.avancer(1);
    }
    std::vector<std::uint32_t> regroupement(nbFormes);
    for (std::uint32_t f = 0; f < nbFormes; ++f) regroupement[f] = f;
    TriRadix(cles, arret).trier(regroupement);
    return regroupement;
}

TableVocabulaire ConstruireTable(const ListeOccurrences& occurrences, ObservateurProgression* observateur) {
    return ConstruireTable(occurrences, OrdreRegroupement(occurrences, observateur), observateur);
}

TableVocabulaire ConstruireTable(const ListeOccurrences& occurrences, const std::vector<std::uint32_t>& regroupement,
                                 ObservateurProgression* observateur) {
    const std::size_t nbFormes = regroupement.size();
    const std::size_t n = occurrences.nbOccurrences();
    TableVocabulaire table;
    table.nbOccurrences_ = n;
    table.nbBlocs_ = occurrences.nbBlocsComplets();
    table.sommeFormesBlocs_ = occurrences.sommeFormesBlocs();
    table.unites_.reserve(occurrences.nbUnitesFormes());
    table.lignes_.reserve(nbFormes);

    if (observateur) observateur->pourcentage(0.0);
    std::size_t groupees = 0;
    for (std::size_t g = 0; g < nbFormes; ++g) {
        const std::uint32_t f = regroupement[g];
        const std::u16string_view forme = occurrences.forme(f);
        table.lignes_.push_back({static_cast<std::uint32_t>(table.unites_.size()),
                                 static_cast<std::uint32_t>(forme.size()), occurrences.compte(f)});
        table.unites_.insert(table.unites_.end(), forme.begin(), forme.end());
        groupees += occurrences.compte(f);
        if (observateur && ((g + 1) % PasRapportTable == 0 || g + 1 == nbFormes)) {
            observateur->pourcentage(100.0 * static_cast<double>(groupees) / static_cast<double>(n));
            observateur->lignesAjoutees(g + 1);
            observateur->pointAnnulation();
        }
    }

    table.ordreAlphabetique_.resize(nbFormes);
    for (std::uint32_t r = 0; r < nbFormes; ++r) table.ordreAlphabetique_[r] = r;
    if (nbFormes > 1) {
        PointsAnnulation arret(observateur);
        std::vector<std::uint32_t> debuts(nbFormes + 1);
        for (std::size_t r = 0; r < nbFormes; ++r) debuts[r] = table.lignes_[r].debut;
        debuts[nbFormes] = static_cast<std::uint32_t>(table.unites_.size());
        const Cles cles = clesOrdre<false>(table.unites_, debuts, nbFormes, arret);
        TriRadix(cles, arret).trier(table.ordreAlphabetique_);
    }
    table.ordre_ = OrdreTri::Alphabetique;
    return table;
}

void TrierAlphabetique(TableVocabulaire& table) { table.ordre_ = OrdreTri::Alphabetique; }

void TrierFrequences(TableVocabulaire& table) {
    const std::size_t n = table.lignes_.size();
    if (table.ordreFrequences_.size() != n) {
        // Stable radix sort of the alphabetical order on decreasing counts, a byte at a time.
        std::vector<std::uint32_t> v = table.ordreAlphabetique_, tmp(n);
        for (int decalage = 0; decalage < 32; decalage += 8) {
            auto octet = [&](std::uint32_t r) { return (~table.lignes_[r].nbAttestations >> decalage) & 0xFFu; };
            std::size_t compte[257] = {};
            for (std::uint32_t r : v) ++compte[octet(r) + 1];
            if (std::find(compte + 1, compte + 257, n) != compte + 257) continue;  // one bucket: nothing moves
            for (std::size_t b = 1; b < 257; ++b) compte[b] += compte[b - 1];
            for (std::uint32_t r : v) tmp[compte[octet(r)]++] = r;
            v.swap(tmp);
        }
        table.ordreFrequences_ = std::move(v);
    }
    table.ordre_ = OrdreTri::Frequences;
}

void TrierATergo(TableVocabulaire& table) {
    const std::size_t n = table.lignes_.size();
    if (table.ordreATergo_.size() != n) {
        std::vector<std::uint32_t> v(n);
        for (std::uint32_t r = 0; r < n; ++r) v[r] = r;
        if (n > 1) {
            PointsAnnulation arret(nullptr);
            std::vector<std::uint32_t> debuts(n + 1);
            for (std::size_t r = 0; r < n; ++r) debuts[r] = table.lignes_[r].debut;
            debuts[n] = static_cast<std::uint32_t>(table.unites_.size());
            const Cles cles = clesOrdre<true>(table.unites_, debuts, n, arret);
            TriRadix(cles, arret).trier(v);
        }
        table.ordreATergo_ = std::move(v);
    }
    table.ordre_ = OrdreTri::ATergo;
}

std::u16string BasculerOrdre(TableVocabulaire& table) {
    if (table.ordreTri() == OrdreTri::Alphabetique) {
        TrierFrequences(table);
        return u"tri alphabétique";
    }
    TrierAlphabetique(table);
    return u"tri par fréquences décroissantes";
}

}  // namespace pelvaro
