// Writes the text a TEI edition yields (the text as read), as UTF-8, so that the edition and its
// text can be timed against each other. Usage: pelvaro-bench-texte-tei EDITION.xml TEXTE.txt
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "lecture/chargement.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: pelvaro-bench-texte-tei EDITION.xml TEXTE.txt\n";
        return 2;
    }
    try {
        pelvaro::TexteCharge texte;
        pelvaro::ChargerTexteUnicode(argv[1], texte);
        std::string utf8;
        const std::u16string_view v = texte.vue();
        // Two bytes per unit is a first guess at the UTF-8 size; longer output just makes the
        // string grow.
        utf8.reserve(v.size() * 2);
        for (std::size_t i = 0; i < v.size(); ++i) {
            char32_t c = v[i];
            // A high surrogate with a unit after it is joined with that unit into one code point:
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < v.size()) c = 0x10000 + ((c - 0xD800) << 10) + (v[++i] - 0xDC00);
            // The code point's size picks one to four bytes; é (0xE9) takes the two-byte branch
            // and gives C3 A9.
            if (c < 0x80) {
                utf8 += static_cast<char>(c);
            } else if (c < 0x800) {
                utf8 += static_cast<char>(0xC0 | (c >> 6));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                utf8 += static_cast<char>(0xE0 | (c >> 12));
                utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                utf8 += static_cast<char>(0xF0 | (c >> 18));
                utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        // Binary mode writes the bytes as built, with no line-end translation.
        std::ofstream(argv[2], std::ios::binary).write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
