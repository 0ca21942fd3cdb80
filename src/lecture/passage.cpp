/*
 * Parses a passage given as one unit, a run of units or a run of lines, then tracks it while a
 * text is read. FiltrePassage::garder takes each citation in text order, moves through the states
 * Avant, Dedans, Fin and Apres, and records the citations it meets. Once reading is over, verifier
 * uses those records to tell a reversed passage from a missing unit. It then throws
 * PassageIntrouvable with the nearest units from UnitesProches. FiltreLignes::verifier does the
 * same check for line passages, from the line count kept during reading.
 */
#include "lecture/passage.h"

#include <algorithm>
#include <charconv>

namespace pelvaro {

namespace {

// Rejects an empty end, a dot at either edge and "..", so no dot-separated part is empty; only
// ASCII letters, digits and dots are allowed.
bool reference(std::string_view r) {
    if (r.empty() || r.front() == '.' || r.back() == '.' || r.find("..") != std::string_view::npos) return false;
    return std::all_of(r.begin(), r.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.';
    });
}

// At most 18 digits, so valeur can never overflow a uint64_t (10^18 - 1 < 2^64).
bool nombre(std::string_view r) {
    return !r.empty() && r.size() <= 18 && std::all_of(r.begin(), r.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::uint64_t valeur(std::string_view r) {
    std::uint64_t v = 0;
    std::from_chars(r.data(), r.data() + r.size(), v);
    return v;
}

// Splits on every dot: "1.2.3" gives {"1", "2", "3"}. When no dot is left, substr with npos -
// debut takes the rest of the string.
std::vector<std::string_view> parties(std::string_view c) {
    std::vector<std::string_view> p;
    for (std::size_t debut = 0;;) {
        const std::size_t point = c.find('.', debut);
        p.push_back(c.substr(debut, point - debut));
        if (point == std::string_view::npos) return p;
        debut = point + 1;
    }
}

std::string liste(const std::vector<std::string>& unites) {
    std::string s;
    for (const std::string& u : unites) s += (s.empty() ? "" : ", ") + u;
    return s;
}

}  // namespace

bool PassageDemande::enLignes() const {
    return nombre(de) && nombre(a);
}
std::uint64_t PassageDemande::premiereLigne() const {
    return valeur(de);
}
std::uint64_t PassageDemande::derniereLigne() const {
    return valeur(a);
}

// Without a dash both ends are the same text. A second dash stays in `a`, and reference rejects
// it. Line passages must start at 1 or later and must not be reversed: "250-120" gives nullopt.
// Unit passages are not ordered here.
std::optional<PassageDemande> LirePassage(std::string_view texte) {
    const std::size_t tiret = texte.find('-');
    const std::string_view de = texte.substr(0, tiret);
    const std::string_view a = tiret == std::string_view::npos ? de : texte.substr(tiret + 1);
    if (!reference(de) || !reference(a)) return std::nullopt;
    PassageDemande p{std::string(de), std::string(a)};
    if (p.enLignes() && (p.premiereLigne() == 0 || p.derniereLigne() < p.premiereLigne())) return std::nullopt;
    return p;
}

// "1.2.3" and "1.2" are under "1.2", because the text after the prefix must be empty or start with
// a dot; "1.20" is not.
bool SousUnite(std::string_view citation, std::string_view reference) {
    return citation.starts_with(reference) &&
           (citation.size() == reference.size() || citation[reference.size()] == '.');
}

// Empty citations and a repeat of the previous citation are not recorded. The fallthrough lets the
// citation that enters the passage also end it, as with a one-unit passage.
bool FiltrePassage::garder(std::string_view citation) {
    if (!citation.empty() && (vues_.empty() || vues_.back() != citation)) vues_.emplace_back(citation);
    switch (etat_) {
        case Etat::Avant:
            if (!SousUnite(citation, passage_.de)) break;
            etat_ = Etat::Dedans;
            [[fallthrough]];
        case Etat::Dedans:
            if (SousUnite(citation, passage_.a)) etat_ = Etat::Fin;
            break;
        case Etat::Fin:
            if (!SousUnite(citation, passage_.a)) etat_ = Etat::Apres;
            break;
        case Etat::Apres: break;
    }
    return dedans();
}

void FiltrePassage::verifier(const std::string& nom) const {
    // Fin or Apres means the end unit was reached, so the passage was met whole.
    if (etat_ == Etat::Fin || etat_ == Etat::Apres) return;
    const std::string& manque = etat_ == Etat::Avant ? passage_.de : passage_.a;
    // A unit under `a` can already be among those seen while the state is still Dedans only if it
    // came before the start.
    const bool existe =
        std::any_of(vues_.begin(), vues_.end(), [&](const std::string& c) { return SousUnite(c, manque); });
    if (existe)  // the end is an edition's unit, met before the start
        throw PassageIntrouvable("passage « " + passage_.texte() + " » de « " + nom + " » : « " + passage_.a +
                                 " » précède « " + passage_.de + " » dans le texte.");
    const std::vector<std::string> proches = UnitesProches(vues_, manque);
    std::string message = "aucune unité « " + manque + " » dans « " + nom + " »";
    message +=
        proches.empty() ? " (ce texte n'a pas d'unités citées)." : " ; les plus proches : " + liste(proches) + ".";
    throw PassageIntrouvable(message);
}

void FiltreLignes::verifier(const std::string& nom) const {
    // `ligne` is the next line, so it counts only when units came after the last break: "a\nb\n"
    // ends with ligne 3 and entamee false, giving 2 lines.
    const std::uint64_t lignes = entamee ? ligne : ligne - 1;
    if (a <= lignes) return;
    const std::string quoi = de == a ? "la ligne " + std::to_string(de) + " n'est pas"
                                     : "les lignes " + std::to_string(de) + "-" + std::to_string(a) + " ne sont pas";
    throw PassageIntrouvable(quoi + " dans « " + nom + " », qui compte " + std::to_string(lignes) +
                             (lignes == 1 ? " ligne." : " lignes."));
}

std::vector<std::string> UnitesProches(const std::vector<std::string>& citations, std::string_view reference,
                                       std::size_t combien) {
    const std::vector<std::string_view> voulu = parties(reference);
    // The units at the reference's depth (the deepest there are when none goes that deep), each once.
    std::size_t profondeur = 0;
    // The depth is the deepest citation, clamped to the reference's depth. For citations "1.1.1"
    // and "1.2.1" with reference "1.3", the depth is 2 and the units are "1.1" and "1.2".
    for (const std::string& c : citations) profondeur = std::max(profondeur, parties(c).size());
    profondeur = std::min(profondeur, voulu.size());
    std::vector<std::string> unites;
    for (const std::string& c : citations) {
        const std::vector<std::string_view> p = parties(c);
        if (p.size() < profondeur) continue;
        std::string u;
        for (std::size_t i = 0; i < profondeur; ++i) u += (i ? "." : "") + std::string(p[i]);
        if (std::find(unites.begin(), unites.end(), u) == unites.end()) unites.push_back(std::move(u));
    }
    // Nearest: the most leading parts in common, then the first differing part closest (as numbers when both are).
    struct Candidat {
        std::size_t communes;
        std::uint64_t ecart;
        std::size_t rang;
    };
    std::vector<Candidat> candidats;
    for (std::size_t r = 0; r < unites.size(); ++r) {
        const std::vector<std::string_view> p = parties(unites[r]);
        std::size_t k = 0;
        while (k < p.size() && k < voulu.size() && p[k] == voulu[k]) ++k;
        // Parts that are not both numbers get the largest gap, so they sort after numeric ones
        // with the same shared prefix. In the example, "1.2" has gap 1 and beats "1.1", which has
        // gap 2.
        std::uint64_t ecart = ~std::uint64_t{0};
        if (k < p.size() && k < voulu.size() && nombre(p[k]) && nombre(voulu[k])) {
            const std::uint64_t x = valeur(p[k]), y = valeur(voulu[k]);
            ecart = x > y ? x - y : y - x;
        }
        candidats.push_back({k, ecart, r});
    }
    // The stable sort keeps text order among ties. The kept candidates are then put back in text
    // order.
    std::stable_sort(candidats.begin(), candidats.end(), [](const Candidat& x, const Candidat& y) {
        return x.communes != y.communes ? x.communes > y.communes : x.ecart < y.ecart;
    });
    if (candidats.size() > combien) candidats.resize(combien);
    std::sort(candidats.begin(), candidats.end(), [](const Candidat& x, const Candidat& y) { return x.rang < y.rang; });
    std::vector<std::string> proches;
    for (const Candidat& c : candidats) proches.push_back(unites[c.rang]);
    return proches;
}

}  // namespace pelvaro
