// The lexicon's files and the user's tables over arbitrary bytes. The first byte picks the
// input: the lexicon or the guesser's tables (a small fixture's file with the input's bytes laid
// over it from a place the input gives, or the bytes alone; by memory and through a file), or a
// groups file, a personal lexicon or a known-words file. Each is refused with ErreurFichier or
// loaded; what is loaded is then used (every lookup, guess and headword), and a loaded groups
// table holds no chain.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fichiers/erreur_fichier.h"
#include "lecture/chargement.h"
#include "lexique/devineur.h"
#include "lexique/lemmatiseur.h"
#include "lexique/lexique.h"
#include "lexique/normalisation.h"
#include "lexique/regroupement.h"
#include "verifier.h"

using namespace pelvaro;

namespace {

const std::vector<LigneSource>& source() {
    static const std::vector<LigneSource> lignes = {
        {u"λέγει", u"λέγω", 10, 0},      {u"ἔλεγε", u"λέγω", 4, 0},     {u"εἶπε", u"εἶπον", 5, 0},
        {u"εἶπε", u"λέγω", 3, 0},        {u"λόγους", u"λόγος", 1, 0},   {u"λόγος", u"λόγος", 2, 0},
        {u"λόγοις", u"λόγος", 2, 0},     {u"λόγον", u"λόγος", 2, 0},    {u"ἀνθρώπους", u"ἄνθρωπος", 2, 0},
        {u"ἄνθρωπος", u"ἄνθρωπος", 3, 0}, {u"ἀνθρώπου", u"ἄνθρωπος", 3, 0}, {u"ἔλυσα", u"λύω", 3, 0},
        {u"λύει", u"λύω", 3, 0},         {u"καί", u"καί", 100, 0},      {u"δ", u"δέ", 5, 0},
    };
    return lignes;
}
const std::vector<std::u16string> kEssais = {u"λέγει", u"Λόγους", u"λογους", u"δ'", u"ἐλόγους", u"λόγοισι", u"ἔλυε", u"ξ", u""};

const std::shared_ptr<const Lexique>& lexiqueFixture() {
    static const auto lex = std::make_shared<const Lexique>(Lexique::Construire(source()));
    return lex;
}

// `bon` with the input's bytes laid over it (XOR) from the place its first two bytes give.
std::string abimer(const std::string& bon, std::string_view entree) {
    std::string s = bon;
    if (entree.size() < 2) return s;
    std::size_t i = (static_cast<unsigned char>(entree[0]) | static_cast<unsigned char>(entree[1]) << 8) % (s.size() + 1);
    for (char c : entree.substr(2)) {
        if (i >= s.size()) s.push_back(c);
        else s[i] = static_cast<char>(s[i] ^ c);
        ++i;
    }
    return s;
}

void utiliser(const Lexique& l) {
    for (const std::u16string& f : kEssais) {
        const EntreeLexique e = l.chercher(f);
        for (const Candidat& c : e.candidats) VERIFIER(c.lemme.size() < (std::size_t{1} << 31));
        ReponseLexique r;
        (void)l.repondreTelle(f, r);
    }
    for (const LigneSource& s : source()) (void)l.repondre(s.forme);
    for (std::size_t r = 0; r < l.nbLemmes(); ++r) (void)l.lemmeDeRang(r).size();
}

void essayerLexique(const std::string& octets) {
    try {
        utiliser(Lexique::DepuisOctets(octets, "lexique.bin"));
    } catch (const ErreurFichier&) {
    }
    // Through a file too: the header and the size are checked before the rest is read.
    const int fd = ::memfd_create("lexique", MFD_CLOEXEC);
    if (fd < 0) return;
    if (::write(fd, octets.data(), octets.size()) == static_cast<ssize_t>(octets.size())) {
        try {
            utiliser(Lexique::Charger("/proc/self/fd/" + std::to_string(fd)));
        } catch (const ErreurFichier&) {
        }
    }
    ::close(fd);
}

void essayerDevineur(const std::string& octets) {
    try {
        const Devineur d = Devineur::DepuisOctets(octets, "devineur.bin");
        for (const std::u16string& f : kEssais) (void)d.deviner(f, *lexiqueFixture());
    } catch (const ErreurFichier&) {
    }
}

// The first field of each line, as the tables read them.
std::vector<std::u16string> premiersChamps(std::u16string_view texte) {
    std::vector<std::u16string> v;
    PourChaqueLigne(texte, [&](std::size_t, std::u16string_view ligne) {
        v.push_back(NfcDe(RognerEspaces(ligne.substr(0, ligne.find(u'\t')))));
    });
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    if (taille == 0) return 0;
    const std::string_view reste(reinterpret_cast<const char*>(donnees) + 1, taille - 1);
    static const std::string lexiqueClair = SerialiserLexique(*lexiqueFixture(), 0);
    static const std::string devineurClair = SerialiserDevineur(Devineur::Construire(source(), lexiqueFixture().get()), false);
    static const Regroupements base = Regroupements::DepuisTexte(u"εἶπον\tλέγω\ttemps\n", "livre.tsv");
    switch (donnees[0] % 6) {
    case 0: essayerLexique(abimer(lexiqueClair, reste)); break;
    case 1: essayerLexique(std::string(reste)); break;
    case 2: essayerDevineur(abimer(devineurClair, reste)); break;
    case 3:
        try {
            const std::u16string texte = DecoderTexteUnicode(reste);
            const Regroupements r = Regroupements::DepuisTexte(texte, "g.tsv", base);
            for (const std::u16string& e : premiersChamps(texte))
                if (const auto sous = r.sous(e)) {
                    VERIFIER(!sous->empty() && *sous != e);
                    VERIFIER(!r.sous(*sous));  // no chains
                }
        } catch (const ErreurFichier&) {
        }
        break;
    case 4:
        try {
            const std::u16string texte = DecoderTexteUnicode(reste);
            const LexiquePersonnel p = LexiquePersonnel::DepuisTexte(texte, "p.tsv");
            for (const std::u16string& e : premiersChamps(texte)) (void)p.chercher(e);
            Lemmatiseur lem(lexiqueFixture(), p);
            for (const std::u16string& f : kEssais) (void)lem.lemmatiser(f);
        } catch (const ErreurFichier&) {
        }
        break;
    default: {
        const Lemmatiseur lem(lexiqueFixture());
        MotsConnus connus;
        connus.ajouterTexte(DecoderTexteUnicode(reste), lem);
        for (const std::u16string& f : kEssais) (void)connus.contient(f);
        break;
    }
    }
    return 0;
}
