#include "analysis/occurrences.h"

#include <algorithm>

#include "analysis/memoire.h"

#include "tables/tables_grecques.h"

namespace pelvaro {
namespace {

std::uint64_t empreinteDe(std::u16string_view forme) {
    std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a over whole units
    for (char16_t u : forme) h = (h ^ u) * 0x100000001b3ull;
    return h ^ (h >> 29);
}

template <bool AvecObservateur>
void extraire(std::u16string_view texte, ListeOccurrences& liste, ObservateurProgression* obs) {
    const std::size_t n = texte.size();
    const char16_t* p = texte.data();
    std::size_t debut = 0;
    bool dansForme = false;
    for (std::size_t k = 0; k < n; ++k) {
        if constexpr (AvecObservateur) {
            obs->pourcentage(100.0 * static_cast<double>(2 * k + 1) / static_cast<double>(2 * n));
        }
        if (EstLettre(p[k])) {
            if (!dansForme) {
                debut = k;
                dansForme = true;
            }
        } else if (dansForme) {
            liste.ajouter(texte.substr(debut, k - debut));
            dansForme = false;
            if constexpr (AvecObservateur) obs->occurrencesTrouvees(liste.nbOccurrences());
        }
    }
    if (dansForme) {  // the end of the text ends the last form
        liste.ajouter(texte.substr(debut));
        if constexpr (AvecObservateur) obs->occurrencesTrouvees(liste.nbOccurrences());
    }
}

}  // namespace

std::string CleTriDe(std::u16string_view forme) {
    std::string cle;
    cle.reserve(3 * forme.size());
    for (char16_t u : forme) cle += CodeTri(u);
    return cle;
}

std::string CleNeutreDe(std::u16string_view forme) {
    std::string cle;
    cle.reserve(forme.size());
    for (char16_t u : forme) cle += LettreNeutre(u);
    return cle;
}

std::string CodeAffichageDe(std::u16string_view forme) {
    std::string code;
    code.reserve(8 * forme.size());
    for (char16_t u : forme) {
        code += "&#";
        code += std::to_string(static_cast<unsigned>(u));
        code += ';';
    }
    return code;
}

Occurrence ListeOccurrences::occurrence(std::size_t i) const {
    const std::u16string_view f = forme(occurrences_[i]);
    return {std::u16string(f), CleTriDe(f), CleNeutreDe(f), CodeAffichageDe(f)};
}

void ListeOccurrences::prevoir(std::size_t nombre) {
    const std::size_t requis = occurrences_.size() + nombre;
    if (requis <= occurrences_.capacity()) return;
    // Geometric growth, so that many small texts appended one by one cost linear time.
    occurrences_.reserve(std::max(requis, 2 * occurrences_.capacity()));
    ConseillerGrandesPages(occurrences_.data(), occurrences_.capacity() * sizeof(std::uint32_t));
}

void ListeOccurrences::ajouter(std::u16string_view forme) {
    const std::uint32_t f = interner(forme);
    ++formes_[f].compte;
    occurrences_.push_back(f);
}

std::uint32_t ListeOccurrences::interner(std::u16string_view forme) {
    if (2 * (formes_.size() + 1) > seaux_.size()) agrandirSeaux();
    const std::uint64_t h = empreinteDe(forme);
    const std::uint64_t marque = h & 0xFFFFFFFF00000000ull;
    const std::size_t masque = seaux_.size() - 1;
    for (std::size_t s = h & masque;; s = (s + 1) & masque) {
        const std::uint64_t occupant = seaux_[s];
        if (occupant == 0) {
            formes_.push_back({unites_.size(), static_cast<std::uint32_t>(forme.size()), 0, h});
            unites_.insert(unites_.end(), forme.begin(), forme.end());
            seaux_[s] = marque | formes_.size();
            return static_cast<std::uint32_t>(formes_.size() - 1);
        }
        if ((occupant & 0xFFFFFFFF00000000ull) != marque) continue;
        const auto f = static_cast<std::uint32_t>(occupant - 1);  // the low half
        const Forme& candidat = formes_[f];
        if (candidat.longueur == forme.size() && std::equal(forme.begin(), forme.end(), unites_.data() + candidat.debut))
            return f;
    }
}

void ListeOccurrences::agrandirSeaux() {
    std::vector<std::uint64_t> nouveaux(seaux_.empty() ? 1024 : seaux_.size() * 2, 0);
    const std::size_t masque = nouveaux.size() - 1;
    for (std::uint32_t f = 0; f < formes_.size(); ++f) {
        std::size_t s = formes_[f].empreinte & masque;
        while (nouveaux[s] != 0) s = (s + 1) & masque;
        nouveaux[s] = (formes_[f].empreinte & 0xFFFFFFFF00000000ull) | (f + 1);
    }
    seaux_.swap(nouveaux);
}

void ExtraireOccurrences(std::u16string_view texte, ListeOccurrences& liste, ObservateurProgression* observateur) {
    liste.prevoir(texte.size() / 2 + 1);  // at most one form every other unit
    if (observateur)
        extraire<true>(texte, liste, observateur);
    else
        extraire<false>(texte, liste, nullptr);
}

ListeOccurrences ExtraireOccurrences(std::u16string_view texte, ObservateurProgression* observateur) {
    ListeOccurrences liste;
    ExtraireOccurrences(texte, liste, observateur);
    return liste;
}

}  // namespace pelvaro
