// The shipped lexicon's and meanings' licences and sources, in the words the program shows ("À propos") and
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

// The shipped meanings (share/pelvaro/dcc-noyau.tsv, dodson-nt.tsv), as their licences ask.
inline constexpr std::u16string_view AttributionGloses =
    u"Sens anglais des mots les plus fréquents : Greek Core Vocabulary, Dickinson College Commentaries\n"
    u"(dir. Christopher Francese, avec Wilfred Major, Eric Casey, Meghan Reedy, Marc Mastrangelo, Alice Ettling,\n"
    u"James Martin, Meredith Wilson et Lara Frymark), https://dcc.dickinson.edu/greek-core-list,\n"
    u"licence CC BY-SA 3.0 ; adapté (une entrée par lemme, normalisation Unicode).\n"
    u"Sens anglais (Nouveau Testament) : Dodson Greek Lexicon, John Jeffrey Dodson (2010), conversion\n"
    u"d'Ulrik Sandborg-Petersen, édition XML biblicalhumanities — domaine public.";

inline constexpr std::string_view AdresseLicenceLexique = "https://creativecommons.org/licenses/by-sa/4.0/";

}  // namespace pelvaro
