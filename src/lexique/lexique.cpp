#include "lexique/lexique.h"

#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <type_traits>
#include <unordered_map>

#include "fichiers/erreur_fichier.h"
#include "fichiers/remplacement_fichier.h"
#include "lexique/devineur.h"
#include "lexique/fichier_donnees.h"
#include "lexique/normalisation.h"

namespace pelvaro {
namespace {

// The file, once unpacked: a header of 32-bit words (magic, version, counts), then the arrays of
// Lexique::Donnees as they are used, each on a 4-byte boundary, so that a loaded lexicon reads
// them in place (in the loaded copy) and loading does no per-form work: it checks every bound
// in one pass over each array, so that a damaged file is refused and never makes a lookup read
// outside the data.
//   forms' starts (nbFormes + 1), forms' first entries (nbFormes + 1), keys (start, length),
//   keys' entries (first, end), headwords (start, length), headwords' token counts, entries
//   (headword, weight), the UTF-16 units (forms in code unit order, keys of their own, headwords
//   by decreasing frequency), then the forms' hash index (Donnees::indexer) from the next
//   multiple of 4 bytes.
constexpr std::uint32_t kMagique = 0x584C5650;  // "PVLX"
constexpr std::uint32_t kVersion = 5;
enum : std::size_t { kMag, kVer, kNbFormes, kNbCles, kNbLemmes, kNbEntrees, kNbUnites, kNbEntete = 8 };  // the last word is 0

const char* const kLecture = "Impossible de lire le lexique";

struct Entree {
    std::uint32_t lemme, poids;
    bool operator==(const Entree&) const = default;
};

// Heaviest first, then the headword in code point order (code units: every headword is in the BMP).
void trierEntrees(std::vector<Entree>& v, const std::vector<std::u16string>& lemmes) {
    std::sort(v.begin(), v.end(), [&](const Entree& a, const Entree& b) {
        if (a.poids != b.poids) return a.poids > b.poids;
        return lemmes[a.lemme] < lemmes[b.lemme];
    });
}

struct Endommage {};  // thrown while decoding; turned into the user's message

std::uint64_t tailleIndexPour(std::uint64_t nbFormes) {
    std::uint64_t n = 16;
    while (n < 2 * nbFormes) n *= 2;
    return n;
}

// The unpacked file's size that the header announces (its counts come from the file, so in 64
// bits); 0 when the mark or the version is not ours. The load checks it before reading the rest.
std::uint64_t tailleAnnoncee(const std::uint32_t (&e)[kNbEntete]) {
    if (e[kMag] != kMagique || e[kVer] != kVersion) return 0;
    const std::uint64_t nbF = e[kNbFormes], nbC = e[kNbCles], nbL = e[kNbLemmes], nbE = e[kNbEntrees], nbU = e[kNbUnites];
    const std::uint64_t tableaux = kNbEntete * 4 + 4 * (2 * (nbF + 1) + 4 * nbC + 3 * nbL) + sizeof(Entree) * nbE;
    return (tableaux + 2 * nbU + 3) / 4 * 4 + 4 * tailleIndexPour(nbF);
}

const char* const kEndommage = "ce n'est pas un lexique de Pelvaro, ou il est endommagé";
constexpr char kMarqueZstd[] = "\x28\xB5\x2F\xFD";

}  // namespace

struct Lexique::Donnees {
    // Forms end to end, then keys and headwords of their own: in `unitesConstruites` for a
    // lexicon built here, in the unpacked file itself (`bloc`) for one that was loaded.
    const char16_t* unites = nullptr;
    std::u16string unitesConstruites;
    std::shared_ptr<const char> bloc;  // the file's bytes, unpacked
    // An array read in place: in `construits` for a lexicon built here, in `bloc` otherwise.
    template <class T>
    struct Vue {
        const T* p = nullptr;
        std::size_t n = 0;
        const T& operator[](std::size_t i) const { return p[i]; }
        std::size_t size() const { return n; }
        const T& back() const { return p[n - 1]; }
        const T* begin() const { return p; }
        const T* end() const { return p + n; }
    };
    Vue<std::uint32_t> formes;       // nbFormes + 1 starts
    Vue<std::uint32_t> entreesF;     // nbFormes + 1 first entries
    Vue<std::uint32_t> cles;         // nbCles × (debut, longueur)
    Vue<std::uint32_t> entreesC;     // nbCles × (first entry, end)
    Vue<std::uint32_t> lemmes;       // nbLemmes × (debut, longueur)
    Vue<std::uint32_t> occurrences;  // nbLemmes
    Vue<Entree> entrees;
    std::size_t nbUnites = 0;
    struct Construits {
        std::vector<std::uint32_t> formes{0}, entreesF{0}, cles, entreesC, lemmes, occurrences;
        std::vector<Entree> entrees;
    } construits;
    template <class T>
    static Vue<T> vueDe(const std::vector<T>& v) { return {v.data(), v.size()}; }
    void lier() {
        formes = vueDe(construits.formes);
        entreesF = vueDe(construits.entreesF);
        cles = vueDe(construits.cles);
        entreesC = vueDe(construits.entreesC);
        lemmes = vueDe(construits.lemmes);
        occurrences = vueDe(construits.occurrences);
        entrees = vueDe(construits.entrees);
        unites = unitesConstruites.data();
        nbUnites = unitesConstruites.size();
    }
    Donnees() { lier(); }

    std::size_t nbFormes() const { return formes.size() - 1; }
    std::size_t nbCles() const { return cles.size() / 2; }
    std::size_t nbLemmes() const { return occurrences.size(); }
    std::u16string_view chaine(const std::uint32_t* dl) const { return {unites + dl[0], dl[1]}; }
    std::u16string_view forme(std::size_t i) const {
        return {unites + formes[i], formes[i + 1] - formes[i]};
    }
    std::u16string_view cle(std::size_t i) const { return chaine(&cles[2 * i]); }
    std::u16string_view lemme(std::size_t i) const { return chaine(&lemmes[2 * i]); }

    // Forms by hash, for the exact steps of the lookup (most forms of a text are found at the
    // first step): open addressing, a slot holds a form's index + 1, 0 when empty; at most half
    // full, so that a probe seldom goes past the first slot. In `indexConstruit` for a lexicon
    // built here, in the loaded file otherwise.
    const std::uint32_t* index = nullptr;
    std::size_t tailleIndex = 0;
    std::vector<std::uint32_t> indexConstruit;

    // Four units at a time.
    static std::uint64_t empreinte(std::u16string_view s) {
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
        std::size_t i = 0;
        for (; i + 4 <= s.size(); i += 4) {
            std::uint64_t mot;
            std::memcpy(&mot, s.data() + i, sizeof mot);
            h = (h ^ mot) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        for (; i < s.size(); ++i) h = (h ^ s[i]) * 0x100000001B3ull;
        h ^= h >> 29;
        h *= 0x94D049BB133111EBull;
        return h ^ (h >> 32);
    }
    void indexer() {
        const auto n = static_cast<std::size_t>(tailleIndexPour(nbFormes()));
        indexConstruit.assign(n, 0);
        for (std::size_t i = 0; i < nbFormes(); ++i) {
            std::size_t k = empreinte(forme(i)) & (n - 1);
            while (indexConstruit[k] != 0) k = (k + 1) & (n - 1);
            indexConstruit[k] = static_cast<std::uint32_t>(i + 1);
        }
        index = indexConstruit.data();
        tailleIndex = n;
    }
    // The index of form `s`, or nbFormes().
    std::size_t indexForme(std::u16string_view s) const {
        if (tailleIndex == 0) return nbFormes();  // an empty lexicon
        const std::size_t masque = tailleIndex - 1;
        for (std::size_t k = empreinte(s) & masque;; k = (k + 1) & masque) {
            const std::uint32_t i = index[k];
            if (i == 0) return nbFormes();
            if (forme(i - 1) == s) return i - 1;
        }
    }

    // Code unit order, inlined: the lookups spend most of their time here.
    static bool avant(std::u16string_view a, std::u16string_view b) {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return a[i] < b[i];
        return a.size() < b.size();
    }

    // The index of `s` among n sorted strings, or n.
    template <class F>
    static std::size_t trouver(std::size_t n, std::u16string_view s, F chaineDe) {
        std::size_t bas = 0, haut = n;
        while (bas < haut) {
            const std::size_t milieu = bas + (haut - bas) / 2;
            if (avant(chaineDe(milieu), s))
                bas = milieu + 1;
            else
                haut = milieu;
        }
        return bas < n && chaineDe(bas) == s ? bas : n;
    }
    std::size_t trouverCle(std::u16string_view s) const {
        return trouver(nbCles(), s, [this](std::size_t i) { return cle(i); });
    }

    void remplir(EntreeLexique& r, EtapeRecherche etape, std::uint32_t debut, std::uint32_t fin) const {
        r.etape = etape;
        r.candidats.clear();
        for (std::uint32_t i = debut; i < fin; ++i) r.candidats.push_back({lemme(entrees[i].lemme), entrees[i].poids});
    }

    std::string serialiser() const;
    // Reads the unpacked file, which it keeps (the strings stay in it). Throws Endommage.
    void deserialiser(std::shared_ptr<const char> octets, std::size_t taille);
};

std::uint64_t EntreeLexique::poidsTotal() const {
    std::uint64_t t = 0;
    for (const Candidat& c : candidats) t += c.poids;
    return t;
}

Lexique::Lexique() : d_(std::make_unique<Donnees>()) {}
Lexique::~Lexique() = default;
Lexique::Lexique(Lexique&&) noexcept = default;
Lexique& Lexique::operator=(Lexique&&) noexcept = default;

std::size_t Lexique::nbFormes() const { return d_->nbFormes(); }
std::size_t Lexique::nbLemmes() const { return d_->nbLemmes(); }
std::u16string_view Lexique::lemmeDeRang(std::size_t rang) const { return d_->lemme(rang); }
std::uint64_t Lexique::occurrencesDeRang(std::size_t rang) const { return d_->occurrences[rang]; }

std::size_t Lexique::caseDe(std::u16string_view forme) const {
    const Donnees& d = *d_;
    if (d.tailleIndex == 0) return 0;
    const std::size_t k = Donnees::empreinte(forme) & (d.tailleIndex - 1);
    __builtin_prefetch(d.index + k);
    return k;
}

void Lexique::prechargerCase(std::size_t k) const {
    const Donnees& d = *d_;
    if (d.tailleIndex == 0) return;
    if (const std::uint32_t i = d.index[k]; i != 0) {
        __builtin_prefetch(d.formes.begin() + i - 1);
        __builtin_prefetch(d.entreesF.begin() + i - 1);
    }
}

void Lexique::prechargerForme(std::size_t k) const {
    const Donnees& d = *d_;
    if (d.tailleIndex == 0) return;
    if (const std::uint32_t i = d.index[k]; i != 0) {
        __builtin_prefetch(d.unites + d.formes[i - 1]);
        __builtin_prefetch(d.entrees.begin() + d.entreesF[i - 1]);
    }
}

void Lexique::prechargerLemme(std::size_t k) const {
    const Donnees& d = *d_;
    if (d.tailleIndex == 0) return;
    if (const std::uint32_t i = d.index[k]; i != 0) __builtin_prefetch(d.lemmes.begin() + 2 * d.entrees[d.entreesF[i - 1]].lemme);
}

void Lexique::prechargerLettresLemme(std::size_t k) const {
    const Donnees& d = *d_;
    if (d.tailleIndex == 0) return;
    if (const std::uint32_t i = d.index[k]; i != 0) __builtin_prefetch(d.unites + d.lemmes[2 * d.entrees[d.entreesF[i - 1]].lemme]);
}

Lexique::Plage Lexique::plage(std::u16string_view f) const {
    const Donnees& d = *d_;
    auto parForme = [&](std::u16string_view s, EtapeRecherche etape, Plage& p) {
        const std::size_t i = d.indexForme(s);
        if (i == d.nbFormes()) return false;
        p = {etape, d.entreesF[i], d.entreesF[i + 1]};
        return true;
    };
    auto parCle = [&](std::u16string_view s, EtapeRecherche etape, Plage& p) {
        const std::size_t i = d.trouverCle(s);
        if (i == d.nbCles()) return false;
        p = {etape, d.entreesC[2 * i], d.entreesC[2 * i + 1]};
        return true;
    };
    Plage p;
    if (f.empty() || parForme(f, EtapeRecherche::Exacte, p)) return p;
    const std::u16string minuscule = PremiereMinuscule(f);
    if (minuscule != f && parForme(minuscule, EtapeRecherche::Minuscule, p)) return p;
    const std::u16string cle = CleAccents(f);
    if (parCle(cle, EtapeRecherche::Accents, p)) return p;

    // Elision: the program dropped the apostrophe, so a form ending in a consonant may have lost
    // its vowel. A final φ θ χ may stand for π τ κ before a rough breathing.
    static constexpr std::u16string_view kConsonnes = u"βγδζθκλμνξπρστφχψ";
    const char16_t derniere = DerniereLettreNue(f);
    if (derniere == 0 || kConsonnes.find(derniere) == std::u16string_view::npos) return p;
    std::vector<std::u16string> radicaux{cle};
    static constexpr std::u16string_view kAspirees = u"θφχ", kSourdes = u"τπκ";
    if (const std::size_t a = kAspirees.find(cle.empty() ? u'\0' : cle.back()); a != std::u16string_view::npos)
        radicaux.push_back(cle.substr(0, cle.size() - 1) + kSourdes[a]);
    static constexpr std::u16string_view kVoyelles = u"εαοι", kVoyellesAigues = u"έάόί";
    for (const std::u16string& radical : radicaux) {
        // An accent already on the stem: the elided vowel was unaccented.
        const bool accentue = PorteAccent(radical);
        for (std::size_t v = 0; v < kVoyelles.size(); ++v) {
            if (parCle(radical + kVoyelles[v], EtapeRecherche::Elision, p)) return p;
            if (!accentue && parCle(radical + kVoyellesAigues[v], EtapeRecherche::Elision, p)) return p;
        }
    }
    return p;
}

EntreeLexique Lexique::chercher(std::u16string_view forme) const {
    EntreeLexique r;
    const Plage p = plage(NfcDe(forme));
    if (p.debut < p.fin) d_->remplir(r, p.etape, p.debut, p.fin);
    return r;
}

ReponseLexique Lexique::reponse(EtapeRecherche etape, std::uint32_t debut, std::uint32_t fin) const {
    ReponseLexique r;
    if (debut == fin) return r;
    const Donnees& d = *d_;
    r.etape = etape;
    r.lemme = d.lemme(d.entrees[debut].lemme);
    r.poids = d.entrees[debut].poids;
    for (std::uint32_t i = debut; i < fin; ++i) r.poidsTotal += d.entrees[i].poids;
    return r;
}

ReponseLexique Lexique::repondre(std::u16string_view formeNfc) const {
    const Plage p = plage(formeNfc);
    return reponse(p.etape, p.debut, p.fin);
}

bool Lexique::repondreTelle(std::u16string_view forme, ReponseLexique& r) const {
    const Donnees& d = *d_;
    const std::size_t i = d.indexForme(forme);
    if (i == d.nbFormes()) return false;
    r = reponse(EtapeRecherche::Exacte, d.entreesF[i], d.entreesF[i + 1]);
    return true;
}

Lexique Lexique::Construire(const std::vector<LigneSource>& lignes) {
    // Headwords: numbered, with their token counts, then ranked.
    std::unordered_map<std::u16string, std::uint32_t> numeroLemme;
    std::vector<std::u16string> lemmes;
    std::vector<std::uint64_t> occ;
    std::map<std::u16string, std::map<std::uint32_t, std::uint64_t>> parForme;  // form → headword → weight
    for (const LigneSource& l : lignes) {
        const std::u16string lemme = NfcDe(l.lemme);
        auto [it, nouveau] = numeroLemme.try_emplace(lemme, static_cast<std::uint32_t>(lemmes.size()));
        if (nouveau) {
            lemmes.push_back(lemme);
            occ.push_back(0);
        }
        occ[it->second] += std::uint64_t{l.manuel} + l.automatique;
        parForme[NfcDe(l.forme)][it->second] += 20 * std::uint64_t{l.manuel} + l.automatique;
    }
    std::vector<std::uint32_t> rang(lemmes.size()), parRang(lemmes.size());
    for (std::uint32_t i = 0; i < parRang.size(); ++i) parRang[i] = i;
    std::sort(parRang.begin(), parRang.end(), [&](std::uint32_t a, std::uint32_t b) {
        return occ[a] != occ[b] ? occ[a] > occ[b] : lemmes[a] < lemmes[b];
    });
    for (std::uint32_t r = 0; r < parRang.size(); ++r) rang[parRang[r]] = r;
    std::vector<std::u16string> lemmesParRang(lemmes.size());
    for (std::uint32_t i = 0; i < lemmes.size(); ++i) lemmesParRang[rang[i]] = lemmes[i];

    auto borner = [](std::uint64_t p) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(p, 0xFFFFFFFFu)); };
    // The accent index: weights summed per headword over the forms that share a key.
    std::map<std::u16string, std::map<std::uint32_t, std::uint64_t>> parCle;
    for (const auto& [forme, poids] : parForme) {
        auto& c = parCle[CleAccents(forme)];
        for (const auto& [lemme, p] : poids) c[rang[lemme]] += p;
    }

    Lexique lex;
    Donnees& d = *lex.d_;
    Donnees::Construits& c = d.construits;
    c.formes.clear();
    c.entreesF.clear();
    for (const auto& [forme, poids] : parForme) {
        c.formes.push_back(static_cast<std::uint32_t>(d.unitesConstruites.size()));
        d.unitesConstruites += forme;
        c.entreesF.push_back(static_cast<std::uint32_t>(c.entrees.size()));
        std::vector<Entree> v;
        for (const auto& [lemme, p] : poids) v.push_back({rang[lemme], borner(p)});
        trierEntrees(v, lemmesParRang);
        c.entrees.insert(c.entrees.end(), v.begin(), v.end());
    }
    c.formes.push_back(static_cast<std::uint32_t>(d.unitesConstruites.size()));
    c.entreesF.push_back(static_cast<std::uint32_t>(c.entrees.size()));
    d.lier();
    // Keys: a key that is a form points at it (both lists share the order), and takes its
    // entries too when they are the same.
    std::size_t f = 0;
    for (const auto& [cle, poids] : parCle) {
        d.unites = d.unitesConstruites.data();  // the keys' own units may have moved it
        std::vector<Entree> v;
        for (const auto& [lemme, p] : poids) v.push_back({lemme, borner(p)});
        trierEntrees(v, lemmesParRang);
        while (f < d.nbFormes() && d.forme(f) < std::u16string_view(cle)) ++f;
        if (f < d.nbFormes() && d.forme(f) == std::u16string_view(cle)) {
            const bool memes = std::equal(v.begin(), v.end(), c.entrees.begin() + c.entreesF[f],
                                          c.entrees.begin() + c.entreesF[f + 1]);
            c.cles.insert(c.cles.end(), {c.formes[f], c.formes[f + 1] - c.formes[f]});
            if (memes) {
                c.entreesC.insert(c.entreesC.end(), {c.entreesF[f], c.entreesF[f + 1]});
                continue;
            }
        } else {
            c.cles.insert(c.cles.end(), {static_cast<std::uint32_t>(d.unitesConstruites.size()), static_cast<std::uint32_t>(cle.size())});
            d.unitesConstruites += cle;
        }
        c.entreesC.push_back(static_cast<std::uint32_t>(c.entrees.size()));
        c.entrees.insert(c.entrees.end(), v.begin(), v.end());
        c.entreesC.push_back(static_cast<std::uint32_t>(c.entrees.size()));
    }
    for (std::uint32_t r = 0; r < lemmesParRang.size(); ++r) {
        c.lemmes.insert(c.lemmes.end(), {static_cast<std::uint32_t>(d.unitesConstruites.size()),
                                         static_cast<std::uint32_t>(lemmesParRang[r].size())});
        d.unitesConstruites += lemmesParRang[r];
        c.occurrences.push_back(borner(occ[parRang[r]]));
    }
    d.lier();
    d.indexer();
    return lex;
}

std::string Lexique::Donnees::serialiser() const {
    std::vector<std::uint32_t> entete(kNbEntete, 0);
    entete[kMag] = kMagique;
    entete[kVer] = kVersion;
    entete[kNbFormes] = static_cast<std::uint32_t>(nbFormes());
    entete[kNbCles] = static_cast<std::uint32_t>(nbCles());
    entete[kNbLemmes] = static_cast<std::uint32_t>(nbLemmes());
    entete[kNbEntrees] = static_cast<std::uint32_t>(entrees.size());
    entete[kNbUnites] = static_cast<std::uint32_t>(nbUnites);
    std::string octets(reinterpret_cast<const char*>(entete.data()), entete.size() * 4);
    auto ajouter = [&](const auto& v) {
        octets.append(reinterpret_cast<const char*>(v.begin()), v.size() * sizeof(v[0]));
    };
    ajouter(formes);
    ajouter(entreesF);
    ajouter(cles);
    ajouter(entreesC);
    ajouter(lemmes);
    ajouter(occurrences);
    ajouter(entrees);
    octets.append(reinterpret_cast<const char*>(unites), nbUnites * sizeof(char16_t));
    octets.resize((octets.size() + 3) / 4 * 4, '\0');
    octets.append(reinterpret_cast<const char*>(index), tailleIndex * sizeof(std::uint32_t));
    return octets;
}

void Lexique::Donnees::deserialiser(std::shared_ptr<const char> tout, std::size_t taille) {
    const char* const o = tout.get();
    if (taille < kNbEntete * 4) throw Endommage{};
    std::uint32_t e[kNbEntete];
    std::memcpy(e, o, sizeof e);
    if (e[kMag] != kMagique || e[kVer] != kVersion) throw Endommage{};
    const std::size_t nbF = e[kNbFormes], nbC = e[kNbCles], nbL = e[kNbLemmes], nbE = e[kNbEntrees], nbU = e[kNbUnites];
    // Where each array lies; the counts come from the file, so in 64 bits.
    std::uint64_t position = kNbEntete * 4;
    auto placer = [&](auto& vue, std::uint64_t n) {
        vue.n = static_cast<std::size_t>(n);
        vue.p = reinterpret_cast<std::remove_cvref_t<decltype(vue.p)>>(o + std::min<std::uint64_t>(position, taille));
        position += n * sizeof(vue[0]);
    };
    placer(formes, std::uint64_t{nbF} + 1);
    placer(entreesF, std::uint64_t{nbF} + 1);
    placer(cles, 2 * std::uint64_t{nbC});
    placer(entreesC, 2 * std::uint64_t{nbC});
    placer(lemmes, 2 * std::uint64_t{nbL});
    placer(occurrences, nbL);
    placer(entrees, nbE);
    const std::uint64_t debutUnites = position;
    position = (position + 2 * std::uint64_t{nbU} + 3) / 4 * 4;
    const std::uint64_t slots = tailleIndexPour(nbF);
    if (position + slots * 4 != taille) throw Endommage{};
    unites = reinterpret_cast<const char16_t*>(o + debutUnites);
    nbUnites = nbU;
    index = reinterpret_cast<const std::uint32_t*>(o + position);
    tailleIndex = static_cast<std::size_t>(slots);

    // Every bound a lookup relies on, one pass per array, no branch in the loops.
    bool mauvais = formes[0] != 0 || entreesF[0] != 0 || formes[nbF] > nbU || entreesF[nbF] > nbE;
    // (as unsigned, so that `|` reads as the branchless choice it is, not a slip for `||`)
    for (std::size_t i = 0; i < nbF; ++i)
        mauvais |= unsigned{formes[i] > formes[i + 1]} | unsigned{entreesF[i] >= entreesF[i + 1]};
    for (std::size_t k = 0; k < nbC; ++k)
        mauvais |= unsigned{std::uint64_t{cles[2 * k]} + cles[2 * k + 1] > nbU} |
                   unsigned{entreesC[2 * k] >= entreesC[2 * k + 1]} | unsigned{entreesC[2 * k + 1] > nbE};
    for (std::size_t l = 0; l < nbL; ++l) mauvais |= std::uint64_t{lemmes[2 * l]} + lemmes[2 * l + 1] > nbU;
    for (std::size_t i = 0; i < nbE; ++i) mauvais |= entrees[i].lemme >= nbL;
    std::size_t vides = 0;
    for (std::size_t k = 0; k < tailleIndex; ++k) {
        mauvais |= index[k] > nbF;  // never a form beyond the last
        vides += index[k] == 0;
    }
    if (mauvais || vides == 0) throw Endommage{};  // without an empty slot a probe would not end
    bloc = std::move(tout);
}

std::string SerialiserLexique(const Lexique& lexique, int niveau) {
    std::string clair = lexique.d_->serialiser();
    if (niveau <= 0) return clair;
    std::string sortie(ZSTD_compressBound(clair.size()), '\0');
    const std::size_t n = ZSTD_compress(sortie.data(), sortie.size(), clair.data(), clair.size(), niveau);
    if (ZSTD_isError(n)) throw std::bad_alloc();
    sortie.resize(n);
    return sortie;
}

void EnregistrerLexique(const Lexique& lexique, const std::string& chemin, int niveau) {
    const std::string octets = SerialiserLexique(lexique, niveau);
    RemplacerFichier(chemin, [&](SortieOctets& sortie) { sortie.ecrire(octets); });
}

namespace {

// A zstd frame unpacked from what `lire(dest, n)` hands over (fewer than n bytes only at the
// end): its first bytes first, so that a file whose header is not a lexicon's, or whose header
// disagrees with the frame's size, is refused before anything else is read or unpacked.
// `tailleFichier` (0 when unknown) bounds what a frame of that size may take.
template <class Lire>
std::pair<std::shared_ptr<char>, std::size_t> depaqueter(Lire lire, std::uint64_t tailleFichier) {
    std::vector<char> entree(std::size_t{1} << 16);
    ZSTD_inBuffer in{entree.data(), lire(entree.data(), entree.size()), 0};
    const unsigned long long t = ZSTD_getFrameContentSize(in.src, in.size);
    if (t == ZSTD_CONTENTSIZE_ERROR || t == ZSTD_CONTENTSIZE_UNKNOWN || t > (std::uint64_t{1} << 32) || t < kNbEntete * 4)
        throw Endommage{};
    if (tailleFichier > ZSTD_compressBound(static_cast<std::size_t>(t)) + 64) throw Endommage{};
    std::unique_ptr<ZSTD_DCtx, std::size_t (*)(ZSTD_DCtx*)> dctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
    if (!dctx) throw std::bad_alloc();
    bool finie = false;  // the frame's end was seen
    auto depaqueterVers = [&](ZSTD_outBuffer& out) {
        while (out.pos < out.size && !finie) {
            if (in.pos == in.size) {
                in.size = lire(entree.data(), entree.size());
                in.pos = 0;
                if (in.size == 0) throw Endommage{};
            }
            const std::size_t r = ZSTD_decompressStream(dctx.get(), &out, &in);
            if (ZSTD_isError(r)) throw Endommage{};
            finie = r == 0;
        }
    };
    std::uint32_t e[kNbEntete];
    ZSTD_outBuffer enTete{e, sizeof e, 0};
    depaqueterVers(enTete);
    if (enTete.pos != sizeof e || tailleAnnoncee(e) != t) throw Endommage{};
    const auto taille = static_cast<std::size_t>(t);
    std::shared_ptr<char> bloc = BlocDonnees(taille);
    std::memcpy(bloc.get(), e, sizeof e);
    ZSTD_outBuffer out{bloc.get(), taille, sizeof e};
    depaqueterVers(out);
    if (out.pos != taille) throw Endommage{};
    if (!finie) {  // the frame must end there, with nothing after it
        char reste;
        ZSTD_outBuffer rien{&reste, 1, 0};
        const std::size_t r = ZSTD_decompressStream(dctx.get(), &rien, &in);
        if (ZSTD_isError(r) || r != 0 || rien.pos != 0) throw Endommage{};
    }
    if (in.pos != in.size || lire(entree.data(), 1) != 0) throw Endommage{};
    return {std::move(bloc), taille};
}

}  // namespace

Lexique Lexique::DepuisOctets(std::string_view octets, const std::string& nom) {
    try {
        if (octets.size() >= 4 && std::memcmp(octets.data(), kMarqueZstd, 4) == 0) {
            auto [bloc, taille] = depaqueter(
                [&](char* dest, std::size_t n) {
                    n = std::min(n, octets.size());
                    std::memcpy(dest, octets.data(), n);
                    octets.remove_prefix(n);
                    return n;
                },
                octets.size());
            return DepuisBloc(std::move(bloc), taille, nom);
        }
    } catch (const Endommage&) {
        LeverErreurFichier(kLecture, nom, kEndommage);
    }
    std::shared_ptr<char> bloc = BlocDonnees(octets.size());
    if (!octets.empty()) std::memcpy(bloc.get(), octets.data(), octets.size());
    return DepuisBloc(std::move(bloc), octets.size(), nom);
}

Lexique Lexique::DepuisBloc(std::shared_ptr<const char> bloc, std::size_t taille, const std::string& nom) {
    Lexique lex;
    try {
        lex.d_->deserialiser(std::move(bloc), taille);
    } catch (const Endommage&) {
        LeverErreurFichier(kLecture, nom, kEndommage);
    }
    return lex;
}

// The header first: a file that is not a lexicon, or whose size is not the one its header
// announces, is refused before the rest is read. Then a copy of the program's own (see
// fichier_donnees.h: a mapping would fault, or change under the checks, if the file were cut or
// rewritten while the program runs).
Lexique Lexique::Charger(const std::string& chemin) {
    const FichierDonnees fichier(chemin, kLecture);
    std::uint32_t e[kNbEntete] = {};
    const std::size_t lus = fichier.lire(0, reinterpret_cast<char*>(e), sizeof e);
    try {
        if (lus >= 4 && std::memcmp(e, kMarqueZstd, 4) == 0) {
            std::uint64_t position = 0;
            auto [bloc, taille] = depaqueter(
                [&](char* dest, std::size_t n) {
                    const std::size_t r = fichier.lire(position, dest, n);
                    position += r;
                    return r;
                },
                fichier.taille());
            return DepuisBloc(std::move(bloc), taille, chemin);
        }
        const std::uint64_t taille = tailleAnnoncee(e);
        if (lus != sizeof e || taille != fichier.taille() || taille > (std::uint64_t{1} << 32)) throw Endommage{};
    } catch (const Endommage&) {
        LeverErreurFichier(kLecture, chemin, kEndommage);
    }
    const auto taille = static_cast<std::size_t>(fichier.taille());
    std::shared_ptr<char> bloc = BlocDonnees(taille);
    fichier.lireTout(0, bloc.get(), taille);
    return DepuisBloc(std::move(bloc), taille, chemin);
}

std::vector<LigneSource> LireSourceFormesLemmes(std::string_view contenu, const std::string& nom) {
    std::vector<LigneSource> lignes;
    std::size_t numero = 0;
    auto erreur = [&](const char* raison) {
        LeverErreurFichier("Impossible de lire la source du lexique", nom,
                           "ligne " + std::to_string(numero) + " : " + raison);
    };
    auto nombre = [&](std::string_view s) {
        std::uint32_t n = 0;
        const auto [fin, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        if (ec != std::errc() || fin != s.data() + s.size() || s.empty()) erreur("nombre attendu");
        return n;
    };
    while (!contenu.empty()) {
        ++numero;
        const std::size_t fin = contenu.find('\n');
        std::string_view ligne = contenu.substr(0, fin);
        contenu.remove_prefix(fin == std::string_view::npos ? contenu.size() : fin + 1);
        if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
        if (ligne.empty()) continue;
        std::string_view champs[4];
        std::size_t n = 0;
        for (; n < 4; ++n) {
            const std::size_t t = ligne.find('\t');
            champs[n] = ligne.substr(0, t);
            if (t == std::string_view::npos) {
                ligne = {};
                ++n;
                break;
            }
            ligne.remove_prefix(t + 1);
        }
        if (n != 4 || !ligne.empty()) erreur("quatre colonnes attendues (forme, lemme, manuel, automatique)");
        if (numero == 1 && champs[0] == "forme") continue;
        if (champs[0].empty() || champs[1].empty()) erreur("forme ou lemme vide");
        lignes.push_back({Utf16De(champs[0]), Utf16De(champs[1]), nombre(champs[2]), nombre(champs[3])});
    }
    return lignes;
}

std::string CheminLexiqueParDefaut(const std::string& dossierProgramme) {
    if (const char* env = std::getenv("PELVARO_LEXIQUE"); env != nullptr && *env != '\0') return env;
    return (std::filesystem::path(dossierProgramme) / ".." / "share" / "pelvaro" / "lexique.bin").lexically_normal();
}

std::string DossierProgrammeCourant() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

std::shared_ptr<const Lexique> LexiquePartage(const std::string& chemin) {
    static std::mutex verrou;
    static std::map<std::string, std::shared_ptr<const Lexique>> charges;
    std::lock_guard<std::mutex> garde(verrou);
    auto& p = charges[chemin];
    if (!p) {
        Lexique lexique = Lexique::Charger(chemin);
        ChargerCompagnons(lexique, chemin);
        p = std::make_shared<const Lexique>(std::move(lexique));
    }
    return p;
}

}  // namespace pelvaro
