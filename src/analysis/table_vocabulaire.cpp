/*
 * Builds and reorders the vocabulary table. OrdreRegroupement numbers the distinct forms of a
 * ListeOccurrences in grouping order, by display-code rank. ConstruireTable copies each form's
 * units and count into one block of rows in that order, keeps each row's form number for the order
 * of first appearance, and sorts the rows alphabetically. The frequency, a tergo and appearance
 * orders are built on first request and cached in the table. Both byte-key sorts share TriRadix,
 * fed by key objects that read units in place, and long phases pass through PointsAnnulation so an
 * observer can abandon them.
 */
#include "analysis/table_vocabulaire.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "tables/tables_grecques.h"

namespace pelvaro {
namespace {

// These are the column headers, indexed by column number; the number column has an empty header.
constexpr std::u16string_view kEnTetes[NombreColonnes] = {u"",    u"Formes",    u"Nbre d'attestations",
                                                            u"tri", u"trineutre", u"Code affichage"};

// Each byte becomes one unit unchanged, so only ASCII converts correctly; the numbers and keys
// passed here are ASCII.
std::u16string versUtf16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::u16string nombre(std::uint64_t n) { return versUtf16(std::to_string(n)); }

// Cancellation points every few thousand items of work, whatever the phase.
class PointsAnnulation {
public:
    explicit PointsAnnulation(ObservateurProgression* obs) : obs_(obs) {}
    void avancer(std::size_t travail) {
        if (obs_ == nullptr) return;
        fait_ += travail;
        // The counter restarts at 0 rather than keeping the excess: avancer(10000) from 0 gives
        // one cancellation point, not two.
        if (fait_ >= 4096) {
            fait_ = 0;
            obs_->pointAnnulation();
        }
    }

private:
    ObservateurProgression* obs_;
    std::size_t fait_ = 0;
};

// Sorts item numbers by byte keys: a key that is a prefix of another first, equal keys by item
// number. Cle::octet(i, d) gives byte d of item i's key plus 1, or 0 past its end; keys are
// read in place, never built. The first 8 bytes of each key, packed in one word, are sorted by
// a stable radix sort over a contiguous array; only items that share those 8 bytes and go on
// beyond them are then compared further.
template <class Cle>
class TriRadix {
public:
    // The sorter holds references only, so the key object and the cancellation counter must
    // outlive it.
    TriRadix(const Cle& cle, PointsAnnulation& arret) : cle_(cle), arret_(arret) {}

    // `items` holds 0..n-1 in ascending order.
    void trier(std::uint32_t* items, std::size_t n) {
        if (n < 2) return;
        // One block holds the n prefixes, n spare prefixes and n spare item numbers; items itself
        // serves as the other item buffer.
        BlocGrandesPages bloc(n * (2 * sizeof(std::uint64_t) + sizeof(std::uint32_t)));
        std::uint64_t* cles = static_cast<std::uint64_t*>(bloc.data());
        std::uint64_t* clesTmp = cles + n;
        std::uint32_t* ids = items;
        std::uint32_t* idsTmp = reinterpret_cast<std::uint32_t*>(clesTmp + n);
        for (std::size_t i = 0; i < n; ++i) {
            // prefixe(i) must equal the first 8 key bytes packed most significant first, as
            // prefixeDe gives, or the refinement below goes wrong.
            cles[i] = cle_.prefixe(items[i]);
            arret_.avancer(1);
        }
        // This runs least significant byte first: the last pass (shift 56) orders by the leading
        // key byte, and each stable pass keeps earlier bytes as tie-breakers.
        for (int decalage = 0; decalage < 64; decalage += 8) {
            std::size_t compte[257] = {};
            // Buckets are counted one slot up, so that the running sum below turns compte[b] into
            // the first position of bucket b.
            for (std::size_t i = 0; i < n; ++i) ++compte[((cles[i] >> decalage) & 0xFF) + 1];
            arret_.avancer(n);
            if (std::find(compte + 1, compte + 257, n) != compte + 257) continue;  // one bucket: nothing moves
            for (std::size_t b = 1; b < 257; ++b) compte[b] += compte[b - 1];
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t j = compte[(cles[i] >> decalage) & 0xFF]++;
                clesTmp[j] = cles[i];
                idsTmp[j] = ids[i];
            }
            std::swap(cles, clesTmp);
            std::swap(ids, idsTmp);
            arret_.avancer(n);
        }
        // A skipped pass swaps no buffers, so the sorted numbers may sit in idsTmp's buffer and
        // are copied back into items.
        if (ids != items) std::memcpy(items, ids, n * sizeof *items);
        for (std::size_t i = 0; i < n;) {
            std::size_t j = i + 1;
            while (j < n && cles[j] == cles[i]) ++j;
            // Equal keys are already by item number (the radix sort is stable).
            bool plusLongues = false;
            // A run needs comparing further only if it has two or more items and some key goes
            // past byte 8; otherwise its keys are wholly equal.
            for (std::size_t k = i; j - i > 1 && k < j && !plusLongues; ++k) plusLongues = cle_.octet(items[k], 8) != 0;
            if (plusLongues) {
                // std::sort is not stable, but avant breaks full ties by item number, so the
                // result matches a stable sort's.
                std::sort(items + i, items + j, [this](std::uint32_t a, std::uint32_t b) { return avant(a, b, 8); });
                arret_.avancer(j - i);
            }
            i = j;
        }
    }

private:
    // A shorter key reaches 0 first and so sorts before any key it is a prefix of; both reaching 0
    // together means equal keys.
    bool avant(std::uint32_t a, std::uint32_t b, std::size_t d) const {
        for (;; ++d) {
            const unsigned oa = cle_.octet(a, d), ob = cle_.octet(b, d);
            if (oa != ob) return oa < ob;
            if (oa == 0) return a < b;
        }
    }

    const Cle& cle_;
    PointsAnnulation& arret_;
};

// The first 8 bytes of a key, packed most significant first (0 past the key's end).
template <class Cle>
std::uint64_t prefixeDe(const Cle& cle, std::uint32_t i) {
    std::uint64_t p = 0;
    for (std::size_t d = 0; d < 8; ++d) p = p << 8 | cle.octet(i, d);
    return p;
}

// The grouping order's key of a distinct form: the rank of each unit's display code.
struct CleRegroupement {
    const ListeOccurrences& liste;
    unsigned octet(std::uint32_t f, std::size_t d) const {
        const std::u16string_view forme = liste.forme(f);
        return d < forme.size() ? RangAffichage(forme[d]) + 1u : 0u;
    }
    std::uint64_t prefixe(std::uint32_t f) const {
        const std::u16string_view forme = liste.forme(f);
        const std::size_t n = std::min<std::size_t>(forme.size(), 8);
        std::uint64_t p = 0;
        for (std::size_t d = 0; d < n; ++d) p = p << 8 | (RangAffichage(forme[d]) + 1u);
        // This reads the form once instead of 8 times. A form of 3 units fills 24 bits, and the
        // shift of 40 moves them to the top, as prefixeDe packs them.
        return n == 8 ? p : p << (8 * (8 - n));
    }
};

// The alphabetical (or, read from the end, the a tergo) key of a row: the neutral letters'
// ranks, a 0 that ends them, then the sort codes. Equal keys are settled by the row's grouping
// rank, that is by display code.
template <bool ATergo>
struct CleOrdre {
    const char16_t* unites;
    const TableVocabulaire::Ligne* lignes;
    unsigned octet(std::uint32_t r, std::size_t d) const {
        // The layout for n = 3, alphabetical: bytes 0 to 2 are neutral ranks of units 0, 1 and 2;
        // byte 3 is the separator 1; bytes 4 to 6 are the sort codes; after that, 0.
        const std::size_t n = lignes[r].longueur;
        const char16_t* u = unites + lignes[r].debut;
        if (d < n) return RangNeutre(NumeroCode(u[ATergo ? n - 1 - d : d])) + 1u;
        if (d == n) return 1;
        // For d from n+1 to 2n, the unit is d - n - 1 forward or 2n - d backward: with n = 3, d =
        // 4 reads unit 0 forward and unit 2 a tergo.
        if (d <= 2 * n) return NumeroCode(u[ATergo ? 2 * n - d : d - n - 1]) + 1u;
        return 0;
    }
    std::uint64_t prefixe(std::uint32_t r) const { return prefixeDe(*this, r); }
};

}  // namespace

bool CodeAffichageAvant(std::u16string_view a, std::u16string_view b) {
    // Equal units give equal "&#n;" groups; the first unit that differs decides by its group.
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    // When a runs out, it sorts first only if b is longer; equal forms are not before each other.
    if (ia == a.end()) return ib != b.end();
    if (ib == b.end()) return false;
    const std::uint8_t ra = RangAffichage(*ia), rb = RangAffichage(*ib);
    // 0xFF marks a unit without a display rank; then the two units' spelled-out "&#n;" groups are
    // compared as strings.
    if (ra != 0xFF && rb != 0xFF) return ra < rb;
    return CodeAffichageDe(std::u16string_view(&*ia, 1)) < CodeAffichageDe(std::u16string_view(&*ib, 1));
}

std::u16string_view TableVocabulaire::enTete(int colonne) { return kEnTetes[colonne]; }

std::u16string TableVocabulaire::texteCellule(std::size_t ligne, int colonne) const {
    // Row 0 is the header row, whatever the order.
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

// Forms with equal keys keep their first-occurrence order, since TriRadix breaks ties by item
// number and the items start as 0..n-1.
std::vector<std::uint32_t> OrdreRegroupement(const ListeOccurrences& occurrences, ObservateurProgression* observateur) {
    PointsAnnulation arret(observateur);
    std::vector<std::uint32_t> regroupement(occurrences.nbFormes());
    for (std::uint32_t f = 0; f < regroupement.size(); ++f) regroupement[f] = f;
    const CleRegroupement cle{occurrences};
    TriRadix<CleRegroupement>(cle, arret).trier(regroupement.data(), regroupement.size());
    return regroupement;
}

TableVocabulaire ConstruireTable(const ListeOccurrences& occurrences, ObservateurProgression* observateur) {
    return ConstruireTable(occurrences, OrdreRegroupement(occurrences, observateur), observateur);
}

TableVocabulaire ConstruireTable(const ListeOccurrences& occurrences, const std::vector<std::uint32_t>& regroupement,
                                 ObservateurProgression* observateur) {
    const std::size_t nbFormes = regroupement.size();
    const std::size_t n = occurrences.nbOccurrences();
    std::size_t nbUnites = occurrences.nbUnitesFormes();
    // A subset of forms may be given; the occurrence and chunk totals below still come from the
    // whole list.
    if (nbFormes != occurrences.nbFormes()) {  // not the whole list: count what is kept
        nbUnites = 0;
        for (std::uint32_t f : regroupement) nbUnites += occurrences.forme(f).size();
    }
    TableVocabulaire table;
    table.bloc_ = BlocGrandesPages(TableVocabulaire::tailleBloc(nbFormes, nbUnites));
    table.nbFormes_ = nbFormes;
    table.nbUnites_ = nbUnites;
    table.nbOccurrences_ = n;
    table.nbBlocs_ = occurrences.nbBlocsComplets();
    table.sommeFormesBlocs_ = occurrences.sommeFormesBlocs();

    // Each row keeps its form's number, which numbers forms by first occurrence; TrierApparition
    // sorts on it.
    table.apparition_ = regroupement;
    if (observateur) observateur->pourcentage(0.0);
    TableVocabulaire::Ligne* lignes = table.lignes();
    char16_t* unites = table.unites();
    std::size_t groupees = 0, debut = 0;
    for (std::size_t g = 0; g < nbFormes; ++g) {
        const std::uint32_t f = regroupement[g];
        const std::u16string_view forme = occurrences.forme(f);
        const std::uint64_t compte = occurrences.compte(f);
        // Units are stored end to end without separators; each row finds its own by a 32-bit
        // offset and length.
        lignes[g] = {static_cast<std::uint32_t>(debut), static_cast<std::uint32_t>(forme.size()), compte};
        std::memcpy(unites + debut, forme.data(), forme.size() * sizeof(char16_t));
        debut += forme.size();
        groupees += compte;
        if (observateur && ((g + 1) % PasRapportTable == 0 || g + 1 == nbFormes)) {
            // The percentage counts occurrences, not rows, so a row of a frequent form advances it
            // further.
            observateur->pourcentage(100.0 * static_cast<double>(groupees) / static_cast<double>(n));
            observateur->lignesAjoutees(g + 1);
            observateur->pointAnnulation();
        }
    }

    std::uint32_t* alpha = table.ordreAlphabetique();
    // These are 0-based row positions, ascending as TriRadix requires; CleOrdre's ties fall back
    // to row number, that is to grouping order.
    for (std::uint32_t r = 0; r < nbFormes; ++r) alpha[r] = r;
    PointsAnnulation arret(observateur);
    const CleOrdre<false> cle{unites, lignes};
    TriRadix<CleOrdre<false>>(cle, arret).trier(alpha, nbFormes);
    table.ordre_ = OrdreTri::Alphabetique;
    return table;
}

TableVocabulaire::TableVocabulaire(const TableVocabulaire& t)
    : bloc_(t.bloc_.taille()),
      nbFormes_(t.nbFormes_),
      nbUnites_(t.nbUnites_),
      ordreFrequences_(t.ordreFrequences_),
      ordreATergo_(t.ordreATergo_),
      apparition_(t.apparition_),
      ordreApparition_(t.ordreApparition_),
      nbOccurrences_(t.nbOccurrences_),
      nbBlocs_(t.nbBlocs_),
      sommeFormesBlocs_(t.sommeFormesBlocs_),
      ordre_(t.ordre_) {
    if (bloc_.taille() != 0) std::memcpy(bloc_.data(), t.bloc_.data(), bloc_.taille());
}

TableVocabulaire& TableVocabulaire::operator=(TableVocabulaire&& t) noexcept {
    bloc_ = std::move(t.bloc_);
    nbFormes_ = std::exchange(t.nbFormes_, 0);
    nbUnites_ = std::exchange(t.nbUnites_, 0);
    ordreFrequences_ = std::move(t.ordreFrequences_);
    ordreATergo_ = std::move(t.ordreATergo_);
    apparition_ = std::move(t.apparition_);
    ordreApparition_ = std::move(t.ordreApparition_);
    // A moved-from vector is only valid, not necessarily empty; clearing leaves the source a
    // consistent empty table that matches its zeroed counts.
    t.ordreFrequences_.clear();
    t.ordreATergo_.clear();
    t.apparition_.clear();
    t.ordreApparition_.clear();
    nbOccurrences_ = std::exchange(t.nbOccurrences_, 0);
    nbBlocs_ = std::exchange(t.nbBlocs_, 0);
    sommeFormesBlocs_ = std::exchange(t.sommeFormesBlocs_, 0);
    ordre_ = std::exchange(t.ordre_, OrdreTri::Alphabetique);
    return *this;
}

void TrierAlphabetique(TableVocabulaire& table) { table.ordre_ = OrdreTri::Alphabetique; }

void TrierFrequences(TableVocabulaire& table) {
    const std::size_t n = table.nbFormes_;
    // A cached order of the right size is reused; an empty table has nothing to sort.
    if (table.ordreFrequences_.size() != n) {
        // Stable radix sort of the alphabetical order on decreasing counts, a byte at a time.
        const TableVocabulaire::Ligne* lignes = table.lignes();
        // Because this starts from the alphabetical order and every pass is stable, equal counts
        // stay alphabetical.
        std::vector<std::uint32_t> v(table.ordreAlphabetique(), table.ordreAlphabetique() + n), tmp(n);
        // Only the bytes that the largest count uses: above them every key byte is alike.
        std::uint64_t plusGrand = 0;
        for (std::size_t r = 0; r < n; ++r) plusGrand = std::max(plusGrand, lignes[r].nbAttestations);
        int bits = 8;
        while (bits < 64 && (plusGrand >> bits) != 0) bits += 8;
        for (int decalage = 0; decalage < bits; decalage += 8) {
            // Sorting ascending on the complement gives descending counts: 5 becomes ...FA, which
            // comes before the ...FD of a count of 2.
            auto octet = [&](std::uint32_t r) { return (~lignes[r].nbAttestations >> decalage) & 0xFFu; };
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
    const std::size_t n = table.nbFormes_;
    // The a tergo order is built once, with no observer, so this sort has no cancellation point.
    if (table.ordreATergo_.size() != n) {
        std::vector<std::uint32_t> v(n);
        for (std::uint32_t r = 0; r < n; ++r) v[r] = r;
        PointsAnnulation arret(nullptr);
        const CleOrdre<true> cle{table.unites(), table.lignes()};
        TriRadix<CleOrdre<true>>(cle, arret).trier(v.data(), n);
        table.ordreATergo_ = std::move(v);
    }
    table.ordre_ = OrdreTri::ATergo;
}

void TrierApparition(TableVocabulaire& table) {
    const std::size_t n = table.nbFormes_;
    if (table.ordreApparition_.size() != n) {
        std::vector<std::uint32_t> v(n);
        for (std::uint32_t r = 0; r < n; ++r) v[r] = r;
        // OrdreRegroupement's permutation gives distinct form numbers, so this unstable sort has
        // no ties to settle.
        std::sort(v.begin(), v.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return table.apparition_[a] < table.apparition_[b]; });
        table.ordreApparition_ = std::move(v);
    }
    table.ordre_ = OrdreTri::Apparition;
}

std::u16string BasculerOrdre(TableVocabulaire& table) {
    // Only the alphabetical order switches to frequencies; any other order goes back to
    // alphabetical. The label names the order that the next call would give.
    if (table.ordreTri() == OrdreTri::Alphabetique) {
        TrierFrequences(table);
        return u"tri alphabétique";
    }
    TrierAlphabetique(table);
    return u"tri par fréquences décroissantes";
}

}  // namespace pelvaro
