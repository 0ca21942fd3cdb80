/*
 * Converts Beta Code to Greek in place, inside the caller's buffer. Each Latin letter, with the
 * marks that follow it, is looked up in a table built once. A star-led capital is looked up the
 * same way, with its marks before or after the letter. Each table entry pairs a base letter with
 * one combination of marks, already composed by ICU's NFC normalizer, or by a generated table in
 * builds without ICU. Output never outgrows the units it replaces, so the writer stays behind the
 * reader. Codes that are not understood are copied unchanged and noted in a RapportBetaCode, which
 * also counts lines; RessembleBetaCode separately guesses whether unconverted text is Beta Code.
 */
#include "lecture/betacode.h"

#ifndef PELVARO_SANS_ICU
#include <unicode/unorm2.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "tables/table_nfc.h"
#include "tables/tables_grecques.h"

namespace pelvaro {
namespace {

// The Greek small letter each Latin letter stands for (0: none, as j and v).
constexpr char16_t kLettres[26] = {
    u'α', u'β', u'ξ', u'δ', u'ε', u'φ', u'γ', u'η', u'ι', 0,    u'κ', u'λ', u'μ',
    u'ν', u'ο', u'π', u'θ', u'ρ', u'σ', u'τ', u'υ', 0,    u'ω', u'χ', u'ψ', u'ζ',
};

// A letter's marks, one of each kind at most, as four small fields.
struct Signes {
    unsigned esprit = 0;    // 1 smooth, 2 rough
    unsigned trema = 0;     // 1 diaeresis
    unsigned accent = 0;    // 1 acute, 2 grave, 3 circumflex
    unsigned souscrit = 0;  // 1 iota subscript
    // A mixed-radix number from 0 to 47. For example, rough breathing with acute gives
    // ((2*2+0)*4+1)*2+0 = 34.
    unsigned index() const { return ((esprit * 2 + trema) * 4 + accent) * 2 + souscrit; }
    bool vide() const { return index() == 0; }
    // Adds the sign `c`; false when it is no sign, or one of its kind is already there.
    bool ajouter(char16_t c) {
        unsigned* champ = nullptr;
        unsigned valeur = 1;
        switch (c) {
            case u')': champ = &esprit; break;
            case u'(': champ = &esprit; valeur = 2; break;
            case u'+': champ = &trema; break;
            case u'/': champ = &accent; break;
            case u'\\': champ = &accent; valeur = 2; break;
            case u'=': champ = &accent; valeur = 3; break;
            case u'|': champ = &souscrit; break;
            default: return false;
        }
        // A repeated sign ends the run. In "a//" the second slash is left over and later reported
        // as a stray sign.
        if (*champ != 0) return false;
        *champ = valeur;
        return true;
    }
};
constexpr unsigned kCombinaisons = 3 * 2 * 4 * 2;

bool estSigne(char16_t c) {
    return c == u')' || c == u'(' || c == u'+' || c == u'/' || c == u'\\' || c == u'=' || c == u'|';
}

bool estLatine(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Signs that Beta Code uses for what this program does not convert.
bool estCodeInconnu(char16_t c) {
    switch (c) {
        case u'#': case u'%': case u'@': case u'$': case u'&': case u'{': case u'}':
        case u'<': case u'>': case u'^': case u'_': case u'~': case u'`':
            return true;
        default:
            return false;
    }
}

// A letter with its marks, composed: at most four units (the letter and three marks left over).
struct Compose {
    std::array<char16_t, 5> u{};
    std::uint8_t n = 0;
};

#ifndef PELVARO_SANS_ICU
const UNormalizer2* nfc() {
    UErrorCode erreur = U_ZERO_ERROR;
    const UNormalizer2* n = unorm2_getNFCInstance(&erreur);
    if (erreur == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
    if (U_FAILURE(erreur)) throw std::runtime_error(std::string("données Unicode indisponibles (") + u_errorName(erreur) + ")");
    return n;
}

#endif

Compose composer(char16_t lettre, unsigned index) {
    static constexpr char16_t kEsprits[] = {0, u'\u0313', u'\u0314'};
    static constexpr char16_t kAccents[] = {0, u'\u0301', u'\u0300', u'\u0342'};
    // This undoes Signes::index. For 34: souscrit 34%2=0, accent 17%4=1, trema 4%2=0, esprit
    // 34/16=2.
    const unsigned souscrit = index % 2, accent = index / 2 % 4, trema = index / 8 % 2, esprit = index / 16;
    // The order of Greek texts: breathing or diaeresis, then accent, then iota subscript.
    char16_t source[5] = {lettre};
    std::int32_t n = 1;
    if (esprit) source[n++] = kEsprits[esprit];
    if (trema) source[n++] = u'\u0308';
    if (accent) source[n++] = kAccents[accent];
    if (souscrit) source[n++] = u'\u0345';
    Compose c;
#ifdef PELVARO_SANS_ICU
    // Builds without ICU (WebAssembly): the table generated from it, as the composition of letters.
    std::u16string nfcRun;
    NormaliserRunNfc(std::u16string_view(source, static_cast<std::size_t>(n)), nfcRun);
    // Without ICU, a run longer than the five slots counts as a failure, just as ICU reports a
    // buffer that is too small.
    const bool echec = nfcRun.size() > c.u.size();
    const std::int32_t taille = static_cast<std::int32_t>(nfcRun.size());
    if (!echec) std::copy(nfcRun.begin(), nfcRun.end(), c.u.begin());
#else
    UErrorCode erreur = U_ZERO_ERROR;
    const std::int32_t taille = unorm2_normalize(nfc(), source, n, c.u.data(), static_cast<std::int32_t>(c.u.size()), &erreur);
    const bool echec = U_FAILURE(erreur);
#endif
    // The uncomposed sequence is kept when normalizing fails or would grow it. This preserves the
    // rule that a converted letter never takes more units than it had.
    if (echec || taille > n) {  // never longer than what it replaces
        for (std::int32_t k = 0; k < n; ++k) c.u[static_cast<std::size_t>(k)] = source[k];
        c.n = static_cast<std::uint8_t>(n);
    } else {
        c.n = static_cast<std::uint8_t>(taille);
    }
    return c;
}

// Every letter, small and capital (and the three sigmas), with every combination of marks.
struct TableComposee {
    static constexpr std::size_t kBases = 2 * 26 + 3;
    std::array<std::array<Compose, kCombinaisons>, kBases> t;
    TableComposee() {
        for (std::size_t b = 0; b < kBases; ++b) {
            const char16_t lettre = base(b);
            // The rows for j and v, in both cases, stay empty (n = 0). ConvertirBetaCode checks
            // kLettres before reading the table, so these rows are never used.
            for (unsigned i = 0; i < kCombinaisons; ++i) t[b][i] = lettre ? composer(lettre, i) : Compose{};
        }
    }
    // 0..25 small, 26..51 capital, 52..54 the sigmas σ ς ϲ.
    static char16_t base(std::size_t b) {
        if (b >= 52) return b == 52 ? u'σ' : b == 53 ? u'ς' : u'ϲ';
        const char16_t petite = kLettres[b % 26];
        if (!petite || b < 26) return petite;
        // For example, α (U+03B1) gives Α (U+0391), and σ (U+03C3) gives Σ (U+03A3).
        return petite == u'ς' ? u'Σ' : static_cast<char16_t>(petite - 0x20);  // capitals lie 0x20 below
    }
};

const TableComposee& table() {
    // The table is built on first use, and C++ makes that thread-safe. All 55 × 48 entries are
    // composed at this point.
    static const TableComposee t;
    return t;
}

// ORing with 0x20 folds an ASCII capital onto its small letter. The result only means something
// for Latin letters, so callers test estLatine first.
std::size_t indexLettre(char16_t c) { return static_cast<std::size_t>((c | 0x20) - u'a'); }

}  // namespace

char16_t GrecDuBetaCode(char16_t u) noexcept { return estLatine(u) ? kLettres[indexLettre(u)] : 0; }

void RapportBetaCode::noter(std::u16string_view code) {
    const bool tronque = code.size() > LongueurGardee;
    std::u16string cle(code.substr(0, LongueurGardee));
    // Without this marker, a 20-unit code cut to 16 would share a key with a code that is exactly
    // those 16 units.
    if (tronque) cle += u'\uFFFF';  // no Beta Code: a cut code is never taken for a short one
    const auto it = index_.find(cle);
    if (it == index_.end()) {
        // After CodesGardes distinct codes, a new code is only counted in autres_.
        if (inconnus_.size() >= CodesGardes) {
            ++autres_;
            return;
        }
        index_.emplace(std::move(cle), inconnus_.size());
        inconnus_.push_back({std::u16string(code.substr(0, LongueurGardee)), tronque, 1, {ligne}});
        return;
    }
    Inconnu& i = inconnus_[it->second];
    ++i.occurrences;
    // Lines only grow within a text, so comparing with the last recorded line is enough to skip
    // duplicates.
    if (i.lignes.size() < LignesGardees && i.lignes.back() != ligne) i.lignes.push_back(ligne);
}

std::string RapportBetaCode::texte() const {
    if (inconnus_.empty()) return {};
    constexpr std::size_t kMontres = 12;
    std::string s = inconnus_.size() > 1 ? "codes Beta Code inconnus, laissés tels quels : "
                                         : "code Beta Code inconnu, laissé tel quel : ";
    for (std::size_t k = 0; k < inconnus_.size() && k < kMontres; ++k) {
        const Inconnu& i = inconnus_[k];
        if (k > 0) s += ", ";
        s += "« ";
        for (char16_t c : i.code) s += static_cast<char>(c);  // codes are ASCII
        if (i.tronque) s += "…";
        s += " » (";
        // How often, when the lines shown do not say it.
        if (i.occurrences > i.lignes.size()) s += std::to_string(i.occurrences) + " fois, ";
        s += i.lignes.size() > 1 ? "lignes " : "ligne ";
        for (std::size_t l = 0; l < i.lignes.size(); ++l) s += (l ? ", " : "") + std::to_string(i.lignes[l]);
        if (i.occurrences > i.lignes.size()) s += "…";
        s += ")";
    }
    // When autres_ is non-zero, the number of other distinct codes is unknown, so only a lower
    // bound is given. That bound is the kept codes that were not shown, e.g. 1000 − 12 = 988.
    if (autres_ > 0)
        s += " et plus de " + std::to_string(inconnus_.size() - std::min(inconnus_.size(), kMontres)) + " autres";
    else if (inconnus_.size() > kMontres)
        s += " et " + std::to_string(inconnus_.size() - kMontres) + " autres";
    return s;
}

std::size_t ConvertirBetaCode(char16_t* u, std::size_t n, RapportBetaCode& rapport) {
    const TableComposee& t = table();
    // i reads and k writes, with k ≤ i throughout. Each branch writes at most the units it
    // consumes.
    std::size_t i = 0, k = 0;
    const auto copier = [&](std::size_t debut, std::size_t fin) {
        for (std::size_t j = debut; j < fin; ++j) u[k++] = u[j];
    };
    const auto ecrire = [&](const Compose& c) {
        for (std::size_t j = 0; j < c.n; ++j) u[k++] = c.u[j];
    };
    const auto signesApres = [&](std::size_t& j, Signes& s) {
        while (j < n && s.ajouter(u[j])) ++j;
    };
    while (i < n) {
        const char16_t c = u[i];
        if (c == u'\n') {
            ++rapport.ligne;
            u[k++] = c;
            ++i;
        } else if (estLatine(c)) {
            std::size_t j = i + 1;
            std::size_t b = indexLettre(c);
            // j and v have no Greek letter, so they are reported and copied as they are.
            if (!kLettres[b]) {
                rapport.noter({u + i, 1});
                u[k++] = c;
                ++i;
                continue;
            }
            if (kLettres[b] == u'σ') {
                // S1, S2 and S3 pick rows 52 to 54 (σ, ς, ϲ) and consume the digit.
                if (j < n && u[j] >= u'1' && u[j] <= u'3') {
                    b = 52 + static_cast<std::size_t>(u[j] - u'1');
                    ++j;
                } else if (j >= n || !(estLatine(u[j]) || u[j] == u'*' || estSigne(u[j]))) {
                    b = 53;
                }
            }
            Signes s;
            signesApres(j, s);
            const Compose& r = t.t[b][s.index()];
            i = j;
            ecrire(r);
        } else if (c == u'*') {
            std::size_t j = i + 1;
            Signes s;
            signesApres(j, s);
            // Marks placed between the star and the letter have already been gathered into s.
            if (j < n && estLatine(u[j]) && kLettres[indexLettre(u[j])]) {
                std::size_t b = 26 + indexLettre(u[j]);
                ++j;
                // The digit after a capital S is consumed, but the entry stays in row 26+18, so
                // the result is Σ.
                if (j < n && (u[j] == u'1' || u[j] == u'2' || u[j] == u'3') && kLettres[b - 26] == u'σ') ++j;
                // Reusing s means a mark of one kind given both before and after the letter is
                // taken only once. The second one is left to be reported as a stray sign.
                signesApres(j, s);  // some texts put them after the letter
                const Compose& r = t.t[b][s.index()];
                i = j;
                ecrire(r);
            } else {
                // A star with no convertible letter is reported together with any marks after it,
                // and then copied.
                rapport.noter({u + i, j - i});
                copier(i, j);
                i = j;
            }
        } else if (estSigne(c)) {
            std::size_t j = i + 1;
            while (j < n && estSigne(u[j])) ++j;
            rapport.noter({u + i, j - i});
            copier(i, j);
            i = j;
        } else if (estCodeInconnu(c)) {
            std::size_t j = i + 1;
            while (j < n && u[j] >= u'0' && u[j] <= u'9') ++j;
            rapport.noter({u + i, j - i});
            copier(i, j);
            i = j;
        } else {
            u[k++] = c == u'\'' ? u'\u1FBD' : c == u':' ? u'\u00B7' : c;
            ++i;
        }
    }
    return k;
}

std::u16string ConvertirBetaCode(std::u16string_view texte, RapportBetaCode* rapport) {
    std::u16string s(texte);
    RapportBetaCode local;
    // With no report given, a local one absorbs the notes and is then discarded. The string is cut
    // to the converted length.
    s.resize(ConvertirBetaCode(s.data(), s.size(), rapport ? *rapport : local));
    return s;
}

bool RessembleBetaCode(std::u16string_view texte) noexcept {
    std::size_t latins = 0, betas = 0;
    bool latin = false, beta = false;
    const auto finMot = [&] {
        latins += latin;
        betas += beta;
        latin = beta = false;
    };
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const char16_t c = texte[i];
        // Any unit that EstLettre accepts settles the answer at once.
        if (EstLettre(c)) return false;
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            finMot();
            continue;
        }
        if (estLatine(c)) {
            latin = true;
            // A vowel followed by a breathing, an accent or a diaeresis, or a star before a capital.
            const bool voyelle = std::u16string_view(u"aehiouwAEHIOUW").find(c) != std::u16string_view::npos;
            // A lone '|' after a vowel does not mark the word.
            if (voyelle && i + 1 < texte.size() && estSigne(texte[i + 1]) && texte[i + 1] != u'|') beta = true;
        } else if (c == u'*' && i + 1 < texte.size() && (estLatine(texte[i + 1]) || estSigne(texte[i + 1]))) {
            beta = true;
        }
    }
    finMot();
    // At least one marked word is needed, and at least one word in five must be marked. For
    // example, 10 Latin words with 2 marked gives 10 ≥ 10, which is true; with 1 marked the answer
    // is false.
    return betas > 0 && betas * 5 >= latins;
}

}  // namespace pelvaro
