#include "analysis/table_vocabulaire.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace pelvaro {
namespace {

constexpr std::u16string_view kEnTetes[NombreColonnes] = {u"",    u"Formes",    u"Nbre d'attestations",
                                                            u"tri", u"trineutre", u"Code affichage"};

std::u16string versUtf16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::u16string nombre(std::uint32_t n) { return versUtf16(std::to_string(n)); }

// The grouping's reports, as the literal walk over the occurrences sorted by display code
// would make them: 0, then before each occurrence from the 2nd its percentage, a row count
// each time an occurrence closes the group before it, and the last row at the end.
void rapporterRegroupement(const std::vector<std::uint32_t>& comptesEnOrdre, std::size_t n,
                           ObservateurProgression& obs) {
    obs.pourcentage(0.0);
    std::size_t i = 0;
    for (std::size_t g = 0; g < comptesEnOrdre.size(); ++g) {
        for (std::uint32_t k = 0; k < comptesEnOrdre[g]; ++k) {
            ++i;
            if (i >= 2) obs.pourcentage(100.0 * static_cast<double>(i) / static_cast<double>(n));
            if (k == 0 && g > 0) obs.lignesAjoutees(g);
        }
    }
    if (!comptesEnOrdre.empty()) obs.lignesAjoutees(comptesEnOrdre.size());
}

// The decimal digits of a unit followed by ";": its display code without the leading "&#".
std::string_view jetonCode(char16_t u, char (&tampon)[7]) {
    char* fin = tampon + sizeof tampon;
    char* p = fin;
    *--p = ';';
    unsigned v = u;
    do *--p = static_cast<char>('0' + v % 10);
    while ((v /= 10) != 0);
    return {p, static_cast<std::size_t>(fin - p)};
}

}  // namespace

bool CodeAffichageAvant(std::u16string_view a, std::u16string_view b) {
    // Equal units give equal "&#n;" groups; the first unit that differs decides by its group,
    // and the ";" ending each group keeps one group from being a prefix of another.
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (ia == a.end()) return ib != b.end();
    if (ib == b.end()) return false;
    char ta[7], tb[7];
    return jetonCode(*ia, ta) < jetonCode(*ib, tb);
}

std::u16string_view TableVocabulaire::enTete(int colonne) { return kEnTetes[colonne]; }

std::u16string_view TableVocabulaire::forme(std::size_t ligne) const {
    const Ligne& l = ligneEn(ligne);
    return {unites_.data() + l.debutForme, l.longueurForme};
}

std::string_view TableVocabulaire::cleTri(std::size_t ligne) const {
    const Ligne& l = ligneEn(ligne);
    return {cles_.data() + l.debutCles, 3 * std::size_t{l.longueurForme}};
}

std::string_view TableVocabulaire::cleNeutre(std::size_t ligne) const {
    const Ligne& l = ligneEn(ligne);
    return {cles_.data() + l.debutCles + 3 * std::size_t{l.longueurForme}, l.longueurCleNeutre};
}

std::string_view TableVocabulaire::codeAffichage(std::size_t ligne) const {
    const Ligne& l = ligneEn(ligne);
    return {cles_.data() + l.debutCles + 3 * std::size_t{l.longueurForme} + l.longueurCleNeutre, l.longueurCode};
}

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

std::vector<std::uint32_t> OrdreRegroupement(const ListeOccurrences& occurrences) {
    std::vector<std::uint32_t> regroupement(occurrences.nbFormes());
    std::iota(regroupement.begin(), regroupement.end(), 0u);
    std::sort(regroupement.begin(), regroupement.end(), [&](std::uint32_t a, std::uint32_t b) {
        return CodeAffichageAvant(occurrences.forme(a), occurrences.forme(b));
    });
    return regroupement;
}

TableVocabulaire ConstruireTable(const ListeOccurrences& occurrences, ObservateurProgression* observateur) {
    return ConstruireTable(occurrences, OrdreRegroupement(occurrences), observateur);
}

TableVocabulaire ConstruireTable(const ListeOccurrences& occurrences, const std::vector<std::uint32_t>& regroupement,
                                 ObservateurProgression* observateur) {
    const auto nbFormes = static_cast<std::uint32_t>(regroupement.size());
    if (observateur) {
        std::vector<std::uint32_t> comptes(nbFormes);
        for (std::uint32_t g = 0; g < nbFormes; ++g) comptes[g] = occurrences.compte(regroupement[g]);
        rapporterRegroupement(comptes, occurrences.nbOccurrences(), *observateur);
    }

    TableVocabulaire table;
    table.nbOccurrences_ = occurrences.nbOccurrences();
    table.lignes_.reserve(nbFormes);
    for (std::uint32_t f : regroupement) {
        const std::u16string_view forme = occurrences.forme(f);
        TableVocabulaire::Ligne l{};
        l.debutForme = table.unites_.size();
        l.longueurForme = static_cast<std::uint32_t>(forme.size());
        l.debutCles = table.cles_.size();
        const std::string neutre = CleNeutreDe(forme);
        const std::string code = CodeAffichageDe(forme);
        l.longueurCleNeutre = static_cast<std::uint32_t>(neutre.size());
        l.longueurCode = static_cast<std::uint32_t>(code.size());
        l.nbAttestations = occurrences.compte(f);
        table.unites_ += forme;
        table.cles_ += CleTriDe(forme);
        table.cles_ += neutre;
        table.cles_ += code;
        table.lignes_.push_back(l);
    }

    std::vector<std::uint32_t>& alpha = table.ordreAlphabetique_;
    alpha.resize(nbFormes);
    std::iota(alpha.begin(), alpha.end(), 0u);
    auto cles = [&table](std::uint32_t r) {
        const TableVocabulaire::Ligne& l = table.lignes_[r];
        const char* base = table.cles_.data() + l.debutCles;
        const std::size_t lt = 3 * std::size_t{l.longueurForme};
        return std::make_tuple(std::string_view(base + lt, l.longueurCleNeutre), std::string_view(base, lt),
                               std::string_view(base + lt + l.longueurCleNeutre, l.longueurCode));
    };
    std::sort(alpha.begin(), alpha.end(), [&](std::uint32_t a, std::uint32_t b) { return cles(a) < cles(b); });
    TrierAlphabetique(table);
    return table;
}

void TrierAlphabetique(TableVocabulaire& table) {
    table.ordre_ = OrdreTri::Alphabetique;
}

void TrierFrequences(TableVocabulaire& table) {
    if (table.ordreFrequences_.size() != table.lignes_.size()) {
        table.ordreFrequences_ = table.ordreAlphabetique_;
        std::stable_sort(table.ordreFrequences_.begin(), table.ordreFrequences_.end(),
                         [&table](std::uint32_t a, std::uint32_t b) {
                             return table.lignes_[a].nbAttestations > table.lignes_[b].nbAttestations;
                         });
    }
    table.ordre_ = OrdreTri::Frequences;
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
