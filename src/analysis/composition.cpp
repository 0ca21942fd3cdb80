#include "analysis/composition.h"

#include <unicode/unorm2.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "tables/tables_grecques.h"

namespace pelvaro {
namespace {

// Index of the first combining mark at or after `debut`, or the size of the text. Whole blocks
// of fixed length go through a branchless loop that the compiler vectorises.
std::size_t ChercherMarque(std::u16string_view texte, std::size_t debut) noexcept {
    constexpr std::size_t kBloc = 32;
    const char16_t* p = texte.data();
    const std::size_t n = texte.size();
    std::size_t i = debut;
    for (; i + kBloc <= n; i += kBloc) {
        std::uint16_t trouve = 0;  // as wide as a unit, so that the OR stays in 16-bit lanes
        for (std::size_t k = 0; k < kBloc; ++k) trouve |= static_cast<std::uint16_t>(EstMarqueCombinante(p[i + k]));
        if (trouve) break;
    }
    for (; i < n; ++i) {
        if (EstMarqueCombinante(p[i])) return i;
    }
    return n;
}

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
    if (run.size() > INT_MAX / 4) return false;  // beyond ICU's lengths; no letter takes that many marks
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
    explicit SortieSurPlace(std::u16string& t) : t_(t) {}
    std::size_t ecrits() const { return ecrits_; }
    std::u16string_view deja() const { return {t_.data(), ecrits_}; }
    void recopier(std::u16string_view, std::size_t debut, std::size_t fin) {
        if (ecrits_ != debut) std::memmove(t_.data() + ecrits_, t_.data() + debut, (fin - debut) * sizeof(char16_t));
        ecrits_ += fin - debut;
    }
    bool remplacer(std::u16string_view nfc, std::size_t finLue) {
        if (ecrits_ + nfc.size() > finLue) return false;
        std::memcpy(t_.data() + ecrits_, nfc.data(), nfc.size() * sizeof(char16_t));
        ecrits_ += nfc.size();
        return true;
    }

private:
    std::u16string& t_;
    std::size_t ecrits_ = 0;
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

std::u16string ComposerLettres(std::u16string_view texte) {
    if (!ContientMarques(texte)) return std::u16string(texte);
    std::u16string resultat;
    resultat.reserve(texte.size());
    SortieCopie sortie(resultat);
    Composer(texte, 0, sortie);
    return resultat;
}

void ComposerLettresSiBesoin(std::u16string& texte) {
    if (!ContientMarques(texte)) return;
    SortieSurPlace surPlace(texte);
    const std::size_t arret = Composer(texte, 0, surPlace);
    if (arret == texte.size()) {
        texte.resize(surPlace.ecrits());
        return;
    }
    // A replacement longer than its run: go on in a copy from that run.
    std::u16string resultat;
    resultat.reserve(texte.size() + 16);
    resultat.assign(texte.data(), surPlace.ecrits());
    SortieCopie copie(resultat);
    Composer(texte, arret, copie);
    texte = std::move(resultat);
}

}  // namespace pelvaro
