// The shipped lexicon's licence and sources, in the words the program shows ("À propos") and
// the package's copyright file repeats.
#pragma once

#include <string_view>

namespace pelvaro {

// One line for a short mention.
inline constexpr std::u16string_view LicenceLexiqueCourte =
    u"Lemmatisation : données formes–lemmes sous licence CC BY-SA 4.0 (treebanks Perseus, Perseids et corpus GLAUx).";

// The full attribution, one source per line.
inline constexpr std::u16string_view AttributionLexique =
    u"Lemmatisation : données formes–lemmes (CC BY-SA 4.0) dérivées de\n"
    u"l'Ancient Greek Dependency Treebank 2.1, © The Perseus Digital Library, Tufts University (CC BY-SA 3.0 US) ;\n"
    u"des Gorman Trees (Vanessa Gorman), Pedalion Trees (KU Leuven), Harrington Trees (J. Matthew Harrington)\n"
    u"et Daphne Trees, publiés par Perseids (CC BY-SA 4.0) ;\n"
    u"du corpus GLAUx, Alek Keersmaekers, KU Leuven (CC BY-SA 4.0), annotations automatiques.\n"
    u"Keersmaekers, A. (2021), « The GLAUx corpus », Proceedings of LChange 2021, 39–50.";

inline constexpr std::string_view AdresseLicenceLexique = "https://creativecommons.org/licenses/by-sa/4.0/";

}  // namespace pelvaro
