#include "lexique/normalisation.h"

#ifndef PELVARO_SANS_ICU
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#endif

#include "analysis/chargement.h"
#include "fichiers/utf8.h"
#include "tables/proprietes_unicode.h"

// Per-thread scratch; the browser build has one thread and no thread-local storage.
#ifdef __EMSCRIPTEN__
#define PELVARO_PAR_FIL static
#else
#define PELVARO_PAR_FIL thread_local
#endif

namespace pelvaro {
namespace {

#ifdef PELVARO_SANS_ICU
// Builds without ICU (WebAssembly): the tables generated from it, checked against it; the
// lexicon's spellings are Greek.
std::u16string nfcDe(std::u16string_view texte) { return NfcGrec(texte); }
std::u16string nfdDe(std::u16string_view texte) { return NfdGrec(texte); }
char32_t minuscule(char32_t c) { return MinusculeUnicode(c); }
bool estLettre(char32_t c) { return EstLettreUnicode(c); }
#else
const icu::Normalizer2& nfc() {
    UErrorCode e = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(e);
    return *n;
}

const icu::Normalizer2& nfd() {
    UErrorCode e = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFDInstance(e);
    return *n;
}

icu::UnicodeString versIcu(std::u16string_view s) {
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()));
}

std::u16string depuisIcu(const icu::UnicodeString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<std::size_t>(s.length()));
}

std::u16string normaliser(const icu::Normalizer2& n, std::u16string_view texte) {
    UErrorCode e = U_ZERO_ERROR;
    const icu::UnicodeString source = versIcu(texte);
    if (n.isNormalized(source, e) && U_SUCCESS(e)) return std::u16string(texte);
    e = U_ZERO_ERROR;
    const icu::UnicodeString r = n.normalize(source, e);
    return U_SUCCESS(e) ? depuisIcu(r) : std::u16string(texte);
}

std::u16string nfcDe(std::u16string_view texte) { return normaliser(nfc(), texte); }
std::u16string nfdDe(std::u16string_view texte) { return normaliser(nfd(), texte); }
char32_t minuscule(char32_t c) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))); }
bool estLettre(char32_t c) { return u_isalpha(static_cast<UChar32>(c)) != 0; }

// Units below U+2000 that NFC keeps whatever stands beside them (quick check yes, combining
// class 0): a text made of these alone is in NFC. Greek, precomposed, is nearly all of them.
class UnitesStablesNfc {
public:
    UnitesStablesNfc() {
        for (UChar32 c = 0; c < kFin; ++c)
            if (u_getIntPropertyValue(c, UCHAR_NFC_QUICK_CHECK) == UNORM_YES && u_getCombiningClass(c) == 0)
                bits_[c / 64] |= std::uint64_t{1} << (c % 64);
    }
    bool contient(char16_t u) const { return u < kFin && (bits_[u / 64] >> (u % 64) & 1) != 0; }

private:
    static constexpr char16_t kFin = 0x2000;
    std::uint64_t bits_[kFin / 64] = {};
};

bool stableNfc(std::u16string_view texte) {
    static const UnitesStablesNfc stables;
    for (char16_t u : texte)
        if (!stables.contient(u)) return false;
    return true;
}
#endif

// CleAccents, without the memory of the last key.
std::u16string cleAccents(std::u16string_view texte) {
    std::u16string bas;
    bas.reserve(texte.size());
    for (std::size_t i = 0; i < texte.size();) {
        const std::size_t debut = i;
        const char32_t c = PointSuivant(texte, i);
        // Final sigma: a Σ that ends the word after another letter.
        if (c == 0x03A3 && i == texte.size() && debut > 0) {
            std::size_t j = debut;
            if (estLettre(PointPrecedent(texte, j))) {
                bas.push_back(u'ς');
                continue;
            }
        }
        AjouterPointUtf16(bas, minuscule(c));
    }
    std::u16string d = nfdDe(bas);
    std::size_t nbAccents = 0, dernier = std::u16string::npos;
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (d[i] == 0x0300) d[i] = 0x0301;
        if (d[i] == 0x0301 || d[i] == 0x0342) {
            ++nbAccents;
            dernier = i;
        }
    }
    if (nbAccents >= 2 && d[dernier] == 0x0301) d.erase(dernier, 1);
    return nfcDe(d);
}

}  // namespace

std::u16string NfcDe(std::u16string_view texte) {
    // Most forms are plain precomposed letters below the first unit ICU could change.
    bool simple = true;
    for (char16_t u : texte) simple = simple && u < 0x0300;
#ifndef PELVARO_SANS_ICU
    // Or precomposed Greek, which need not go through ICU either.
    if (!simple) simple = stableNfc(texte);
#endif
    return simple ? std::u16string(texte) : nfcDe(texte);
}

std::u16string PremiereMinuscule(std::u16string_view texte) {
    std::u16string r;
    if (texte.empty()) return r;
    std::size_t i = 0;
    AjouterPointUtf16(r, minuscule(PointSuivant(texte, i)));
    r.append(texte.substr(i));
    return r;
}

std::u16string CleAccents(std::u16string_view texte) {
    // A form the lexicon lacks asks for its key twice in a row, for the lexicon's step and for
    // the guesser's last resort: each thread keeps its last one.
    PELVARO_PAR_FIL std::u16string derniereSource, derniereCle;
    PELVARO_PAR_FIL bool dejaFaite = false;
    if (dejaFaite && texte == derniereSource) return derniereCle;
    std::u16string cle = cleAccents(texte);
    derniereSource.assign(texte);
    derniereCle = cle;
    dejaFaite = true;
    return cle;
}

bool PorteAccent(std::u16string_view texte) {
    for (char16_t u : nfdDe(texte))
        if (u == 0x0300 || u == 0x0301 || u == 0x0342) return true;
    return false;
}

char16_t DerniereLettreNue(std::u16string_view texte) {
    if (texte.empty()) return 0;
    std::size_t i = texte.size();
    const char32_t c = PointPrecedent(texte, i);
    if (!estLettre(c)) return 0;
    std::u16string s;
    AjouterPointUtf16(s, c);
    const std::u16string d = nfdDe(s);
    if (d.empty()) return 0;
    std::size_t j = 0;
    const char32_t base = minuscule(PointSuivant(d, j));
    return base <= 0xFFFF ? static_cast<char16_t>(base) : 0;
}

std::u16string Utf16De(std::string_view utf8) {
    std::u16string r;
    DecoderUtf8(utf8, r, false);
    return r;
}

std::u16string_view RognerEspaces(std::u16string_view s) {
    const auto espace = [](char16_t u) { return u == u' ' || u == u'\t' || u == u'\r' || u == 0xA0 || u == 0xFEFF; };
    while (!s.empty() && espace(s.front())) s.remove_prefix(1);
    while (!s.empty() && espace(s.back())) s.remove_suffix(1);
    return s;
}

std::string Utf8De(std::u16string_view utf16) {
    std::string s;
    s.reserve(utf16.size() * 2);
    AjouterUtf8De(s, utf16);
    return s;
}

void AjouterUtf8De(std::string& s, std::u16string_view utf16) {
    for (std::size_t i = 0; i < utf16.size();) {
        char32_t c = utf16[i];
        if (c < 0xD800 || c >= 0xE000) {
            ++i;  // most units are a code point of their own: no call to pair them
        } else {
            c = PointSuivant(utf16, i);
            if (c < 0x10000) c = 0xFFFD;  // a surrogate alone
        }
        AjouterUtf8(s, c);
    }
}

}  // namespace pelvaro
