#include "lexique/lemmatiseur.h"

namespace pelvaro {

// Implementation in progress: the interface is the stable part.
std::u16string_view TexteStatut(StatutLemme statut) {
    switch (statut) {
    case StatutLemme::Sur: return u"sûr";
    case StatutLemme::Ambigu: return u"ambigu";
    case StatutLemme::Personnel: return u"personnel";
    default: return u"inconnu";
    }
}
std::string_view TexteStatutUtf8(StatutLemme statut) {
    switch (statut) {
    case StatutLemme::Sur: return "sûr";
    case StatutLemme::Ambigu: return "ambigu";
    case StatutLemme::Personnel: return "personnel";
    default: return "inconnu";
    }
}
LexiquePersonnel LexiquePersonnel::Lire(const std::string&) { return {}; }
LexiquePersonnel LexiquePersonnel::DepuisTexte(std::u16string_view, const std::string&) { return {}; }
const std::u16string* LexiquePersonnel::chercher(std::u16string_view) const { return nullptr; }
void LexiquePersonnel::definir(std::u16string_view f, std::u16string_view l) { entrees_[std::u16string(f)] = l; }
bool LexiquePersonnel::retirer(std::u16string_view) { return false; }
void LexiquePersonnel::ecrire(SortieOctets&) const {}
void LexiquePersonnel::enregistrer(const std::string&) const {}
Lemmatiseur::Lemmatiseur(std::shared_ptr<const Lexique> lexique, LexiquePersonnel personnel)
    : lexique_(std::move(lexique)), personnel_(std::move(personnel)) {}
Lemmatisation Lemmatiseur::lemmatiser(std::u16string_view) const { return {}; }
void MotsConnus::lireFichier(const std::string&, const Lemmatiseur&) {}
void MotsConnus::ajouterTexte(std::u16string_view, const Lemmatiseur&) {}
void MotsConnus::ajouterFrequents(const Lexique&, std::size_t) {}
void MotsConnus::ajouter(std::u16string_view l) { lemmes_.emplace(l); }
bool MotsConnus::contient(std::u16string_view l) const { return lemmes_.find(l) != lemmes_.end(); }

}  // namespace pelvaro
