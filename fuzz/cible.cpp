// The whole core path over arbitrary bytes: loading (whole and a slice at a time), scan, table,
// both orders, both writers.
// The results are checked against what the rules say, computed here independently of the core
// with only the character tables' lookups; any disagreement aborts, which the fuzzer reports.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "analysis/analyse_texte.h"
#include "lecture/chargement.h"
#include "analysis/composition.h"
#include "analysis/table_vocabulaire.h"
#include "export/listes.h"
#include "tables/tables_grecques.h"

using namespace pelvaro;

namespace {

#define VERIFIER(condition)                                                                   \
    do {                                                                                      \
        if (!(condition)) {                                                                   \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                     \
        }                                                                                     \
    } while (false)

bool estLettre(char16_t u) { return !CodeTri(u).empty(); }

// The derived fields of a form, spelled out by definition.
struct Attendu {
    std::string cleTri, cleNeutre, code;
    std::uint32_t compte = 0;
};

Attendu derive(std::u16string_view forme) {
    Attendu a;
    for (char16_t u : forme) {
        a.cleTri += CodeTri(u);
        a.cleNeutre += LettreNeutre(u);
        a.code += "&#" + std::to_string(static_cast<unsigned>(u)) + ";";
    }
    return a;
}

// Maximal runs of letters, counted by form.
std::map<std::u16string, Attendu> formesDe(std::u16string_view texte, std::size_t& occurrences) {
    std::map<std::u16string, Attendu> formes;
    occurrences = 0;
    std::size_t i = 0;
    while (i < texte.size()) {
        if (!estLettre(texte[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < texte.size() && estLettre(texte[j])) ++j;
        const std::u16string forme(texte.substr(i, j - i));
        auto [it, nouvelle] = formes.try_emplace(forme);
        if (nouvelle) it->second = derive(forme);
        ++it->second.compte;
        ++occurrences;
        i = j;
    }
    return formes;
}

std::u16string enDecimal(std::uint64_t n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

std::u16string ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

// Every row agrees with the forms found independently, in every accessor and cell.
void verifierLignes(const TableVocabulaire& t, const std::map<std::u16string, Attendu>& formes) {
    for (int c = 0; c < NombreColonnes; ++c) VERIFIER(t.texteCellule(0, c) == TableVocabulaire::enTete(c));
    std::vector<bool> vus(t.nbFormesDifferentes() + 1, false);
    for (std::size_t l = 1; l < t.nbLignes(); ++l) {
        const std::u16string forme(t.forme(l));
        const auto it = formes.find(forme);
        VERIFIER(it != formes.end());
        const Attendu& a = it->second;
        VERIFIER(t.nbAttestations(l) == a.compte);
        VERIFIER(t.cleTri(l) == a.cleTri);
        VERIFIER(t.cleNeutre(l) == a.cleNeutre);
        VERIFIER(t.codeAffichage(l) == a.code);
        const std::uint32_t numero = t.numero(l);
        VERIFIER(numero >= 1 && numero <= t.nbFormesDifferentes() && !vus[numero]);
        vus[numero] = true;
        VERIFIER(t.texteCellule(l, ColNumero) == enDecimal(numero));
        VERIFIER(t.texteCellule(l, ColForme) == forme);
        VERIFIER(t.texteCellule(l, ColNbAttestations) == enDecimal(a.compte));
        VERIFIER(t.texteCellule(l, ColCleNeutre) == ascii(a.cleNeutre));
        VERIFIER(t.texteCellule(l, ColCleTri) == ascii(a.cleTri));
        VERIFIER(t.texteCellule(l, ColCodeAffichage) == ascii(a.code));
    }
}

bool alphabetiqueAvant(const TableVocabulaire& t, std::size_t a, std::size_t b) {
    if (t.cleNeutre(a) != t.cleNeutre(b)) return t.cleNeutre(a) < t.cleNeutre(b);
    if (t.cleTri(a) != t.cleTri(b)) return t.cleTri(a) < t.cleTri(b);
    return t.codeAffichage(a) < t.codeAffichage(b);
}

// Each row strictly after the one before: the forms are distinct, so no two rows tie.
void verifierOrdre(const TableVocabulaire& t) {
    for (std::size_t l = 2; l < t.nbLignes(); ++l) {
        if (t.ordreTri() == OrdreTri::Frequences && t.nbAttestations(l - 1) != t.nbAttestations(l))
            VERIFIER(t.nbAttestations(l - 1) > t.nbAttestations(l));
        else
            VERIFIER(alphabetiqueAvant(t, l - 1, l));
    }
}

// Row numbers follow the ascending order of display codes.
void verifierNumeros(const TableVocabulaire& t) {
    std::vector<std::string> codeParNumero(t.nbFormesDifferentes() + 1);  // codes are spelled out on demand
    for (std::size_t l = 1; l < t.nbLignes(); ++l) codeParNumero[t.numero(l)] = t.codeAffichage(l);
    for (std::size_t n = 2; n < codeParNumero.size(); ++n) VERIFIER(codeParNumero[n - 1] < codeParNumero[n]);
}

std::vector<std::u16string> lignesUtf16(std::string_view octets) {
    std::u16string texte;
    for (std::size_t i = 0; i + 1 < octets.size(); i += 2)
        texte.push_back(static_cast<char16_t>(static_cast<unsigned char>(octets[i]) |
                                              static_cast<unsigned char>(octets[i + 1]) << 8));
    std::vector<std::u16string> lignes;
    std::size_t debut = 0;
    for (std::size_t fin; (fin = texte.find(u"\r\n", debut)) != std::u16string::npos; debut = fin + 2)
        lignes.push_back(texte.substr(debut, fin - debut));
    VERIFIER(debut == texte.size());  // every line ends with CR LF, nothing after the last
    return lignes;
}

// Both files read back give the table's rows, in its current order.
void verifierFichiers(const TableVocabulaire& t) {
    const std::u16string reference = u"Homère\r\nIliade";
    SortieMemoire formes, codes;
    EcrireListeFormes(t, reference, formes);
    EcrireListeCodes(t, codes);

    VERIFIER(formes.contenu.size() % 2 == 0);
    VERIFIER(formes.contenu.compare(0, 2, "\xFF\xFE") == 0);
    const std::vector<std::u16string> lignes = lignesUtf16(std::string_view(formes.contenu).substr(2));
    VERIFIER(lignes.size() == t.nbFormesDifferentes() + 3);
    VERIFIER(lignes[0] == u"Homère" && lignes[1] == u"Iliade");
    VERIFIER(lignes[2] == u"Formes\tNbre d'attestations\tCode affichage");
    for (std::size_t l = 1; l < t.nbLignes(); ++l) {
        const std::u16string attendue = std::u16string(t.forme(l)) + u"\t" + enDecimal(t.nbAttestations(l)) + u"\t" +
                                        ascii(t.codeAffichage(l));
        VERIFIER(lignes[l + 2] == attendue);
    }

    std::string attendu;
    for (std::size_t l = 1; l < t.nbLignes(); ++l) attendu += std::string(t.codeAffichage(l)) + "\r\n";
    VERIFIER(codes.contenu == attendu);
}

// Read from a file a slice at a time (slices of 1 to 16 units, so that cuts fall everywhere they
// may), the bytes give the same text and the same list as the whole text composed.
void verifierTranches(std::string_view octets, const std::u16string& texte, const ListeOccurrences& entiere) {
    const int fd = ::memfd_create("pelvaro-fuzz", MFD_CLOEXEC);
    VERIFIER(fd >= 0);
    for (std::size_t fait = 0; fait < octets.size();) {
        const ssize_t r = ::write(fd, octets.data() + fait, octets.size() - fait);
        VERIFIER(r > 0);
        fait += static_cast<std::size_t>(r);
    }
    VERIFIER(::lseek(fd, 0, SEEK_SET) == 0);
    ListeOccurrences liste;
    std::u16string lu;
    AnalyseTranches analyse(liste, [&](std::u16string_view tranche) {
        VERIFIER(!tranche.empty());
        // A cut lies after a unit that is neither a letter nor a mark, before no mark, and
        // splits no CR LF nor surrogate pair.
        if (!lu.empty()) {
            const char16_t avant = lu.back(), apres = tranche[0];
            VERIFIER(!EstLettre(avant) && !EstMarqueCombinante(avant) && !EstMarqueCombinante(apres));
            VERIFIER(!(avant == u'\r' && apres == u'\n') && !(avant >= 0xD800 && avant < 0xDC00));
        }
        lu += tranche;
    }, [&] { lu.clear(); });  // a text without a mark that is not UTF-8 after all starts over
    LireParTranches(fd, "fuzz", analyse, 1 + (octets.empty() ? 0 : static_cast<unsigned char>(octets[0]) % 16));
    analyse.terminer();
    ::close(fd);
    VERIFIER(lu == texte);
    VERIFIER(liste.nbOccurrences() == entiere.nbOccurrences() && liste.nbFormes() == entiere.nbFormes());
    VERIFIER(liste.nbBlocsComplets() == entiere.nbBlocsComplets() && liste.sommeFormesBlocs() == entiere.sommeFormesBlocs());
    for (std::uint32_t f = 0; f < liste.nbFormes(); ++f)
        VERIFIER(liste.forme(f) == entiere.forme(f) && liste.compte(f) == entiere.compte(f));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const std::string_view octets(reinterpret_cast<const char*>(donnees), taille);
    const std::u16string texte = DecoderTexteUnicode(octets);
    TexteCharge tampon;  // the caller-owned destination gives the same text
    DecoderTexteUnicode(octets, tampon);
    VERIFIER(tampon.vue() == texte);

    // Decomposed letters are composed before the scan; the copying and the in-place forms agree,
    // and a text without combining marks comes out unchanged.
    const std::u16string compose = ComposerLettres(texte);
    std::u16string enPlace = texte;
    ComposerLettresSiBesoin(enPlace);
    VERIFIER(enPlace == compose);
    VERIFIER(ContientMarques(texte) || compose == texte);
    VERIFIER(CompositionChange(texte) == (compose != texte));
    const std::u16string_view scanne = compose;

    std::size_t nbOccurrences = 0;
    const std::map<std::u16string, Attendu> formes = formesDe(scanne, nbOccurrences);

    const ListeOccurrences occurrences = ExtraireOccurrences(scanne);
    verifierTranches(octets, texte, occurrences);
    TableVocabulaire t = ConstruireTable(occurrences);
    VERIFIER(t.nbOccurrences() == nbOccurrences);
    VERIFIER(t.nbFormesDifferentes() == formes.size());
    VERIFIER(t.nbLignes() == formes.size() + 1);
    std::uint64_t somme = 0;
    for (std::size_t l = 1; l < t.nbLignes(); ++l) somme += t.nbAttestations(l);
    VERIFIER(somme == nbOccurrences);

    VERIFIER(t.ordreTri() == OrdreTri::Alphabetique);
    verifierLignes(t, formes);
    verifierOrdre(t);
    verifierNumeros(t);
    verifierFichiers(t);

    TrierFrequences(t);
    VERIFIER(t.ordreTri() == OrdreTri::Frequences);
    verifierLignes(t, formes);
    verifierOrdre(t);
    verifierFichiers(t);

    TrierAlphabetique(t);
    VERIFIER(t.ordreTri() == OrdreTri::Alphabetique);
    verifierOrdre(t);
    return 0;
}
