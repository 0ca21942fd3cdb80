// The whole core path over arbitrary bytes: loading (whole and a slice at a time), scan, table,
// both orders, both writers; the pattern parser and the concordance output.
// The results are checked against what the rules say, computed here independently of the core
// with only the character tables' lookups; any disagreement aborts, which the fuzzer reports.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analyse_texte.h"
#include "analysis/composition.h"
#include "analysis/concordance.h"
#include "analysis/motifs.h"
#include "analysis/table_vocabulaire.h"
#include "export/fichier_concordance.h"
#include "export/listes.h"
#include "fichiers/echappement.h"
#include "lecture/chargement.h"
#include "tables/tables_grecques.h"
#include "verifier.h"

using namespace pelvaro;

namespace {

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

// Exact patterns by definition: the pattern's letters, '*' (any run, runs folded) and '?' (one
// letter); everything else ignored. Matched against whole forms by dynamic programming.
bool correspondExacte(std::u16string_view motif, std::u16string_view forme) {
    std::u16string elements;
    for (char16_t u : ComposerLettres(motif)) {
        if (u == u'*' && !elements.empty() && elements.back() == u'*') continue;
        if (u == u'*' || u == u'?' || estLettre(u)) elements.push_back(u);
    }
    if (elements.empty()) return false;
    std::vector<char> ligne(forme.size() + 1, 0), suivante(forme.size() + 1);
    ligne[0] = 1;  // ligne[j]: elements so far match forme[0, j)
    for (char16_t e : elements) {
        suivante.assign(forme.size() + 1, 0);
        for (std::size_t j = 0; j <= forme.size(); ++j) {
            if (e == u'*') suivante[j] = ligne[j] || (j > 0 && suivante[j - 1]);
            else if (j > 0) suivante[j] = ligne[j - 1] && (e == u'?' || e == forme[j - 1]);
        }
        ligne.swap(suivante);
    }
    return ligne[forme.size()];
}

// A pattern cut from the input itself: compiled, it holds no more elements than the text has
// units, and in exact mode it matches exactly the forms the definition says.
Motif verifierMotif(std::u16string_view motif, const std::map<std::u16string, Attendu>& formes, bool exacte) {
    const Motif m = CompilerMotif(motif, exacte);
    VERIFIER(m.taille() <= motif.size());
    VERIFIER(m.estVide() == (m.taille() == 0));
    if (exacte)
        for (const auto& [forme, attendu] : formes) VERIFIER(m.correspond(forme) == correspondExacte(motif, forme));
    return m;
}

bool estControle(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The concordance of `motif` over the text, named by the input's own bytes, in both encodings:
// one record per line, five fields each, no control anywhere.
void verifierConcordance(std::u16string_view texte, const Motif& motif, std::string_view nomOctets, std::size_t largeur) {
    const std::string nomEchappe = EchapperNom(nomOctets);
    std::u16string nom;
    VERIFIER(DecoderUtf8(nomEchappe, nom, true));
    for (char16_t u : nom) VERIFIER(!estControle(u));
    for (CodageConcordance codage : {CodageConcordance::Utf8, CodageConcordance::Utf16}) {
        SortieMemoire m;
        EcritureConcordance e(m, codage);
        std::size_t passages = 0;
        ParcourirPassages(texte, motif, [&](const PassageConcordance& p) {
            e.ajouter(LigneDe(nom, texte, p, largeur));
            ++passages;
        });
        e.terminer();
        std::u16string unites;
        if (codage == CodageConcordance::Utf8) {
            VERIFIER(DecoderUtf8(m.contenu, unites, true));
        } else {
            VERIFIER(m.contenu.size() % 2 == 0 && m.contenu.compare(0, 2, "\xFF\xFE") == 0);
            for (std::size_t i = 2; i < m.contenu.size(); i += 2)
                unites.push_back(static_cast<char16_t>(static_cast<unsigned char>(m.contenu[i]) |
                                                       (static_cast<unsigned char>(m.contenu[i + 1]) << 8)));
        }
        const std::u16string fin = codage == CodageConcordance::Utf8 ? u"\n" : u"\r\n";
        std::size_t lignes = 0;
        for (std::size_t debut = 0; debut < unites.size(); ++lignes) {
            const std::size_t f = unites.find(fin, debut);
            VERIFIER(f != std::u16string::npos);
            std::size_t tabulations = 0;
            for (std::size_t k = debut; k < f; ++k) {
                tabulations += unites[k] == u'\t';
                VERIFIER(unites[k] == u'\t' || !estControle(unites[k]));
            }
            VERIFIER(tabulations == 5);
            debut = f + fin.size();
        }
        VERIFIER(lignes == passages + 1);
    }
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

    // Patterns and concordance: the first units of the text as a pattern, both modes; the
    // first bytes of the input as the file's name.
    const std::u16string_view motif = std::u16string_view(texte).substr(0, 24);
    const std::size_t largeur = taille > 0 ? donnees[0] % 48 : 0;
    verifierMotif(motif, formes, true);
    const Motif m = verifierMotif(motif, formes, false);
    verifierConcordance(scanne, m.estVide() ? CompilerMotif(u"*") : m, octets.substr(0, 32), largeur);
    return 0;
}
