#include "analysis/composition.h"

#ifndef PELVARO_SANS_ICU
#include <unicode/unorm2.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "tables/table_nfc.h"
#include "tables/tables_grecques.h"

namespace pelvaro {
namespace {

#if defined(__SSE2__)
// One bit per combining mark among 16 units: (u - 0x300) < 0x70 unsigned, as a signed compare
// of u + 0x7D00 with 0x8070.
inline unsigned marques16(const char16_t* p) noexcept {
    const __m128i decale = _mm_set1_epi16(0x7D00), limite = _mm_set1_epi16(static_cast<short>(0x8070));
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    const __m128i ma = _mm_cmplt_epi16(_mm_add_epi16(a, decale), limite);
    const __m128i mb = _mm_cmplt_epi16(_mm_add_epi16(b, decale), limite);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ma, mb)));
}
#endif

// Index of the first combining mark at or after `debut`, or the size of the text. Whole blocks
// go through a branchless test; with SSE2 the block's bits also give the mark's place, so a text
// with a mark every few hundred units (elisions) is not walked unit by unit.
std::size_t ChercherMarque(std::u16string_view texte, std::size_t debut) noexcept {
    const char16_t* p = texte.data();
    const std::size_t n = texte.size();
    std::size_t i = debut;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16)
        if (const unsigned m = marques16(p + i)) return i + static_cast<std::size_t>(std::countr_zero(m));
#else
    constexpr std::size_t kBloc = 32;
    for (; i + kBloc <= n; i += kBloc) {
        std::uint16_t trouve = 0;  // as wide as a unit, so that the OR stays in 16-bit lanes
        for (std::size_t k = 0; k < kBloc; ++k) trouve |= static_cast<std::uint16_t>(EstMarqueCombinante(p[i + k]));
        if (trouve) break;
    }
#endif
    for (; i < n; ++i) {
        if (EstMarqueCombinante(p[i])) return i;
    }
    return n;
}

#ifdef PELVARO_SANS_ICU
// Builds without ICU (WebAssembly) use the table generated from it, checked against it.
void Normaliser(std::u16string_view source, std::u16string& sortie) { NormaliserRunNfc(source, sortie); }
#else
const UNormalizer2* Nfc() {
    static const UNormalizer2* const nfc = [] {
        UErrorCode erreur = U_ZERO_ERROR;
        const UNormalizer2* n = unorm2_getNFCInstance(&erreur);
        if (erreur == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
        if (U_FAILURE(erreur))
            throw std::runtime_error(std::string("données Unicode indisponibles (") + u_errorName(erreur) + ")");
        return n;
    }();
    return nfc;
}

void Normaliser(std::u16string_view source, std::u16string& sortie) {
    sortie.resize(source.size() + 8);
    UErrorCode erreur = U_ZERO_ERROR;
    const auto longueur = static_cast<std::int32_t>(source.size());
    std::int32_t taille = unorm2_normalize(Nfc(), source.data(), longueur, sortie.data(),
                                           static_cast<std::int32_t>(sortie.size()), &erreur);
    if (erreur == U_BUFFER_OVERFLOW_ERROR) {
        sortie.resize(static_cast<std::size_t>(taille));
        erreur = U_ZERO_ERROR;
        taille = unorm2_normalize(Nfc(), source.data(), longueur, sortie.data(), taille, &erreur);
    }
    if (erreur == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
    if (U_FAILURE(erreur)) throw std::runtime_error(std::string("normalisation NFC : ") + u_errorName(erreur));
    sortie.resize(static_cast<std::size_t>(taille));
}
#endif

// α ε η ο υ ω in any form the table holds, by their sort codes.
bool EstVoyelleInitiale(char16_t unite) noexcept {
    const unsigned c = NumeroCode(unite);
    return (c >= 1 && c <= 9) || (c >= 13 && c <= 19) || (c >= 21 && c <= 29) || (c >= 45 && c <= 51) ||
           (c >= 56 && c <= 64) || (c >= 68 && c <= 76);
}

// The elision mark and the numeral sign: a run of U+0313/U+0343 that ends a word stays, unless
// it is the ι or υ of a diphthong opening the word (εἰ, οὐ).
bool EstApostrophe(std::u16string_view run, std::u16string_view avant, bool finDeMot) noexcept {
    if (!finDeMot) return false;
    for (std::size_t k = 1; k < run.size(); ++k) {
        if (run[k] != u'\u0313' && run[k] != u'\u0343') return false;
    }
    if (run[0] != u'ι' && run[0] != u'υ') return true;
    const std::size_t n = avant.size();
    const bool deuxiemeApresVoyelle =
        n >= 1 && EstVoyelleInitiale(avant[n - 1]) && (n == 1 || !EstLettre(avant[n - 2]));
    return !deuxiemeApresVoyelle;
}

// Whether the run (base and marks) is replaced; if so `nfc` holds its replacement. `avant` is
// the text already composed before the run, `finDeMot` whether no letter follows the run.
bool Remplacer(std::u16string_view run, std::u16string_view avant, bool finDeMot, std::u16string& nfc) {
    if (EstApostrophe(run, avant, finDeMot)) return false;
    // No letter takes more marks than this; past it the run stays as it is. Normalising a long
    // run costs time quadratic in its length (marks are reordered by their classes), so an
    // input of nothing but marks must not reach ICU.
    constexpr std::size_t kMarquesMaximum = 16;
    if (run.size() > 1 + kMarquesMaximum) return false;
    Normaliser(run, nfc);
    if (nfc.empty() || !EstLettre(nfc[0])) return false;
    if (!std::all_of(nfc.begin() + 1, nfc.end(), EstMarqueCombinante)) return false;
    return std::u16string_view(nfc) != run;
}

// Appends the composed text to another string.
class SortieCopie {
public:
    explicit SortieCopie(std::u16string& s) : s_(s) {}
    std::u16string_view deja() const { return s_; }
    void recopier(std::u16string_view texte, std::size_t debut, std::size_t fin) {
        s_.append(texte.data() + debut, fin - debut);
    }
    bool remplacer(std::u16string_view nfc, std::size_t) {
        s_.append(nfc);
        return true;
    }

private:
    std::u16string& s_;
};

// Writes the composed text over the text it reads, never past the reading point; refuses a
// replacement that would.
class SortieSurPlace {
public:
    explicit SortieSurPlace(char16_t* t) : t_(t) {}
    std::size_t ecrits() const { return ecrits_; }
    std::u16string_view deja() const { return {t_, ecrits_}; }
    void recopier(std::u16string_view, std::size_t debut, std::size_t fin) {
        if (ecrits_ != debut) std::memmove(t_ + ecrits_, t_ + debut, (fin - debut) * sizeof(char16_t));
        ecrits_ += fin - debut;
    }
    bool remplacer(std::u16string_view nfc, std::size_t finLue) {
        if (ecrits_ + nfc.size() > finLue) return false;
        std::memcpy(t_ + ecrits_, nfc.data(), nfc.size() * sizeof(char16_t));
        ecrits_ += nfc.size();
        return true;
    }

private:
    char16_t* t_;
    std::size_t ecrits_ = 0;
};

// Writes nothing and refuses every replacement: Composer then stops at the first run that changes.
class SortieEssai {
public:
    explicit SortieEssai(std::u16string_view t) : t_(t) {}
    std::u16string_view deja() const { return t_.substr(0, lu_); }
    void recopier(std::u16string_view, std::size_t, std::size_t fin) { lu_ = fin; }
    bool remplacer(std::u16string_view, std::size_t) { return false; }

private:
    std::u16string_view t_;
    std::size_t lu_ = 0;
};

// Composes texte[debut, end) into `sortie`. Returns the size of the text when done, or the
// start of the run whose replacement `sortie` refused (everything before it written).
template <class Sortie>
std::size_t Composer(std::u16string_view texte, std::size_t debut, Sortie& sortie) {
    const std::size_t n = texte.size();
    std::u16string nfc;
    std::size_t lu = debut;  // units before `lu` are written
    for (std::size_t marque = ChercherMarque(texte, debut); marque < n; marque = ChercherMarque(texte, lu)) {
        std::size_t fin = marque + 1;
        while (fin < n && EstMarqueCombinante(texte[fin])) ++fin;
        if (marque == 0) {  // marks opening the text have no base: separators as they are
            sortie.recopier(texte, lu, fin);
            lu = fin;
            continue;
        }
        const std::size_t base = marque - 1;  // a run never starts before `lu`: runs take all their marks
        sortie.recopier(texte, lu, base);
        const std::u16string_view run = texte.substr(base, fin - base);
        const bool finDeMot = fin == n || !EstLettre(texte[fin]);
        if (Remplacer(run, sortie.deja(), finDeMot, nfc)) {
            if (!sortie.remplacer(nfc, fin)) return base;
        } else {
            sortie.recopier(texte, base, fin);
        }
        lu = fin;
    }
    sortie.recopier(texte, lu, n);
    return n;
}

}  // namespace

bool ContientMarques(std::u16string_view texte) noexcept {
    return ChercherMarque(texte, 0) != texte.size();
}

bool CompositionChange(std::u16string_view texte) {
    if (!ContientMarques(texte)) return false;
    SortieEssai essai(texte);
    return Composer(texte, 0, essai) != texte.size();
}

std::u16string ComposerLettres(std::u16string_view texte) {
    if (!CompositionChange(texte)) return std::u16string(texte);
    std::u16string resultat;
    resultat.reserve(texte.size());
    SortieCopie sortie(resultat);
    Composer(texte, 0, sortie);
    return resultat;
}

std::u16string_view ComposerSurPlace(char16_t* unites, std::size_t taille, std::u16string& debordement) {
    const std::u16string_view texte(unites, taille);
    if (!ContientMarques(texte)) return texte;
    SortieSurPlace surPlace(unites);
    const std::size_t arret = Composer(texte, 0, surPlace);
    if (arret == taille) return {unites, surPlace.ecrits()};
    // A replacement longer than its run: go on in a copy from that run.
    debordement.reserve(taille + 16);
    debordement.assign(unites, surPlace.ecrits());
    SortieCopie copie(debordement);
    Composer(texte, arret, copie);
    return debordement;
}

void ComposerLettresSiBesoin(std::u16string& texte) {
    std::u16string debordement;
    const std::u16string_view compose = ComposerSurPlace(texte.data(), texte.size(), debordement);
    if (compose.data() == texte.data())
        texte.resize(compose.size());
    else
        texte = std::move(debordement);
}

}  // namespace pelvaro
