/*
 * Escapes text for outputs in two forms. File names are raw bytes, decoded as strict UTF-8 so that
 * each invalid byte can be shown as \xHH. Text fields are UTF-16 and are checked first by
 * TexteAEchapper, so most of them are copied unchanged. Both paths share the same byte and
 * code-point escape writers, which fill either string type through ajouterAscii.
 */
#include "fichiers/echappement.h"

namespace pelvaro {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool estControleUnicode(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

template <class Chaine>
void ajouterAscii(Chaine& s, std::string_view texte) {
    for (char c : texte) s.push_back(static_cast<typename Chaine::value_type>(c));
}

// The escape of an ASCII control, or of one byte.
template <class Chaine>
void echapperOctet(Chaine& s, unsigned char o) {
    switch (o) {
    case '\t': ajouterAscii(s, "\\t"); return;
    case '\n': ajouterAscii(s, "\\n"); return;
    case '\r': ajouterAscii(s, "\\r"); return;
    default: {
        // Splits the byte into two hex digits: 0x1B gives kHex[1] and kHex[0xB], written as \x1B.
        const char e[] = {'\\', 'x', kHex[o >> 4], kHex[o & 0xF]};
        ajouterAscii(s, std::string_view(e, 4));
    }
    }
}

template <class Chaine>
void echapperPoint(Chaine& s, char32_t c) {
    const char e[] = {'\\', 'u', kHex[(c >> 12) & 0xF], kHex[(c >> 8) & 0xF], kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
    ajouterAscii(s, std::string_view(e, 6));
}

bool estControleAscii(char32_t c) { return c < 0x20 || c == 0x7F; }

// Length of the valid UTF-8 sequence at the start of `o` (1 to 4), and its code point; 0 when
// the first byte does not start one.
std::size_t sequenceUtf8(std::string_view o, char32_t& c) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(o[i]); };
    const unsigned char p = b(0);
    std::size_t n;
    char32_t min;
    if (p < 0x80) {
        c = p;
        return 1;
    } else if (p >= 0xC2 && p <= 0xDF) {
        n = 2, c = p & 0x1F, min = 0x80;
    } else if (p >= 0xE0 && p <= 0xEF) {
        n = 3, c = p & 0x0F, min = 0x800;
    } else if (p >= 0xF0 && p <= 0xF4) {
        n = 4, c = p & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Treats as invalid a sequence cut short by the end of the input, a byte that is not a
    // continuation byte, an overlong form (below min), a surrogate, or a value above U+10FFFF.
    if (o.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b(i) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string EchapperNom(std::string_view octets) {
    std::string s;
    s.reserve(octets.size());
    while (!octets.empty()) {
        char32_t c = 0;
        const std::size_t n = sequenceUtf8(octets, c);
        // An invalid sequence costs only its first byte: for C3 28, the C3 is written as \xC3 and
        // the next pass copies the parenthesis as it is.
        if (n == 0 || estControleAscii(c)) {
            echapperOctet(s, static_cast<unsigned char>(octets[0]));
            octets.remove_prefix(1);
            continue;
        }
        if (c == '\\')
            s += "\\\\";
        else if (estControleUnicode(c))
            echapperPoint(s, c);
        else
            s.append(octets.substr(0, n));
        octets.remove_prefix(n);
    }
    return s;
}

bool TexteAEchapper(std::u16string_view texte) {
    for (char16_t u : texte)
        if (estControleAscii(u) || estControleUnicode(u) || (u >= 0xD800 && u <= 0xDFFF)) return true;
    return false;
}

std::u16string EchapperTexte(std::u16string_view texte) {
    if (!TexteAEchapper(texte)) return std::u16string(texte);
    std::u16string s;
    s.reserve(texte.size() + 8);
    for (std::size_t k = 0; k < texte.size(); ++k) {
        const char16_t u = texte[k];
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < texte.size() && texte[k + 1] >= 0xDC00 && texte[k + 1] <= 0xDFFF) {
            s.push_back(u);
            s.push_back(texte[++k]);
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            s.push_back(0xFFFD);
        } else if (estControleAscii(u)) {
            echapperOctet(s, static_cast<unsigned char>(u));
        } else if (estControleUnicode(u)) {
            echapperPoint(s, u);
        } else {
            s.push_back(u);
        }
    }
    return s;
}

}  // namespace pelvaro
