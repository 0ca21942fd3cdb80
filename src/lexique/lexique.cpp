#include "lexique/lexique.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <unordered_map>

#include "analysis/erreur_fichier.h"
#include "export/remplacement_fichier.h"
#include "lexique/devineur.h"
#include "lexique/normalisation.h"

namespace pelvaro {
namespace {

// The file, once unpacked: a header of 32-bit words (magic, version, counts, then the byte size
// of each column), then the columns, then the UTF-16 units of the strings. Numbers are written
// as LEB128 varints, a column per kind of number, since that is what zstd packs best; loading
// turns them back into the arrays of Lexique::Donnees in one pass, checking every bound, so that
// a damaged file is refused and never makes a lookup read outside the data.
//   A  the length of each form (forms end to end in code unit order)
//   B  the number of entries of each form
//   C  each accent key (keys in code unit order): 0 = spelled in the keys' own units; otherwise
//      the key is the form `previous + n / 2` (forms and keys share the order, so n > 0), and an
//      odd n says that its entries are that form's, not stored again
//   D  the length of each key spelled in its own units
//   E  the number of entries of each key whose entries are stored
//   F  the length of each headword (headwords by decreasing frequency)
//   G  the token count of each headword
//   H  the headword of each stored entry (forms' entries, then keys')
//   I  the weight of each stored entry
// After the units, from the next multiple of 4 bytes, the forms' hash index as 32-bit words
// (Donnees::indexer): stored rather than rebuilt at each load, which it would double.
constexpr std::uint32_t kMagique = 0x584C5650;  // "PVLX"
constexpr std::uint32_t kVersion = 4;
enum : std::size_t {
    kMag, kVer, kNbFormes, kNbCles, kNbLemmes, kNbEntrees, kUnitesFormes, kUnitesCles, kUnitesLemmes,
    kColonnes, kNbColonnes = 9, kNbEntete = kColonnes + kNbColonnes
};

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

void ecrireVarint(std::string& s, std::uint64_t v) {
    while (v >= 0x80) {
        s.push_back(static_cast<char>(v | 0x80));
        v >>= 7;
    }
    s.push_back(static_cast<char>(v));
}

struct Endommage {};  // thrown while decoding; turned into the user's message

class LecteurVarints {
public:
    explicit LecteurVarints(std::string_view octets)
        : p_(reinterpret_cast<const unsigned char*>(octets.data())), fin_(p_ + octets.size()) {}
    std::uint32_t lire() {
        if (p_ < fin_ && *p_ < 0x80) return *p_++;  // most numbers are below 128
        std::uint64_t v = 0;
        for (int decalage = 0; decalage < 35; decalage += 7) {
            if (p_ == fin_) throw Endommage{};
            const unsigned o = *p_++;
            v |= std::uint64_t{o & 0x7Fu} << decalage;
            if ((o & 0x80) == 0) {
                if (v > 0xFFFFFFFFu) throw Endommage{};
                return static_cast<std::uint32_t>(v);
            }
        }
        throw Endommage{};
    }
    bool fini() const { return p_ == fin_; }

private:
    const unsigned char* p_;
    const unsigned char* fin_;
};

}  // namespace

struct Lexique::Donnees {
    // Forms end to end, then keys and headwords of their own: in `unitesConstruites` for a
    // lexicon built here, in the unpacked file itself (`bloc`) for one that was loaded.
    const char16_t* unites = nullptr;
    std::u16string unitesConstruites;
    std::shared_ptr<const char> bloc;  // new[]'d, or the file mapped
    std::vector<std::uint32_t> formes{0};    // nbFormes + 1 starts
    std::vector<std::uint32_t> entreesF{0};  // nbFormes + 1 first entries
    std::vector<std::uint32_t> cles;         // nbCles × (debut, longueur)
    std::vector<std::uint32_t> entreesC;     // nbCles × (first entry, end)
    std::vector<std::uint32_t> lemmes;       // nbLemmes × (debut, longueur)
    std::vector<std::uint32_t> occurrences;  // nbLemmes
    std::vector<Entree> entrees;
    // Column C as written, to serialise again what was built.
    std::vector<std::uint32_t> codesCles;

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

    static std::uint64_t tailleIndexPour(std::uint64_t nbFormes) {
        std::uint64_t n = 16;
        while (n < 2 * nbFormes) n *= 2;
        return n;
    }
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
    d.formes.clear();
    d.entreesF.clear();
    for (const auto& [forme, poids] : parForme) {
        d.formes.push_back(static_cast<std::uint32_t>(d.unitesConstruites.size()));
        d.unitesConstruites += forme;
        d.entreesF.push_back(static_cast<std::uint32_t>(d.entrees.size()));
        std::vector<Entree> v;
        for (const auto& [lemme, p] : poids) v.push_back({rang[lemme], borner(p)});
        trierEntrees(v, lemmesParRang);
        d.entrees.insert(d.entrees.end(), v.begin(), v.end());
    }
    d.formes.push_back(static_cast<std::uint32_t>(d.unitesConstruites.size()));
    d.entreesF.push_back(static_cast<std::uint32_t>(d.entrees.size()));
    d.unites = d.unitesConstruites.data();
    // Keys: a key that is a form points at it (both lists share the order), and takes its
    // entries too when they are the same.
    std::size_t f = 0, precedente = 0;
    for (const auto& [cle, poids] : parCle) {
        d.unites = d.unitesConstruites.data();  // the keys' own units may have moved it
        std::vector<Entree> v;
        for (const auto& [lemme, p] : poids) v.push_back({lemme, borner(p)});
        trierEntrees(v, lemmesParRang);
        while (f < d.nbFormes() && d.forme(f) < std::u16string_view(cle)) ++f;
        if (f < d.nbFormes() && d.forme(f) == std::u16string_view(cle)) {
            const bool memes = std::equal(v.begin(), v.end(), d.entrees.begin() + d.entreesF[f],
                                          d.entrees.begin() + d.entreesF[f + 1]);
            d.codesCles.push_back(static_cast<std::uint32_t>(2 * (f + 1 - precedente) + (memes ? 1 : 0)));
            precedente = f + 1;
            d.cles.insert(d.cles.end(), {d.formes[f], d.formes[f + 1] - d.formes[f]});
            if (memes) {
                d.entreesC.insert(d.entreesC.end(), {d.entreesF[f], d.entreesF[f + 1]});
                continue;
            }
        } else {
            d.codesCles.push_back(0);
            d.cles.insert(d.cles.end(), {static_cast<std::uint32_t>(d.unitesConstruites.size()), static_cast<std::uint32_t>(cle.size())});
            d.unitesConstruites += cle;
        }
        d.entreesC.push_back(static_cast<std::uint32_t>(d.entrees.size()));
        d.entrees.insert(d.entrees.end(), v.begin(), v.end());
        d.entreesC.push_back(static_cast<std::uint32_t>(d.entrees.size()));
    }
    for (std::uint32_t r = 0; r < lemmesParRang.size(); ++r) {
        d.lemmes.insert(d.lemmes.end(), {static_cast<std::uint32_t>(d.unitesConstruites.size()),
                                         static_cast<std::uint32_t>(lemmesParRang[r].size())});
        d.unitesConstruites += lemmesParRang[r];
        d.occurrences.push_back(borner(occ[parRang[r]]));
    }
    d.unites = d.unitesConstruites.data();
    d.indexer();
    return lex;
}

std::string Lexique::Donnees::serialiser() const {
    std::string col[kNbColonnes];
    for (std::size_t i = 0; i < nbFormes(); ++i) {
        ecrireVarint(col[0], formes[i + 1] - formes[i]);
        ecrireVarint(col[1], entreesF[i + 1] - entreesF[i]);
    }
    std::u16string unitesCles;
    std::vector<std::uint32_t> stockees;  // keys' entries stored, in key order
    for (std::size_t k = 0; k < nbCles(); ++k) {
        const std::uint32_t code = codesCles[k];
        ecrireVarint(col[2], code);
        if (code == 0) {
            ecrireVarint(col[3], cles[2 * k + 1]);
            unitesCles += cle(k);
        }
        if (code % 2 == 0) {
            ecrireVarint(col[4], entreesC[2 * k + 1] - entreesC[2 * k]);
            for (std::uint32_t e = entreesC[2 * k]; e < entreesC[2 * k + 1]; ++e) stockees.push_back(e);
        }
    }
    std::u16string unitesLemmes;
    for (std::size_t l = 0; l < nbLemmes(); ++l) {
        ecrireVarint(col[5], lemmes[2 * l + 1]);
        ecrireVarint(col[6], occurrences[l]);
        unitesLemmes += lemme(l);
    }
    auto ecrireEntree = [&](const Entree& e) {
        ecrireVarint(col[7], e.lemme);
        ecrireVarint(col[8], e.poids);
    };
    for (std::uint32_t e = 0; e < entreesF.back(); ++e) ecrireEntree(entrees[e]);
    for (std::uint32_t e : stockees) ecrireEntree(entrees[e]);

    const std::uint32_t unitesFormes = formes.back();
    std::vector<std::uint32_t> entete(kNbEntete, 0);
    entete[kMag] = kMagique;
    entete[kVer] = kVersion;
    entete[kNbFormes] = static_cast<std::uint32_t>(nbFormes());
    entete[kNbCles] = static_cast<std::uint32_t>(nbCles());
    entete[kNbLemmes] = static_cast<std::uint32_t>(nbLemmes());
    entete[kNbEntrees] = static_cast<std::uint32_t>(entreesF.back() + stockees.size());
    entete[kUnitesFormes] = unitesFormes;
    entete[kUnitesCles] = static_cast<std::uint32_t>(unitesCles.size());
    entete[kUnitesLemmes] = static_cast<std::uint32_t>(unitesLemmes.size());
    for (std::size_t c = 0; c < kNbColonnes; ++c) entete[kColonnes + c] = static_cast<std::uint32_t>(col[c].size());
    std::string octets(reinterpret_cast<const char*>(entete.data()), entete.size() * 4);
    for (const std::string& c : col) octets += c;
    auto ajouterUnites = [&](std::u16string_view u) {
        octets.append(reinterpret_cast<const char*>(u.data()), u.size() * sizeof(char16_t));
    };
    if (octets.size() % 2 != 0) octets.push_back('\0');  // the units start on an even byte
    ajouterUnites(std::u16string_view(unites, unitesFormes));
    ajouterUnites(unitesCles);
    ajouterUnites(unitesLemmes);
    octets.resize((octets.size() + 3) / 4 * 4, '\0');
    octets.append(reinterpret_cast<const char*>(index), tailleIndex * sizeof(std::uint32_t));
    return octets;
}

void Lexique::Donnees::deserialiser(std::shared_ptr<const char> tout, std::size_t taille) {
    std::string_view octets(tout.get(), taille);
    if (octets.size() < kNbEntete * 4) throw Endommage{};
    std::uint32_t e[kNbEntete];
    std::memcpy(e, octets.data(), sizeof e);
    if (e[kMag] != kMagique || e[kVer] != kVersion) throw Endommage{};
    octets.remove_prefix(sizeof e);
    std::string_view col[kNbColonnes];
    for (std::size_t c = 0; c < kNbColonnes; ++c) {
        if (e[kColonnes + c] > octets.size()) throw Endommage{};
        col[c] = octets.substr(0, e[kColonnes + c]);
        octets.remove_prefix(e[kColonnes + c]);
    }
    if ((taille - octets.size()) % 2 != 0) octets.remove_prefix(std::min<std::size_t>(1, octets.size()));
    const std::uint64_t nbUnites = std::uint64_t{e[kUnitesFormes]} + e[kUnitesCles] + e[kUnitesLemmes];
    const std::size_t nbF = e[kNbFormes], nbC = e[kNbCles], nbL = e[kNbLemmes], nbE = e[kNbEntrees];
    // The index, on a 4-byte boundary of the file (and so of the block, which new[] aligns).
    const std::uint64_t finUnites = (taille - octets.size()) + nbUnites * 2;
    const std::uint64_t debutIndex = (finUnites + 3) / 4 * 4;
    const std::uint64_t slots = tailleIndexPour(nbF);
    if (nbUnites * 2 > octets.size() || debutIndex + slots * 4 != taille) throw Endommage{};
    tailleIndex = static_cast<std::size_t>(slots);
    index = reinterpret_cast<const std::uint32_t*>(tout.get() + debutIndex);
    std::size_t vides = 0;
    for (std::size_t k = 0; k < tailleIndex; ++k) {
        if (index[k] > nbF) throw Endommage{};  // never a form beyond the last
        vides += index[k] == 0;
    }
    if (vides == 0) throw Endommage{};  // a probe must end
    octets = octets.substr(0, static_cast<std::size_t>(nbUnites * 2));
    // Counts come from the file: nothing is sized beyond what its columns can hold.
    if (nbF > col[0].size() || nbC > col[2].size() || nbL > col[5].size() || nbE > col[7].size()) throw Endommage{};

    LecteurVarints a(col[0]), b(col[1]), c(col[2]), dl(col[3]), en(col[4]), fl(col[5]), g(col[6]), h(col[7]), i(col[8]);
    entrees.resize(nbE);
    Entree* entree = entrees.data();
    Entree* const finEntrees = entree + nbE;
    auto lireEntrees = [&](std::uint32_t n) {
        if (n == 0 || n > static_cast<std::size_t>(finEntrees - entree)) throw Endommage{};
        for (std::uint32_t k = 0; k < n; ++k, ++entree) {
            entree->lemme = h.lire();
            entree->poids = i.lire();
            if (entree->lemme >= nbL) throw Endommage{};
        }
    };
    auto indexEntree = [&] { return static_cast<std::uint32_t>(entree - entrees.data()); };
    formes.resize(nbF + 1);
    entreesF.resize(nbF + 1);
    formes[0] = entreesF[0] = 0;
    std::uint64_t u = 0;
    for (std::size_t f = 0; f < nbF; ++f) {
        u += a.lire();
        formes[f + 1] = static_cast<std::uint32_t>(u);
        lireEntrees(b.lire());
        entreesF[f + 1] = indexEntree();
    }
    if (u != e[kUnitesFormes]) throw Endommage{};
    cles.resize(2 * nbC);
    entreesC.resize(2 * nbC);
    codesCles.resize(nbC);
    std::uint64_t forme = 0;
    for (std::size_t k = 0; k < nbC; ++k) {
        const std::uint32_t code = c.lire();
        codesCles[k] = code;
        if (code == 0) {
            const std::uint32_t n = dl.lire();
            if (n > nbUnites - u) throw Endommage{};
            cles[2 * k] = static_cast<std::uint32_t>(u);
            cles[2 * k + 1] = n;
            u += n;
        } else {
            forme += code / 2;
            if (code < 2 || forme > nbF) throw Endommage{};
            const std::size_t f = static_cast<std::size_t>(forme - 1);
            cles[2 * k] = formes[f];
            cles[2 * k + 1] = formes[f + 1] - formes[f];
            if (code % 2 == 1) {
                entreesC[2 * k] = entreesF[f];
                entreesC[2 * k + 1] = entreesF[f + 1];
                continue;
            }
        }
        entreesC[2 * k] = indexEntree();
        lireEntrees(en.lire());
        entreesC[2 * k + 1] = indexEntree();
    }
    if (u != std::uint64_t{e[kUnitesFormes]} + e[kUnitesCles]) throw Endommage{};
    lemmes.resize(2 * nbL);
    occurrences.resize(nbL);
    for (std::size_t l = 0; l < nbL; ++l) {
        const std::uint32_t n = fl.lire();
        if (n > nbUnites - u) throw Endommage{};
        lemmes[2 * l] = static_cast<std::uint32_t>(u);
        lemmes[2 * l + 1] = n;
        u += n;
        occurrences[l] = g.lire();
    }
    if (u != nbUnites || entree != finEntrees) throw Endommage{};
    for (const LecteurVarints* l : {&a, &b, &c, &dl, &en, &fl, &g, &h, &i})
        if (!l->fini()) throw Endommage{};
    unites = reinterpret_cast<const char16_t*>(octets.data());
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

Lexique Lexique::DepuisOctets(std::string_view octets, const std::string& nom) {
    auto endommage = [&] { LeverErreurFichier(kLecture, nom, "ce n'est pas un lexique de Pelvaro, ou il est endommagé"); };
    std::unique_ptr<char[]> clair;
    std::size_t taille = octets.size();
    if (octets.size() >= 4 && std::memcmp(octets.data(), "\x28\xB5\x2F\xFD", 4) == 0) {
        const unsigned long long t = ZSTD_getFrameContentSize(octets.data(), octets.size());
        if (t == ZSTD_CONTENTSIZE_ERROR || t == ZSTD_CONTENTSIZE_UNKNOWN || t > (std::uint64_t{1} << 32)) endommage();
        taille = static_cast<std::size_t>(t);
        // Not zero-filled: every byte is written by the decompression.
        clair.reset(new char[taille]);
        const std::size_t n = ZSTD_decompress(clair.get(), taille, octets.data(), octets.size());
        if (ZSTD_isError(n) || n != taille) endommage();
    } else {
        clair.reset(new char[taille]);
        if (taille > 0) std::memcpy(clair.get(), octets.data(), taille);
    }
    return DepuisBloc(std::shared_ptr<const char>(clair.release(), std::default_delete<const char[]>()), taille, nom);
}

Lexique Lexique::DepuisBloc(std::shared_ptr<const char> bloc, std::size_t taille, const std::string& nom) {
    Lexique lex;
    try {
        lex.d_->deserialiser(std::move(bloc), taille);
    } catch (const Endommage&) {
        LeverErreurFichier(kLecture, nom, "ce n'est pas un lexique de Pelvaro, ou il est endommagé");
    }
    return lex;
}

Lexique Lexique::Charger(const std::string& chemin) {
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) LeverErreurFichier(kLecture, chemin, RaisonSysteme(errno));
    std::shared_ptr<const char> octets;
    std::size_t taille = 0;
    try {
        struct stat st {};
        if (::fstat(fd, &st) != 0) LeverErreurFichier(kLecture, chemin, RaisonSysteme(errno));
        if (S_ISDIR(st.st_mode)) LeverErreurFichier(kLecture, chemin, RaisonSysteme(EISDIR));
        if (!S_ISREG(st.st_mode) || st.st_size > (std::int64_t{1} << 32))
            LeverErreurFichier(kLecture, chemin, "ce n'est pas un lexique de Pelvaro, ou il est endommagé");
        const auto prevue = static_cast<std::size_t>(st.st_size);
#if defined(MAP_POPULATE) && !defined(__EMSCRIPTEN__)
        // Mapped, all pages at once: the lexicon is used where the system keeps the file, with
        // no copy and no fresh memory to fault in (which a text being read at the same time
        // would wait on).
        if (prevue > 0) {
            void* p = ::mmap(nullptr, prevue, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (p != MAP_FAILED) {
                octets.reset(static_cast<const char*>(p), [prevue](const char* q) { ::munmap(const_cast<char*>(q), prevue); });
                taille = prevue;
            }
        }
#endif
        if (!octets) {
            // Read straight into the block the lexicon keeps: no copy of an uncompressed file.
            char* bloc = new char[prevue];
            octets.reset(bloc, std::default_delete<const char[]>());
            while (taille < prevue) {
                const ssize_t r = ::read(fd, bloc + taille, prevue - taille);
                if (r < 0 && errno == EINTR) continue;
                if (r < 0) LeverErreurFichier(kLecture, chemin, RaisonSysteme(errno));
                if (r == 0) break;  // shorter than announced: the checks below refuse it
                taille += static_cast<std::size_t>(r);
            }
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    if (taille >= 4 && std::memcmp(octets.get(), "\x28\xB5\x2F\xFD", 4) == 0)
        return DepuisOctets(std::string_view(octets.get(), taille), chemin);
    return DepuisBloc(std::move(octets), taille, chemin);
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
