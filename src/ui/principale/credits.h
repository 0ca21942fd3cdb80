// The texts of the About window's credits and the splash's bottom line, in one place.
#pragma once

#include <QString>

#include "lexique/attribution.h"
#include "version.h"

namespace pelvaro::credits {

inline QString Responsable() { return QStringLiteral("Projet Pelvaro"); }
inline QString Realisation() { return QStringLiteral("Équipe Pelvaro"); }
inline QString Service() { return QStringLiteral("Liste du vocabulaire"); }
inline QString Faculte() { return QStringLiteral("Textes grecs polytoniques"); }
inline QString Universite() { return QStringLiteral("Pelvaro, version " PELVARO_VERSION); }
inline QString Courriel() { return QStringLiteral("non communiqué"); }
inline QString Site() { return QStringLiteral("non communiqué"); }
// The lemma lexicon's licence in one line, and its sources as its licence asks them to be named.
inline QString LexiqueCourt() { return QString::fromStdU16String(std::u16string(LicenceLexiqueCourte)); }
inline QString LexiqueSources() {
    return QString::fromStdU16String(std::u16string(AttributionLexique) + u"\n\n" + std::u16string(AttributionGloses));
}
// The splash's bottom band.
inline QString Bandeau() { return QStringLiteral("Pelvaro — Liste du vocabulaire des textes grecs"); }

}  // namespace pelvaro::credits
