// The texts of the About window's credits and the splash's bottom line, in one place.
#pragma once

#include <QString>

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
inline QString LexiqueCourt() {
    return QStringLiteral("Lemmes : données CC BY-SA 4.0 de Perseus (AGDT), Perseids et GLAUx");
}
inline QString LexiqueSources() {
    return QStringLiteral(
        "Lemmatisation : données formes–lemmes (CC BY-SA 4.0) dérivées de\n"
        "– l'Ancient Greek Dependency Treebank 2.1, © The Perseus Digital Library, Tufts University "
        "(CC BY-SA 3.0 US) ;\n"
        "– des Gorman Trees (Vanessa Gorman), Pedalion Trees (KU Leuven), Harrington Trees "
        "(J. Matthew Harrington) et Daphne Trees, publiés par Perseids (CC BY-SA 4.0) ;\n"
        "– du corpus GLAUx, Alek Keersmaekers, KU Leuven (CC BY-SA 4.0), annotations automatiques.\n\n"
        "Keersmaekers, A. (2021), « The GLAUx corpus », Proceedings of LChange 2021, 39–50.");
}
// The splash's bottom band.
inline QString Bandeau() { return QStringLiteral("Pelvaro — Liste du vocabulaire des textes grecs"); }

}  // namespace pelvaro::credits
