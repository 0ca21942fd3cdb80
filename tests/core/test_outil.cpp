// pelvaro-liste run as a user would run it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "analysis/table_vocabulaire.h"
#include "export/listes.h"
#include "lancer_outil.h"

using namespace pelvaro;

namespace {

constexpr bool kSousSanitiseur =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

}  // namespace

TEST(Outil, PrintsTheListAsUtf8AndASummary) {
    DossierTemporaire d;
    const std::string a = d.ecrire("a.txt", FichierUtf16(u"λόγος β λό"));
    const std::string b = d.ecrire("b.txt", "γος β β");  // UTF-8: a form never spans two files
    Resultat r = lancer(d, {a, b});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.sortie,
              "Formes\tNbre d'attestations\tCode affichage\n"
              "β\t3\t&#946;\n"
              "γος\t1\t&#947;&#959;&#962;\n"
              "λό\t1\t&#955;&#972;\n"
              "λόγος\t1\t&#955;&#972;&#947;&#959;&#962;\n");
    EXPECT_EQ(r.erreurs, "6 occurrences, 4 formes différentes\n");

    r = lancer(d, {a, b, "--ordre", "frequences"});
    EXPECT_EQ(r.sortie.substr(0, r.sortie.find('\n', 45) + 1),
              "Formes\tNbre d'attestations\tCode affichage\nβ\t3\t&#946;\n");
}

TEST(Outil, WritesTheSameBytesAsTheWriters) {
    DossierTemporaire d;
    const std::u16string texte = u"μῆνιν ἄειδε θεὰ Πηληϊάδεω Ἀχιλῆος θεὰ";
    const std::string source = d.ecrire("iliade.txt", FichierUtf16(texte));
    TableVocabulaire t = ConstruireTable(ExtraireOccurrences(texte));
    TrierFrequences(t);
    SortieMemoire formes, codes;
    EcrireListeFormes(t, u"Homère\nIliade", formes);
    EcrireListeCodes(t, codes);

    const Resultat r = lancer(d, {source, "--ordre", "frequences", "--reference", "Homère\nIliade", "--formes",
                                  d / "f.xls", "--codes", d / "c.txt"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie, "");
    EXPECT_EQ(lireOctets(d / "f.xls"), formes.contenu);
    EXPECT_EQ(lireOctets(d / "c.txt"), codes.contenu);
}

TEST(Outil, ExistingTargetsNeedEcraser) {
    DossierTemporaire d;
    const std::string source = d.ecrire("t.txt", "α");
    const std::string cible = d.ecrire("c.txt", "ancien");
    Resultat r = lancer(d, {source, "--codes", cible});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.erreurs.find("existe déjà"), std::string::npos) << r.erreurs;
    EXPECT_EQ(lireOctets(cible), "ancien");

    r = lancer(d, {source, "--codes", cible, "--ecraser"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(lireOctets(cible), "&#945;\r\n");
}

TEST(Outil, ErrorsAndExitStatus) {
    DossierTemporaire d;
    const std::string source = d.ecrire("t.txt", "α");
    struct Cas {
        const char* nom;
        std::vector<std::string> arguments;
        int code;
        const char* message;
    };
    const Cas cas[] = {
        {"sans fichier", {}, 2, "erreur d'utilisation"},
        {"ordre inconnu", {source, "--ordre", "aleatoire"}, 2, "erreur d'utilisation"},
        {"option inconnue", {source, "--inconnue"}, 2, "erreur d'utilisation"},
        {"fichier absent", {d / "absent.txt"}, 1, "n'existe pas"},
        {"dossier de sortie absent", {source, "--formes", d / "absent/f.xls"}, 1, "Impossible d'enregistrer"},
    };
    for (const auto& c : cas) {
        const Resultat r = lancer(d, c.arguments);
        EXPECT_EQ(r.code, c.code) << c.nom;
        EXPECT_NE(r.erreurs.find(c.message), std::string::npos) << c.nom << ": " << r.erreurs;
        EXPECT_EQ(r.sortie, "") << c.nom;
    }
    const Resultat version = lancer(d, {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.sortie, "1.0.0\n");
    const Resultat aide = lancer(d, {"--help"});
    EXPECT_EQ(aide.code, 0);
    EXPECT_NE(aide.sortie.find("Utilisation"), std::string::npos);
}

TEST(Outil, DashReadsStandardInput) {
    DossierTemporaire d;
    const std::string a = d.ecrire("a.txt", FichierUtf16(u"λόγος β λό"));
    const std::string b = d.ecrire("b.txt", "γος β β");
    const Resultat attendu = lancer(d, {a, b});
    ASSERT_EQ(attendu.code, 0);
    const std::string cas[] = {
        commandeListe({a, "-"}) + " <" + entreGuillemets(b),
        "cat " + entreGuillemets(b) + " | " + commandeListe({a, "-"}),
    };
    for (const auto& commande : cas) {
        const Resultat r = shell(d, commande);
        EXPECT_EQ(r.code, 0) << commande << ": " << r.erreurs;
        EXPECT_EQ(r.sortie, attendu.sortie) << commande;
        EXPECT_EQ(r.erreurs, attendu.erreurs) << commande;
    }
}

TEST(Outil, EndlessInputEndsWithAFrenchMessage) {
    if (kSousSanitiseur) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    DossierTemporaire d;
    const std::pair<std::string, std::string> cas[] = {
        // Standard input from it reads the same way (one case is enough).
        {commandeListe({"/dev/zero"}), "/dev/zero"},
    };
    for (const auto& [commande, message] : cas) {
        // The limit lowered to 64 Mi units (a test-only variable), still well past what the
        // reader keeps of an input that may have to be read again (16 MiB): the path to the
        // limit is the one of 4 Gi units, in megabytes instead of gigabytes. Held whole, those
        // units alone would need 128 MiB, more than the address space allowed.
        const Resultat r = shell(d, "ulimit -v 120000; PELVARO_ESSAI_LIMITE_UNITES=67108864 " + commande);
        EXPECT_EQ(r.code, 1) << commande;
        // NUL is no letter: the text is cut into slices as it comes, and only its length stops it.
        EXPECT_EQ(r.erreurs, "pelvaro-liste : Impossible de lire le fichier « " + message +
                                 " » : le texte dépasse la limite de 4 294 967 295 unités UTF-16 (8 Gio).\n");
        EXPECT_EQ(r.sortie, "");
    }
}

TEST(Outil, RunningOutOfMemoryInAnyPhaseEndsWithAFrenchMessage) {
    if (kSousSanitiseur) GTEST_SKIP() << "the sanitizers replace malloc themselves";
    DossierTemporaire d;
    const std::string source = d.ecrire("formes.txt", texteDeFormesDifferentes());
    const std::size_t taille = std::filesystem::file_size(source);
    // Without its mark, from a pipe, the text is read a slice at a time too.
    const std::string sansMarque = d.ecrire("sans-marque.txt", texteDeFormesDifferentes().substr(2));
    struct Cas {
        std::string entree;  // what feeds the tool's standard input
        std::string commande;
        std::size_t budget;
        std::string message;
    };
    const Cas cas[] = {
        {"cat " + entreGuillemets(sansMarque) + " | ", commandeListe({"-"}), taille / 2,
         "pelvaro-liste : mémoire insuffisante pour analyser « entrée standard ».\n"},
        // A file is read a slice at a time: what runs out is the room for its 331,776 forms.
        {"", commandeListe({source}), taille / 2, "pelvaro-liste : mémoire insuffisante pour analyser « " + source + " ».\n"},
        {"", commandeListe({source}), taille + 8000000, "pelvaro-liste : mémoire insuffisante pour "},
    };
    for (const auto& c : cas) {
        const Resultat r = shell(d, c.entree + "LD_PRELOAD=" + entreGuillemets(PELVARO_BUDGET_MEMOIRE) +
                                        " PELVARO_BUDGET_MEMOIRE=" + std::to_string(c.budget) + " " + c.commande);
        EXPECT_EQ(r.code, 1) << c.commande << " " << c.budget;
        EXPECT_EQ(r.erreurs.substr(0, c.message.size()), c.message) << r.erreurs;
        if (c.budget > taille) {
            EXPECT_EQ(r.erreurs.find("pour lire"), std::string::npos) << r.erreurs;
        }
        EXPECT_EQ(r.sortie, "");
    }
    EXPECT_EQ(lancer(d, {source, "--codes", d / "c.txt"}).code, 0);  // the text itself is fine
}

TEST(Outil, FailedWritesToStandardOutputAreErrors) {
    DossierTemporaire d;
    const std::string source = d.ecrire("t.txt", "α");
    for (const auto& arguments : {std::vector<std::string>{source}, {"--help"}, {"--version"}}) {
        const Resultat r = shell(d, commandeListe(arguments) + " >/dev/full");
        EXPECT_EQ(r.code, 1) << arguments[0];
        EXPECT_EQ(r.erreurs, "pelvaro-liste : impossible d'écrire sur la sortie standard : le disque est plein.\n")
            << arguments[0];
    }
}

TEST(Outil, ClosedPipeEndsQuietly) {
    DossierTemporaire d;
    const std::string source = d.ecrire("formes.txt", texteDeFormesDifferentes());
    // SIGPIPE ignored, as some parents leave it: the write fails with EPIPE instead. The list
    // (13 MB) cannot fit in the pipe, so the reader's going is always seen.
    const Resultat r = shell(d, "trap '' PIPE; { " + commandeListe({source}) + "; echo $? >" +
                                    entreGuillemets(d / "code") + "; } | true");
    EXPECT_EQ(lireOctets(d / "code"), "1\n");
    EXPECT_EQ(r.erreurs, "");
}

TEST(Outil, BothListsOnOneFileIsAUsageError) {
    DossierTemporaire d;
    const std::string source = d.ecrire("t.txt", "α");
    std::filesystem::create_directory(d / "sous");
    d.ecrire("existe.txt", "ancien");
    std::filesystem::create_symlink("x.txt", d / "lien.txt");
    std::filesystem::create_symlink("existe.txt", d / "lien-existe.txt");
    const std::pair<std::string, std::string> cas[] = {
        {d / "x.txt", d / "x.txt"},
        {d / "x.txt", (d.chemin() / "sous/../x.txt").string()},
        {d / "x.txt", (d.chemin() / "./x.txt").string()},
        {d / "lien.txt", d / "x.txt"},
        {d / "existe.txt", d / "lien-existe.txt"},
    };
    for (const auto& [formes, codes] : cas) {
        const Resultat r = lancer(d, {source, "--formes", formes, "--codes", codes, "--ecraser"});
        EXPECT_EQ(r.code, 2) << formes << " " << codes;
        EXPECT_NE(r.erreurs.find("erreur d'utilisation"), std::string::npos) << r.erreurs;
        EXPECT_FALSE(std::filesystem::exists(d / "x.txt"));
        EXPECT_EQ(lireOctets(d / "existe.txt"), "ancien");
    }
    // Relative to the current folder.
    const Resultat r = shell(d, "cd " + entreGuillemets(d.chemin().string()) + " && " +
                                    commandeListe({source, "--formes", "x.txt", "--codes", d / "x.txt"}));
    EXPECT_EQ(r.code, 2) << r.erreurs;
}

TEST(Outil, TargetsAreCheckedBeforeTheTextsAreRead) {
    DossierTemporaire d;
    const std::string protege = d.ecrire("protege.txt", "ancien");
    ::chmod(protege.c_str(), 0444);
    std::filesystem::create_symlink("/dev/null", d / "nul");
    std::filesystem::create_symlink("nulle-part.txt", d / "pendant");
    struct Cas {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Cas cas[] = {
        {{d / "absent.txt", "--codes", protege, "--ecraser"},
         "pelvaro-liste : le fichier « " + protege + " » est en lecture seule.\n"},
        {{d / "absent.txt", "--formes", d / "nul", "--ecraser"},
         "pelvaro-liste : Impossible d'enregistrer le fichier « " + d / "nul" +
             " » : c'est un périphérique, pas un fichier ordinaire.\n"},
        {{d / "absent.txt", "--codes", d / "pendant"},
         "pelvaro-liste : le fichier « " + d / "pendant" +
             " » est un lien symbolique vers un fichier qui n'existe pas ; ajoutez --ecraser pour créer ce fichier.\n"},
    };
    for (const auto& c : cas) {
        const Resultat r = lancer(d, c.arguments);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.erreurs, c.message);
    }
    EXPECT_EQ(lireOctets(protege), "ancien");
    EXPECT_TRUE(std::filesystem::is_symlink(d / "nul"));
    EXPECT_FALSE(std::filesystem::exists(d / "nulle-part.txt"));
}

TEST(Outil, NewFilesFollowTheMask) {
    DossierTemporaire d;
    const std::string source = d.ecrire("t.txt", "α");
    for (const auto& [masque, droits] : {std::pair{"022", 0644u}, {"077", 0600u}, {"002", 0664u}}) {
        const std::string cible = d / (std::string("c") + masque + ".txt");
        const Resultat r = shell(d, std::string("umask ") + masque + "; " + commandeListe({source, "--codes", cible}));
        EXPECT_EQ(r.code, 0) << r.erreurs;
        struct stat st {};
        ::stat(cible.c_str(), &st);
        EXPECT_EQ(st.st_mode & 0777, droits) << masque;
    }
}

// Warnings go to standard error, the run still succeeds and the list is the same.
TEST(Outil, WarningsOnStandardErrorKeepSuccess) {
    DossierTemporaire d;
    const std::string grec = d.ecrire("grec.txt", FichierUtf16(u"λόγος β") + "x");
    const std::string latin = d.ecrire("latin.txt", "arma virumque cano\n");
    const std::string seize = d.ecrire("seize.txt", OctetsUtf16(u"λόγος"));
    const Resultat r = lancer(d, {grec, latin, seize});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.sortie, lancer(d, {d.ecrire("seul.txt", FichierUtf16(u"λόγος β λόγος"))}).sortie);
    EXPECT_EQ(r.erreurs,
              "pelvaro-liste : avertissement : « " + grec + " » : nombre impair d'octets en UTF-16 : le dernier est ignoré.\n"
              "pelvaro-liste : avertissement : « " + latin + " » : aucune forme grecque.\n"
              "pelvaro-liste : avertissement : « " + seize +
                  " » : ce n'est pas de l'UTF-8 valide (octet 0), lu comme UTF-16.\n"
                  "3 occurrences, 2 formes différentes\n");
    // A NUL byte in UTF-8 is a separator, not a reason to read the text as UTF-16.
    const std::string nul = d.ecrire("nul.txt", std::string("λόγος ἐστί\0\nκαὶ λόγος\n", sizeof "λόγος ἐστί\0\nκαὶ λόγος\n" - 1));
    const Resultat n = lancer(d, {nul});
    EXPECT_EQ(n.code, 0);
    EXPECT_EQ(n.erreurs, "4 occurrences, 3 formes différentes\n");
}

// A program read as a text, or an empty file, is named as such; the list stays what was read.
TEST(Outil, SaysABinaryOrAnEmptyFileIsNoText) {
    DossierTemporaire d;
    const std::string programme = cheminListe();  // an ELF: read as UTF-16, it gives forms
    const Resultat r = lancer(d, {programme});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_NE(r.erreurs.find("pelvaro-liste : avertissement : « " + programme +
                             " » : ce fichier semble binaire, pas un texte.\n"),
              std::string::npos)
        << r.erreurs;
    EXPECT_EQ(r.erreurs.find("aucune forme grecque"), std::string::npos) << r.erreurs;

    const std::string vide = d.ecrire("vide.txt", "");
    const std::string marque = d.ecrire("marque.txt", "\xEF\xBB\xBF");  // a mark and nothing else
    const Resultat v = lancer(d, {vide, marque});
    EXPECT_EQ(v.code, 0);
    EXPECT_EQ(v.erreurs, "pelvaro-liste : avertissement : « " + vide + " » : ce fichier est vide.\n"
                         "pelvaro-liste : avertissement : « " + marque + " » : ce fichier est vide.\n"
                         "0 occurrences, 0 formes différentes\n");
    // The concordance reads each text whole, and says the same.
    const Resultat c = lancer(d, {vide, "--concordance", "logos"});
    EXPECT_NE(c.erreurs.find("« " + vide + " » : ce fichier est vide.\n"), std::string::npos) << c.erreurs;
    EXPECT_EQ(c.erreurs.find("aucune forme grecque"), std::string::npos) << c.erreurs;
}

TEST(Outil, ReadsBetaCode) {
    DossierTemporaire d;
    const std::string beta = d.ecrire("beta.txt", "*)/ANDRA MOI E)/NNEPE, MOU=SA, POLU/TROPON\nlo/gos LO/GOS #3\n");
    const Resultat r = lancer(d, {beta, "--betacode", "--ordre", "frequences"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie.substr(0, r.sortie.find('\n', 45) + 1),
              "Formes\tNbre d'attestations\tCode affichage\nλόγος\t2\t&#955;&#972;&#947;&#959;&#962;\n");
    EXPECT_NE(r.sortie.find("Ἄνδρα\t1"), std::string::npos) << r.sortie;
    EXPECT_EQ(r.erreurs, "pelvaro-liste : avertissement : « " + beta +
                             " » : code Beta Code inconnu, laissé tel quel : « #3 » (ligne 2).\n"
                             "7 occurrences, 6 formes différentes\n");
    // Without the option the same text has no Greek form, and says so.
    const Resultat sans = lancer(d, {beta});
    EXPECT_EQ(sans.code, 0);
    EXPECT_EQ(sans.erreurs, "pelvaro-liste : avertissement : « " + beta + " » : aucune forme grecque.\n"
                            "0 occurrences, 0 formes différentes\n");
    // The concordance reads it the same way.
    const Resultat c = lancer(d, {beta, "--betacode", "--concordance", "logos"});
    EXPECT_EQ(c.code, 0);
    EXPECT_NE(c.sortie.find("\tλόγος\t λόγος #3 \t2\n"), std::string::npos) << c.sortie;
}

TEST(Outil, NothingIsPrintedBeforeAnInputThatCannotBeRead) {
    DossierTemporaire d;
    const std::string a = d.ecrire("a.txt", "λόγος");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{a, d / "absent.txt"}, {a, d.chemin().string()}, {a, d / "absent.txt", "--statistiques"}}) {
        const Resultat r = lancer(d, arguments);
        EXPECT_EQ(r.code, 1) << arguments[1];
        EXPECT_EQ(r.sortie, "") << arguments[1];
        EXPECT_EQ(r.erreurs.rfind("pelvaro-liste : Impossible d'ouvrir le fichier « " + arguments[1] + " »", 0), 0u)
            << r.erreurs;
    }
}

// The help page is French and laid out in two columns: no English from the parser, nothing run
// into the column of option names; and every option it lists is in the manual page and the
// shell completion.
TEST(Outil, HelpInFrenchAndEveryOptionDocumented) {
    DossierTemporaire d;
    const Resultat aide = lancer(d, {"--help"});
    ASSERT_EQ(aide.code, 0);
    const std::string& s = aide.sortie;
    for (const char* anglais : {"UINT", "in [", "Excludes", "Needs", "TEXT ", "REQUIRED"})
        EXPECT_EQ(s.find(anglais), std::string::npos) << anglais << "\n" << s;
    std::vector<std::string> options;
    for (std::size_t debut = 0, fin; (fin = s.find('\n', debut)) != std::string::npos; debut = fin + 1) {
        const std::string ligne = s.substr(debut, fin - debut);
        // What an option needs or excludes comes in the description column, on a line of its own.
        for (const char* libelle : {"Exclut", "Demande"}) {
            if (const std::size_t p = ligne.find(libelle); p != std::string::npos) {
                EXPECT_EQ(ligne.find_first_not_of(' '), p) << ligne;
            }
        }
        if (ligne.rfind("  --", 0) == 0) options.push_back(ligne.substr(2, ligne.find_first_of(" ,", 2) - 2));
    }
    EXPECT_GE(options.size(), 20u) << s;
    const std::string reference = s.substr(s.find("  --reference"), 200);
    EXPECT_NE(reference.find("--classeur"), std::string::npos) << reference;
    EXPECT_NE(s.find("deviné"), std::string::npos);

    const std::string manuel = lireOctets(PELVARO_SOURCE_DIR "/resources/pelvaro-liste.1.in");
    const std::string completion = lireOctets(PELVARO_SOURCE_DIR "/resources/completion/pelvaro-liste");
    for (const std::string& o : options) {
        std::string roff;  // the manual writes each dash as \-
        for (char c : o) roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(manuel.find(roff), std::string::npos) << o;
        bool complete = false;  // the option as a whole word of the completion
        for (std::size_t p = completion.find(o); p != std::string::npos && !complete; p = completion.find(o, p + 1))
            complete = p + o.size() < completion.size() &&
                       std::string(" \n'|)").find(completion[p + o.size()]) != std::string::npos;
        EXPECT_TRUE(complete) << o;
    }
}

TEST(Outil, CountsAgreeInNumber) {
    DossierTemporaire d;
    const std::pair<std::string, std::string> cas[] = {
        {"λόγος", "1 occurrence, 1 forme différente\n"},
        {"λόγος λόγος", "2 occurrences, 1 forme différente\n"},
        {"λόγος λέγει", "2 occurrences, 2 formes différentes\n"},
    };
    for (const auto& [texte, attendu] : cas) {
        const Resultat r = lancer(d, {d.ecrire("t.txt", texte)});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.erreurs, attendu);
    }
}
