#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analyse_texte.h"
#include "analysis/composition.h"
#include "analysis/occurrences.h"
#include "fichier_temporaire.h"
#include "lecture/chargement.h"
#include "lexique/normalisation.h"

using namespace pelvaro;

namespace {

struct Liste {
    std::vector<std::u16string> formes;
    std::vector<std::uint32_t> comptes;
    std::size_t occurrences = 0, blocs = 0;
    std::uint64_t sommeBlocs = 0;
    bool operator==(const Liste&) const = default;
};

Liste lister(const ListeOccurrences& l) {
    Liste r;
    for (std::uint32_t f = 0; f < l.nbFormes(); ++f) {
        r.formes.emplace_back(l.forme(f));
        r.comptes.push_back(l.compte(f));
    }
    r.occurrences = l.nbOccurrences();
    r.blocs = l.nbBlocsComplets();
    r.sommeBlocs = l.sommeFormesBlocs();
    return r;
}

std::string utf32(std::u16string_view t) {
    std::string s("\xFF\xFE\0\0", 4);
    for (char16_t c : t)
        for (int k = 0; k < 4; ++k) s += static_cast<char>((static_cast<char32_t>(c) >> (8 * k)) & 0xFF);
    return s;
}

std::u16string texteReel() {
    const std::string corpus = PELVARO_CORPUS_DIR "/tlg0011.tlg002.txt";
    return ChargerTexteUnicode(std::filesystem::exists(corpus) ? corpus : PELVARO_DONNEES_DIR "/antigone_extrait.txt");
}

}  // namespace

// Many files of every encoding read through one pipeline give the list that reading them one
// after the other gives: same forms in the same order, same counts, same chunks across files.
TEST(AnalyseFichiers, ManyFilesGiveTheListOfOneAfterTheOther) {
    const std::u16string texte = texteReel();
    DossierTemporaire d;
    std::vector<std::string> fichiers;
    std::size_t unites = 0;
    for (int i = 0; unites < 3 * AnalyseTranches::SeuilSecondFil; ++i) {
        // A different stretch each time, so that the order of the files shows in the list.
        const std::u16string part = texte.substr((static_cast<std::size_t>(i) * 997) % (texte.size() / 2), texte.size() / 3 + i);
        unites += part.size();
        const std::string nom = d / ("f" + std::to_string(1000 + i) + ".txt");
        std::string octets;
        switch (i % 4) {
            case 0: octets = FichierUtf16(part); break;
            case 1: octets = Utf8De(part); break;
            case 2: octets = utf32(part); break;
            default: octets = "\xEF\xBB\xBF" + Utf8De(part); break;
        }
        fichiers.push_back(d.ecrire(nom.substr(nom.rfind('/') + 1), octets));
    }
    ListeOccurrences serie;
    for (const std::string& f : fichiers) EXPECT_EQ(AnalyserFichier(f, serie), std::vector<std::string>{}) << f;
    ListeOccurrences ensemble;
    EXPECT_EQ(AnalyserFichiers(fichiers, ensemble), std::vector<std::string>{});
    EXPECT_GT(serie.nbBlocsComplets(), 10u);
    EXPECT_EQ(lister(ensemble), lister(serie));
}

// Each file's warnings name it, in file order; the forms of the others are all there.
TEST(AnalyseFichiers, WarningsNameTheirFile) {
    DossierTemporaire d;
    const std::string grec = d.ecrire("grec.txt", "λόγος ἐστί");
    const std::string latin = d.ecrire("latin.txt", "arma virumque cano");
    const std::string vide = d.ecrire("vide.txt", "");
    const std::string impair = d.ecrire("impair.txt", FichierUtf16(u"καὶ") + "x");
    const std::string seize = d.ecrire("seize.txt", OctetsUtf16(u"λόγος"));  // no mark, B9 03...: not UTF-8
    ListeOccurrences liste;
    const std::vector<std::string> avertissements = AnalyserFichiers({grec, latin, vide, impair, seize}, liste);
    EXPECT_EQ(avertissements, (std::vector<std::string>{
                                  "« " + latin + " » : aucune forme grecque.",
                                  "« " + vide + " » : ce fichier est vide.",
                                  "« " + impair + " » : nombre impair d'octets en UTF-16 : le dernier est ignoré.",
                                  "« " + seize + " » : ce n'est pas de l'UTF-8 valide (octet 0), lu comme UTF-16.",
                              }));
    EXPECT_EQ(liste.nbOccurrences(), 4u);  // λόγος twice, ἐστί, καὶ
}

// A binary file read as text says so, whatever forms it gave; those stay in the list as any
// text's would.
TEST(AnalyseFichiers, ABinaryFileIsNamedAsSuch) {
    std::string octets("\x7F" "ELF\x02\x01\x01", 7);
    octets += std::string(57, '\0');
    octets += OctetsUtf16(u" λόγος ");  // BB 03: no UTF-8, so the whole file is read as UTF-16
    for (int i = 0; i < 40; ++i) octets += std::string("\x40\x00\x00\x00\x00\x00\x00\x00\x38\x00\x0D\x00\x40\x00", 14);
    std::u16string unites(octets.size() / 2, u'\0');
    std::memcpy(unites.data(), octets.data(), unites.size() * 2);
    ListeOccurrences attendu;
    ExtraireOccurrences(ComposerLettres(unites), attendu);

    DossierTemporaire d;
    const std::string grec = d.ecrire("grec.txt", "λόγος ἐστί");
    const std::string programme = d.ecrire("programme", octets);
    ListeOccurrences liste;
    EXPECT_EQ(AnalyserFichiers({programme, grec}, liste),
              (std::vector<std::string>{
                  "« " + programme + " » : ce n'est pas de l'UTF-8 valide (octet 66), lu comme UTF-16.",
                  "« " + programme + " » : ce fichier semble binaire, pas un texte.",
              }));
    ExtraireOccurrences(u"λόγος ἐστί", attendu);
    EXPECT_EQ(lister(liste), lister(attendu));
    ListeOccurrences seul;
    EXPECT_EQ(AnalyserFichier(programme, seul).back(), "ce fichier semble binaire, pas un texte");
}

// A text without a mark that looks like UTF-8 for more than is held back, then shows an invalid
// byte, starts over as UTF-16: the list forgets what the UTF-8 reading added, but not the files
// before it.
TEST(AnalyseFichiers, ALateInvalidByteStartsTheTextOverAsUtf16) {
    const std::u16string texte = texteReel();
    std::string octets;
    while (octets.size() < 3'000'000) octets += Utf8De(texte);
    if (octets.size() % 2) octets += ' ';
    octets += "\xCE\x20";  // a lead byte without its continuation; as UTF-16, U+20CE
    std::u16string commeUtf16(octets.size() / 2, u'\0');
    std::memcpy(commeUtf16.data(), octets.data(), octets.size());

    DossierTemporaire d;
    const std::string avant = d.ecrire("avant.txt", FichierUtf16(u"ἄνδρα μοι ἔννεπε"));
    const std::string fichier = d.ecrire("tardif.txt", octets);
    ListeOccurrences attendu;
    ExtraireOccurrences(u"ἄνδρα μοι ἔννεπε", attendu);
    ExtraireOccurrences(ComposerLettres(commeUtf16), attendu);

    ListeOccurrences liste;
    const std::vector<std::string> avertissements = AnalyserFichiers({avant, fichier}, liste);
    EXPECT_EQ(avertissements, (std::vector<std::string>{"« " + fichier + " » : ce n'est pas de l'UTF-8 valide (octet " +
                                                            std::to_string(octets.size() - 2) + "), lu comme UTF-16.",
                                                        "« " + fichier + " » : aucune forme grecque."}));
    EXPECT_EQ(lister(liste), lister(attendu));
}
