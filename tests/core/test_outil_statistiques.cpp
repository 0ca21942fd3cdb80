// pelvaro-liste's a tergo order and figures, run as a user would run them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "analysis/table_vocabulaire.h"
#include "export/listes.h"
#include "lancer_outil.h"

using namespace pelvaro;

namespace {

// The form column of a printed list.
std::string formes(const std::string& liste) {
    std::string r;
    for (std::size_t debut = liste.find('\n') + 1; debut < liste.size(); debut = liste.find('\n', debut) + 1)
        r += liste.substr(debut, liste.find('\t', debut) - debut) + " ";
    return r;
}

}  // namespace

TEST(OutilATergo, PrintsTheListByEndings) {
    DossierTemporaire d;
    const std::string source = d.ecrire("t.txt", FichierUtf16(u"ἄνθρωπος νόμος καί λόγος δέ ἀγαθός λόγε ἀγαθή"));
    const Resultat r = lancer(d, {source, "--ordre", "a-tergo"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie.substr(0, r.sortie.find('\n') + 1), "Formes\tNbre d'attestations\tCode affichage\n");
    // -ε (γ before δ), -η, -ι, then -ος by the letter before it: γ, θ, μ, π.
    EXPECT_EQ(formes(r.sortie), "λόγε δέ ἀγαθή καί λόγος ἀγαθός νόμος ἄνθρωπος ");
    EXPECT_EQ(r.erreurs, "8 occurrences, 8 formes différentes\n");
}

TEST(OutilATergo, WritesBothFilesInThatOrder) {
    DossierTemporaire d;
    const std::u16string texte = u"μῆνιν ἄειδε θεὰ Πηληϊάδεω Ἀχιλῆος οὐλομένην, ἣ μυρί᾽ Ἀχαιοῖς ἄλγε᾽ ἔθηκε· θεὰ";
    const std::string source = d.ecrire("iliade.txt", FichierUtf16(texte));
    TableVocabulaire t = ConstruireTable(ExtraireOccurrences(texte));
    TrierATergo(t);
    SortieMemoire formesAttendues, codesAttendus;
    EcrireListeFormes(t, u"Homère, Iliade", formesAttendues);
    EcrireListeCodes(t, codesAttendus);

    const Resultat r = lancer(d, {source, "--ordre", "a-tergo", "--reference", "Homère, Iliade", "--formes",
                                  d / "f.xls", "--codes", d / "c.txt"});
    EXPECT_EQ(r.code, 0) << r.erreurs;
    EXPECT_EQ(r.sortie, "");
    EXPECT_EQ(lireOctets(d / "f.xls"), formesAttendues.contenu);
    EXPECT_EQ(lireOctets(d / "c.txt"), codesAttendus.contenu);

    // Not the alphabetical file under another name.
    TrierAlphabetique(t);
    SortieMemoire alphabetique;
    EcrireListeCodes(t, alphabetique);
    EXPECT_NE(codesAttendus.contenu, alphabetique.contenu);
}

TEST(OutilStatistiques, PrintsTheFiguresInsteadOfTheList) {
    DossierTemporaire d;
    // καὶ 3, ὁ 3, λόγος 2, θεός 1, ἦν 1, over two files.
    const std::string a = d.ecrire("a.txt", FichierUtf16(u"καὶ ὁ λόγος καὶ ὁ θεός,"));
    const std::string b = d.ecrire("b.txt", "καὶ ὁ λόγος ἦν.");
    const std::string attendu =
        "Occurrences\t10\n"
        "Formes différentes\t5\n"
        "Hapax\t2\n"
        "Dis legomena\t1\n"
        "Formes/occurrences (%)\t50.00\n"
        "Formes/occurrences standardisé 1000 (%)\t-\n";
    for (const char* ordre : {"alphabetique", "frequences", "a-tergo"}) {
        const Resultat r = lancer(d, {a, b, "--statistiques", "--ordre", ordre});
        EXPECT_EQ(r.code, 0) << ordre << r.erreurs;
        EXPECT_EQ(r.sortie, attendu) << ordre;
    }

    // The files are still written when asked for; only the printed list gives way.
    const Resultat f = lancer(d, {a, b, "--statistiques", "--codes", d / "c.txt"});
    EXPECT_EQ(f.code, 0) << f.erreurs;
    EXPECT_EQ(f.sortie, attendu);
    const std::string codes = lireOctets(d / "c.txt");
    EXPECT_EQ(std::count(codes.begin(), codes.end(), '\n'), 5) << codes;
}

TEST(OutilStatistiques, RatiosAndMissingFigures) {
    DossierTemporaire d;
    struct Cas {
        const char* nom;
        std::string texte;  // UTF-8
        std::string attendu;
    };
    std::string alternees;  // α β 1,000 times: two forms in each chunk of 1,000
    for (int i = 0; i < 1000; ++i) alternees += "α β ";
    std::string fin;  // 1,999 occurrences of two forms, the last a hapax: one full chunk
    for (int i = 0; i < 1998; ++i) fin += "α ";
    fin += "ω";
    const Cas cas[] = {
        {"sans lettre", "123, abc",
         "Occurrences\t0\nFormes différentes\t0\nHapax\t0\nDis legomena\t0\n"
         "Formes/occurrences (%)\t-\nFormes/occurrences standardisé 1000 (%)\t-\n"},
        {"2000 occurrences", alternees,
         "Occurrences\t2000\nFormes différentes\t2\nHapax\t0\nDis legomena\t0\n"
         "Formes/occurrences (%)\t0.10\nFormes/occurrences standardisé 1000 (%)\t0.20\n"},
        {"1999 occurrences", fin,
         "Occurrences\t1999\nFormes différentes\t2\nHapax\t1\nDis legomena\t0\n"
         "Formes/occurrences (%)\t0.10\nFormes/occurrences standardisé 1000 (%)\t0.10\n"},
    };
    for (const Cas& c : cas) {
        const Resultat r = lancer(d, {d.ecrire("t.txt", c.texte), "--statistiques"});
        EXPECT_EQ(r.code, 0) << c.nom << r.erreurs;
        EXPECT_EQ(r.sortie, c.attendu) << c.nom;
    }
}
