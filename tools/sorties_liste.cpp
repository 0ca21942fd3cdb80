#include "sorties_liste.h"

#include <sys/stat.h>
#include <unistd.h>

#include "arret.h"
#include "fichiers/erreur_fichier.h"

namespace pelvaro {
namespace {

const char* const kEnregistrement = "Impossible d'enregistrer le fichier";

std::string guillemets(const std::string& s) { return "« " + s + " »"; }

bool memeFichier(const struct stat& a, const IdentiteFichier& b) {
    return b.valide && b.nom.empty() && a.st_dev == b.appareil && a.st_ino == b.inode;
}

struct Cible {
    const char* option;
    const std::string* chemin;
    EcritureSortie EcrituresSorties::*ecriture;
};

std::vector<Cible> ciblesDe(const DemandeSorties& d) {
    std::vector<Cible> cibles;
    const Cible toutes[] = {{"--formes", &d.formes, &EcrituresSorties::formes},
                            {"--codes", &d.codes, &EcrituresSorties::codes},
                            {"--enregistrer-lemmes", &d.lemmes, &EcrituresSorties::lemmes},
                            {"--classeur", &d.classeur, &EcrituresSorties::classeur},
                            {"--fiche", &d.fiche, &EcrituresSorties::fiche}};
    for (const Cible& c : toutes)
        if (!c.chemin->empty()) cibles.push_back(c);
    return cibles;
}

// " (« lu »)" when the output was spelled otherwise than the file read.
std::string autreNom(const std::string& lu, const std::string& sortie) {
    return lu == sortie ? std::string() : " (" + guillemets(lu) + ")";
}

// Refuses what must not be written over: another output, or a file the run reads, a text or a
// table (compared by device and inode: no spelling of a path is trusted).
void verifierIdentites(const DemandeSorties& d, const std::vector<Cible>& cibles) {
    std::vector<IdentiteFichier> ids;
    for (const Cible& c : cibles) ids.push_back(IdentiteDe(*c.chemin));
    for (std::size_t i = 0; i < cibles.size(); ++i)
        for (std::size_t j = i + 1; j < cibles.size(); ++j)
            if (ids[i].valide && ids[i] == ids[j])
                erreurUtilisation(std::string(cibles[i].option) + " et " + cibles[j].option +
                                  " désignent le même fichier (" + guillemets(*cibles[i].chemin) + " et " +
                                  guillemets(*cibles[j].chemin) + ").");
    // `lu` as the run reads it; `quoi` says what it is, for the message.
    const auto refuser = [&](const struct stat& lu, const std::function<std::string(const std::string&)>& quoi) {
        for (std::size_t i = 0; i < cibles.size(); ++i)
            if (memeFichier(lu, ids[i]))
                erreurUtilisation(guillemets(*cibles[i].chemin) + quoi(*cibles[i].chemin) +
                                  " : la liste ne le remplacera pas, même avec --ecraser.");
    };
    for (const std::string& entree : d.entrees) {
        struct stat st {};
        const int r = entree == "-" ? ::fstat(STDIN_FILENO, &st) : ::stat(entree.c_str(), &st);
        if (r != 0 || !S_ISREG(st.st_mode)) continue;
        refuser(st, [&](const std::string& sortie) {
            return " est un des textes à lire" +
                   (entree == "-" ? std::string(" (l'entrée standard)") : autreNom(entree, sortie));
        });
    }
    for (const auto& [option, table] : d.tables) {
        struct stat st {};
        if (table.empty() || ::stat(table.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        refuser(st, [&](const std::string& sortie) { return " est lu par " + option + autreNom(table, sortie); });
    }
}

// Without --ecraser nothing that exists is replaced; a link that names nothing is said to be one.
void verifierExistence(const std::string& chemin) {
    struct stat lien {}, vise {};
    if (::lstat(chemin.c_str(), &lien) != 0) return;
    if (S_ISLNK(lien.st_mode) && ::stat(chemin.c_str(), &vise) != 0 && errno == ENOENT)
        throw Arret{1, "le fichier " + guillemets(chemin) +
                           " est un lien symbolique vers un fichier qui n'existe pas ; ajoutez --ecraser pour créer "
                           "ce fichier."};
    if (FichierExiste(chemin))
        throw Arret{1, "le fichier " + guillemets(chemin) + " existe déjà ; ajoutez --ecraser pour le remplacer."};
}

}  // namespace

SortiesListe::SortiesListe(const DemandeSorties& d) : ecraser_(d.ecraser) {
    const std::vector<Cible> cibles = ciblesDe(d);
    verifierIdentites(d, cibles);
    for (const Cible& c : cibles) {
        try {
            VerifierCible(*c.chemin);  // not a regular file, read-only: said before "existe déjà"
            if (!d.ecraser) verifierExistence(*c.chemin);
            fichiers_.push_back({c.ecriture, std::make_unique<Remplacement>(*c.chemin, d.ecraser)});
        } catch (const ErreurFichier& e) {
            throw Arret{1, e.what()};
        }
    }
}

SortiesListe::~SortiesListe() = default;

void SortiesListe::enregistrer(const EcrituresSorties& ecritures) {
    // "« a », « b » et « c »" for the files from `debut` to `fin`.
    const auto noms = [&](std::size_t debut, std::size_t fin) {
        std::string r;
        for (std::size_t k = debut; k < fin; ++k)
            r += (k == debut ? "" : k + 1 == fin ? " et " : ", ") + guillemets(fichiers_[k].remplacement->chemin());
        return r;
    };
    // What to add to a failure's message when several files were asked for.
    const auto bilan = [&](std::size_t installes) -> std::string {
        const std::size_t n = fichiers_.size();
        if (n < 2) return "";
        if (installes == 0) return " Aucun fichier n'a été enregistré : " + noms(0, n) + " sont tels qu'ils étaient.";
        return " " + noms(0, installes) + (installes > 1 ? " ont été enregistrés ; " : " a été enregistré ; ") +
               noms(installes, n) + (n - installes > 1 ? " ne l'ont pas été." : " ne l'a pas été.");
    };
    try {
        // The last ones first: the list of forms is the larger list file, so the disk or the size
        // limit is met, if at all, once the others are written.
        for (std::size_t k = fichiers_.size(); k-- > 0;) {
            Remplacement& r = *fichiers_[k].remplacement;
            try {
                r.ecrire(ecritures.*fichiers_[k].ecriture);
            } catch (const ErreurFichier& e) {
                if (e.chemin().empty()) LeverErreurFichier(kEnregistrement, r.chemin(), e.what());
                throw;
            }
        }
        // Whatever became of the targets meanwhile is seen before the first one is replaced.
        for (const Fichier& f : fichiers_) {
            const std::string& chemin = f.remplacement->chemin();
            VerifierCible(chemin);
            if (!ecraser_ && FichierExiste(chemin))
                LeverErreurFichier(kEnregistrement, chemin,
                                   "un fichier de ce nom est apparu pendant le travail ; il n'a pas été remplacé");
        }
    } catch (const ErreurFichier& e) {
        throw Arret{1, e.what() + bilan(0)};
    }
    for (std::size_t i = 0; i < fichiers_.size(); ++i) {
        try {
            fichiers_[i].remplacement->installer();
        } catch (const ErreurFichier& e) {
            throw Arret{1, e.what() + bilan(i)};
        }
    }
}

}  // namespace pelvaro
