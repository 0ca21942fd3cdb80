// pelvaro-liste run as a user would run it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "analysis/table_vocabulaire.h"
#include "export/listes.h"
#include "fichier_temporaire.h"

using namespace pelvaro;

namespace {

struct Resultat {
    int code;
    std::string sortie;
    std::string erreurs;
};

std::string entreGuillemets(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

Resultat lancer(const DossierTemporaire& d, const std::vector<std::string>& arguments) {
    std::string commande = entreGuillemets(PELVARO_LISTE);
    for (const auto& a : arguments) commande += " " + entreGuillemets(a);
    commande += " >" + entreGuillemets(d / "stdout") + " 2>" + entreGuillemets(d / "stderr");
    const int statut = std::system(commande.c_str());
    return {WIFEXITED(statut) ? WEXITSTATUS(statut) : -1, lireOctets(d / "stdout"), lireOctets(d / "stderr")};
}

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
