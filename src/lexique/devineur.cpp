#include "lexique/devineur.h"

#ifndef PELVARO_SANS_ICU
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#endif
#include <zstd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "fichiers/erreur_fichier.h"
#include "fichiers/remplacement_fichier.h"
#include "lexique/fichier_donnees.h"
#include "lexique/normalisation.h"
#include "lexique/regroupement.h"
#include "tables/proprietes_unicode.h"

// Per-thread scratch; the browser build has one thread and no thread-local storage.
#ifdef __EMSCRIPTEN__
#define PELVARO_PAR_FIL static
#else
#define PELVARO_PAR_FIL thread_local
#endif

namespace pelvaro {
namespace {

constexpr std::uint32_t kMagique = 0x56445650;  // "PVDV"
constexpr std::uint32_t kVersion = 1;
const char* const kLecture = "Impossible de lire les règles du devineur";

// Longest ending looked at, and how many forms a rule needs, for each kind of key.
constexpr std::size_t kLongueurNue = 10, kMinimumNu = 2;
constexpr std::size_t kLongueurAccents = 6, kMinimumAccents = 3;
// Rules kept per ending: the rest are never reached in practice.
constexpr std::size_t kReglesParContexte = 12;
// Letters a form needs to be guessed: on held-out forms, fewer than half of the guesses for
// forms of 4 letters or fewer were right (0 % for 1 and 2 letters, 9 % for 3, 25 % for 4),
// most of them pieces of words cut at a line end (ἀτί-, ἑκά-).
constexpr std::size_t kLettresMinimum = 5;
// Begins the appended part of an accent-kept rule learnt on the form without its syllabic
// augment: the rule applies to that form only.
constexpr char16_t kSansAugment = 0x0001;

// The bare letter of each unit of the Greek blocks: 0 for a letter that is not Greek, kMarque
// for a combining mark (dropped).
constexpr char16_t kMarque = 0xFFFF;
struct TableNue {
    std::array<char16_t, 0x10000> lettre{};
    TableNue() {
#ifndef PELVARO_SANS_ICU
        UErrorCode e = U_ZERO_ERROR;
        const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(e);
#endif
        for (char32_t c = 0x0300; c <= 0x036F; ++c) lettre[c] = kMarque;
        auto definir = [&](char32_t c) {
#ifdef PELVARO_SANS_ICU
            // Builds without ICU (WebAssembly): the tables generated from it.
            const std::u16string d = NfdGrec(std::u16string(1, static_cast<char16_t>(c)));
            if (d.empty()) return;
            char16_t base = static_cast<char16_t>(MinusculeUnicode(d[0]));
#else
            icu::UnicodeString d;
            UErrorCode err = U_ZERO_ERROR;
            nfd->normalize(icu::UnicodeString(static_cast<UChar32>(c)), err).extract(0, 1, d);
            if (U_FAILURE(err) || d.isEmpty()) return;
            char16_t base = static_cast<char16_t>(u_tolower(d.charAt(0)));
#endif
            if (base == u'ς' || base == 0x03F2) base = u'σ';
            if (base >= u'α' && base <= u'ω') lettre[c] = base;
        };
        for (char32_t c = 0x0370; c <= 0x03FF; ++c) definir(c);
        for (char32_t c = 0x1F00; c <= 0x1FFF; ++c) definir(c);
    }
};

const TableNue& tableNue() {
    static const TableNue t;
    return t;
}

bool consonne(char16_t c) { return std::u16string_view(u"βγδζθκλμνξπρστφχψ").find(c) != std::u16string_view::npos; }

// The forms a key may have without its augment: at the start of the word (ε dropped before a
// consonant; η → α, ε or αι; ω → ο or οι; ει → ι) or after a preverb, whose elided vowel comes
// back when the syllabic augment goes (κατέβην → καταβην, συνέβαλον → συμβαλον).
std::vector<std::u16string> sansAugment(const std::u16string& k) {
    std::vector<std::u16string> r;
    auto temporel = [](std::u16string_view tete, std::u16string_view s, std::vector<std::u16string>& sortie) {
        if (s.size() < 3) return;
        auto ajouter = [&](std::u16string_view voyelle, std::size_t n) {
            sortie.push_back(std::u16string(tete) + std::u16string(voyelle) + std::u16string(s.substr(n)));
        };
        if (s[0] == u'η') {
            ajouter(u"α", 1);
            ajouter(u"ε", 1);
            ajouter(u"αι", 1);
        } else if (s[0] == u'ω') {
            ajouter(u"ο", 1);
            ajouter(u"οι", 1);
        } else if (s[0] == u'ε' && s[1] == u'ι') {
            ajouter(u"ι", 2);
        }
    };
    if (k.size() >= 3 && k[0] == u'ε' && consonne(k[1])) r.push_back(k.substr(1));
    temporel(u"", k, r);

    struct Preverbe {
        std::u16string_view voyelle, consonne;  // before a vowel, before a consonant
        bool assimile;                           // εν, συν: the ν takes the next consonant's place
    };
    static constexpr Preverbe kPreverbes[] = {
        {u"αν", u"ανα", false},   {u"απ", u"απο", false},   {u"δι", u"δια", false},    {u"επ", u"επι", false},
        {u"κατ", u"κατα", false}, {u"μετ", u"μετα", false}, {u"παρ", u"παρα", false},  {u"υπ", u"υπο", false},
        {u"αντ", u"αντι", false}, {u"αμφ", u"αμφι", false}, {u"περι", u"περι", false}, {u"προ", u"προ", false},
        {u"προσ", u"προσ", false}, {u"εισ", u"εισ", false}, {u"υπερ", u"υπερ", false}, {u"εξ", u"εκ", false},
        {u"εν", u"εν", true},      {u"συν", u"συν", true},
        // Elided before a rough breathing: only the temporal augment follows.
        {u"αφ", u"", false},       {u"εφ", u"", false},     {u"καθ", u"", false},      {u"μεθ", u"", false},
        {u"υφ", u"", false},       {u"ανθ", u"", false},
    };
    for (const Preverbe& p : kPreverbes) {
        if (k.size() < p.voyelle.size() + 3 || std::u16string_view(k).substr(0, p.voyelle.size()) != p.voyelle) continue;
        const std::u16string_view reste = std::u16string_view(k).substr(p.voyelle.size());
        if (!p.consonne.empty() && reste[0] == u'ε' && consonne(reste[1])) {
            std::u16string tete(p.consonne);
            if (p.assimile) {
                const char16_t c = reste[1];
                const char16_t n = std::u16string_view(u"βπφψμ").find(c) != std::u16string_view::npos ? u'μ'
                                   : std::u16string_view(u"γκχξ").find(c) != std::u16string_view::npos ? u'γ'
                                   : (c == u'λ' || c == u'ρ' || c == u'σ') ? c
                                                                          : u'ν';
                tete.back() = n;
            }
            r.push_back(tete + std::u16string(reste.substr(1)));
        }
        temporel(p.voyelle, reste, r);
    }
    return r;
}

// An accent-kept key without its syllabic augment (ἔλυσεν → λυσεν, κατέλυσεν → καταλυσεν,
// συνέβαλον → συμβαλον), or empty when it shows none. After a preverb the longest one that
// fits is taken (ἐξέβαλε → ἐκβαλε, not ξεβαλε).
std::u16string sansAugmentSyllabique(std::u16string_view k) {
    const TableNue& t = tableNue();
    std::u16string nu;  // one bare letter per unit
    for (char16_t u : k) {
        const char16_t l = t.lettre[u];
        if (l == 0 || l == kMarque) return {};
        nu.push_back(l);
    }
    std::u16string meilleur;
    std::size_t meilleurE = 0;
    for (const std::u16string& v : sansAugment(nu)) {
        // Only the syllabic augment: the variant is the key with one ε dropped before a
        // consonant, and what comes before it (a preverb) written again.
        std::size_t suffixe = 0;
        while (suffixe < v.size() && suffixe < nu.size() && v[v.size() - 1 - suffixe] == nu[nu.size() - 1 - suffixe])
            ++suffixe;
        if (suffixe + 1 > nu.size()) continue;
        const std::size_t e = nu.size() - 1 - suffixe;  // the dropped ε
        if (nu[e] != u'ε' || suffixe == 0 || !consonne(nu[e + 1])) continue;
        if (!meilleur.empty() && e <= meilleurE) continue;
        // The preverb's own letters keep their breathing and accent; those added or changed are
        // bare.
        const std::size_t tete = v.size() - suffixe;
        std::u16string r;
        for (std::size_t i = 0; i < tete; ++i) r.push_back(i < e && nu[i] == v[i] ? k[i] : v[i]);
        r.append(k.substr(e + 1));
        meilleur = std::move(r);
        meilleurE = e;
    }
    return meilleur;
}

// Whether a headword is written in capitals (letter names, numerals, abbreviations: Α, ΗΞ).
bool enCapitales(std::u16string_view s) {
    const TableNue& t = tableNue();
    bool lettre = false;
    for (char16_t u : s) {
        const char16_t l = t.lettre[u];
        if (l == 0 || l == kMarque) continue;
        if (!EstCapitaleUnicode(u)) return false;
        lettre = true;
    }
    return lettre;
}

std::size_t prefixeCommun(std::u16string_view a, std::u16string_view b) {
    std::size_t p = 0;
    while (p < a.size() && p < b.size() && a[p] == b[p]) ++p;
    return p;
}

std::size_t nbLettres(std::u16string_view s) {
    const TableNue& t = tableNue();
    std::size_t n = 0;
    for (char16_t u : s) n += t.lettre[u] != 0 && t.lettre[u] != kMarque;
    return n;
}

// Accents of a headword made by a rule: when the appended part carries one, the stem's go (a
// headword bears one accent; the form's may have moved with the augment or the ending).
std::u16string unSeulAccent(std::u16string_view tige, std::u16string_view ajout) {
    auto accent = [](char16_t u) { return u == 0x0301 || u == 0x0342 || u == 0x0300; };
    const std::u16string a = NfdGrec(std::u16string(ajout));
    std::u16string r = NfdGrec(std::u16string(tige));
    if (std::any_of(a.begin(), a.end(), accent)) std::erase_if(r, accent);
    return NfcDe(r + a);
}

void ecrireVarint(std::string& s, std::uint64_t v) {
    while (v >= 0x80) {
        s.push_back(static_cast<char>(v | 0x80));
        v >>= 7;
    }
    s.push_back(static_cast<char>(v));
}

struct Endommage {};

class Lecteur {
public:
    explicit Lecteur(std::string_view octets) : p_(octets) {}
    std::uint32_t lire() {
        std::uint64_t v = 0;
        for (int decalage = 0; decalage < 35; decalage += 7) {
            if (p_.empty()) throw Endommage{};
            const auto o = static_cast<unsigned char>(p_.front());
            p_.remove_prefix(1);
            v |= std::uint64_t{o & 0x7Fu} << decalage;
            if ((o & 0x80) == 0) {
                if (v > 0xFFFFFFFFu) throw Endommage{};
                return static_cast<std::uint32_t>(v);
            }
        }
        throw Endommage{};
    }
    bool fini() const { return p_.empty(); }

private:
    std::string_view p_;
};

// Rules: what to strip from a key's end, what to put in its place.
struct Regles {
    std::u16string unites;
    std::vector<std::uint32_t> debut{0};  // 2 per rule: strip then append, end to end
    std::size_t taille() const { return (debut.size() - 1) / 2; }
    std::u16string_view retrait(std::uint32_t r) const { return {unites.data() + debut[2 * r], debut[2 * r + 1] - debut[2 * r]}; }
    std::u16string_view ajout(std::uint32_t r) const {
        return {unites.data() + debut[2 * r + 1], debut[2 * r + 2] - debut[2 * r + 1]};
    }
};

// Endings read from the last letter: node 0 is the empty ending; each node's children are
// contiguous, in code unit order of their letter, and carry the rules of that ending, the rule
// seen for more forms first.
struct Trie {
    std::vector<char16_t> lettre;
    std::vector<std::uint32_t> premierEnfant;  // n + 1
    std::vector<std::uint32_t> premiereEntree;  // n + 1
    std::vector<std::uint32_t> regle, nombre;

    std::uint32_t enfant(std::uint32_t n, char16_t c) const {
        for (std::uint32_t e = premierEnfant[n]; e < premierEnfant[n + 1]; ++e)
            if (lettre[e] == c) return e;
        return 0;
    }
    // The node of each ending of `cle`, longest last (chemin[L] for the ending of L letters).
    void chemin(std::u16string_view cle, std::size_t max, std::vector<std::uint32_t>& sortie) const {
        sortie.assign(1, 0);
        if (lettre.empty()) return;
        std::uint32_t n = 0;
        for (std::size_t l = 1; l <= max && l <= cle.size(); ++l) {
            n = enfant(n, cle[cle.size() - l]);
            if (n == 0) break;
            sortie.push_back(n);
        }
    }
};

// Learns a table from distinct (form key, headword key) pairs, written "forme\tlemme", or
// "\x01forme\tlemme" for a form without its augment (its rules' appended parts begin with
// kSansAugment).
void apprendre(const std::unordered_set<std::u16string>& paires, std::size_t longueurMax, std::size_t minimum,
               Trie& trie, Regles& regles) {
    std::unordered_map<std::u16string, std::uint32_t> numero;
    std::vector<std::u16string> textes;  // "retrait\tajout"
    std::unordered_map<std::u16string, std::vector<std::pair<std::uint32_t, std::uint32_t>>> contextes;
    for (const std::u16string& paire : paires) {
        const std::size_t tab = paire.find(u'\t');
        const bool sansAug = paire[0] == kSansAugment;
        const std::u16string_view f = std::u16string_view(paire).substr(sansAug, tab - sansAug),
                                  l = std::u16string_view(paire).substr(tab + 1);
        std::size_t p = 0;
        while (p < f.size() && p < l.size() && f[p] == l[p]) ++p;
        std::u16string texte = std::u16string(f.substr(p)) + u'\t';
        if (sansAug) texte += kSansAugment;
        texte += l.substr(p);
        const auto [it, nouveau] = numero.try_emplace(texte, static_cast<std::uint32_t>(textes.size()));
        if (nouveau) textes.push_back(texte);
        const std::uint32_t regle = it->second;  // clang 14 captures no structured binding
        for (std::size_t n = std::max<std::size_t>(f.size() - p, 1); n <= longueurMax && n <= f.size(); ++n) {
            auto& v = contextes[std::u16string(f.substr(f.size() - n))];
            auto e = std::find_if(v.begin(), v.end(), [&](const auto& x) { return x.first == regle; });
            if (e == v.end())
                v.push_back({regle, 1});
            else
                ++e->second;
        }
    }
    for (auto it = contextes.begin(); it != contextes.end();) {
        auto& v = it->second;
        std::erase_if(v, [&](const auto& x) { return x.second < minimum; });
        std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
        if (v.size() > kReglesParContexte) v.resize(kReglesParContexte);
        it = v.empty() ? contextes.erase(it) : std::next(it);
    }
    // An ending whose rules, in order and without ties, begin its shorter ending's list decides
    // as that shorter ending would: it is left out.
    std::vector<std::u16string> inutiles;
    for (const auto& [c, v] : contextes) {
        if (c.size() < 2) continue;
        const auto parent = contextes.find(c.substr(1));
        if (parent == contextes.end() || parent->second.size() < v.size()) continue;
        bool prefixe = true;
        for (std::size_t i = 0; i < v.size() && prefixe; ++i)
            prefixe = v[i].first == parent->second[i].first && (i == 0 || v[i].second < v[i - 1].second);
        if (prefixe) inutiles.push_back(c);
    }
    for (const std::u16string& c : inutiles) contextes.erase(c);

    // Rules numbered by use, the commonest first (small numbers pack best).
    std::vector<std::uint64_t> usage(textes.size(), 0);
    for (const auto& [c, v] : contextes)
        for (const auto& [r, n] : v) usage[r] += n;
    std::vector<std::uint32_t> ordre;
    for (std::uint32_t r = 0; r < textes.size(); ++r)
        if (usage[r] > 0) ordre.push_back(r);
    std::sort(ordre.begin(), ordre.end(), [&](std::uint32_t a, std::uint32_t b) {
        return usage[a] != usage[b] ? usage[a] > usage[b] : textes[a] < textes[b];
    });
    std::vector<std::uint32_t> nouveauNumero(textes.size(), 0);
    regles = {};
    for (std::uint32_t i = 0; i < ordre.size(); ++i) {
        nouveauNumero[ordre[i]] = i;
        const std::u16string& t = textes[ordre[i]];
        const std::size_t tab = t.find(u'\t');
        regles.unites.append(t, 0, tab);
        regles.debut.push_back(static_cast<std::uint32_t>(regles.unites.size()));
        regles.unites.append(t, tab + 1);
        regles.debut.push_back(static_cast<std::uint32_t>(regles.unites.size()));
    }

    // The trie, built with maps, then laid out breadth first.
    struct Noeud {
        std::map<char16_t, std::uint32_t> enfants;
        const std::vector<std::pair<std::uint32_t, std::uint32_t>>* entrees = nullptr;
    };
    std::vector<Noeud> noeuds(1);
    for (const auto& [c, v] : contextes) {
        std::uint32_t n = 0;
        for (std::size_t i = c.size(); i-- > 0;) {
            const auto [it, nouveau] = noeuds[n].enfants.try_emplace(c[i], static_cast<std::uint32_t>(noeuds.size()));
            if (nouveau) noeuds.emplace_back();
            n = it->second;
        }
        noeuds[n].entrees = &v;
    }
    trie = {};
    std::deque<std::pair<std::uint32_t, char16_t>> file{{0, 0}};
    while (!file.empty()) {
        const auto [n, c] = file.front();
        file.pop_front();
        trie.lettre.push_back(c);
        trie.premierEnfant.push_back(static_cast<std::uint32_t>(trie.lettre.size() + file.size()));
        trie.premiereEntree.push_back(static_cast<std::uint32_t>(trie.regle.size()));
        if (noeuds[n].entrees)
            for (const auto& [r, nb] : *noeuds[n].entrees) {
                trie.regle.push_back(nouveauNumero[r]);
                trie.nombre.push_back(nb);
            }
        for (const auto& [lettre, enfant] : noeuds[n].enfants) file.push_back({enfant, lettre});
    }
    trie.premierEnfant.push_back(static_cast<std::uint32_t>(trie.lettre.size()));
    trie.premiereEntree.push_back(static_cast<std::uint32_t>(trie.regle.size()));
}

// Columns of a rule table and of a trie.
void ecrireRegles(const Regles& r, std::string* col) {
    for (std::size_t i = 0; i + 1 < r.debut.size(); ++i) ecrireVarint(col[0], r.debut[i + 1] - r.debut[i]);
    for (char16_t u : r.unites) ecrireVarint(col[1], u);
}

void ecrireTrie(const Trie& t, std::string* col) {
    for (std::size_t n = 0; n < t.lettre.size(); ++n) {
        if (n > 0) ecrireVarint(col[0], t.lettre[n]);
        ecrireVarint(col[1], t.premierEnfant[n + 1] - t.premierEnfant[n]);
        ecrireVarint(col[2], t.premiereEntree[n + 1] - t.premiereEntree[n]);
    }
    for (std::size_t e = 0; e < t.regle.size(); ++e) {
        ecrireVarint(col[3], t.regle[e]);
        ecrireVarint(col[4], t.nombre[e]);
    }
}

void lireRegles(std::uint32_t nbRegles, const std::string_view* col, Regles& r) {
    Lecteur longueurs(col[0]), unites(col[1]);
    if (nbRegles > col[0].size()) throw Endommage{};
    r.debut.assign(1, 0);
    r.debut.reserve(2 * std::size_t{nbRegles} + 1);
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < 2 * std::size_t{nbRegles}; ++i) {
        total += longueurs.lire();
        if (total > col[1].size()) throw Endommage{};
        r.debut.push_back(static_cast<std::uint32_t>(total));
    }
    r.unites.resize(static_cast<std::size_t>(total));
    for (char16_t& u : r.unites) {
        const std::uint32_t v = unites.lire();
        if (v > 0xFFFF) throw Endommage{};
        u = static_cast<char16_t>(v);
    }
    if (!longueurs.fini() || !unites.fini()) throw Endommage{};
}

void lireTrie(std::uint32_t nbNoeuds, std::uint32_t nbRegles, const std::string_view* col, Trie& t) {
    if (nbNoeuds == 0 || nbNoeuds > col[1].size()) throw Endommage{};
    Lecteur lettres(col[0]), enfants(col[1]), entrees(col[2]), regles(col[3]), nombres(col[4]);
    t.lettre.resize(nbNoeuds);
    t.premierEnfant.resize(std::size_t{nbNoeuds} + 1);
    t.premiereEntree.resize(std::size_t{nbNoeuds} + 1);
    std::uint64_t enfant = 1, entree = 0;
    for (std::uint32_t n = 0; n < nbNoeuds; ++n) {
        if (n > 0) {
            const std::uint32_t c = lettres.lire();
            if (c > 0xFFFF) throw Endommage{};
            t.lettre[n] = static_cast<char16_t>(c);
        }
        t.premierEnfant[n] = static_cast<std::uint32_t>(enfant);
        t.premiereEntree[n] = static_cast<std::uint32_t>(entree);
        const std::uint32_t k = enfants.lire();
        // Children come after their parent (breadth first), so no walk can loop.
        if (k > 0 && t.premierEnfant[n] <= n) throw Endommage{};
        enfant += k;
        entree += entrees.lire();
        if (enfant > nbNoeuds || entree > col[3].size()) throw Endommage{};
    }
    if (enfant != nbNoeuds) throw Endommage{};
    t.premierEnfant[nbNoeuds] = static_cast<std::uint32_t>(enfant);
    t.premiereEntree[nbNoeuds] = static_cast<std::uint32_t>(entree);
    t.regle.resize(static_cast<std::size_t>(entree));
    t.nombre.resize(static_cast<std::size_t>(entree));
    for (std::size_t e = 0; e < entree; ++e) {
        t.regle[e] = regles.lire();
        if (t.regle[e] >= nbRegles) throw Endommage{};
        t.nombre[e] = nombres.lire();
    }
    for (const Lecteur* l : {&lettres, &enfants, &entrees, &regles, &nombres})
        if (!l->fini()) throw Endommage{};
}

enum : std::size_t { kColReglesNues = 0, kColTrieNu = 2, kColReglesAccents = 7, kColTrieAccents = 9, kColIndex = 14, kNbColonnes = 15 };
enum : std::size_t { kMag, kVer, kNbReglesNues, kNbNoeudsNus, kNbReglesAccents, kNbNoeudsAccents, kNbLemmesIndex, kColonnes, kNbEntete = kColonnes + kNbColonnes };

bool majusculeInitiale(std::u16string_view s) {
    if (s.empty()) return false;
    std::size_t i = 0;
    return EstCapitaleUnicode(PointSuivant(s, i));
}

std::u16string avecMajuscule(std::u16string_view s) {
    std::u16string r;
    if (s.empty()) return r;
    std::size_t i = 0;
    AjouterPointUtf16(r, MajusculeUnicode(PointSuivant(s, i)));
    r.append(s.substr(i));
    return NfcDe(r);
}

// Appends the rule's text: "terminaison -ους → -ος (57 formes)".
void ajouterRegle(std::u16string& s, std::u16string_view retrait, std::u16string_view ajout, std::uint32_t nombre) {
    char chiffres[16];
    std::size_t n = 0;
    do chiffres[n++] = static_cast<char>('0' + nombre % 10);
    while ((nombre /= 10) != 0);
    s += u"terminaison -";
    s += retrait;
    s += u" → -";
    s += ajout;
    s += u" (";
    while (n > 0) s.push_back(static_cast<char16_t>(chiffres[--n]));
    s += u" formes)";
}

// Whether the bare key of `texte` is `cle`, without making it.
bool cleNueEgale(std::u16string_view texte, std::u16string_view cle) {
    const TableNue& t = tableNue();
    std::size_t i = 0;
    for (char16_t u : texte) {
        const char16_t l = t.lettre[u];
        if (l == kMarque) continue;
        if (l == 0 || i == cle.size() || cle[i] != l) return false;
        ++i;
    }
    return i == cle.size();
}

// A key's hash, another one for its name's place in the index.
std::uint32_t poursuivreHachage(std::uint32_t h, std::u16string_view suite) {
    for (char16_t u : suite) h = (h ^ u) * 16777619u;
    return h;
}
std::uint32_t hacher(std::u16string_view cle, bool nom) {
    return poursuivreHachage(nom ? 2166136261u ^ 0x5bd1e995u : 2166136261u, cle);
}

// The lexicon's headwords by bare key, the commonest of each (the lowest rank): open
// addressing, rank + 1 in each slot (0: empty), checked against the headword itself at each
// look-up, so that an index made for another lexicon can only miss.
struct IndexLemmes {
    std::vector<std::uint32_t> cases;
    std::uint32_t nbLemmes = 0;
    // Each slot again, with a print of its headword's bare key (0: none, always compared), made
    // at the first guess: most look-ups of a guess miss, and the print settles a miss in the slot's
    // own cache line, without reading the headword from the lexicon. Made for one lexicon:
    // another is looked up without them.
    struct Marquee {
        std::uint32_t rang;  // as in `cases`
        std::uint32_t empreinte;
    };
    mutable std::vector<Marquee> marquees;
    // The hashes (hacher, lower-case) of every start of those keys, open addressing, 0 empty:
    // a candidate whose stem is no headword key's start needs no look-up.
    mutable std::vector<std::uint32_t> debuts;
    // Set once the prints are whole (release): a thread that reads it (acquire) sees them.
    mutable std::atomic<const Lexique*> marquesDe{nullptr};
    mutable std::once_flag marquesFaites;
    // Making the prints costs about what a few thousand guesses save: a text with fewer
    // guesses than this never pays for them.
    static constexpr std::uint32_t kDevinettesAvantMarques = 16384;
    mutable std::atomic<std::uint32_t> devinettes{0};

    static std::uint32_t empreinte(std::uint32_t hachage) {
        const std::uint32_t e = hachage * 0x9E3779B1u;
        return e == 0 ? 1 : e;
    }
    void marquer(const Lexique& lexique) const {
        if (devinettes.load(std::memory_order_relaxed) < kDevinettesAvantMarques) {
            devinettes.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        std::call_once(marquesFaites, [&] { marquerPour(lexique); });
    }
    bool marquesPour(const Lexique& lexique) const { return marquesDe.load(std::memory_order_acquire) == &lexique; }
    void marquerPour(const Lexique& lexique) const {
        marquees.assign(cases.size(), Marquee{0, 0});
        std::u16string cle;
        std::vector<std::uint32_t> hachages;
        for (std::size_t c = 0; c < cases.size(); ++c) {
            const std::uint32_t r = cases[c];
            marquees[c].rang = r;
            if (r == 0 || r > lexique.nbLemmes()) continue;
            cle = CleNue(lexique.lemmeDeRang(r - 1));
            // A headword with no bare key (a unit that is no Greek letter) keeps 0.
            if (cle.empty()) continue;
            marquees[c].empreinte = empreinte(hacher(cle, false));
            std::uint32_t h = hacher({}, false);
            for (char16_t u : cle) hachages.push_back(h = poursuivreHachage(h, {&u, 1}));
        }
        std::sort(hachages.begin(), hachages.end());
        hachages.erase(std::unique(hachages.begin(), hachages.end()), hachages.end());
        std::size_t taille = 1024;
        while (taille < 2 * hachages.size()) taille *= 2;
        debuts.assign(taille, 0);
        for (const std::uint32_t h : hachages) {
            std::size_t k = (h | 1) & (taille - 1);
            while (debuts[k] != 0 && debuts[k] != (h | 1)) k = (k + 1) & (taille - 1);
            debuts[k] = h | 1;
        }
        marquesDe.store(&lexique, std::memory_order_release);
    }
    // Whether some headword key may start with the letters of this hash (always when the prints
    // were made for another lexicon).
    bool peutCommencer(std::uint32_t h, const Lexique& lexique) const {
        if (!marquesPour(lexique)) return true;
        const std::size_t masque = debuts.size() - 1;
        for (std::size_t k = (h | 1) & masque;; k = (k + 1) & masque) {
            if (debuts[k] == (h | 1)) return true;
            if (debuts[k] == 0) return false;
        }
    }
    // Asks for the slot a look-up of this hash starts at.
    void precharger(std::uint32_t place, const Lexique& lexique) const {
        if (marquesPour(lexique)) __builtin_prefetch(&marquees[place & (marquees.size() - 1)]);
    }

    // Each bare key's lower-case headword, or its capitalised one when it has none; and, at a
    // second place, the capitalised one of a key that has both (a name: Δῆμος beside δῆμος).
    // Headwords in capitals (letters, numerals: Α, ΗΞ) are no guess.
    void construire(const Lexique& lexique) {
        nbLemmes = static_cast<std::uint32_t>(lexique.nbLemmes());
        // The keys of lower-case headwords: a name whose key has none needs no second place.
        std::unordered_set<std::u16string> minuscules;
        std::vector<std::u16string> cles(nbLemmes);
        std::size_t nbNoms = 0;
        for (const bool capitale : {false, true})
            for (std::uint32_t r = 0; r < nbLemmes; ++r) {
                const std::u16string_view lemme = lexique.lemmeDeRang(r);
                if (majusculeInitiale(lemme) != capitale || (capitale && enCapitales(lemme))) continue;
                cles[r] = CleNue(lemme);
                if (!capitale)
                    minuscules.insert(cles[r]);
                else
                    nbNoms += minuscules.count(cles[r]);
            }
        std::size_t taille = 1024;
        while (taille < (nbLemmes + nbNoms) + (nbLemmes + nbNoms) / 2) taille *= 2;
        cases.assign(taille, 0);
        auto placer = [&](std::uint32_t r, std::u16string_view cle, bool nom) {
            for (std::size_t c = hacher(cle, nom) & (taille - 1);; c = (c + 1) & (taille - 1)) {
                if (cases[c] == 0) {
                    cases[c] = r + 1;
                    return;
                }
                if (convient(lexique.lemmeDeRang(cases[c] - 1), cle, nom)) return;
            }
        };
        // Capitalised headwords second: a key's first place goes to a lower-case one if any.
        for (const bool capitale : {false, true})
            for (std::uint32_t r = 0; r < nbLemmes; ++r) {
                const std::u16string& cle = cles[r];
                if (cle.empty() || majusculeInitiale(lexique.lemmeDeRang(r)) != capitale) continue;
                placer(r, cle, false);
                if (capitale && minuscules.count(cle)) placer(r, cle, true);
            }
    }
    // The rank of the headword for the bare key `cle` (a capitalised one when `nom`), or -1.
    std::int64_t chercher(std::u16string_view cle, const Lexique& lexique, bool nom) const {
        const std::uint32_t h = hacher(cle, false);
        return chercherHache(
            nom ? hacher(cle, true) : h, empreinte(h), [&] { return cle; }, lexique, nom);
    }
    // The same from the key's hashes (`place` the one for `nom`, `e` the print of its hash for a
    // lower-case headword); `cle()` spells the key, only when a print matches.
    template <class Cle>
    std::int64_t chercherHache(std::uint32_t place, std::uint32_t e, Cle cle, const Lexique& lexique, bool nom) const {
        const std::size_t masque = cases.size() - 1;
        if (marquesPour(lexique)) {
            for (std::size_t c = place & masque, n = 0; n < cases.size(); c = (c + 1) & masque, ++n) {
                const Marquee m = marquees[c];
                if (m.rang == 0) return -1;
                if (m.empreinte != 0 && m.empreinte != e) continue;
                if (m.rang <= lexique.nbLemmes() && convient(lexique.lemmeDeRang(m.rang - 1), cle(), nom))
                    return m.rang - 1;
            }
            return -1;
        }
        for (std::size_t c = place & masque, n = 0; n < cases.size(); c = (c + 1) & masque, ++n) {
            const std::uint32_t r = cases[c];
            if (r == 0) return -1;
            if (r <= lexique.nbLemmes() && convient(lexique.lemmeDeRang(r - 1), cle(), nom)) return r - 1;
        }
        return -1;
    }
    static bool convient(std::u16string_view lemme, std::u16string_view cle, bool nom) {
        return cleNueEgale(lemme, cle) && (!nom || majusculeInitiale(lemme));
    }
};

}  // namespace

std::u16string CleNue(std::u16string_view texte) {
    const TableNue& t = tableNue();
    std::u16string r;
    r.reserve(texte.size());
    for (char16_t u : texte) {
        const char16_t l = t.lettre[u];
        if (l == kMarque) continue;
        if (l == 0) return {};
        r.push_back(l);
    }
    return r;
}

struct Devineur::Donnees {
    Regles reglesNues, reglesAccents;
    Trie nu, accents;
    // The lexicon's headwords by bare key: made with the tables for the shipped lexicon, or at
    // the first guess when the tables were made for another one.
    IndexLemmes index;
    mutable std::once_flag indexFait;
    mutable IndexLemmes indexTardif;
};

Devineur::Devineur() : d_(std::make_unique<Donnees>()) {}
Devineur::~Devineur() = default;
Devineur::Devineur(Devineur&&) noexcept = default;
Devineur& Devineur::operator=(Devineur&&) noexcept = default;

std::size_t Devineur::nbRegles() const { return d_->reglesNues.taille() + d_->reglesAccents.taille(); }
std::size_t Devineur::nbContextes() const { return d_->nu.lettre.size() + d_->accents.lettre.size(); }

Devineur Devineur::Construire(const std::vector<LigneSource>& lignes, const Lexique* lexique) {
    std::unordered_set<std::u16string> nues, accents;
    for (const LigneSource& l : lignes) {
        const std::u16string forme = NfcDe(l.forme), lemme = NfcDe(l.lemme);
        const std::u16string fk = CleNue(forme), lk = CleNue(lemme);
        // Rows with anything but Greek letters teach nothing (numeral signs, Latin letters).
        if (fk.empty() || lk.empty()) continue;
        nues.insert(fk + u'\t' + lk);
        // A form whose headword shares more of its start once the augment is gone teaches the
        // last resort a rule for forms without augment (ἔλυσεν, λύω: -υσεν → -ύω).
        const std::u16string fa = CleAccents(forme), la = CleAccents(lemme);
        const std::u16string sans = sansAugmentSyllabique(fa);
        if (!sans.empty() && prefixeCommun(sans, la) > prefixeCommun(fa, la))
            accents.insert(kSansAugment + sans + u'\t' + la);
        else
            accents.insert(fa + u'\t' + la);
    }
    Devineur d;
    apprendre(nues, kLongueurNue, kMinimumNu, d.d_->nu, d.d_->reglesNues);
    apprendre(accents, kLongueurAccents, kMinimumAccents, d.d_->accents, d.d_->reglesAccents);
    if (lexique) d.d_->index.construire(*lexique);
    return d;
}

Devinette Devineur::deviner(std::u16string_view forme, const Lexique& lexique) const {
    Devinette resultat;
    deviner(forme, lexique, resultat);
    return resultat;
}

void Devineur::deviner(std::u16string_view forme, const Lexique& lexique, Devinette& resultat) const {
    resultat.lemme.clear();
    resultat.regle.clear();
    resultat.etape = EtapeDevinette::Aucune;
    const Donnees& d = *d_;
    const IndexLemmes* index = &d.index;
    if (d.index.cases.empty() || d.index.nbLemmes != lexique.nbLemmes()) {
        std::call_once(d.indexFait, [&] { d.indexTardif.construire(lexique); });
        index = &d.indexTardif;
    }
    const std::u16string f = NfcDe(forme);
    if (nbLettres(f) < kLettresMinimum) return;
    const bool majuscule = majusculeInitiale(f);

    // Bare keys: the longest ending that builds a known headword wins; at each length the form's
    // own key first, then its keys without augment (on held-out forms, 0.1-0.2 point better than
    // letting a key without augment win a tie on the number of forms).
    if (const std::u16string cle = CleNue(f); !cle.empty() && !d.nu.lettre.empty()) {
        // Kept by each thread from one guess to the next: a guess allocates nothing here.
        struct Brouillon {
            std::vector<std::u16string> cles;
            std::vector<std::vector<std::uint32_t>> chemins;
            std::vector<std::vector<std::uint32_t>> hachages;  // of each key's first letters
            std::vector<std::size_t> debutMax;
            std::u16string candidat;
        };
        PELVARO_PAR_FIL Brouillon b;
        std::vector<std::u16string> variantes = sansAugment(cle);
        const std::size_t nbCles = 1 + variantes.size();
        if (b.cles.size() < nbCles) {
            b.cles.resize(nbCles);
            b.chemins.resize(nbCles);
            b.hachages.resize(nbCles);
            b.debutMax.resize(nbCles);
        }
        b.cles[0] = cle;
        for (std::size_t v = 1; v < nbCles; ++v) b.cles[v].swap(variantes[v - 1]);
        const auto& cles = b.cles;
        auto& chemins = b.chemins;
        std::size_t profondeur = 0;
        for (std::size_t v = 0; v < nbCles; ++v) {
            d.nu.chemin(cles[v], kLongueurNue, chemins[v]);
            profondeur = std::max(profondeur, chemins[v].size() - 1);
            // The hash of each start of the key, for the look-ups of a lower-case headword.
            std::vector<std::uint32_t>& h = b.hachages[v];
            h.resize(cles[v].size() + 1);
            h[0] = hacher({}, false);
            for (std::size_t i = 0; i < cles[v].size(); ++i) h[i + 1] = poursuivreHachage(h[i], {&cles[v][i], 1});
        }
        index->marquer(lexique);
        // The longest start of each key that may begin a headword key: a longer stem builds none.
        for (std::size_t v = 0; v < nbCles; ++v) {
            std::size_t m = 0;
            while (m < cles[v].size() && index->peutCommencer(b.hachages[v][m + 1], lexique)) ++m;
            b.debutMax[v] = m;
        }
        std::u16string& candidat = b.candidat;
        for (std::size_t l = profondeur; l >= 1; --l) {
            std::uint32_t meilleurNombre = 0, meilleurRang = 0, meilleureRegle = 0;
            std::size_t meilleureCle = nbCles;
            // The slots this length may look at, asked for all at once.
            for (std::size_t v = 0; v < nbCles; ++v) {
                if (chemins[v].size() <= l) continue;
                const std::uint32_t n = chemins[v][l];
                for (std::uint32_t e = d.nu.premiereEntree[n]; e < d.nu.premiereEntree[n + 1]; ++e) {
                    const std::uint32_t r = d.nu.regle[e];
                    const std::size_t retrait = d.reglesNues.retrait(r).size();
                    if (retrait > cles[v].size() || cles[v].size() - retrait > b.debutMax[v]) continue;
                    index->precharger(poursuivreHachage(b.hachages[v][cles[v].size() - retrait], d.reglesNues.ajout(r)),
                                      lexique);
                }
            }
            for (std::size_t v = 0; v < nbCles; ++v) {
                if (v > 0 && meilleureCle == 0) break;
                if (chemins[v].size() <= l) continue;
                const std::uint32_t n = chemins[v][l];
                for (std::uint32_t e = d.nu.premiereEntree[n]; e < d.nu.premiereEntree[n + 1]; ++e) {
                    const std::uint32_t nombre = d.nu.nombre[e];
                    if (nombre < meilleurNombre) break;
                    const std::uint32_t r = d.nu.regle[e];
                    const std::u16string_view retrait = d.reglesNues.retrait(r);
                    if (retrait.size() > cles[v].size()) continue;
                    if (cles[v].size() - retrait.size() > b.debutMax[v]) continue;  // builds no headword key
                    const std::u16string_view tige =
                        std::u16string_view(cles[v]).substr(0, cles[v].size() - retrait.size());
                    const std::u16string_view ajout = d.reglesNues.ajout(r);
                    // The candidate is spelled only when a look-up needs its letters.
                    bool epele = false;
                    auto epeler = [&]() -> std::u16string_view {
                        if (!epele) {
                            candidat.assign(tige);
                            candidat += ajout;
                            epele = true;
                        }
                        return candidat;
                    };
                    const std::uint32_t h = poursuivreHachage(b.hachages[v][tige.size()], ajout);
                    // A capitalised form takes a name the lexicon has, else the lower-case
                    // headword as it is (on held-out forms, 83.1 % right against 82.5 % with
                    // the lower-case one first).
                    std::int64_t rang = majuscule ? index->chercher(epeler(), lexique, true) : -1;
                    if (rang < 0) rang = index->chercherHache(h, IndexLemmes::empreinte(h), epeler, lexique, false);
                    if (rang < 0) continue;
                    if (meilleureCle == nbCles || nombre > meilleurNombre || rang < meilleurRang) {
                        meilleurNombre = nombre;
                        meilleurRang = static_cast<std::uint32_t>(rang);
                        meilleureRegle = r;
                        meilleureCle = v;
                    }
                }
            }
            if (meilleureCle == nbCles) continue;
            // The headword as the lexicon writes it, whatever the form's case.
            resultat.lemme = lexique.lemmeDeRang(meilleurRang);
            resultat.etape = meilleureCle == 0 ? EtapeDevinette::Terminaison : EtapeDevinette::Augment;
            if (meilleureCle > 0) {
                resultat.regle += u"sans augment (";
                resultat.regle += cles[meilleureCle];
                resultat.regle += u"), ";
            }
            ajouterRegle(resultat.regle, d.reglesNues.retrait(meilleureRegle), d.reglesNues.ajout(meilleureRegle),
                         meilleurNombre);
            return;
        }
    }

    // Last resort: the accent-kept key's longest ending with a rule, the rule seen most; a rule
    // learnt on forms without augment applies to the form without its own.
    const std::u16string cle = CleAccents(f), sans = sansAugmentSyllabique(cle);
    PELVARO_PAR_FIL std::vector<std::uint32_t> chemin;
    d.accents.chemin(cle, kLongueurAccents, chemin);
    for (std::size_t l = chemin.size() - 1; l >= 1; --l) {
        const std::uint32_t n = chemin[l];
        for (std::uint32_t e = d.accents.premiereEntree[n]; e < d.accents.premiereEntree[n + 1]; ++e) {
            const std::uint32_t r = d.accents.regle[e];
            const std::u16string_view retrait = d.reglesAccents.retrait(r);
            std::u16string_view ajout = d.reglesAccents.ajout(r);
            const bool sansAug = !ajout.empty() && ajout[0] == kSansAugment;
            const std::u16string& base = sansAug ? sans : cle;
            if (retrait.size() >= base.size()) continue;
            if (sansAug) ajout.remove_prefix(1);
            std::u16string lemme =
                unSeulAccent(std::u16string_view(base).substr(0, base.size() - retrait.size()), ajout);
            if (majuscule)
                resultat.lemme = avecMajuscule(lemme);
            else
                resultat.lemme.swap(lemme);
            resultat.etape = EtapeDevinette::DernierRecours;
            resultat.regle += u"dernier recours, ";
            if (sansAug) {
                resultat.regle += u"sans augment (";
                resultat.regle += sans;
                resultat.regle += u"), ";
            }
            ajouterRegle(resultat.regle, retrait, ajout, d.accents.nombre[e]);
            return;
        }
    }
}

std::string SerialiserDevineur(const Devineur& devineur, bool compresser) {
    const Devineur::Donnees& d = *devineur.d_;
    std::string col[kNbColonnes];
    ecrireRegles(d.reglesNues, col + kColReglesNues);
    ecrireTrie(d.nu, col + kColTrieNu);
    ecrireRegles(d.reglesAccents, col + kColReglesAccents);
    ecrireTrie(d.accents, col + kColTrieAccents);
    col[kColIndex].assign(reinterpret_cast<const char*>(d.index.cases.data()), d.index.cases.size() * 4);
    std::uint32_t entete[kNbEntete] = {};
    entete[kNbLemmesIndex] = d.index.nbLemmes;
    entete[kMag] = kMagique;
    entete[kVer] = kVersion;
    entete[kNbReglesNues] = static_cast<std::uint32_t>(d.reglesNues.taille());
    entete[kNbNoeudsNus] = static_cast<std::uint32_t>(d.nu.lettre.size());
    entete[kNbReglesAccents] = static_cast<std::uint32_t>(d.reglesAccents.taille());
    entete[kNbNoeudsAccents] = static_cast<std::uint32_t>(d.accents.lettre.size());
    for (std::size_t c = 0; c < kNbColonnes; ++c) entete[kColonnes + c] = static_cast<std::uint32_t>(col[c].size());
    std::string octets(reinterpret_cast<const char*>(entete), sizeof entete);
    for (const std::string& c : col) octets += c;
    if (!compresser) return octets;
    std::string sortie(ZSTD_compressBound(octets.size()), '\0');
    const std::size_t n = ZSTD_compress(sortie.data(), sortie.size(), octets.data(), octets.size(), 19);
    if (ZSTD_isError(n)) throw std::bad_alloc();
    sortie.resize(n);
    return sortie;
}

void EnregistrerDevineur(const Devineur& devineur, const std::string& chemin, bool compresser) {
    const std::string octets = SerialiserDevineur(devineur, compresser);
    RemplacerFichier(chemin, [&](SortieOctets& sortie) { sortie.ecrire(octets); });
}

Devineur Devineur::DepuisOctets(std::string_view compresses, const std::string& nom) {
    Devineur dev;
    Donnees& d = *dev.d_;
    try {
        // The rules as written (zstd), or unpacked (the browser build, which has no zstd).
        std::string clair;
        std::string_view octets = compresses;
        if (compresses.size() >= 4 && std::memcmp(compresses.data(), "\x28\xB5\x2F\xFD", 4) == 0) {
            const unsigned long long taille = ZSTD_getFrameContentSize(compresses.data(), compresses.size());
            if (taille == ZSTD_CONTENTSIZE_ERROR || taille == ZSTD_CONTENTSIZE_UNKNOWN || taille > (1u << 28)) throw Endommage{};
            clair.assign(static_cast<std::size_t>(taille), '\0');
            const std::size_t n = ZSTD_decompress(clair.data(), clair.size(), compresses.data(), compresses.size());
            if (ZSTD_isError(n) || n != taille) throw Endommage{};
            octets = clair;
        }
        std::uint32_t e[kNbEntete];
        if (octets.size() < sizeof e) throw Endommage{};
        std::memcpy(e, octets.data(), sizeof e);
        if (e[kMag] != kMagique || e[kVer] != kVersion) throw Endommage{};
        octets.remove_prefix(sizeof e);
        std::string_view col[kNbColonnes];
        for (std::size_t c = 0; c < kNbColonnes; ++c) {
            if (e[kColonnes + c] > octets.size()) throw Endommage{};
            col[c] = octets.substr(0, e[kColonnes + c]);
            octets.remove_prefix(e[kColonnes + c]);
        }
        if (!octets.empty()) throw Endommage{};
        lireRegles(e[kNbReglesNues], col + kColReglesNues, d.reglesNues);
        lireTrie(e[kNbNoeudsNus], e[kNbReglesNues], col + kColTrieNu, d.nu);
        lireRegles(e[kNbReglesAccents], col + kColReglesAccents, d.reglesAccents);
        lireTrie(e[kNbNoeudsAccents], e[kNbReglesAccents], col + kColTrieAccents, d.accents);
        // The index: a power of two of slots, or none.
        const std::size_t cases = col[kColIndex].size() / 4;
        if (col[kColIndex].size() % 4 != 0 || (cases & (cases - 1)) != 0) throw Endommage{};
        d.index.cases.resize(cases);
        if (cases > 0) std::memcpy(d.index.cases.data(), col[kColIndex].data(), col[kColIndex].size());
        d.index.nbLemmes = e[kNbLemmesIndex];
    } catch (const Endommage&) {
        LeverErreurFichier(kLecture, nom, "ce ne sont pas les règles du devineur de Pelvaro, ou elles sont endommagées");
    }
    return dev;
}

namespace {
// The whole file by blocks: an istreambuf_iterator goes byte by byte.
std::string lireTout(std::ifstream& f) {
    std::string octets;
    char bloc[1 << 16];
    while (f.read(bloc, sizeof bloc) || f.gcount() > 0) octets.append(bloc, static_cast<std::size_t>(f.gcount()));
    return octets;
}
}  // namespace

// A regular file only, its mark and size checked before the rest is read (the tables are small:
// read, never mapped, see fichier_donnees.h).
Devineur Devineur::Charger(const std::string& chemin) {
    const FichierDonnees fichier(chemin, kLecture);
    std::uint32_t debut[2] = {};
    const std::size_t lus = fichier.lire(0, reinterpret_cast<char*>(debut), sizeof debut);
    const bool zstd = lus >= 4 && std::memcmp(debut, "\x28\xB5\x2F\xFD", 4) == 0;
    const bool clair = lus == sizeof debut && debut[kMag] == kMagique && debut[kVer] == kVersion;
    if ((!zstd && !clair) || fichier.taille() > (std::uint64_t{1} << 28))
        LeverErreurFichier(kLecture, chemin, "ce ne sont pas les règles du devineur de Pelvaro, ou elles sont endommagées");
    std::string octets(static_cast<std::size_t>(fichier.taille()), '\0');
    fichier.lireTout(0, octets.data(), octets.size());
    return DepuisOctets(octets, chemin);
}

std::string LireSourceLexique(const std::string& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    if (!f) LeverErreurFichier("Impossible de lire la source du lexique", chemin, "le fichier ne peut pas être ouvert");
    std::string octets = lireTout(f);
    if (octets.size() < 4 || octets.compare(0, 4, "\x28\xB5\x2F\xFD") != 0) return octets;
    const unsigned long long taille = ZSTD_getFrameContentSize(octets.data(), octets.size());
    if (taille == ZSTD_CONTENTSIZE_ERROR || taille == ZSTD_CONTENTSIZE_UNKNOWN)
        LeverErreurFichier("Impossible de lire la source du lexique", chemin, "taille inconnue dans l'en-tête zstd");
    std::string clair(static_cast<std::size_t>(taille), '\0');
    const std::size_t n = ZSTD_decompress(clair.data(), clair.size(), octets.data(), octets.size());
    if (ZSTD_isError(n) || n != taille)
        LeverErreurFichier("Impossible de lire la source du lexique", chemin, "archive zstd endommagée");
    return clair;
}

void ChargerCompagnons(Lexique& lexique, const std::string& cheminLexique) {
    std::error_code ec;
    if (const std::string d = CheminDevineur(cheminLexique); std::filesystem::exists(d, ec))
        lexique.definirDevineur(std::make_shared<const Devineur>(Devineur::Charger(d)));
    if (const std::string r = CheminRegroupements(cheminLexique); std::filesystem::exists(r, ec)) {
        { const FichierDonnees ordinaire(r, "Regroupements"); }  // a named pipe there would block the read
        lexique.definirRegroupements(std::make_shared<const Regroupements>(Regroupements::Lire(r)));
    }
}

std::string CheminDevineur(const std::string& cheminLexique) {
    return (std::filesystem::path(cheminLexique).parent_path() / "devineur.bin").string();
}

std::string CheminRegroupements(const std::string& cheminLexique) {
    return (std::filesystem::path(cheminLexique).parent_path() / "regroupements.tsv").string();
}

}  // namespace pelvaro
