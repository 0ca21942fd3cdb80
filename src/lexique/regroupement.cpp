#include "lexique/regroupement.h"

#include <cstring>
#include <limits>

#include "analysis/chargement.h"
#include "fichiers/echappement.h"
#include "fichiers/erreur_fichier.h"
#include "lexique/normalisation.h"

namespace pelvaro {
namespace {

std::uint64_t hacher(std::u16string_view s) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (char16_t u : s) h = (h ^ u) * 0x100000001B3ull;
    return h ^ (h >> 29);
}

// Rows by a key of each (`cle(r)`): open addressing, row + 1 in each slot, at most half full.
template <class Cle>
std::vector<std::uint32_t> indexPar(std::size_t nbRangees, Cle cle) {
    std::size_t n = 16;
    while (n < 2 * nbRangees) n *= 2;
    std::vector<std::uint32_t> index(n, 0);
    for (std::size_t r = 0; r < nbRangees; ++r) {
        std::size_t k = hacher(cle(r)) & (n - 1);
        while (index[k] != 0) k = (k + 1) & (n - 1);
        index[k] = static_cast<std::uint32_t>(r + 1);
    }
    return index;
}

template <class Cle>
bool dansIndex(const std::vector<std::uint32_t>& index, std::u16string_view s, Cle cle) {
    if (index.empty()) return false;
    const std::size_t masque = index.size() - 1;
    for (std::size_t k = hacher(s) & masque; index[k] != 0; k = (k + 1) & masque)
        if (cle(index[k] - 1) == s) return true;
    return false;
}

}  // namespace

Regroupements Regroupements::Lire(const std::string& chemin, const Regroupements& base) {
    return DepuisTexte(ChargerTableUtilisateur(chemin, "Regroupements"), chemin, base);
}

Regroupements Regroupements::DepuisTexte(std::u16string_view texte, const std::string& nom, const Regroupements& base) {
    Regroupements r = base;
    // The file's rows go straight into the groups; the line of each row (0: one of base's).
    std::vector<std::uint32_t> numeros(r.taille(), 0);
    // Room for every headword of the file at once (its text bounds them; pages never written
    // cost nothing), so that the letters are never copied as they grow.
    r.unites_.reserve(r.unites_.size() + texte.size());
    bool premiere = true;
    auto refuser = [&](std::size_t n, const std::string& raison) {
        LeverErreurFichier("Regroupements", nom, "ligne " + std::to_string(n) + ", " + raison);
    };
    PourChaqueLigne(texte, [&](std::size_t numero, std::u16string_view ligne) {
        const std::u16string_view rognee = RognerEspaces(ligne);
        const bool enTete = premiere && rognee.substr(0, rognee.find(u'\t')) == u"entree";
        premiere = false;
        if (enTete) return;
        const std::size_t t1 = ligne.find(u'\t');
        const std::size_t t2 = t1 == std::u16string_view::npos ? t1 : ligne.find(u'\t', t1 + 1);
        if (t2 == std::u16string_view::npos || ligne.find(u'\t', t2 + 1) != std::u16string_view::npos)
            refuser(numero,
                    "trois colonnes séparées par des tabulations sont attendues (entrée, regroupée sous, type)");
        const std::u16string entree = NfcDe(RognerEspaces(ligne.substr(0, t1)));
        const std::u16string sous = NfcDe(RognerEspaces(ligne.substr(t1 + 1, t2 - t1 - 1)));
        if (entree.empty() || sous.empty())
            refuser(numero, "l'entrée et le lemme sous lequel elle est regroupée sont attendus");
        // Headwords are printed as they are: no control may reach a terminal or a file through them.
        if (TexteAEchapper(entree) || TexteAEchapper(sous)) refuser(numero, "un lemme contient un caractère de contrôle");
        if (entree == sous) refuser(numero, "« " + Utf8De(entree) + " » est regroupée sous elle-même");
        const std::size_t avant = r.trouver(entree);
        if (avant < r.taille() && numeros[avant] != 0) {
            if (r.cible(avant) != sous)
                refuser(numero, "« " + Utf8De(entree) + " » est déjà regroupée sous « " + Utf8De(r.cible(avant)) +
                                    " » à la ligne " + std::to_string(numeros[avant]));
            return;
        }
        r.definir(entree, sous);  // a row of base's is replaced
        numeros.resize(r.taille(), 0);
        numeros[avant] = static_cast<std::uint32_t>(numero);  // avant is the new row's place when it was none
    });
    r.tasser();
    // No chains: what a row groups under is not itself grouped, and nothing is grouped under a
    // headword that this file groups under another.
    auto cibleDe = [&](std::size_t k) { return r.cible(k); };
    const std::vector<std::uint32_t> cibles = indexPar(r.taille(), cibleDe);
    for (std::size_t l = 0; l < r.taille(); ++l) {
        if (numeros[l] == 0) continue;
        const std::u16string_view entree = r.entree(l), sous = r.cible(l);
        if (const auto plus = r.sous(sous))
            refuser(numeros[l], "« " + Utf8De(sous) + " » est elle-même regroupée sous « " + Utf8De(*plus) +
                                    " » (pas de chaînes de regroupements)");
        if (dansIndex(cibles, entree, cibleDe))
            refuser(numeros[l], "d'autres entrées sont regroupées sous « " + Utf8De(entree) +
                                    " » (pas de chaînes de regroupements)");
    }
    return r;
}

std::size_t Regroupements::trouver(std::u16string_view e) const {
    if (index_.empty()) return rangees_.size();
    const std::size_t masque = index_.size() - 1;
    for (std::size_t k = hacher(e) & masque; index_[k] != 0; k = (k + 1) & masque)
        if (entree(index_[k] - 1) == e) return index_[k] - 1;
    return rangees_.size();
}

std::optional<std::u16string_view> Regroupements::sous(std::u16string_view lemme) const {
    const std::size_t r = trouver(lemme);
    if (r == rangees_.size()) return std::nullopt;
    return cible(r);
}

std::uint32_t Regroupements::ajouterUnites(std::u16string_view s) {
    if (unites_.size() + s.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("regroupements");
    const auto debut = static_cast<std::uint32_t>(unites_.size());
    unites_ += s;
    return debut;
}

void Regroupements::definir(std::u16string_view e, std::u16string_view s) {
    const std::size_t r = trouver(e);
    if (r < rangees_.size()) {
        rangees_[r].debutSous = ajouterUnites(s);
        rangees_[r].longueurSous = static_cast<std::uint32_t>(s.size());
        return;  // the old target's letters stay until tasser()
    }
    Rangee n{};
    n.debut = ajouterUnites(e);
    n.longueur = static_cast<std::uint32_t>(e.size());
    n.debutSous = ajouterUnites(s);
    n.longueurSous = static_cast<std::uint32_t>(s.size());
    rangees_.push_back(n);
    // Grown as the lexicon's index is sized: at most half full.
    if (2 * rangees_.size() > index_.size()) {
        index_ = indexPar(rangees_.size(), [&](std::size_t k) { return entree(k); });
        return;
    }
    const std::size_t masque = index_.size() - 1;
    std::size_t k = hacher(e) & masque;
    while (index_[k] != 0) k = (k + 1) & masque;
    index_[k] = static_cast<std::uint32_t>(rangees_.size());
}

void Regroupements::tasser() {
    if (unites_.size() == unites_.capacity()) return;
    std::u16string unites;
    unites.reserve(unites_.size());
    for (std::size_t k = 0; k < rangees_.size(); ++k) {  // a replaced target's letters are left out
        Rangee& r = rangees_[k];
        const std::u16string_view e = entree(k), s = cible(k);
        r.debut = static_cast<std::uint32_t>(unites.size());
        unites += e;
        r.debutSous = static_cast<std::uint32_t>(unites.size());
        unites += s;
    }
    unites_ = std::move(unites);
    rangees_.shrink_to_fit();
}

}  // namespace pelvaro
