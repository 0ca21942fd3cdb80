#include "lexique/regroupement.h"

#include <set>
#include <vector>

#include "analysis/chargement.h"
#include "analysis/erreur_fichier.h"
#include "export/echappement.h"
#include "lexique/normalisation.h"

namespace pelvaro {

Regroupements Regroupements::Lire(const std::string& chemin, const Regroupements& base) {
    return DepuisTexte(ChargerTableUtilisateur(chemin, "Regroupements"), chemin, base);
}

Regroupements Regroupements::DepuisTexte(std::u16string_view texte, const std::string& nom, const Regroupements& base) {
    struct Ligne {
        std::size_t numero;
        std::u16string entree, sous;
    };
    std::vector<Ligne> lignes;
    bool premiere = true;
    auto refuser = [&](std::size_t n, const std::string& raison) {
        LeverErreurFichier("Regroupements", nom, "ligne " + std::to_string(n) + ", " + raison);
    };
    std::map<std::u16string, std::size_t, std::less<>> ligneDe;  // the file's headwords grouped
    PourChaqueLigne(texte, [&](std::size_t numero, std::u16string_view ligne) {
        const std::u16string_view rognee = RognerEspaces(ligne);
        const bool enTete = premiere && rognee.substr(0, rognee.find(u'\t')) == u"entree";
        premiere = false;
        if (enTete) return;
        const std::size_t t1 = ligne.find(u'\t');
        const std::size_t t2 = t1 == std::u16string_view::npos ? t1 : ligne.find(u'\t', t1 + 1);
        if (t2 == std::u16string_view::npos || ligne.find(u'\t', t2 + 1) != std::u16string_view::npos)
            refuser(numero, "trois colonnes séparées par des tabulations sont attendues (entrée, regroupée sous, type)");
        Ligne l{numero, NfcDe(RognerEspaces(ligne.substr(0, t1))), NfcDe(RognerEspaces(ligne.substr(t1 + 1, t2 - t1 - 1)))};
        if (l.entree.empty() || l.sous.empty()) refuser(numero, "l'entrée et le lemme sous lequel elle est regroupée sont attendus");
        // Headwords are printed as they are: no control may reach a terminal or a file through them.
        if (TexteAEchapper(l.entree) || TexteAEchapper(l.sous))
            refuser(numero, "un lemme contient un caractère de contrôle");
        if (l.entree == l.sous) refuser(numero, "« " + Utf8De(l.entree) + " » est regroupée sous elle-même");
        const auto [it, nouvelle] = ligneDe.try_emplace(l.entree, numero);
        if (!nouvelle) {
            const Ligne& avant = lignes[it->second];
            if (avant.sous != l.sous)
                refuser(numero, "« " + Utf8De(l.entree) + " » est déjà regroupée sous « " + Utf8De(avant.sous) +
                                    " » à la ligne " + std::to_string(avant.numero));
            return;
        }
        it->second = lignes.size();
        lignes.push_back(std::move(l));
    });

    Regroupements r = base;
    for (const Ligne& l : lignes) r.sous_[l.entree] = l.sous;
    r.noter();
    // No chains: what a row groups under is not itself grouped, and nothing is grouped under a
    // headword that this file groups under another.
    std::set<std::u16string_view> cibles;
    for (const auto& [entree, sous] : r.sous_) cibles.insert(sous);
    for (const Ligne& l : lignes) {
        if (const std::u16string* plus = r.sous(l.sous))
            refuser(l.numero, "« " + Utf8De(l.sous) + " » est elle-même regroupée sous « " + Utf8De(*plus) +
                                  " » (pas de chaînes de regroupements)");
        if (cibles.count(l.entree))
            refuser(l.numero, "d'autres entrées sont regroupées sous « " + Utf8De(l.entree) +
                                  " » (pas de chaînes de regroupements)");
    }
    return r;
}

std::size_t Regroupements::empreinte(std::u16string_view lemme) {
    if (lemme.empty()) return 0;
    return (lemme.size() * 977u + lemme.front() * 31u + lemme.back()) % 4096u;
}

void Regroupements::noter() {
    empreintes_.reset();
    for (const auto& [entree, sous] : sous_) empreintes_.set(empreinte(entree));
}

const std::u16string* Regroupements::sous(std::u16string_view lemme) const {
    if (!empreintes_.test(empreinte(lemme))) return nullptr;
    const auto it = sous_.find(lemme);
    return it == sous_.end() ? nullptr : &it->second;
}

}  // namespace pelvaro
