#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "analysis/erreur_fichier.h"
#include "analysis/table_vocabulaire.h"
#include "export/listes.h"
#include "export/remplacement_fichier.h"
#include "fichier_temporaire.h"

using namespace pelvaro;

namespace {

TableVocabulaire tableDe(std::u16string_view texte) { return ConstruireTable(ExtraireOccurrences(texte)); }

std::string le(std::u16string_view texte) { return OctetsUtf16(texte); }

const std::string kMarque("\xFF\xFE", 2);
const std::string kEnTete = le(u"Formes\tNbre d'attestations\tCode affichage\r\n");

std::string formes(const TableVocabulaire& t, std::u16string_view reference) {
    SortieMemoire m;
    EcrireListeFormes(t, reference, m);
    return m.contenu;
}

std::string codes(const TableVocabulaire& t) {
    SortieMemoire m;
    EcrireListeCodes(t, m);
    return m.contenu;
}

}  // namespace

TEST(ListeFormes, BytesOfTheFile) {
    struct Cas {
        const char* nom;
        std::u16string texte;
        std::u16string reference;
        std::string attendu;
    };
    const Cas cas[] = {
        {"sans ligne", u"123", u"", kMarque + le(u"\r\n") + kEnTete},
        {"reference vide", u"\u03AC", u"", kMarque + le(u"\r\n") + kEnTete + le(u"\u03AC\t1\t&#940;\r\n")},
        {"reference sur deux lignes", u"\u03B1 \u03B1", u"Homère\r\nIliade, chant 1",
         kMarque + le(u"Homère\r\nIliade, chant 1\r\n") + kEnTete + le(u"\u03B1\t2\t&#945;\r\n")},
    };
    for (const auto& c : cas) EXPECT_EQ(formes(tableDe(c.texte), c.reference), c.attendu) << c.nom;

    // The spelled-out start: mark, empty reference line, "Fo".
    EXPECT_EQ(formes(tableDe(u""), u"").substr(0, 10), std::string("\xFF\xFE\x0D\x00\x0A\x00\x46\x00\x6F\x00", 10));
    EXPECT_EQ(le(u"\u03AC"), std::string("\xAC\x03", 2));
}

TEST(ListeFormes, RowsFollowTheCurrentOrder) {
    TableVocabulaire t = tableDe(u"β α β");
    const std::string alpha = kMarque + le(u"\r\n") + kEnTete + le(u"α\t1\t&#945;\r\nβ\t2\t&#946;\r\n");
    const std::string freq = kMarque + le(u"\r\n") + kEnTete + le(u"β\t2\t&#946;\r\nα\t1\t&#945;\r\n");
    EXPECT_EQ(formes(t, u""), alpha);
    TrierFrequences(t);
    EXPECT_EQ(formes(t, u""), freq);
    TrierAlphabetique(t);
    EXPECT_EQ(formes(t, u""), alpha);
}

TEST(ListeCodes, BytesOfTheFile) {
    EXPECT_EQ(codes(tableDe(u"α")), "\x26\x23\x39\x34\x35\x3B\x0D\x0A");
    EXPECT_EQ(codes(tableDe(u"...")), "");
    TableVocabulaire t = tableDe(u"β α β ἀ");
    EXPECT_EQ(codes(t), "&#945;\r\n&#7936;\r\n&#946;\r\n");
    TrierFrequences(t);
    EXPECT_EQ(codes(t), "&#946;\r\n&#945;\r\n&#7936;\r\n");
}

TEST(ListeFormes, LargeTablesAreWrittenWhole) {
    std::u16string texte;
    std::string lignes;
    for (char16_t a = u'α'; a <= u'ω'; ++a)
        for (char16_t b = u'α'; b <= u'ω'; ++b)
            for (char16_t c = u'α'; c <= u'ω'; ++c) texte += std::u16string{a, b, c, u' '};
    const TableVocabulaire t = tableDe(texte);
    const std::string octets = formes(t, u"");
    EXPECT_EQ(octets.size() % 2, 0u);
    std::size_t lignesFichier = 0;
    for (std::size_t i = 0; i + 3 < octets.size(); i += 2)
        if (octets.compare(i, 4, std::string("\x0D\x00\x0A\x00", 4)) == 0) ++lignesFichier;
    EXPECT_EQ(lignesFichier, t.nbFormesDifferentes() + 2);
}

// Safe replacement on disk.

TEST(Remplacement, WritesAndReplacesWholeFiles) {
    DossierTemporaire d;
    const std::string cible = d / "liste.xls";
    const TableVocabulaire t = tableDe(u"α β");
    EnregistrerListeFormes(t, u"ref", cible);
    EXPECT_EQ(lireOctets(cible), formes(t, u"ref"));
    ::chmod(cible.c_str(), 0640);
    EnregistrerListeCodes(t, cible);  // a shorter content replaces it whole
    EXPECT_EQ(lireOctets(cible), "&#945;\r\n&#946;\r\n");
    struct stat st {};
    ::stat(cible.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.chemin()), {}), 1);
    EXPECT_TRUE(FichierExiste(cible));
    EXPECT_FALSE(FichierExiste(d.chemin().string()));
}

TEST(Remplacement, FailuresLeaveTheOldFileAndNothingElse) {
    DossierTemporaire d;
    const std::string ancien = d.ecrire("liste.txt", "ancien contenu");
    std::filesystem::create_directory(d / "dossier");
    struct Cas {
        const char* nom;
        std::string chemin;
        const char* raison;
    };
    const Cas cas[] = {
        {"dossier absent", d / "absent/liste.txt", "n'existe pas"},
        {"cible dossier", d / "dossier", "c'est un dossier"},
    };
    const TableVocabulaire t = tableDe(u"α");
    for (const auto& c : cas) {
        try {
            EnregistrerListeCodes(t, c.chemin);
            ADD_FAILURE() << c.nom;
        } catch (const ErreurFichier& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("« " + c.chemin + " »"), std::string::npos) << message;
            EXPECT_NE(message.find(c.raison), std::string::npos) << message;
        }
    }
    // A writer that fails half-way (a full disk, say): the old file stays, no temporary is left.
    EXPECT_THROW(RemplacerFichier(ancien,
                                  [](SortieOctets& s) {
                                      s.ecrire(std::string(200000, 'x'));
                                      throw ErreurFichier("x", "disque plein");
                                  }),
                 ErreurFichier);
    EXPECT_EQ(lireOctets(ancien), "ancien contenu");
    EXPECT_TRUE(std::filesystem::is_directory(d / "dossier"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.chemin()), {}), 2);
}

TEST(Remplacement, ReadOnlyFolderKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    DossierTemporaire d;
    const std::string ancien = d.ecrire("liste.txt", "ancien contenu");
    std::filesystem::permissions(d.chemin(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_THROW(EnregistrerListeCodes(tableDe(u"α"), ancien), ErreurFichier);
    EXPECT_EQ(lireOctets(ancien), "ancien contenu");
}
