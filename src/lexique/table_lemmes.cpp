#include "lexique/table_lemmes.h"

namespace pelvaro {

// Implementation in progress: the interface is the stable part.
TableLemmes::FormeDuLemme TableLemmes::forme(std::size_t, std::size_t) const { return {}; }
std::u16string TableLemmes::listeFormes(std::size_t) const { return {}; }
std::u16string_view TableLemmes::lemmeDeForme(std::uint32_t) const { return {}; }
StatutLemme TableLemmes::statutDeForme(std::uint32_t) const { return StatutLemme::Inconnu; }
void TableLemmes::masquer(const MotsConnus&) {}
double TableLemmes::couverture() const { return 1.0; }
void TableLemmes::trier(OrdreTri ordre, ObservateurProgression*) { ordre_ = ordre; }
void TableLemmes::appliquerOrdre() {}
TableLemmes ConstruireTableLemmes(const TableVocabulaire&, const Lemmatiseur&, ObservateurProgression*) { return {}; }
bool LemmeAvant(std::u16string_view a, std::u16string_view b) { return a < b; }
bool LemmeAvantATergo(std::u16string_view a, std::u16string_view b) { return a < b; }
void EcrireListeLemmes(const TableLemmes&, std::u16string_view, SortieOctets&) {}
void EnregistrerListeLemmes(const TableLemmes&, std::u16string_view, const std::string&) {}

}  // namespace pelvaro
