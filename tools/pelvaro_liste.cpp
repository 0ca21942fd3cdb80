// pelvaro-liste: the vocabulary list of one or more texts, from the command line.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/chargement.h"
#include "analysis/concordance.h"
#include "analysis/erreur_fichier.h"
#include "analysis/table_vocabulaire.h"
#include "export/fichier_concordance.h"
#include "export/listes.h"
#include "export/remplacement_fichier.h"

using namespace pelvaro;

namespace {

constexpr const char* kProgramme = "pelvaro-liste";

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
    OptionsConcordance concordance;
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

void afficherListe(const TableVocabulaire& table) {
    std::string tampon = "Formes\tNbre d'attestations\tCode affichage\n";
    for (std::size_t ligne = 1; ligne < table.nbLignes(); ++ligne) {
        for (char16_t u : table.forme(ligne)) ajouterUtf8(tampon, u);
        tampon += '\t';
        tampon += std::to_string(table.nbAttestations(ligne));
        tampon += '\t';
        tampon += table.codeAffichage(ligne);
        tampon += '\n';
        if (tampon.size() >= (1 << 16)) {
            std::fwrite(tampon.data(), 1, tampon.size(), stdout);
            tampon.clear();
        }
    }
    std::fwrite(tampon.data(), 1, tampon.size(), stdout);
    std::fflush(stdout);
}

int echec(const std::string& message) {
    std::cerr << kProgramme << " : " << message << '\n';
    return 1;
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

class SortieStandard : public SortieOctets {
public:
    void ecrire(std::string_view octets) override { std::fwrite(octets.data(), 1, octets.size(), stdout); }
};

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
int executerConcordance(const std::vector<std::string>& fichiers, const OptionsConcordance& c) {
    std::u16string texteMotif;
    DecoderUtf8(c.motif, texteMotif, false);
    const Motif motif = CompilerMotif(texteMotif, c.exacte);
    if (motif.estVide()) {
        std::cerr << kProgramme << " : erreur d'utilisation : le motif « " << c.motif
                  << " » ne contient ni lettre ni joker (* ou ?).\n"
                  << "Essayez « " << kProgramme << " --help ».\n";
        return 2;
    }
    SortieStandard sortie;
    EcritureConcordance ecriture(sortie, CodageConcordance::Utf8);
    for (const std::string& fichier : fichiers) {
        std::u16string texte, nom;
        try {
            texte = ChargerTexteUnicode(fichier);  // >>> Composition point: as the list's texts
        } catch (const ErreurFichier& e) {
            ecriture.terminer();
            std::fflush(stdout);
            return echec(e.what());
        }
        DecoderUtf8(fichier, nom, false);
        ParcourirPassages(texte, motif, [&](const PassageConcordance& p) {
            ecriture.ajouter(LigneDe(nom, texte, p, c.largeur));
        });
    }
    ecriture.terminer();
    std::fflush(stdout);
    return 0;
}

int executer(const Options& o) {
    if (o.concordance.demandee()) return executerConcordance(o.fichiers, o.concordance);
    for (const std::string* cible : {&o.formes, &o.codes}) {
        if (!cible->empty() && FichierExiste(*cible) && !o.ecraser)
            return echec("le fichier « " + *cible + " » existe déjà ; ajoutez --ecraser pour le remplacer.");
    }

    ListeOccurrences occurrences;
    try {
        for (const std::string& fichier : o.fichiers) ExtraireOccurrences(ChargerTexteUnicode(fichier), occurrences);
    } catch (const ErreurFichier& e) {
        return echec(e.what());
    }
    TableVocabulaire table = ConstruireTable(occurrences);
    occurrences = ListeOccurrences();
    if (o.ordre == "frequences") TrierFrequences(table);

    try {
        std::u16string reference;
        DecoderUtf8(o.reference, reference, false);
        if (!o.formes.empty()) EnregistrerListeFormes(table, reference, o.formes);
        if (!o.codes.empty()) EnregistrerListeCodes(table, o.codes);
    } catch (const ErreurFichier& e) {
        return echec(e.what());
    }
    if (o.formes.empty() && o.codes.empty()) afficherListe(table);

    std::cerr << table.nbOccurrences() << " occurrences, " << table.nbFormesDifferentes() << " formes différentes\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Liste du vocabulaire d'un ou de plusieurs textes grecs : chaque forme distincte, "
                 "son nombre d'attestations et son code d'affichage.",
                 kProgramme};
    franciser(app);
    app.set_help_flag("-h,--help", "Affiche cette aide et quitte");
    app.set_version_flag("--version", PELVARO_VERSION, "Affiche la version et quitte");

    Options o;
    app.add_option("FICHIER", o.fichiers, "Textes à lire (UTF-16 avec marque FF FE, ou UTF-8)")
        ->required()
        ->type_name("FICHIER");
    app.add_option("--ordre", o.ordre, "Ordre de la liste : alphabetique (par défaut) ou frequences")
        ->check(CLI::IsMember({"alphabetique", "frequences"}))
        ->type_name("ORDRE");
    app.add_option("--formes", o.formes, "Écrit la liste des formes (UTF-16, tabulations) dans ce fichier")
        ->type_name("CHEMIN");
    app.add_option("--codes", o.codes, "Écrit la liste des codes d'affichage (ASCII) dans ce fichier")
        ->type_name("CHEMIN");
    app.add_option("--reference", o.reference, "Ligne de référence (auteur, oeuvre) de la liste des formes")
        ->type_name("TEXTE");
    app.add_flag("--ecraser", o.ecraser, "Remplace les fichiers de sortie qui existent déjà");
    ajouterOptionsConcordance(app, o.concordance);
    app.footer("Sans --formes ni --codes, la liste est écrite sur la sortie standard en UTF-8.\n"
               "Exemple : pelvaro-liste iliade.txt --ordre frequences --formes iliade.xls");

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << kProgramme << " : erreur d'utilisation : " << messageUtilisation(e) << "\n"
                  << "Essayez « " << kProgramme << " --help ».\n";
        return 2;
    }
    return executer(o);
}
