/*
 * Case maps and letter classes come from binary searches over sorted generated tables. Greek NFD
 * and NFC cut the text into runs of one unit plus the U+0300..U+036F marks after it, normalise
 * each run through the NFC table's functions and join the results. Code points above U+FFFF map to
 * themselves and count as no letter. The UTF-16 helpers step over and append code points.
 */
#include "tables/proprietes_unicode.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "tables/table_nfc.h"

namespace pelvaro {
namespace {

struct Correspondance {
    char16_t unite, image;
};
struct Plage {
    char16_t debut, fin;
};

#include "tables/proprietes_unicode.inc"

// kMinuscules and kMajuscules must be sorted by unite for lower_bound; a unit absent from the
// table maps to itself.
template <std::size_t N>
char32_t image(const Correspondance (&table)[N], char32_t c) {
    if (c > 0xFFFF) return c;
    const auto* p = std::lower_bound(std::begin(table), std::end(table), c,
                                     [](const Correspondance& x, char32_t v) { return x.unite < v; });
    return p != std::end(table) && p->unite == c ? p->image : c;
}

// The ranges must be sorted and disjoint: lower_bound finds the first range ending at or after c,
// and c lies inside only if that range also starts at or before it.
template <std::size_t N>
bool dans(const Plage (&plages)[N], char32_t c) {
    if (c > 0xFFFF) return false;
    const auto* p = std::lower_bound(std::begin(plages), std::end(plages), c,
                                     [](const Plage& x, char32_t v) { return x.fin < v; });
    return p != std::end(plages) && p->debut <= c;
}

bool estMarque(char16_t u) { return u >= 0x0300 && u <= 0x036F; }

// Calls f on each run of the text: one unit and the marks of U+0300..U+036F after it.
template <class F>
void parRuns(std::u16string_view texte, F f) {
    // A mark at the very start of the text begins a run of its own, and the marks that follow join
    // it.
    for (std::size_t i = 0; i < texte.size();) {
        std::size_t fin = i + 1;
        while (fin < texte.size() && estMarque(texte[fin])) ++fin;
        f(texte.substr(i, fin - i));
        i = fin;
    }
}

}  // namespace

char32_t MinusculeUnicode(char32_t c) { return image(kMinuscules, c); }
char32_t MajusculeUnicode(char32_t c) { return image(kMajuscules, c); }
bool EstLettreUnicode(char32_t c) { return dans(kLettres, c); }
bool EstCapitaleUnicode(char32_t c) { return dans(kCapitales, c); }

std::u16string NfdGrec(std::u16string_view texte) {
    std::u16string r, run;
    r.reserve(texte.size() + 4);
    parRuns(texte, [&](std::u16string_view u) {
        DecomposerRunNfd(u, run);
        r += run;
    });
    return r;
}

std::u16string NfcGrec(std::u16string_view texte) {
    std::u16string r, run;
    r.reserve(texte.size());
    parRuns(texte, [&](std::u16string_view u) {
        NormaliserRunNfc(u, run);
        r += run;
    });
    return r;
}

char32_t PointSuivant(std::u16string_view texte, std::size_t& i) {
    // Requires i < texte.size(); a high surrogate not followed by a low one comes back alone.
    const char16_t u = texte[i++];
    // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u < 0xDC00 && i < texte.size() && texte[i] >= 0xDC00 && texte[i] < 0xE000)
        return 0x10000 + ((char32_t{u} - 0xD800) << 10) + (texte[i++] - 0xDC00);
    return u;
}

char32_t PointPrecedent(std::u16string_view texte, std::size_t& i) {
    // Requires i > 0; a low surrogate joins the unit before it only when that unit is a high
    // surrogate.
    const char16_t u = texte[--i];
    if (u >= 0xDC00 && u < 0xE000 && i > 0 && texte[i - 1] >= 0xD800 && texte[i - 1] < 0xDC00) {
        --i;
        return 0x10000 + ((char32_t{texte[i]} - 0xD800) << 10) + (u - 0xDC00);
    }
    return u;
}

void AjouterPointUtf16(std::u16string& s, char32_t c) {
    if (c <= 0xFFFF) {
        s.push_back(static_cast<char16_t>(c));
    } else {
        // 0xD7C0 is 0xD800 minus (0x10000 >> 10), which folds in the subtraction of 0x10000:
        // 0x1F600 gives 0xD7C0 + 0x7D = 0xD83D, then 0xDC00 + 0x200 = 0xDE00.
        s.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
        s.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

}  // namespace pelvaro
