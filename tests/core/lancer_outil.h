// Runs pelvaro-liste (PELVARO_LISTE) through the shell, as a user would, and captures what it says.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fichier_temporaire.h"

struct Resultat {
    int code;
    std::string sortie;
    std::string erreurs;
};

inline std::string entreGuillemets(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

// The program: PELVARO_LISTE from the environment when set (a copy that another user can run),
// else the one built beside the tests.
inline std::string cheminListe() {
    const char* e = std::getenv("PELVARO_LISTE");
    return e && *e ? e : PELVARO_LISTE;
}

// The shell words that run pelvaro-liste with these arguments.
inline std::string commandeListe(const std::vector<std::string>& arguments) {
    std::string commande = entreGuillemets(cheminListe());
    for (const auto& a : arguments) commande += " " + entreGuillemets(a);
    return commande;
}

// A text of 331,776 different forms (every four-letter word of α..ω), 3.3 MB in UTF-16: its list
// of forms is about 15 MB, its list of codes about 10 MB.
inline std::string texteDeFormesDifferentes() {
    std::u16string texte;
    for (char16_t a = u'α'; a <= u'ω'; ++a)
        for (char16_t b = u'α'; b <= u'ω'; ++b)
            for (char16_t c = u'α'; c <= u'ω'; ++c)
                for (char16_t e = u'α'; e <= u'ω'; ++e)
                    if (a != u'ς' && b != u'ς' && c != u'ς' && e != u'ς') texte += std::u16string{a, b, c, e, u' '};
    return FichierUtf16(texte);
}

// Runs a shell command line; its standard output and error are captured unless it sends
// them elsewhere itself.
inline Resultat shell(const DossierTemporaire& d, const std::string& commande) {
    const std::string complete =
        "{ " + commande + " ; } >" + entreGuillemets(d / "stdout") + " 2>" + entreGuillemets(d / "stderr");
    const int statut = std::system(complete.c_str());
    return {WIFEXITED(statut) ? WEXITSTATUS(statut) : -1, lireOctets(d / "stdout"), lireOctets(d / "stderr")};
}

inline Resultat lancer(const DossierTemporaire& d, const std::vector<std::string>& arguments) {
    return shell(d, commandeListe(arguments));
}
