// pelvaro-liste: the vocabulary list of one or more texts, from the command line.
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analyse_texte.h"
#include "analysis/apparitions.h"
#include "analysis/composition.h"
#include "analysis/concordance.h"
#include "analysis/statistiques.h"
#include "analysis/table_vocabulaire.h"
#include "arret.h"
#include "export/fichier_concordance.h"
#include "export/listes.h"
#include "export/vocabulaire_lecture.h"
#include "fichiers/echappement.h"
#include "fichiers/erreur_fichier.h"
#include "fichiers/remplacement_fichier.h"
#include "lecture/chargement.h"
#include "lecture/passage.h"
#include "lecture_textes.h"
#include "lexique/normalisation.h"
#include "options_classeur.h"
#include "options_controle.h"
#include "options_lemmes.h"
#include "sorties_liste.h"
#include "version.h"

using namespace pelvaro;

namespace {

constexpr const char* kProgramme = "pelvaro-liste";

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
    bool ordreDonne = false;  // --ordre on the command line
    std::string formes;
    std::string codes;
    std::string reference;
    bool ecraser = false;
    bool statistiques = false;
    OptionsConcordance concordance;
    OptionsClasseur classeur;
    OptionsLemmes lemmes;
    OptionsLectureTextes lecture;
    std::string passage;  // --passage, as written
    std::optional<PassageDemande> passageLu;
    std::string nouveauxPar;  // --nouveaux-par, as written
    std::optional<NiveauUnites> niveau;
    // Where each form first occurs, when the reading order or the running vocabulary asks.
    std::unique_ptr<Apparitions> apparitions;
    bool relire() const { return ordre == "apparition" || niveau.has_value(); }
};

// The orders --ordre accepts, by name.
const std::map<std::string, void (*)(TableVocabulaire&)> kOrdres = {
    {"alphabetique", TrierAlphabetique},
    {"frequences", TrierFrequences},
    {"a-tergo", TrierATergo},
    {"apparition", TrierApparition},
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

void afficherListe(const TableVocabulaire& table, SortieStandard& sortie, const Apparitions* apparitions) {
    std::string tampon = apparitions ? "Formes\tNbre d'attestations\tCode affichage\tpremiere\n"
                                     : "Formes\tNbre d'attestations\tCode affichage\n";
    for (std::size_t ligne = 1; ligne < table.nbLignes(); ++ligne) {
        AjouterUtf8De(tampon, table.forme(ligne));
        tampon += '\t';
        tampon += std::to_string(table.nbAttestations(ligne));
        tampon += '\t';
        table.ajouterCodeAffichage(ligne, tampon);
        if (apparitions) {
            tampon += '\t';
            tampon += apparitions->premiere(table.numero(ligne));
        }
        tampon += '\n';
        if (tampon.size() >= (1 << 16)) {
            sortie.ecrire(tampon);
            tampon.clear();
        }
    }
    sortie.ecrire(tampon);
}

// The units as the scanner must see them: decomposed letters composed in the loaded buffer itself.
std::u16string_view composer(TexteCharge& texte, std::u16string& debordement) {
    return ComposerSurPlace(texte.donnees(), texte.vue().size(), debordement);
}

// Adds each text's forms to the list as it is read, slice by slice: no text is held whole.
ListeOccurrences lireTextes(const Options& o) {
    ListeOccurrences occurrences;
    avecMemoire("analyser les textes", [&] {
        AfficherAvertissements(
            AnalyserFichiers(o.fichiers, occurrences, o.lecture.betaCode, !o.lecture.texteBrut, o.lecture.passage));
    });
    occurrences.libererIndex();  // the list is whole: the table is built while it lives
    return occurrences;
}

void parcourirConcordance(const Options& o, const Motif& motif,
                          const std::function<void(const LigneConcordance&)>& ajouter,
                          const std::function<void()>& finFichier = {});

// The texts read again, as the concordance does, for where each form first occurs (and in which unit).
std::unique_ptr<Apparitions> relireTextes(const TableVocabulaire& table, const Options& o) {
    auto apparitions = std::make_unique<Apparitions>(table, o.niveau.value_or(NiveauUnites{}));
    TexteCharge texte;
    TableCitations citations;
    for (const std::string& fichier : o.fichiers) {
        ChargerTexte(fichier, texte, o.lecture, &citations, false);
        avecMemoire("analyser « " + NomTexte(fichier) + " »", [&] {
            std::u16string debordement;
            const std::u16string_view unites = composer(texte, debordement);
            apparitions->lire(unites, &citations, PremiereLigneLue(o.lecture, citations),
                              EchapperNom(NomTexte(fichier)), o.fichiers.size() > 1);
        });
    }
    return apparitions;
}
Motif compilerMotif(const OptionsConcordance& c);

// Everything that can fail but a write is done first: the lemma table is built before any file
// or line is written.
void ecrireSorties(const TableVocabulaire& table, Options& o, SortiesListe& fichiers, SortieStandard& sortie) {
    std::u16string reference;
    // The files and the workbook name the passage they hold.
    std::string texteReference = o.reference;
    if (o.passageLu) texteReference += (texteReference.empty() ? "passage " : ", passage ") + o.passageLu->texte();
    DecoderUtf8(texteReference, reference, false);
    const TableLemmes* lemmes = o.lemmes.demandees(o.statistiques) ? &ConstruireLemmes(table, o.lemmes) : nullptr;
    const Apparitions* apparitions = o.ordre == "apparition" ? o.apparitions.get() : nullptr;
    std::vector<EntreeLecture> lecture;
    if (lemmes && o.niveau) lecture = VocabulaireDeLecture(*lemmes, table, *o.apparitions);
    std::vector<std::string> premieres;  // of the lemma rows shown
    if (lemmes && apparitions)
        for (std::size_t ligne = 0; ligne < lemmes->nbLignes(); ++ligne)
            premieres.push_back(PremiereDuLemme(*lemmes, ligne, table, *apparitions));
    o.lemmes.apparitions = apparitions;
    o.lemmes.lecture = o.niveau ? &lecture : nullptr;
    o.lemmes.releve = o.apparitions.get();
    ParcoursConcordance concordance;
    if (o.classeur.demande() && o.concordance.demandee())
        concordance = [&, motif = compilerMotif(o.concordance)](const auto& ajouter) {
            parcourirConcordance(o, motif, ajouter);
        };
    // With a workbook, --lemmes fills its "Lemmes" sheet instead of standard output.
    const TableLemmes* lemmesClasseur = o.lemmes.lemmes ? lemmes : nullptr;
    fichiers.enregistrer({
        .formes = [&](SortieOctets& s) { EcrireListeFormes(table, reference, s, apparitions); },
        .codes = [&](SortieOctets& s) { EcrireListeCodes(table, s); },
        .lemmes =
            [&](SortieOctets& s) {
                EcrireListeLemmes(*lemmes, reference, s, o.lemmes.glossairesDesListes(),
                                  apparitions ? &premieres : nullptr);
            },
        .classeur =
            [&](SortieOctets& s) {
                EcrireClasseurListe(table, reference, concordance, lemmesClasseur, s, o.lemmes.glossairesDesListes(),
                                    apparitions, o.niveau ? &lecture : nullptr);
            },
        .fiche = [&](SortieOctets& s) { EcrireFiche(o.lemmes, reference, s); },
    });
    if (o.classeur.demande() && !o.statistiques) o.lemmes.lemmes = false;
    if (o.statistiques) {
        sortie.ecrire(TexteStatistiques(CalculerStatistiques(table)));
    } else if (o.formes.empty() && o.codes.empty() && !o.classeur.demande() && !o.lemmes.remplacentLaListe()) {
        afficherListe(table, sortie, apparitions);
    }
    ExecuterLemmes(table, o.lemmes, o.statistiques, sortie);
}

void ajouterOptionsConcordance(CLI::App& app, OptionsConcordance& c) {
    c.option = app.add_option("--concordance", c.motif,
                              "Écrit la concordance des formes qui répondent au MOTIF (* : des lettres, ? : une "
                              "lettre ; lettres latines lues en Beta Code ; accents, esprits et casse ignorés ; 100 lettres "
                              "et jokers au plus)")
                   ->type_name("MOTIF");
    app.add_flag("--exacte", c.exacte, "Avec --concordance : compare les lettres telles qu'elles sont écrites")
        ->needs(c.option);
    app.add_option("--largeur", c.largeur, "Avec --concordance : caractères de contexte de chaque côté (30)")
        ->check(EntierDecimal(0, 1000))
        ->type_name("N")
        ->needs(c.option);
}

Motif compilerMotif(const OptionsConcordance& c) {
    std::u16string texteMotif;
    DecoderUtf8(c.motif, texteMotif, false);
    Motif motif = CompilerMotif(texteMotif, c.exacte);
    if (auto raison = MotifRefuse(texteMotif, c.motif, motif)) erreurUtilisation(*raison);
    return motif;
}

// One file at a time, in the order given: the lines of a file are handed on before the next is read.
void parcourirConcordance(const Options& o, const Motif& motif,
                          const std::function<void(const LigneConcordance&)>& ajouter,
                          const std::function<void()>& finFichier) {
    const OptionsConcordance& c = o.concordance;
    TexteCharge texte;
    TableCitations citations;
    for (const std::string& fichier : o.fichiers) {
        ChargerTexte(fichier, texte, o.lecture, &citations);
        std::u16string nom;  // names that are no valid UTF-8 keep their bytes, escaped
        DecoderUtf8(EchapperNom(fichier), nom, false);
        // A plain text's lines keep their numbers in the whole text.
        const auto decalage = static_cast<std::uint32_t>(PremiereLigneLue(o.lecture, citations) - 1);
        avecMemoire("analyser « " + NomTexte(fichier) + " »", [&] {
            std::u16string debordement;
            const std::u16string_view unites = composer(texte, debordement);
            ParcourirPassages(unites, motif, [&](const PassageConcordance& p) {
                LigneConcordance ligne = LigneDe(nom, unites, p, c.largeur, &citations);
                ligne.ligne += decalage;
                ajouter(ligne);
            });
        });
        if (finFichier) finFichier();  // a reader sees this file's lines while the next one is read
    }
}

void executerConcordance(const Options& o, SortieStandard& sortie) {
    const Motif motif = compilerMotif(o.concordance);
    EcritureConcordance ecriture(sortie, CodageConcordance::Utf8);
    bool lu = false;  // a file was read whole
    try {
        parcourirConcordance(
            o, motif, [&](const LigneConcordance& ligne) { ecriture.ajouter(ligne); },
            [&] {
                ecriture.terminer();
                lu = true;
            });
    } catch (...) {
        if (lu) ecriture.terminer();  // the lines of the files before it stay written; else nothing is printed
        throw;
    }
    ecriture.terminer();
}

// Texts read twice cannot be standard input or a pipe, which give their bytes once.
void verifierRelecture(const Options& o, const std::string& pourquoi) {
    for (const std::string& fichier : o.fichiers) {
        if (fichier == "-")
            erreurUtilisation(pourquoi +
                              ", les textes sont lus deux fois : l'entrée standard (-) ne peut pas en être.");
        // A pipe, a FIFO or a device gives its bytes once (a process substitution is one): seen
        // without opening it, which would wait for a writer.
        struct stat st {};
        if (::stat(fichier.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            erreurUtilisation(pourquoi + ", les textes sont lus deux fois : « " + fichier +
                              " » n'est pas un fichier ordinaire (tube, périphérique) et ne peut pas en être.");
    }
}

// The concordance alone goes to standard output; beside a workbook it is one of its sheets.
void verifierConcordance(const Options& o) {
    if (!o.concordance.demandee()) return;
    if (!o.classeur.demande()) {
        if (!o.formes.empty() || !o.codes.empty())
            erreurUtilisation("--concordance ne se combine avec --formes ou --codes qu'avec --classeur.");
        // --statistiques, --ordre, --reference and --ecraser serve a concordance only in a workbook.
        if (o.statistiques) erreurUtilisation("--statistiques et --concordance ne s'emploient pas ensemble.");
        if (o.ordreDonne) erreurUtilisation("--ordre et --concordance ne s'emploient pas ensemble.");
        if (!o.reference.empty()) erreurUtilisation("--reference et --concordance ne s'emploient pas ensemble.");
        if (o.ecraser) erreurUtilisation("--ecraser et --concordance ne s'emploient pas ensemble.");
        return;
    }
    compilerMotif(o.concordance);
    verifierRelecture(o, "avec --classeur et --concordance");
}

void executer(Options& o, SortieStandard& sortie) {
    verifierConcordance(o);
    if (o.relire() && !(o.concordance.demandee() && !o.classeur.demande()))
        verifierRelecture(o, o.niveau ? "avec --nouveaux-par" : "avec --ordre apparition");
    if (o.concordance.demandee() && !o.classeur.demande()) {
        VerifierEntrees(o.fichiers);  // nothing is printed before an input that cannot be read is known
        VerifierEditions(o.fichiers, o.lecture);
        executerConcordance(o, sortie);
        sortie.fermer();
        return;
    }
    // Everything that can be refused without reading the texts is refused first: outputs,
    // texts, the lexicon and the user's tables.
    SortiesListe fichiers({.entrees = o.fichiers,
                           .tables = TablesLues(o.lemmes),
                           .formes = o.formes,
                           .codes = o.codes,
                           .lemmes = o.lemmes.enregistrer,
                           .classeur = o.classeur.chemin,
                           .fiche = o.lemmes.fiche,
                           .ecraser = o.ecraser});
    VerifierEntrees(o.fichiers);
    avecMemoire("charger le lexique", [&] { ChargerLemmes(o.lemmes); });
    TableVocabulaire table = [&] {
        ListeOccurrences occurrences = lireTextes(o);
        return avecMemoire("construire la liste", [&] { return ConstruireTable(occurrences); });
    }();
    avecMemoire("trier la liste", [&] { kOrdres.at(o.ordre)(table); });
    if (o.relire()) o.apparitions = relireTextes(table, o);
    avecMemoire("écrire la liste", [&] { ecrireSorties(table, o, fichiers, sortie); });
    sortie.fermer();
    const auto occurrences = table.nbOccurrences();
    const auto formes = table.nbFormesDifferentes();
    std::cerr << occurrences << (occurrences == 1 ? " occurrence, " : " occurrences, ") << formes
              << (formes == 1 ? " forme différente\n" : " formes différentes\n");
}

// French texts for CLI11's help page.
void franciser(CLI::App& app) {
    app.formatter(FormateurAide());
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
    app.add_option("FICHIER", o.fichiers, "Textes à lire (UTF-8, ou UTF-16 ou UTF-32 avec marque) ; - : l'entrée standard")
        ->required()
        ->type_name("FICHIER");
    app.add_option("--ordre", o.ordre,
                   "Ordre de la liste : alphabetique (par défaut), frequences, a-tergo (par les finales) ou "
                   "apparition (ordre de lecture, avec une dernière colonne premiere : le passage de la première "
                   "occurrence)")
        ->check(ParmiLesChoix(nomsDesOrdres()))
        ->type_name("ORDRE");
    app.add_option("--formes", o.formes, "Écrit la liste des formes (UTF-16, tabulations) dans ce fichier")
        ->check(CheminNonVide())
        ->type_name("CHEMIN");
    app.add_option("--codes", o.codes, "Écrit la liste des codes d'affichage (ASCII) dans ce fichier")
        ->check(CheminNonVide())
        ->type_name("CHEMIN");
    auto* reference = app.add_option("--reference", o.reference,
                                     "Avec --formes, --enregistrer-lemmes ou --classeur : ligne de référence (auteur, "
                                     "oeuvre) de la liste, ses tabulations écrites en espaces")
                          ->type_name("TEXTE");
    app.add_flag("--ecraser", o.ecraser, "Remplace les fichiers de sortie qui existent déjà");
    app.add_flag("--statistiques", o.statistiques,
                 "Écrit, au lieu de la liste, les chiffres du vocabulaire (libellé, tabulation, valeur)");
    app.add_option("--passage", o.passage,
                   "Ne lit que ce passage de chaque édition TEI : une unité et tout ce qu'elle contient (1.2) ou "
                   "une suite d'unités (1.2-1.5) ; d'un texte brut, des lignes (120-250), sinon il est lu entier")
        ->type_name("DE[-A]");
    ajouterOptionsConcordance(app, o.concordance);
    AjouterOptionClasseur(app, o.classeur);
    AjouterOptionsLemmes(app, o.lemmes);
    app.add_option("--nouveaux-par", o.nouveauxPar,
                   "Avec --lemmes : le vocabulaire de lecture, les lemmes nouveaux de chaque unité de ce NIVEAU "
                   "(1 : le premier ; ou son nom, tel chapter ; lignes:N : des blocs de N lignes d'un texte brut) "
                   "dans l'ordre de lecture, mots connus écartés (passage, lemme, nombre, total, statut, formes)")
        ->type_name("NIVEAU");
    AjouterOptionsLecture(app, o.lecture);
    app.footer(
        "Sans --formes, --codes ni --classeur, la liste est écrite sur la sortie standard en UTF-8.\n"
        "Lemmes : le lexique fourni (share/pelvaro/lexique.bin à côté du programme) donne à chaque forme "
        "son lemme ;\nstatut sûr, ambigu (un autre lemme pèse plus de 10 %), deviné (par la finale), inconnu "
        "(la forme reste seule) ou personnel (--lexique).\n"
        "Exemple : pelvaro-liste iliade.txt --ordre frequences --formes iliade.xls");

    try {
        app.parse(argc, argv);
        PreparerLemmes(o.lemmes, o.statistiques);
    } catch (const CLI::Success& e) {
        std::ostringstream texte, erreurs;
        const int code = app.exit(e, texte, erreurs);
        sortie.ecrire(texte.str());
        sortie.fermer();
        return code;
    } catch (const CLI::ParseError& e) {
        erreurUtilisation(MessageErreurOptions(e, app));
    }
    if (const std::string repetee = OptionRepetee(app); !repetee.empty()) erreurUtilisation(repetee);
    o.ordreDonne = app.get_option("--ordre")->count() > 0;
    if (app.get_option("--passage")->count() > 0) {
        o.passageLu = LirePassage(o.passage);
        if (!o.passageLu)
            erreurUtilisation("le passage « " + o.passage +
                              " » n'est pas de la forme DE ou DE-A (1.2, 1.2-1.5, 120-250).");
        o.lecture.passage = &*o.passageLu;
    }
    if (app.get_option("--nouveaux-par")->count() > 0) {
        if (!o.lemmes.lemmes) erreurUtilisation("--nouveaux-par ne s'emploie qu'avec --lemmes.");
        if (o.statistiques && !o.classeur.demande())
            erreurUtilisation("--nouveaux-par et --statistiques ne s'emploient ensemble qu'avec --classeur.");
        NiveauUnites n;
        if (!LireNiveauUnites(o.nouveauxPar, n))
            erreurUtilisation("le niveau « " + o.nouveauxPar +
                              " » n'est ni un numéro (1, 2...), ni un nom de niveau (chapter), ni lignes:N.");
        o.niveau = n;
    }
    if (reference->count() > 0 && o.formes.empty() && o.lemmes.enregistrer.empty() && !o.classeur.demande() &&
        o.lemmes.fiche.empty())
        erreurUtilisation("--reference ne s'emploie qu'avec --formes, --enregistrer-lemmes, --classeur ou --fiche.");
    // --statistiques replaces the lists on standard output: the lemma list has room only in a workbook.
    if (o.statistiques && o.lemmes.lemmes && !o.classeur.demande())
        erreurUtilisation("--lemmes et --statistiques ne s'emploient ensemble qu'avec --classeur.");
    if (o.ecraser && o.formes.empty() && o.codes.empty() && o.lemmes.enregistrer.empty() && !o.classeur.demande() &&
        o.lemmes.fiche.empty())
        erreurUtilisation(
            "--ecraser ne s'emploie qu'avec --formes, --codes, --enregistrer-lemmes, --classeur ou --fiche.");
    executer(o, sortie);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Past the file-size limit a write fails (EFBIG) and is reported, instead of killing the
    // program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    SortieStandard sortie;
    try {
        return programme(argc, argv, sortie);
    } catch (const Arret& a) {
        // Names in messages are escaped as in the outputs: no control reaches the terminal.
        if (!a.message.empty()) std::cerr << kProgramme << " : " << EchapperNom(a.message) << '\n';
        if (a.code == 2) std::cerr << "Essayez « " << kProgramme << " --help ».\n";
        return a.code;
    } catch (const ErreurFichier& e) {
        std::cerr << kProgramme << " : " << EchapperNom(e.what()) << '\n';
        return 1;
    } catch (const PassageIntrouvable& e) {  // a usage error, known only once the text is read
        std::cerr << kProgramme << " : " << EchapperNom(e.what()) << '\n';
        return 2;
    } catch (const NiveauInconnu& e) {
        std::cerr << kProgramme << " : " << EchapperNom(e.what()) << '\n';
        return 2;
    } catch (const std::bad_alloc&) {
        std::cerr << kProgramme << " : mémoire insuffisante.\n";
        return 1;
    }
}
