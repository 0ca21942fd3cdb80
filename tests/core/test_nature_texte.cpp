// Telling an empty or a binary file from a text, on what was read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lecture/nature_texte.h"

using namespace pelvaro;

namespace {

// Bytes as the reader hands them over once it reads them as UTF-16 LE (an odd last byte dropped).
std::u16string commeUtf16(const std::string& octets) {
    std::u16string u;
    // The loop needs a whole byte pair, so an odd last byte is dropped; bytes 0x41 0x00 become
    // unit 0x0041, low byte first.
    for (std::size_t i = 0; i + 1 < octets.size(); i += 2)
        u += static_cast<char16_t>(static_cast<unsigned char>(octets[i]) | static_cast<unsigned char>(octets[i + 1])
                                                                               << 8);
    return u;
}

// Bytes that look random, as compressed data does (no NUL on purpose).
std::string melange(std::size_t n) {
    std::string s;
    // A xorshift generator from a fixed seed gives the same bytes on every run; the | 1 sets the
    // low bit, so no byte is zero.
    std::uint32_t x = 2463534242u;
    while (s.size() < n) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s += static_cast<char>((x & 0xFF) | 1);
    }
    return s;
}

std::string elf() {
    std::string s(
        "\x7F"
        "ELF\x02\x01\x01",
        7);
    // Zeros pad the first 64 bytes, so the UTF-16 reading holds many NUL units right after the
    // magic number.
    s += std::string(57, '\0');
    for (int i = 0; i < 40; ++i) s += std::string("\x40\x00\x00\x00\x00\x00\x00\x00\x38\x00\x0D\x00\x40\x00", 14);
    return s;
}

}  // namespace

TEST(NatureTexte, TellsEmptyAndBinaryFromText) {
    struct Cas {
        const char* nom;
        std::vector<std::u16string> tranches;
        bool vide, binaire;
    };
    const std::u16string grec = u"μῆνιν ἄειδε θεὰ Πηληϊάδεω Ἀχιλῆος\r\n\tοὐλομένην, ἣ μυρί᾽ Ἀχαιοῖς ἄλγε᾽ ἔθηκε\f";
    std::u16string long_;
    while (long_.size() < 3 * NatureTexte::Echantillon) long_ += grec;
    // Slices go in turn to one NatureTexte, so a surrogate pair cut between two slices must still
    // read as text.
    const std::vector<Cas> cas = {
        {"nothing", {}, true, false},
        {"empty slices", {u"", u""}, true, false},
        {"Greek", {grec}, false, false},
        {"a NUL and a DOS end mark", {grec + u'\0' + grec + u'\x1A'}, false, false},
        {"stray escapes in a text", {grec + u'\x1B' + grec + u'\x1B' + grec + u"\x1B\x7F" + grec}, false, false},
        {"a pair cut between two slices", {u"𐅃 λόγος \xD800", u"\xDC00 καὶ"}, false, false},
        {"an ELF read as UTF-16", {commeUtf16(elf())}, false, true},
        {"the ELF in slices", {commeUtf16(elf()).substr(0, 9), commeUtf16(elf()).substr(9)}, false, true},
        {"random bytes: lone surrogates", {commeUtf16(melange(20000))}, false, true},
        {"UTF-16 read as UTF-8: a NUL every other unit",
         {std::u16string(u"a\0b\0c\0d\0e\0f\0g\0h\0i\0", 18)},
         false,
         true},
        {"controls past the sample are not looked at", {long_, commeUtf16(elf())}, false, false},
    };
    for (const Cas& c : cas) {
        // A fresh NatureTexte for each case, since what one case saw would otherwise carry into
        // the next.
        NatureTexte n;
        for (const std::u16string& t : c.tranches) n.voir(t);
        EXPECT_EQ(n.vide(), c.vide) << c.nom;
        EXPECT_EQ(n.binaire(), c.binaire) << c.nom;
    }
}

TEST(NatureTexte, ReasonNamesWhatWasRead) {
    NatureTexte vide, binaire, texte;
    binaire.voir(commeUtf16(elf()));
    texte.voir(u"arma virumque cano");
    // Binary is reported whatever the second argument is; that argument only matters for a text,
    // where false gives the no-Greek-form reason and true gives none.
    EXPECT_EQ(RaisonNature(vide, false), std::optional<std::string>("ce fichier est vide"));
    EXPECT_EQ(RaisonNature(binaire, true), std::optional<std::string>("ce fichier semble binaire, pas un texte"));
    EXPECT_EQ(RaisonNature(binaire, false), std::optional<std::string>("ce fichier semble binaire, pas un texte"));
    EXPECT_EQ(RaisonNature(texte, false), std::optional<std::string>("aucune forme grecque"));
    EXPECT_EQ(RaisonNature(texte, true), std::nullopt);
}
