// pelvaro-liste: the vocabulary list of one or more texts, from the command line.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analyse_texte.h"
#include "analysis/chargement.h"
#include "analysis/composition.h"
#include "analysis/concordance.h"
#include "analysis/erreur_fichier.h"
#include "analysis/statistiques.h"
#include "analysis/table_vocabulaire.h"
#include "export/fichier_concordance.h"
#include "export/listes.h"
#include "export/remplacement_fichier.h"
#include "options_lemmes.h"
#include "version.h"

using namespace pelvaro;

namespace {

constexpr const char* kProgramme = "pelvaro-liste";

// Ends the run with this status; an empty message ends it quietly.
struct Arret {
    int code;
    std::string message;
};

[[noreturn]] void erreurUtilisation(const std::string& message) { throw Arret{2, "erreur d'utilisation : " + message}; }

// Runs `f`, turning a failed allocation into the French message for `quoi` ("lire ...").
template <class F>
auto avecMemoire(const std::string& quoi, F&& f) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        throw Arret{1, "mémoire insuffisante pour " + quoi + "."};
    }
}

// --concordance MOTIF [--exacte] [--largeur N]: the lines where the matching forms occur.
struct OptionsConcordance {
    std::string motif;
    bool exacte = false;
    std::size_t largeur = LargeurParDefaut;
    CLI::Option* option = nullptr;
    bool demandee() const { return option && option->count() > 0; }
};

struct Options {
    std::vector<std::string> fichiers;
    std::string ordre = "alphabetique";
    std::string formes;
    std::string codes;
    std::string reference;
    bool ecraser = false;
    bool statistiques = false;
    OptionsConcordance concordance;
    OptionsLemmes lemmes;
};

// The orders --ordre accepts, by name.
const std::map<std::string, void (*)(TableVocabulaire&)> kOrdres = {
    {"alphabetique", TrierAlphabetique},
    {"frequences", TrierFrequences},
    {"a-tergo", TrierATergo},
};

// Standard output with every write checked: a full disk must not pass for success. A reader
// that went away (EPIPE) ends the run quietly.
class SortieStandard : public SortieOctets {
public:
    void ecrire(std::string_view octets) override {
        while (!octets.empty()) {
            const ssize_t r = ::write(STDOUT_FILENO, octets.data(), octets.size());
            if (r < 0) {
                if (errno == EINTR) continue;
                echouer(errno);
            }
            octets.remove_prefix(static_cast<std::size_t>(r));
        }
    }
    // The last check: some systems report a failed write only when the file is closed.
    void fermer() {
        if (::close(STDOUT_FILENO) != 0 && errno != EBADF) echouer(errno);
    }

private:
    [[noreturn]] static void echouer(int erreur) {
        if (erreur == EPIPE) throw Arret{1, ""};
        throw Arret{1, "impossible d'écrire sur la sortie standard : " + RaisonSysteme(erreur) + "."};
    }
};

void ajouterUtf8(std::string& s, char16_t u) {  // forms hold only BMP letters
    if (u < 0x80) {
        s.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        s.push_back(static_cast<char>(0xC0 | (u >> 6)));
        s.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        s.push_back(static_cast<char>(0xE0 | (u >> 12)));
        s.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

void afficherListe(const TableVocabulaire& table, SortieStandard& sortie) {
    std::string tampon = "Formes\tNbre d'attestations\tCode affichage\n";
    for (std::size_t ligne = 1; ligne < table.nbLignes(); ++ligne) {
        for (char16_t u : table.forme(ligne)) ajouterUtf8(tampon, u);
        tampon += '\t';
        tampon += std::to_string(table.nbAttestations(ligne));
        tampon += '\t';
        table.ajouterCodeAffichage(ligne, tampon);
        tampon += '\n';
        if (tampon.size() >= (1 << 16)) {
            sortie.ecrire(tampon);
            tampon.clear();
        }
    }
    sortie.ecrire(tampon);
}

// Everything that can be refused without reading the texts is refused first.
void verifierSorties(const Options& o) {
    if (!o.formes.empty() && !o.codes.empty() && CibleEffective(o.formes) == CibleEffective(o.codes))
        erreurUtilisation("--formes et --codes désignent le même fichier (« " + o.formes + " » et « " + o.codes +
                          " »).");
    for (const std::string* cible : {&o.formes, &o.codes}) {
        if (cible->empty()) continue;
        if (FichierExiste(*cible) && !o.ecraser)
            throw Arret{1, "le fichier « " + *cible + " » existe déjà ; ajoutez --ecraser pour le remplacer."};
        VerifierCible(*cible);
    }
}

// "-" is standard input.
void charger(const std::string& fichier, TexteCharge& texte) {
    if (fichier == "-")
        ChargerTexteUnicode(STDIN_FILENO, fichier, texte);
    else
        ChargerTexteUnicode(fichier, texte);
}

// The units as the scanner must see them: decomposed letters composed in the loaded buffer itself.
std::u16string_view composer(TexteCharge& texte, std::u16string& debordement) {
    return ComposerSurPlace(texte.donnees(), texte.vue().size(), debordement);
}

// Adds each text's forms to the list as it is read, slice by slice: no text is held whole.
ListeOccurrences lireTextes(const std::vector<std::string>& fichiers) {
    ListeOccurrences occurrences;
    for (const std::string& fichier : fichiers) {
        avecMemoire("analyser « " + fichier + " »", [&] {
            if (fichier == "-")
                AnalyserFichier(STDIN_FILENO, fichier, occurrences);
            else
                AnalyserFichier(fichier, occurrences);
        });
    }
    return occurrences;
}

void ecrireSorties(const TableVocabulaire& table, Options& o, SortieStandard& sortie) {
    std::u16string reference;
    DecoderUtf8(o.reference, reference, false);
    if (!o.formes.empty()) EnregistrerListeFormes(table, reference, o.formes);
    if (!o.codes.empty()) EnregistrerListeCodes(table, o.codes);
    if (o.statistiques) {
        sortie.ecrire(TexteStatistiques(CalculerStatistiques(table)));
    } else if (o.formes.empty() && o.codes.empty() && !o.lemmes.remplacentLaListe()) {
        afficherListe(table, sortie);
    }
    ExecuterLemmes(table, o.lemmes, reference, o.statistiques, sortie);
}

void ajouterOptionsConcordance(CLI::App& app, OptionsConcordance& c) {
    c.option = app.add_option("--concordance", c.motif,
                              "Écrit la concordance des formes qui répondent au MOTIF (* : des lettres, ? : une "
                              "lettre ; lettres latines lues en Beta Code ; accents, esprits et casse ignorés)")
                   ->type_name("MOTIF")
                   ->excludes(app.get_option("--formes"))
                   ->excludes(app.get_option("--codes"));
    app.add_flag("--exacte", c.exacte, "Avec --concordance : compare les lettres telles qu'elles sont écrites")
        ->needs(c.option);
    app.add_option("--largeur", c.largeur, "Avec --concordance : caractères de contexte de chaque côté (30)")
        ->check(CLI::Range(0, 1000))
        ->type_name("N")
        ->needs(c.option);
}

// One file at a time, in the order given: the lines of a file are written before the next is read.
void executerConcordance(const Options& o, SortieStandard& sortie) {
    const OptionsConcordance& c = o.concordance;
    std::u16string texteMotif;
    DecoderUtf8(c.motif, texteMotif, false);
    const Motif motif = CompilerMotif(texteMotif, c.exacte);
    if (motif.estVide()) erreurUtilisation("le motif « " + c.motif + " » ne contient ni lettre ni joker (* ou ?).");
    EcritureConcordance ecriture(sortie, CodageConcordance::Utf8);
    TexteCharge texte;
    for (const std::string& fichier : o.fichiers) {
        try {
            charger(fichier, texte);
        } catch (...) {
            ecriture.terminer();  // the lines of the files before it stay written
            throw;
        }
        std::u16string nom;
        DecoderUtf8(fichier, nom, false);
        avecMemoire("analyser « " + fichier + " »", [&] {
            std::u16string debordement;
            const std::u16string_view unites = composer(texte, debordement);
            ParcourirPassages(unites, motif,
                              [&](const PassageConcordance& p) { ecriture.ajouter(LigneDe(nom, unites, p, c.largeur)); });
        });
    }
    ecriture.terminer();
}

void executer(Options& o, SortieStandard& sortie) {
    if (o.concordance.demandee()) {
        executerConcordance(o, sortie);
        sortie.fermer();
        return;
    }
    verifierSorties(o);
    TableVocabulaire table = [&] {
        ListeOccurrences occurrences = lireTextes(o.fichiers);
        return avecMemoire("construire la liste", [&] { return ConstruireTable(occurrences); });
    }();
    avecMemoire("trier la liste", [&] { kOrdres.at(o.ordre)(table); });
    avecMemoire("écrire la liste", [&] { ecrireSorties(table, o, sortie); });
    sortie.fermer();
    std::cerr << table.nbOccurrences() << " occurrences, " << table.nbFormesDifferentes() << " formes différentes\n";
}

// French texts for CLI11's help page.
void franciser(CLI::App& app) {
    auto f = app.get_formatter();
    f->label("Usage", "Utilisation");
    f->label("OPTIONS", "OPTIONS");
    f->label("Positionals", "Arguments");
    f->label("REQUIRED", "(obligatoire)");
    f->label("TEXT", "TEXTE");
    f->label("Excludes", "Exclut");
    f->label("Needs", "Demande");
    app.option_defaults()->group("Options");
}

// The usual mistakes in French; CLI11's own (English) words for the rarer ones.
std::string messageUtilisation(const CLI::ParseError& e) {
    if (dynamic_cast<const CLI::RequiredError*>(&e)) return "indiquez au moins un FICHIER à lire.";
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) return std::string("argument inattendu (") + e.what() + ").";
    if (dynamic_cast<const CLI::ValidationError*>(&e) || dynamic_cast<const CLI::ConversionError*>(&e))
        return std::string("valeur refusée (") + e.what() + ").";
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) return std::string("valeur manquante (") + e.what() + ").";
    return e.what();
}

std::vector<std::string> nomsDesOrdres() {
    std::vector<std::string> noms;
    for (const auto& [nom, trier] : kOrdres) noms.push_back(nom);
    return noms;
}

int programme(int argc, char** argv, SortieStandard& sortie) {
    CLI::App app{"Liste du vocabulaire d'un ou de plusieurs textes grecs : chaque forme distincte, "
                 "son nombre d'attestations et son code d'affichage.",
                 kProgramme};
    franciser(app);
    app.set_help_flag("-h,--help", "Affiche cette aide et quitte");
    app.set_version_flag("--version", PELVARO_VERSION, "Affiche la version et quitte");

    Options o;
    app.add_option("FICHIER", o.fichiers, "Textes à lire (UTF-16 avec marque FF FE, ou UTF-8) ; - : l'entrée standard")
        ->required()
        ->type_name("FICHIER");
    app.add_option("--ordre", o.ordre,
                   "Ordre de la liste : alphabetique (par défaut), frequences ou a-tergo (par les finales)")
        ->check(CLI::IsMember(nomsDesOrdres()))
        ->type_name("ORDRE");
    app.add_option("--formes", o.formes, "Écrit la liste des formes (UTF-16, tabulations) dans ce fichier")
        ->type_name("CHEMIN");
    app.add_option("--codes", o.codes, "Écrit la liste des codes d'affichage (ASCII) dans ce fichier")
        ->type_name("CHEMIN");
    app.add_option("--reference", o.reference, "Ligne de référence (auteur, oeuvre) de la liste des formes")
        ->type_name("TEXTE");
    app.add_flag("--ecraser", o.ecraser, "Remplace les fichiers de sortie qui existent déjà");
    app.add_flag("--statistiques", o.statistiques,
                 "Écrit, au lieu de la liste, les chiffres du vocabulaire (libellé, tabulation, valeur)");
    ajouterOptionsConcordance(app, o.concordance);
    AjouterOptionsLemmes(app, o.lemmes);
    app.footer("Sans --formes ni --codes, la liste est écrite sur la sortie standard en UTF-8.\n"
               "Lemmes : le lexique fourni (share/pelvaro/lexique.bin à côté du programme) donne à chaque forme "
               "son lemme ;\nstatut sûr, ambigu (un autre lemme pèse plus de 10 %), inconnu (la forme reste seule) "
               "ou personnel (--lexique).\n"
               "Exemple : pelvaro-liste iliade.txt --ordre frequences --formes iliade.xls");

    try {
        app.parse(argc, argv);
        PreparerLemmes(o.lemmes, o.ecraser, o.statistiques, o.formes, o.codes);
    } catch (const CLI::Success& e) {
        std::ostringstream texte, erreurs;
        const int code = app.exit(e, texte, erreurs);
        sortie.ecrire(texte.str());
        sortie.fermer();
        return code;
    } catch (const CLI::ParseError& e) {
        erreurUtilisation(messageUtilisation(e));
    }
    executer(o, sortie);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    SortieStandard sortie;
    try {
        return programme(argc, argv, sortie);
    } catch (const Arret& a) {
        if (!a.message.empty()) std::cerr << kProgramme << " : " << a.message << '\n';
        if (a.code == 2) std::cerr << "Essayez « " << kProgramme << " --help ».\n";
        return a.code;
    } catch (const ErreurFichier& e) {
        std::cerr << kProgramme << " : " << e.what() << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        std::cerr << kProgramme << " : mémoire insuffisante.\n";
        return 1;
    }
}
