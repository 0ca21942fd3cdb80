#include "sorties_liste.h"

#include <sys/stat.h>
#include <unistd.h>

#include "analysis/erreur_fichier.h"
#include "arret.h"

namespace pelvaro {
namespace {

std::string guillemets(const std::string& s) { return "« " + s + " »"; }

bool memeFichier(const struct stat& a, const IdentiteFichier& b) {
    return b.valide && b.nom.empty() && a.st_dev == b.appareil && a.st_ino == b.inode;
}

// Refuses what must not be written over: the other list, or one of the texts being read
// (compared by device and inode: no spelling of a path is trusted).
void verifierIdentites(const DemandeSorties& d) {
    const IdentiteFichier formes = d.formes.empty() ? IdentiteFichier{} : IdentiteDe(d.formes);
    const IdentiteFichier codes = d.codes.empty() ? IdentiteFichier{} : IdentiteDe(d.codes);
    if (formes.valide && formes == codes)
        erreurUtilisation("--formes et --codes désignent le même fichier (" + guillemets(d.formes) + " et " +
                          guillemets(d.codes) + ").");
    std::vector<std::pair<const std::string*, IdentiteFichier>> cibles{{&d.formes, formes}, {&d.codes, codes}};
    for (const std::string& autre : d.autres)
        if (!autre.empty()) cibles.emplace_back(&autre, IdentiteDe(autre));
    for (const std::string& entree : d.entrees) {
        struct stat st {};
        const int r = entree == "-" ? ::fstat(STDIN_FILENO, &st) : ::stat(entree.c_str(), &st);
        if (r != 0 || !S_ISREG(st.st_mode)) continue;
        for (const auto& [chemin, id] : cibles) {
            if (!chemin->empty() && memeFichier(st, id)) {
                const std::string texte = entree == "-"      ? std::string(" (l'entrée standard)")
                                          : entree == *chemin ? std::string()
                                                              : " (" + guillemets(entree) + ")";
                erreurUtilisation(guillemets(*chemin) + " est un des textes à lire" + texte +
                                  " : la liste ne le remplacera pas, même avec --ecraser.");
            }
        }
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

SortiesListe::SortiesListe(const DemandeSorties& d) {
    verifierIdentites(d);
    for (const std::string* cible : {&d.formes, &d.codes}) {
        if (cible->empty()) continue;
        try {
            VerifierCible(*cible);  // not a regular file, read-only: said before "existe déjà"
            if (!d.ecraser) verifierExistence(*cible);
            fichiers_.push_back(std::make_unique<Remplacement>(*cible, d.ecraser));
        } catch (const ErreurFichier& e) {
            throw Arret{1, e.what()};
        }
    }
    formes_ = !d.formes.empty();
    ecraser_ = d.ecraser;
}

SortiesListe::~SortiesListe() = default;

void SortiesListe::enregistrer(const std::function<void(SortieOctets&)>& formes,
                               const std::function<void(SortieOctets&)>& codes) {
    // What to add to a failure's message when two files were asked for.
    const auto bilan = [&](std::size_t installes) -> std::string {
        if (fichiers_.size() < 2) return "";
        if (installes == 0)
            return " Aucun fichier n'a été enregistré : " + guillemets(fichiers_[0]->chemin()) + " et " +
                   guillemets(fichiers_[1]->chemin()) + " sont tels qu'ils étaient.";
        return " " + guillemets(fichiers_[0]->chemin()) + " a été enregistré ; " + guillemets(fichiers_[1]->chemin()) +
               " ne l'a pas été.";
    };
    // The display codes first: the list of forms is the larger file, so the disk or the size
    // limit is met, if at all, while both are still temporary.
    try {
        for (std::size_t k = fichiers_.size(); k-- > 0;) fichiers_[k]->ecrire(k == 0 && formes_ ? formes : codes);
        // Whatever became of the targets meanwhile is seen before the first one is replaced.
        for (const auto& f : fichiers_) {
            VerifierCible(f->chemin());
            if (!ecraser_ && FichierExiste(f->chemin()))
                LeverErreurFichier("Impossible d'enregistrer le fichier", f->chemin(),
                                   "un fichier de ce nom est apparu pendant le travail ; il n'a pas été remplacé");
        }
    } catch (const ErreurFichier& e) {
        throw Arret{1, e.what() + bilan(0)};
    }
    for (std::size_t i = 0; i < fichiers_.size(); ++i) {
        try {
            fichiers_[i]->installer();
        } catch (const ErreurFichier& e) {
            throw Arret{1, e.what() + bilan(i)};
        }
    }
}

}  // namespace pelvaro
