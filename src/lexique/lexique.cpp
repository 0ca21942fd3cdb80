#include "lexique/lexique.h"

#include <stdexcept>

namespace pelvaro {

// Implementation in progress: the interface is the stable part.
struct Lexique::Donnees {};

Lexique::Lexique() : d_(std::make_unique<Donnees>()) {}
Lexique::~Lexique() = default;
Lexique::Lexique(Lexique&&) noexcept = default;
Lexique& Lexique::operator=(Lexique&&) noexcept = default;

std::uint64_t EntreeLexique::poidsTotal() const {
    std::uint64_t t = 0;
    for (const Candidat& c : candidats) t += c.poids;
    return t;
}

Lexique Lexique::Charger(const std::string&) { throw std::logic_error("non implémenté"); }
Lexique Lexique::DepuisOctets(std::string_view, const std::string&) { throw std::logic_error("non implémenté"); }
Lexique Lexique::Construire(const std::vector<LigneSource>&) { return {}; }
EntreeLexique Lexique::chercher(std::u16string_view) const { return {}; }
std::size_t Lexique::nbFormes() const { return 0; }
std::size_t Lexique::nbLemmes() const { return 0; }
std::u16string_view Lexique::lemmeDeRang(std::size_t) const { return {}; }
std::uint64_t Lexique::occurrencesDeRang(std::size_t) const { return 0; }
std::string SerialiserLexique(const Lexique&, int) { return {}; }
void EnregistrerLexique(const Lexique&, const std::string&, int) {}
std::vector<LigneSource> LireSourceFormesLemmes(std::string_view, const std::string&) { return {}; }
std::string CheminLexiqueParDefaut(const std::string& dossierProgramme) {
    return dossierProgramme + "/../share/pelvaro/lexique.bin";
}
std::string DossierProgrammeCourant() { return "."; }
std::shared_ptr<const Lexique> LexiquePartage(const std::string& chemin) {
    return std::make_shared<const Lexique>(Lexique::Charger(chemin));
}

}  // namespace pelvaro
