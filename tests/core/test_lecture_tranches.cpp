#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <new>
#include <thread>
#include <vector>

#include "analysis/analyse_texte.h"
#include "analysis/composition.h"
#include "fichier_temporaire.h"
#include "fichiers/erreur_fichier.h"
#include "lecture/chargement.h"
#include "tables/tables_grecques.h"

using namespace pelvaro;

namespace {

// Keeps the slices as they come.
class Collecteur : public RecepteurTranches {
public:
    void tranche(char16_t* unites, std::size_t nombre) override { tranches.emplace_back(unites, nombre); }
    std::vector<std::u16string> tranches;
};

std::u16string joindre(const std::vector<std::u16string>& tranches) {
    std::u16string t;
    for (const auto& s : tranches) t += s;
    return t;
}

// Feeds `octets` through a pipe, as standard input would: no size known, no second reading.
template <class F>
void parTube(const std::string& octets, F&& lire) {
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    std::thread ecrivain([&] {
        for (std::size_t fait = 0; fait < octets.size();) {
            const ssize_t r = ::write(tube[1], octets.data() + fait, octets.size() - fait);
            if (r <= 0) break;
            fait += static_cast<std::size_t>(r);
        }
        ::close(tube[1]);
    });
    lire(tube[0]);
    ::close(tube[0]);
    ecrivain.join();
}

std::string utf8(std::u16string_view t) {
    std::string s;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char32_t c = t[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < t.size()) c = 0x10000 + ((c - 0xD800) << 10) + (t[++i] - 0xDC00);
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xC0 | (c >> 6));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += static_cast<char>(0xE0 | (c >> 12));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (c >> 18));
            s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return s;
}

std::string Utf32(std::u16string_view t) {
    std::string s;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char32_t c = t[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < t.size()) c = 0x10000 + ((c - 0xD800) << 10) + (t[++i] - 0xDC00);
        for (int k = 0; k < 4; ++k) s += static_cast<char>((c >> (8 * k)) & 0xFF);
    }
    return s;
}

std::string grosBoutiste(std::u16string_view t) {
    std::string s("\xFE\xFF", 2);
    for (char16_t u : t) {
        s += static_cast<char>(u >> 8);
        s += static_cast<char>(u & 0xFF);
    }
    return s;
}

// Texts whose slicing can go wrong: marks right after a space or a line end (a run that must
// not be cut from its base), CR LF, an elision mark ending a word, a diphthong with marks
// opening one, a composed run longer than its own (U+0344 gives two units), astral
// characters, and long stretches without any cut point.
std::u16string texteDifficile() {
    std::u16string t;
    for (int i = 0; i < 300; ++i) {
        t += u"λόγος \u0301ἄν\r\nδι\u0313 ε\u0313ι\u0301 ο\u0313υ\u0313 \n\u0313α\u0313 "
             u"\u03B1\u0344 \U0001D400 ";
        t += std::u16string(static_cast<std::size_t>(i % 7) * 40, u'ω');
        t += i % 2 ? u"\n" : u" ";
    }
    return t;
}

}  // namespace

// Joined, the slices are the text that ChargerTexteUnicode loads, whatever the encoding, the
// source and the slice length; and every cut falls after a unit that is neither a letter nor a
// combining mark, before a unit that is no combining mark, and splits no CR LF nor surrogate pair.
TEST(LectureParTranches, SlicesJoinIntoTheLoadedTextAndCutOnlyWhereNothingSpans) {
    const std::u16string difficile = texteDifficile();
    // More than one read of 64 KiB, so that UTF-8 sequences straddle the reads.
    std::u16string long_;
    while (long_.size() < 100000) long_ += difficile;
    // Past 1 MiB, a file is mapped a window of 1 MiB at a time rather than read.
    std::u16string grand;
    while (grand.size() < 600000) grand += difficile;
    // Mapped too in UTF-8, a window of 256 KiB at a time, sequences straddling the windows.
    std::u16string grand8;
    while (grand8.size() < 900000) grand8 += difficile;
    const struct {
        const char* nom;
        std::string octets;
    } cas[] = {
        {"utf-16 le", FichierUtf16(long_)},
        {"utf-16 le impair", FichierUtf16(difficile) + "x"},
        {"utf-16 be", grosBoutiste(long_)},
        {"utf-8 marque", "\xEF\xBB\xBF" + utf8(long_)},
        {"utf-8 sans marque", utf8(long_)},
        {"utf-8 sans marque decale", "a" + utf8(long_)},
        {"utf-8 marque invalide", "\xEF\xBB\xBF" + utf8(difficile) + "\xCE\xCE\xB1 \xE1\xBC"},
        {"utf-16 sans marque", OctetsUtf16(difficile)},
        {"sans point de coupe", FichierUtf16(std::u16string(70000, u'α') + u" β")},
        {"utf-16 le projete", FichierUtf16(grand)},
        {"utf-16 le projete impair", FichierUtf16(grand) + "x"},
        {"projete sans point de coupe sur plus d'une fenetre", FichierUtf16(std::u16string(700000, u'α') + u" β")},
        {"utf-8 projete", utf8(grand8)},
        {"utf-8 projete decale", "a" + utf8(grand8)},
        {"utf-8 marque projete", "\xEF\xBB\xBF" + utf8(grand8)},
        {"utf-8 projete invalide apres une fenetre", utf8(grand8) + "\xCE\xCE\xB1 "},
        {"utf-8 marque projete invalide", "\xEF\xBB\xBF" + utf8(grand8) + "\xCE\xCE\xB1 \xE1\xBC"},
        {"vide", ""},
        {"marque seule", "\xFF\xFE"},
        {"un octet", "a"},
        {"utf-32", "\xFF\xFE\x00\x00" + Utf32(long_)},
        {"nul", utf8(std::u16string(u"λόγος\0ἄν\0", 8)) + utf8(long_)},
    };
    DossierTemporaire d;
    for (const auto& c : cas) {
        const std::string chemin = d.ecrire("f.txt", c.octets);
        const std::u16string attendu = ChargerTexteUnicode(chemin);
        for (const std::size_t taille : {std::size_t{1}, std::size_t{5}, std::size_t{1000}, UnitesParTranche}) {
            const auto verifier = [&](const Collecteur& r, const char* source) {
                EXPECT_EQ(joindre(r.tranches), attendu) << c.nom << " " << source << " " << taille;
                for (std::size_t i = 0; i + 1 < r.tranches.size(); ++i) {
                    const std::u16string& s = r.tranches[i];
                    ASSERT_FALSE(s.empty()) << c.nom;
                    const char16_t fin = s.back(), suite = r.tranches[i + 1].front();
                    EXPECT_FALSE(EstLettre(fin) || EstMarqueCombinante(fin)) << c.nom << " " << source << " slice " << i;
                    EXPECT_FALSE(EstMarqueCombinante(suite)) << c.nom << " " << source;
                    EXPECT_FALSE(fin == u'\r' && suite == u'\n') << c.nom << " " << source;
                    EXPECT_FALSE(fin >= 0xD800 && fin < 0xDC00) << c.nom << " " << source;
                }
            };
            Collecteur fichier;
            LireParTranches(chemin, fichier, taille);
            verifier(fichier, "fichier");
            Collecteur tube;
            parTube(c.octets, [&](int fd) { LireParTranches(fd, "-", tube, taille); });
            verifier(tube, "tube");
        }
    }
}

// Whatever separates the words, slices keep to their size: memory does not grow with the text.
TEST(LectureParTranches, AnySeparatorEndsASlice) {
    for (const std::u16string& separateur : std::vector<std::u16string>{u"\t", u"\r", std::u16string(1, u'\0'), u",", u"·", u"\r\n\t"}) {
        std::u16string texte;
        while (texte.size() < 200000) texte += u"μῆνιν" + separateur + u"ἄειδε" + separateur;
        for (const std::string& octets : {FichierUtf16(texte), utf8(texte)}) {
            std::size_t plusLongue = 0;
            struct Mesure : RecepteurTranches {
                std::size_t* plusLongue;
                void tranche(char16_t*, std::size_t n) override { *plusLongue = std::max(*plusLongue, n); }
            } mesure;
            mesure.plusLongue = &plusLongue;
            LireOctetsParTranches(octets, "-", mesure, 1000);
            EXPECT_LE(plusLongue, 1000u) << octets.size();
        }
    }
}

TEST(LectureParTranches, WhatTheReceiverThrowsGoesThroughUnchanged) {
    DossierTemporaire d;
    const std::string chemin = d.ecrire("f.txt", FichierUtf16(texteDifficile()));
    struct Refus : RecepteurTranches {
        void tranche(char16_t*, std::size_t) override { throw std::bad_alloc(); }
    } refus;
    EXPECT_THROW(LireParTranches(chemin, refus, 100), std::bad_alloc);  // not the loader's ErreurFichier
    EXPECT_THROW(LireParTranches(d / "absent.txt", refus), ErreurFichier);
}

// A large file is mapped a window at a time: cut shorter by another program while a window is
// read, it must give a French error, not kill the program (SIGBUS on the pages past its end).
TEST(LectureParTranches, AFileCutShorterWhileMappedIsAnErrorNotACrash) {
    std::u16string texte;
    while (texte.size() < 1500000) texte += u"λόγος καὶ ";
    // With a mark, so that UTF-8 slices flow before the whole text is read.
    for (const std::string& octets : {FichierUtf16(texte), "\xEF\xBB\xBF" + utf8(texte)}) {
        DossierTemporaire d;
        const std::string chemin = d.ecrire("f.txt", octets);
        struct Coupeur : RecepteurTranches {
            std::string chemin;
            std::size_t unites = 0;
            void tranche(char16_t* u, std::size_t n) override {
                if (unites == 0) {
                    EXPECT_EQ(::truncate(chemin.c_str(), 100000), 0);
                }
                for (std::size_t i = 0; i < n; ++i) unites += u[i] != 0;  // reads every unit of the window
            }
        } coupeur;
        coupeur.chemin = chemin;
        try {
            LireParTranches(chemin, coupeur);
            ADD_FAILURE() << "no error, " << octets.size() << " bytes";
        } catch (const ErreurFichier& e) {
            EXPECT_NE(std::string(e.what()).find("raccourci pendant sa lecture"), std::string::npos) << e.what();
        }
        EXPECT_LT(coupeur.unites, texte.size());
    }
}

namespace {

struct Resume {
    std::vector<std::pair<std::u16string, std::uint32_t>> formes;
    std::size_t occurrences, blocs;
    std::uint64_t somme;
    bool operator==(const Resume&) const = default;
};

Resume resumer(const ListeOccurrences& l) {
    Resume r{{}, l.nbOccurrences(), l.nbBlocsComplets(), l.sommeFormesBlocs()};
    for (std::uint32_t f = 0; f < l.nbFormes(); ++f) r.formes.emplace_back(l.forme(f), l.compte(f));
    return r;
}

}  // namespace

// Slice by slice, on one thread or two, the list is the one of the whole text composed.
TEST(AnalyseParTranches, GivesTheListOfTheWholeComposedText) {
    DossierTemporaire d;
    std::vector<std::string> fichiers = {d.ecrire("difficile.txt", FichierUtf16(texteDifficile()))};
    std::u16string grand;  // enough units for the second thread
    while (grand.size() < AnalyseTranches::SeuilSecondFil) grand += texteDifficile();
    fichiers.push_back(d.ecrire("grand.txt", "\xEF\xBB\xBF" + utf8(grand)));
    const std::string corpus = PELVARO_CORPUS_DIR;
    if (std::filesystem::exists(corpus + "/big/all.txt")) {
        fichiers.push_back(corpus + "/big/all.txt");
        fichiers.push_back(corpus + "/tlg0011.tlg002.txt");
    }
    for (const std::string& f : fichiers) {
        const Resume attendu = resumer(ExtraireOccurrences(ComposerLettres(ChargerTexteUnicode(f))));
        ListeOccurrences entier;
        AnalyserFichier(f, entier);
        EXPECT_EQ(resumer(entier), attendu) << f;
        for (const std::size_t taille : {std::size_t{7}, std::size_t{4096}}) {
            ListeOccurrences liste;
            std::u16string vues;
            AnalyseTranches analyse(liste, [&](std::u16string_view s) { vues += s; });
            LireParTranches(f, analyse, taille);
            analyse.terminer();
            EXPECT_EQ(resumer(liste), attendu) << f << " " << taille;
            EXPECT_EQ(vues, ChargerTexteUnicode(f)) << f;  // the slices as read, before composition
        }
    }
    // Texts appended to one list, as several files make one list.
    ListeOccurrences deux;
    AnalyserFichier(fichiers[0], deux);
    AnalyserFichier(fichiers[1], deux);
    const std::u16string ensemble = ComposerLettres(ChargerTexteUnicode(fichiers[0]));
    ListeOccurrences attendu = ExtraireOccurrences(ensemble);
    ExtraireOccurrences(ComposerLettres(ChargerTexteUnicode(fichiers[1])), attendu);
    EXPECT_EQ(resumer(deux), resumer(attendu));
}
