// pelvaro-liste under hostile conditions: targets that change while the texts are read, two
// outputs at once, signals, names and texts full of controls, mistaken command lines. The suite
// runs as root in the test run and again as nobody in CI (.ci/droits.sh).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "lancer_outil.h"

namespace {

namespace fs = std::filesystem;

// pelvaro-liste started directly (no shell: a shell's background job would ignore SIGINT and
// SIGQUIT), its standard input a pipe that the test feeds and closes when it likes, so that the
// run can be held "while the texts are read".
class Lancement {
public:
    // `avant` runs in the child just before the program (a change of folder, say).
    Lancement(const DossierTemporaire& d, const std::vector<std::string>& arguments, const std::string& nom = "run",
              const std::function<void()>& avant = {})
        : sortie_(d / (nom + ".out")), erreurs_(d / (nom + ".err")) {
        int tube[2];
        // Close-on-exec: another run started meanwhile must not hold this pipe open.
        if (::pipe2(tube, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        const std::string programme = cheminListe();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(tube[0], 0);
            ::close(tube[0]);
            ::close(tube[1]);
            const int o = ::open(sortie_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = ::open(erreurs_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(o, 1);
            ::dup2(e, 2);
            struct rlimit pasDeCore {};  // SIGQUIT would leave a core file
            ::setrlimit(RLIMIT_CORE, &pasDeCore);
            std::vector<char*> argv{const_cast<char*>(programme.c_str())};
            for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            sigset_t vide;
            ::sigemptyset(&vide);
            ::sigprocmask(SIG_SETMASK, &vide, nullptr);
            // The signals at their default action, as from a terminal: a run under nohup would
            // otherwise hand SIGHUP down ignored, and the program rightly leaves it so.
            for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(s, SIG_DFL);
            if (avant) avant();
            ::execv(programme.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(tube[0]);
        entree_ = tube[1];
    }
    ~Lancement() {
        fermerEntree();
        if (pid_ > 0 && statut_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    void ecrire(const std::string& octets) {
        for (std::size_t fait = 0; fait < octets.size();) {
            const ssize_t r = ::write(entree_, octets.data() + fait, octets.size() - fait);
            if (r <= 0) return;  // the program went away
            fait += static_cast<std::size_t>(r);
        }
    }
    void fermerEntree() {
        if (entree_ >= 0) ::close(entree_);
        entree_ = -1;
    }
    void signal(int s) { ::kill(pid_, s); }

    // The wait status, or -1 when the program has not ended within 30 s (it is then killed).
    int attendre() {
        for (int i = 0; i < 3000 && statut_ < 0; ++i) {
            int s = 0;
            if (::waitpid(pid_, &s, WNOHANG) == pid_)
                statut_ = s;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return statut_;
    }
    bool fini() {
        int s = 0;
        if (statut_ < 0 && ::waitpid(pid_, &s, WNOHANG) == pid_) statut_ = s;
        return statut_ >= 0;
    }
    std::string sortie() const { return lireOctets(sortie_); }
    std::string erreurs() const { return lireOctets(erreurs_); }

private:
    std::string sortie_, erreurs_;
    pid_t pid_ = -1;
    int entree_ = -1;
    int statut_ = -1;
};

int codeDe(int statut) { return statut >= 0 && WIFEXITED(statut) ? WEXITSTATUS(statut) : -1; }

// Waits (30 s at most) until `condition` holds.
bool quand(const std::function<bool()>& condition) {
    for (int i = 0; i < 3000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The hidden temporary files of saves in `dossier`.
int temporaires(const fs::path& dossier) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dossier)) n += e.path().filename().string().rfind(".pelvaro-", 0) == 0;
    return n;
}

// Everything in `dossier`, names and contents, for "nothing changed" checks.
std::map<std::string, std::string> etat(const fs::path& dossier, bool sansTemporaires = false) {
    std::map<std::string, std::string> r;
    for (const auto& e : fs::directory_iterator(dossier)) {
        const std::string nom = e.path().filename().string();
        if (nom.size() > 4 && (nom.substr(nom.size() - 4) == ".out" || nom.substr(nom.size() - 4) == ".err")) continue;
        if (sansTemporaires && nom.rfind(".pelvaro-", 0) == 0) continue;
        r[nom] = e.is_symlink() ? "-> " + fs::read_symlink(e.path()).string()
                 : e.is_directory() ? "dossier"
                                    : lireOctets(e.path().string());
    }
    return r;
}

const std::string kTexte = "λόγος ἐστί καὶ λόγος\n";

}  // namespace

// Everything that can be refused is refused while the text on standard input has not even
// begun: a refusal that waited for the texts would hang here on the open pipe.
TEST(OutilHostileDroits, TargetsAreRefusedBeforeTheTextsAreRead) {
    DossierTemporaire d;
    const std::string texte = d.ecrire("t.txt", kTexte);
    d.ecrire("existe.txt", "ancien");
    fs::create_symlink("nulle-part.txt", d / "pendant");
    fs::create_symlink("t.txt", d / "lien-texte");
    fs::create_directory(d / "protege");
    ::chmod((d / "protege").c_str(), 0555);
    const std::string lexique = d.ecrire("lexique.tsv", "λόγος\tλόγος\n");
    const std::string connus = d.ecrire("connus.txt", "λόγος\n");
    const std::string groupes = d.ecrire("groupes.tsv", "entree\tregroupee_sous\ttype\n");
    fs::create_symlink("groupes.tsv", d / "lien-groupes");
    struct Cas {
        std::vector<std::string> arguments;
        int code;
        std::string message;
        bool sansRoot = false;  // root writes in a read-only folder
    };
    const std::string u = "pelvaro-liste : erreur d'utilisation : ";
    const std::string essayez = "Essayez « pelvaro-liste --help ».\n";
    const Cas cas[] = {
        {{"-", "--formes", ""}, 2, u + "--formes : le chemin est vide.\n" + essayez},
        {{"-", "--codes", ""}, 2, u + "--codes : le chemin est vide.\n" + essayez},
        {{"-", texte, "--formes", texte, "--ecraser"}, 2,
         u + "« " + texte + " » est un des textes à lire : la liste ne le remplacera pas, même avec --ecraser.\n" +
             essayez},
        {{"-", texte, "--codes", d / "lien-texte", "--ecraser"}, 2,
         u + "« " + d / "lien-texte" + " » est un des textes à lire (« " + texte +
             " ») : la liste ne le remplacera pas, même avec --ecraser.\n" + essayez},
        // The lemma list and the workbook are outputs too.
        {{"-", texte, "--enregistrer-lemmes", texte, "--ecraser"}, 2,
         u + "« " + texte + " » est un des textes à lire : la liste ne le remplacera pas, même avec --ecraser.\n" +
             essayez},
        {{"-", texte, "--classeur", d / "lien-texte", "--ecraser"}, 2,
         u + "« " + d / "lien-texte" + " » est un des textes à lire (« " + texte +
             " ») : la liste ne le remplacera pas, même avec --ecraser.\n" + essayez},
        {{"-", "--codes", d / "pendant"}, 1,
         "pelvaro-liste : le fichier « " + d / "pendant" +
             " » est un lien symbolique vers un fichier qui n'existe pas ; ajoutez --ecraser pour créer ce fichier.\n"},
        {{"-", "--codes", d / "existe.txt"}, 1,
         "pelvaro-liste : le fichier « " + d / "existe.txt" + " » existe déjà ; ajoutez --ecraser pour le remplacer.\n"},
        {{"-", "--codes", "/dev/stdout", "--ecraser"}, 1,
         "pelvaro-liste : Impossible d'enregistrer le fichier « /dev/stdout » : c'est un flux ouvert du programme, pas "
         "un fichier ordinaire.\n"},
        {{"-", "--formes", "/dev/stdout"}, 1,
         "pelvaro-liste : Impossible d'enregistrer le fichier « /dev/stdout » : c'est un flux ouvert du programme, pas "
         "un fichier ordinaire.\n"},
        {{"-", "--formes", d / "protege/f.xls"}, 1,
         "pelvaro-liste : impossible de créer un fichier dans le dossier « " + d / "protege" +
             " » : accès refusé.\n",
         true},
        {{"-", "--classeur", d / "protege/x.xlsx"}, 1,
         "pelvaro-liste : impossible de créer un fichier dans le dossier « " + d / "protege" +
             " » : accès refusé.\n",
         true},
        {{"-", "--enregistrer-lemmes", d / "protege/l.tsv"}, 1,
         "pelvaro-liste : impossible de créer un fichier dans le dossier « " + d / "protege" +
             " » : accès refusé.\n",
         true},
        // The tables the run reads are inputs as the texts are.
        {{"-", "--enregistrer-lemmes", lexique, "--lexique", lexique, "--ecraser"}, 2,
         u + "« " + lexique + " » est lu par --lexique : la liste ne le remplacera pas, même avec --ecraser.\n" +
             essayez},
        {{"-", "--lemmes", "--formes", connus, "--connus", connus, "--ecraser"}, 2,
         u + "« " + connus + " » est lu par --connus : la liste ne le remplacera pas, même avec --ecraser.\n" +
             essayez},
        {{"-", "--lemmes", "--classeur", d / "lien-groupes", "--regroupements", groupes, "--ecraser"}, 2,
         u + "« " + d / "lien-groupes" + " » est lu par --regroupements (« " + groupes +
             " ») : la liste ne le remplacera pas, même avec --ecraser.\n" + essayez},
    };
    for (const auto& c : cas) {
        if (c.sansRoot && ::geteuid() == 0) continue;
        const auto avant = etat(d.chemin());
        Lancement l(d, c.arguments);
        const int statut = l.attendre();  // the pipe stays open: no end of text
        EXPECT_EQ(codeDe(statut), c.code) << c.message;
        EXPECT_EQ(l.erreurs(), c.message);
        EXPECT_EQ(l.sortie(), "");
        EXPECT_EQ(etat(d.chemin()), avant) << c.message;
    }
    // Standard input that is the output itself.
    const Resultat r =
        shell(d, commandeListe({"-", "--formes", texte, "--ecraser"}) + " <" + entreGuillemets(texte));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.erreurs.find("est un des textes à lire (l'entrée standard)"), std::string::npos) << r.erreurs;
    EXPECT_EQ(lireOctets(texte), kTexte);
}

// Two spellings of one file are one file even where a path cannot be made absolute (a working
// folder deeper than PATH_MAX).
TEST(OutilHostileDroits, SameFileTwiceInADeepFolder) {
    DossierTemporaire d;
    const std::string texte = d.ecrire("t.txt", kTexte);
    const std::string nom(200, 'p');
    const auto descendre = [&](bool creer) {  // 25 x 201 characters: past PATH_MAX (4096)
        if (::chdir(d.chemin().c_str()) != 0) return false;
        for (int i = 0; i < 25; ++i)
            if ((creer && ::mkdir(nom.c_str(), 0755) != 0) || ::chdir(nom.c_str()) != 0) return false;
        return true;
    };
    const fs::path ici = fs::current_path();
    ASSERT_TRUE(descendre(true));
    fs::current_path(ici);
    Lancement l(d, {texte, "--formes", "l.xls", "--codes", "./l.xls"}, "run", [&] { descendre(false); });
    EXPECT_EQ(codeDe(l.attendre()), 2) << l.erreurs();
    EXPECT_NE(l.erreurs().find("--formes et --codes désignent le même fichier"), std::string::npos) << l.erreurs();
    shell(d, "rm -rf " + entreGuillemets(d / nom));  // deeper than the library's removal reaches
}

// A file or a link that appears at the target while the texts are read is neither replaced nor
// followed; of several runs to one absent target, one wins and the others say so.
TEST(OutilHostileDroits, NothingThatAppearsMeanwhileIsReplaced) {
    struct Cas {
        const char* nom;
        std::function<void(const DossierTemporaire&)> apparait;
    };
    const Cas cas[] = {
        {"fichier", [](const DossierTemporaire& d) { d.ecrire("r.xls", "PRECIEUX"); }},
        {"lien", [](const DossierTemporaire& d) {
             d.ecrire("precieux.txt", "PRECIEUX");
             fs::create_symlink("precieux.txt", d / "r.xls");
         }},
    };
    for (const auto& c : cas) {
        DossierTemporaire d;
        Lancement l(d, {"-", "--formes", d / "r.xls"});
        ASSERT_TRUE(quand([&] { return temporaires(d.chemin()) == 1 || l.fini(); })) << c.nom;
        c.apparait(d);
        const auto avant = etat(d.chemin(), true);
        l.ecrire(kTexte);
        l.fermerEntree();
        EXPECT_EQ(codeDe(l.attendre()), 1) << c.nom;
        EXPECT_EQ(l.erreurs(), "pelvaro-liste : Impossible d'enregistrer le fichier « " + d / "r.xls" +
                                   " » : un fichier de ce nom est apparu pendant le travail ; il n'a pas été remplacé.\n");
        auto apres = etat(d.chemin());
        EXPECT_EQ(apres, avant) << c.nom;
        EXPECT_EQ(temporaires(d.chemin()), 0) << c.nom;
    }

    DossierTemporaire d;
    std::vector<std::unique_ptr<Lancement>> runs;
    for (int i = 0; i < 4; ++i)
        runs.push_back(std::make_unique<Lancement>(d, std::vector<std::string>{"-", "--codes", d / "r.txt"},
                                                   "run" + std::to_string(i)));
    ASSERT_TRUE(quand([&] { return temporaires(d.chemin()) == 4; }));
    int reussis = 0;
    for (auto& r : runs) {
        r->ecrire(kTexte);
        r->fermerEntree();
        reussis += codeDe(r->attendre()) == 0;
    }
    EXPECT_EQ(reussis, 1);
    const std::string seul = d.ecrire("t.txt", kTexte);
    EXPECT_EQ(lancer(d, {seul, "--codes", d / "attendu.txt"}).code, 0);
    EXPECT_EQ(lireOctets(d / "r.txt"), lireOctets(d / "attendu.txt"));
    EXPECT_EQ(temporaires(d.chemin()), 0);
}

// With --formes and --codes, a failure before the renames leaves both old files as they were,
// and the message says what was saved.
TEST(OutilHostileDroits, TwoFilesBothOrNeither) {
    {  // The second target turns into a folder while the text is read.
        DossierTemporaire d;
        d.ecrire("f.xls", "ancienne liste");
        d.ecrire("c.txt", "anciens codes");
        Lancement l(d, {"-", "--formes", d / "f.xls", "--codes", d / "c.txt", "--ecraser"});
        ASSERT_TRUE(quand([&] { return temporaires(d.chemin()) == 2 || l.fini(); }));
        fs::remove(d / "c.txt");
        fs::create_directory(d / "c.txt");
        d.ecrire("c.txt/dedans", "x");
        l.ecrire(kTexte);
        l.fermerEntree();
        EXPECT_EQ(codeDe(l.attendre()), 1);
        EXPECT_EQ(l.erreurs(), "pelvaro-liste : Impossible d'enregistrer le fichier « " + d / "c.txt" +
                                   " » : c'est un dossier. Aucun fichier n'a été enregistré : « " + d / "f.xls" +
                                   " » et « " + d / "c.txt" + " » sont tels qu'ils étaient.\n");
        EXPECT_EQ(lireOctets(d / "f.xls"), "ancienne liste");
        EXPECT_EQ(temporaires(d.chemin()), 0);
    }
    {  // The file-size limit is met by the list of forms, the larger one.
        DossierTemporaire d;
        const std::string source = d.ecrire("formes.txt", texteDeFormesDifferentes());
        d.ecrire("f.xls", "ancienne liste");
        d.ecrire("c.txt", "anciens codes");
        const Resultat r = shell(d, "ulimit -f 30000; " + commandeListe({source, "--formes", d / "f.xls", "--codes",
                                                                          d / "c.txt", "--ecraser"}));
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.erreurs, "pelvaro-liste : Impossible d'enregistrer le fichier « " + d / "f.xls" +
                                 " » : le fichier est trop grand. Aucun fichier n'a été enregistré : « " + d / "f.xls" +
                                 " » et « " + d / "c.txt" + " » sont tels qu'ils étaient.\n");
        EXPECT_EQ(lireOctets(d / "f.xls"), "ancienne liste");
        EXPECT_EQ(lireOctets(d / "c.txt"), "anciens codes");
        EXPECT_EQ(temporaires(d.chemin()), 0);
    }
}

// Whatever ends the program while it reads, both temporary files go and the old files stay.
TEST(OutilHostileDroits, SignalsLeaveNothingBehind) {
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        DossierTemporaire d;
        d.ecrire("f.xls", "ancienne liste");
        d.ecrire("c.txt", "anciens codes");
        const auto avant = etat(d.chemin());
        Lancement l(d, {"-", "--formes", d / "f.xls", "--codes", d / "c.txt", "--ecraser"});
        ASSERT_TRUE(quand([&] { return temporaires(d.chemin()) == 2 || l.fini(); })) << strsignal(s);
        l.ecrire(kTexte);
        l.signal(s);
        const int statut = l.attendre();
        EXPECT_TRUE(statut >= 0 && WIFSIGNALED(statut) && WTERMSIG(statut) == s) << strsignal(s);
        EXPECT_EQ(etat(d.chemin()), avant) << strsignal(s);
    }
    // The file-size limit: a French message, not a silent death; on a file and on standard output.
    DossierTemporaire d;
    const std::string source = d.ecrire("formes.txt", texteDeFormesDifferentes());
    const std::string ancien = d.ecrire("f.xls", "ancienne liste");
    Resultat r = shell(d, "ulimit -f 1000; " + commandeListe({source, "--formes", ancien, "--ecraser"}));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.erreurs, "pelvaro-liste : Impossible d'enregistrer le fichier « " + ancien +
                             " » : le fichier est trop grand.\n");
    EXPECT_EQ(lireOctets(ancien), "ancienne liste");
    EXPECT_EQ(temporaires(d.chemin()), 0);
    r = shell(d, "ulimit -f 1000; " + commandeListe({source}) + " >" + entreGuillemets(d / "liste.txt"));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(lireOctets(d / "stderr"),
              "pelvaro-liste : impossible d'écrire sur la sortie standard : le fichier est trop grand.\n");
}

// Names and texts full of controls: the concordance keeps one record per line and five fields,
// and neither it nor a message sends a control to the terminal.
TEST(OutilHostileDroits, OutputsAndMessagesCarryNoControl) {
    DossierTemporaire d;
    struct Cas {
        std::string nom;     // file name, as bytes
        std::string ecrit;   // as the concordance and the messages write it
    };
    const Cas cas[] = {
        {"zz\x1B]0;X\x07.txt", "zz\\x1B]0;X\\x07.txt"},
        {"a\tb.txt", "a\\tb.txt"},
        {"a\nb.txt", "a\\nb.txt"},
        {"r\rc.txt", "r\\rc.txt"},
        {"\xE2\x80\xAEtxt.exe", "\\u202Etxt.exe"},
        {"latin1-\xE9t\xE9.txt", "latin1-\\xE9t\\xE9.txt"},
        {"barre\\oblique.txt", "barre\\\\oblique.txt"},
    };
    // Contexts with ESC, BEL, a C1 control, direction controls and a line separator.
    const std::string texte = std::string("avant\x1B[31m \xC2\x9B") + "\xE2\x80\xAE" + " λόγος " + "\xE2\x81\xA6" +
                              "\xE2\x80\xA8" + " après\x07\n";
    std::vector<std::string> arguments;
    for (const auto& c : cas) arguments.push_back(d.ecrire(c.nom, texte));
    arguments.insert(arguments.end(), {"--concordance", "λογος"});
    const Resultat r = lancer(d, arguments);
    EXPECT_EQ(r.code, 0) << r.erreurs;
    std::vector<std::string> lignes;
    for (std::size_t debut = 0, fin; (fin = r.sortie.find('\n', debut)) != std::string::npos; debut = fin + 1)
        lignes.push_back(r.sortie.substr(debut, fin - debut));
    ASSERT_EQ(lignes.size(), 1 + std::size(cas)) << r.sortie;
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        EXPECT_EQ(std::count(lignes[i].begin(), lignes[i].end(), '\t'), 5) << lignes[i];
        for (unsigned char o : lignes[i]) EXPECT_TRUE(o >= 0x20 || o == '\t') << lignes[i];
        if (i == 0) continue;
        EXPECT_EQ(lignes[i].substr(0, lignes[i].find('\t')), d / cas[i - 1].ecrit);
        EXPECT_EQ(lignes[i].substr(lignes[i].find('\t')),
                  "\t1\tavant\\x1B[31m \\u009B\\u202E \tλόγος\t \\u2066  après\\x07 \t1");
    }
    // Messages: the name of a file that does not exist.
    for (const auto& c : cas) {
        const Resultat m = lancer(d, {d / ("absent-" + c.nom)});
        EXPECT_EQ(m.erreurs, "pelvaro-liste : Impossible d'ouvrir le fichier « " + d / ("absent-" + c.ecrit) +
                                 " » : le fichier ou le dossier n'existe pas.\n");
    }
    // Warnings name files as errors do: a text that is no UTF-8, holds no Greek letter and
    // unknown Beta Code.
    for (const auto& c : cas) {
        const std::string nom = d.ecrire("w-" + c.nom, "#1 \xFF\x1B");
        const Resultat m = lancer(d, {nom, "--betacode"});
        EXPECT_EQ(m.code, 0) << m.erreurs;
        const std::string debut = "pelvaro-liste : avertissement : « " + d / ("w-" + c.ecrit) + " » : ";
        EXPECT_NE(m.erreurs.find(debut + "ce n'est pas de l'UTF-8 valide"), std::string::npos) << m.erreurs;
        EXPECT_NE(m.erreurs.find(debut + "aucune forme grecque"), std::string::npos) << m.erreurs;
        for (unsigned char o : m.erreurs) EXPECT_TRUE(o >= 0x20 || o == '\n') << m.erreurs;
    }
}

// Every mistake on the command line gets a French sentence naming the option and the value.
TEST(OutilHostileDroits, CommandLineMistakesAreFrenchUsageErrors) {
    DossierTemporaire d;
    const std::string t = d.ecrire("t.txt", kTexte);
    const std::string u = "pelvaro-liste : erreur d'utilisation : ";
    const std::pair<std::vector<std::string>, std::string> cas[] = {
        {{t, "--bogus"}, "option inconnue : « --bogus »."},
        {{t, "--ordre"}, "l'option --ordre demande une valeur."},
        {{t, "--concordance", "λ*", "--largeur", "100000"}, "--largeur : la valeur « 100000 » est hors limites (de 0 à 1000)."},
        {{t, "--concordance", "λ*", "--largeur", "abc"},
         "--largeur : la valeur « abc » n'est pas un nombre entier écrit en chiffres."},
        {{t, "--concordance", "λ*", "--largeur", "0x10"},
         "--largeur : la valeur « 0x10 » n'est pas un nombre entier écrit en chiffres."},
        {{t, "--ordre", "zzz"},
         "--ordre : la valeur « zzz » n'est pas reconnue (choix : a-tergo, alphabetique, apparition, frequences)."},
        {{}, "indiquez au moins un FICHIER à lire."},
        {{t, "--ordre", "frequences", "--ordre", "alphabetique"}, "l'option --ordre est donnée plusieurs fois."},
        {{t, "--codes", d / "a", "--codes", d / "b"}, "l'option --codes est donnée plusieurs fois."},
        {{t, "--codes", d / "a", "--ecraser", "--ecraser"}, "l'option --ecraser est donnée plusieurs fois."},
        {{t, "--concordance", "λ*", "--statistiques"}, "--statistiques et --concordance ne s'emploient pas ensemble."},
        {{t, "--concordance", "λ*", "--ordre", "frequences"}, "--ordre et --concordance ne s'emploient pas ensemble."},
        {{t, "--reference", "Homère"}, "--reference ne s'emploie qu'avec --formes, --enregistrer-lemmes, --classeur ou --fiche."},
        {{t, "--reference", "Homère", "--codes", d / "c.txt"}, "--reference ne s'emploie qu'avec --formes, --enregistrer-lemmes, --classeur ou --fiche."},
        {{t, "--ecraser"}, "--ecraser ne s'emploie qu'avec --formes, --codes, --enregistrer-lemmes, --classeur ou --fiche."},
        {{t, "--exacte"}, "--exacte ne s'emploie qu'avec --concordance."},
        {{t, "--concordance", "λόγος ἐστί"}, "le motif « λόγος ἐστί » contient une espace ; il désigne une seule forme."},
        {{t, "--concordance", "*" + std::string(20000, 'a')}, "le motif compte 20001 lettres et jokers ; la limite est 100."},
        {{t, "--lemmes", "--masquer-frequents", "abc"},
         "--masquer-frequents : la valeur « abc » n'est pas un nombre entier écrit en chiffres."},
        {{t, "--lemmes", "--masquer-frequents", "1000001"},
         "--masquer-frequents : la valeur « 1000001 » est hors limites (de 0 à 1000000)."},
        {{t, "--formes", ""}, "--formes : le chemin est vide."},
        {{t, "--enregistrer-lemmes", ""}, "--enregistrer-lemmes : le chemin est vide."},
        {{t, "--lemmes", "--lexique", ""}, "--lexique : le chemin est vide."},
        {{t, "--lemmes", "--connus", ""}, "--connus : le chemin est vide."},
        {{t, "--lemmes", "--regroupements", ""}, "--regroupements : le chemin est vide."},
        {{t, "--statistiques", "--lemmes"}, "--lemmes et --statistiques ne s'emploient ensemble qu'avec --classeur."},
        {{t, "--statistiques", "--formes-lemmes"}, "--statistiques et --formes-lemmes ne s'emploient pas ensemble."},
        {{t, "--formes-lemmes", "--classeur", d / "c.xlsx"}, "--classeur et --formes-lemmes ne s'emploient pas ensemble."},
    };
    for (const auto& [arguments, message] : cas) {
        const Resultat r = lancer(d, arguments);
        EXPECT_EQ(r.code, 2) << message;
        EXPECT_EQ(r.erreurs, u + message + "\nEssayez « pelvaro-liste --help ».\n");
        EXPECT_EQ(r.sortie, "");
    }
    // The longest pattern allowed is still searched.
    const Resultat r = lancer(d, {t, "--concordance", "*" + std::string(99, '?')});
    EXPECT_EQ(r.code, 0) << r.erreurs;
}

// System errors a user can meet have French texts, and standard input is named as such.
TEST(OutilHostileDroits, SystemErrorsAreFrench) {
    DossierTemporaire d;
    const std::string t = d.ecrire("t.txt", kTexte);
    const std::pair<std::string, std::string> cas[] = {
        {commandeListe({"-"}) + " <&-",
         "pelvaro-liste : Impossible de lire le fichier « entrée standard » : le descripteur de fichier est fermé ou ne "
         "permet pas cette opération.\n"},
        {commandeListe({t}) + " >&- 2>" + entreGuillemets(d / "stderr"),
         "pelvaro-liste : impossible d'écrire sur la sortie standard : le descripteur de fichier est fermé ou ne permet "
         "pas cette opération.\n"},
    };
    for (const auto& [commande, message] : cas) {
        const Resultat r = shell(d, commande);
        EXPECT_EQ(r.code, 1) << commande;
        EXPECT_EQ(r.erreurs, message);
    }
}

// The lines of a file reach the reader before the next file is read: here the next one is
// standard input, which stays open until the first file's line has been seen.
TEST(OutilHostileDroits, ConcordanceWritesEachFileBeforeReadingTheNext) {
    DossierTemporaire d;
    const std::string a = d.ecrire("a.txt", kTexte);
    Lancement l(d, {a, "-", "--concordance", "λογος"});
    const auto lignes = [&] {
        const std::string s = l.sortie();
        return std::count(s.begin(), s.end(), '\n');
    };
    EXPECT_TRUE(quand([&] { return lignes() == 3 || l.fini(); }));
    EXPECT_FALSE(l.fini());
    l.ecrire("λόγος\n");
    l.fermerEntree();
    EXPECT_EQ(codeDe(l.attendre()), 0) << l.erreurs();
    EXPECT_EQ(lignes(), 4);
}

namespace {

// The four output files, each with its option and its name in a test's folder.
struct FichierSortie {
    const char* option;
    const char* nom;
};
const FichierSortie kSorties[] = {
    {"--formes", "f.xls"}, {"--codes", "c.txt"}, {"--enregistrer-lemmes", "l.tsv"}, {"--classeur", "x.xlsx"}};

std::vector<std::string> avecLesQuatreSorties(const DossierTemporaire& d, std::vector<std::string> arguments,
                                              bool ecraser) {
    for (const auto& s : kSorties) arguments.insert(arguments.end(), {s.option, d / s.nom});
    if (ecraser) arguments.push_back("--ecraser");
    return arguments;
}

// Every three-letter word of α..ω, 13,824 forms: each output, the workbook's sheet too, is well
// past 50 KB.
std::string texteDeTroisLettres() {
    std::string texte;
    for (char16_t a = u'α'; a <= u'ω'; ++a)
        for (char16_t b = u'α'; b <= u'ω'; ++b)
            for (char16_t c = u'α'; c <= u'ω'; ++c)
                if (a != u'ς' && b != u'ς' && c != u'ς') {
                    for (char16_t u : {a, b, c}) texte += {char(0xC0 | (u >> 6)), char(0x80 | (u & 0x3F))};
                    texte += ' ';
                }
    return texte;
}

// The FIFO opened for writing once the program has opened it to read, that is once it has
// made every check; -1 when the program ended first.
int ouvrirQuandLue(const std::string& fifo, Lancement& l) {
    int fd = -1;
    quand([&] {
        fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0 || l.fini();
    });
    if (fd >= 0) ::fcntl(fd, F_SETFL, 0);
    return fd;
}

}  // namespace

// Every output file under the same hostile conditions. While the text is held on a FIFO, a
// file, a link or a link to nothing appears at one target: without --ecraser nothing is
// replaced and no file at all is saved; with it, what appeared is replaced by the new file and
// never written through. A file-size limit met by an output leaves the old file and is said in
// one French line.
TEST(OutilHostile, EveryOutputUnderTheSameHostileConditions) {
    ::signal(SIGPIPE, SIG_IGN);  // a program that ended early leaves the FIFO without a reader
    enum class Quoi { Fichier, Lien, LienVide, Limite };
    struct Cas {
        const char* nom;
        Quoi quoi;
        bool ecraser;
    };
    const Cas cas[] = {
        {"fichier apparu", Quoi::Fichier, false},       {"fichier apparu, --ecraser", Quoi::Fichier, true},
        {"lien apparu", Quoi::Lien, false},             {"lien apparu, --ecraser", Quoi::Lien, true},
        {"lien vers rien apparu", Quoi::LienVide, false}, {"lien vers rien apparu, --ecraser", Quoi::LienVide, true},
        {"limite de taille", Quoi::Limite, false},      {"limite de taille, --ecraser", Quoi::Limite, true},
    };
    // What each output holds when nothing gets in the way.
    DossierTemporaire attendu;
    ASSERT_EQ(lancer(attendu, avecLesQuatreSorties(attendu, {attendu.ecrire("t.txt", kTexte)}, false)).code, 0);
    DossierTemporaire entrees;
    const std::string grand = entrees.ecrire("grand.txt", texteDeTroisLettres());

    for (const Cas& c : cas) {
        for (const FichierSortie& s : kSorties) {
            SCOPED_TRACE(std::string(c.nom) + " : " + s.option);
            DossierTemporaire d;
            const std::string cible = d / s.nom;
            if (c.quoi == Quoi::Limite) {
                if (c.ecraser) d.ecrire(s.nom, "ancien");
                std::vector<std::string> arguments{grand, s.option, cible};
                if (c.ecraser) arguments.push_back("--ecraser");
                const Resultat r = shell(d, "ulimit -f 100; " + commandeListe(arguments));
                EXPECT_EQ(r.code, 1);
                EXPECT_EQ(r.erreurs.rfind("pelvaro-liste : Impossible d'enregistrer le fichier « " + cible + " » : ", 0),
                          0u)
                    << r.erreurs;
                EXPECT_NE(r.erreurs.find("le fichier est trop grand"), std::string::npos) << r.erreurs;
                EXPECT_EQ(std::count(r.erreurs.begin(), r.erreurs.end(), '\n'), 1) << r.erreurs;
                EXPECT_EQ(r.sortie, "");
                if (c.ecraser)
                    EXPECT_EQ(lireOctets(cible), "ancien");
                else
                    EXPECT_FALSE(fs::exists(fs::symlink_status(cible)));
                EXPECT_EQ(temporaires(d.chemin()), 0);
                continue;
            }
            const std::string fifo = entrees / (std::string("texte-") + c.nom + s.option);
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            Lancement l(d, avecLesQuatreSorties(d, {fifo}, c.ecraser));
            const int texte = ouvrirQuandLue(fifo, l);
            ASSERT_GE(texte, 0) << l.erreurs();
            EXPECT_EQ(temporaires(d.chemin()), 4);
            d.ecrire("precieux.txt", "PRECIEUX");
            if (c.quoi == Quoi::Fichier)
                d.ecrire(s.nom, "APPARU");
            else
                fs::create_symlink(c.quoi == Quoi::Lien ? "precieux.txt" : "nulle-part.txt", cible);
            const auto avant = etat(d.chemin(), true);
            EXPECT_EQ(::write(texte, kTexte.data(), kTexte.size()), static_cast<ssize_t>(kTexte.size()));
            ::close(texte);
            const int code = codeDe(l.attendre());
            EXPECT_EQ(lireOctets(d / "precieux.txt"), "PRECIEUX");
            EXPECT_FALSE(fs::exists(fs::symlink_status(d / "nulle-part.txt")));
            EXPECT_EQ(temporaires(d.chemin()), 0);
            if (!c.ecraser) {
                EXPECT_EQ(code, 1);
                EXPECT_EQ(l.erreurs(), "pelvaro-liste : Impossible d'enregistrer le fichier « " + cible +
                                           " » : un fichier de ce nom est apparu pendant le travail ; il n'a pas été "
                                           "remplacé. Aucun fichier n'a été enregistré : « " +
                                           d / "f.xls" + " », « " + d / "c.txt" + " », « " + d / "l.tsv" + " » et « " +
                                           d / "x.xlsx" + " » sont tels qu'ils étaient.\n");
                EXPECT_EQ(etat(d.chemin()), avant);
                continue;
            }
            EXPECT_EQ(code, 0) << l.erreurs();
            for (const FichierSortie& t : kSorties) {
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(d / t.nom))) << t.nom;
                if (std::string(t.option) == "--classeur")
                    EXPECT_EQ(lireOctets(d / t.nom).substr(0, 4), "PK\x03\x04");
                else
                    EXPECT_EQ(lireOctets(d / t.nom), lireOctets(attendu / t.nom)) << t.nom;
            }
        }
    }
}

// What the lemmas need is read and checked before the text: the run ends while the text on
// standard input has not begun, so nothing can have been printed or written.
TEST(OutilHostile, LemmaTablesAreCheckedBeforeTheTexts) {
    DossierTemporaire d;
    const std::string chaine = d.ecrire("chaine.tsv", "λέγω\tφημί\tessai\n");  // the shipped εἶπον → λέγω
    struct Cas {
        const char* nom;
        std::vector<std::string> arguments;
        std::string message;
        std::string lexique;  // PELVARO_LEXIQUE, when set
    };
    const Cas cas[] = {
        {"mots connus absents", {"-", "--statistiques", "--connus", d / "absent.txt"}, d / "absent.txt", ""},
        {"chaîne par la table fournie", {"-", "--formes", d / "f.xls", "--lemmes", "--regroupements", chaine},
         "d'autres entrées sont regroupées sous « λέγω »", ""},
        {"lexique absent", {"-", "--lemmes"}, d / "absent.bin", d / "absent.bin"},
    };
    for (const Cas& c : cas) {
        const auto avant = etat(d.chemin());
        Lancement l(d, c.arguments, "run", [&] {
            if (!c.lexique.empty()) ::setenv("PELVARO_LEXIQUE", c.lexique.c_str(), 1);
        });
        EXPECT_EQ(codeDe(l.attendre()), 1) << c.nom;  // the pipe stays open: no end of text
        EXPECT_NE(l.erreurs().find(c.message), std::string::npos) << c.nom << " : " << l.erreurs();
        EXPECT_EQ(l.sortie(), "") << c.nom;
        EXPECT_EQ(etat(d.chemin()), avant) << c.nom;
    }
}

// With --classeur and --concordance the texts are read twice: one that gives its bytes once (a
// FIFO, a pipe such as a process substitution, a device) is refused before anything is read,
// as standard input is.
TEST(OutilHostile, TwiceReadTextsMustBeFiles) {
    DossierTemporaire d;
    const std::string fifo = d / "tube";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& texte : {fifo, std::string("/dev/stdin"), std::string("/dev/null")}) {
        Lancement l(d, {texte, "--classeur", d / "x.xlsx", "--concordance", "λογος"});
        EXPECT_EQ(codeDe(l.attendre()), 2) << texte;
        EXPECT_EQ(l.erreurs(), "pelvaro-liste : erreur d'utilisation : avec --classeur et --concordance, les textes "
                               "sont lus deux fois : « " +
                                   texte +
                                   " » n'est pas un fichier ordinaire (tube, périphérique) et ne peut pas en être.\n"
                                   "Essayez « pelvaro-liste --help ».\n");
        EXPECT_EQ(l.sortie(), "");
        EXPECT_FALSE(fs::exists(d / "x.xlsx"));
    }
}
