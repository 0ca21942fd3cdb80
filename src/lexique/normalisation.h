// The spellings the lexicon is keyed by, in one place: the lexicon's generator, the lookup, the
// personal lexicon and the known words all go through these functions.
#pragma once

#include <string>
#include <string_view>

namespace pelvaro {

// Unicode NFC of a string (a text written with oxia letters or decomposed letters gives the
// lexicon's spelling). Returns the string unchanged when it is already NFC.
std::u16string NfcDe(std::u16string_view texte);

// The string with its first letter lower-cased by the Unicode mapping (only the first one).
std::u16string PremiereMinuscule(std::u16string_view texte);

// The accent key: lower case (a Σ ending the word after another letter becomes ς), grave
// accents written as acute, and, when two or more accents remain and the last is an acute, that
// last acute removed (the accent an enclitic throws back: ἄνθρωπός → ἄνθρωπος); in NFC.
std::u16string CleAccents(std::u16string_view texte);

// True when the string holds an acute, a grave or a circumflex accent (on any letter).
bool PorteAccent(std::u16string_view texte);

// The bare lower-case letter of the last unit (no diacritics), or 0 when it is not a letter.
char16_t DerniereLettreNue(std::u16string_view texte);

// Without the spaces, tabs, CR, no-break spaces and byte-order marks around it (the lines of
// the user's files).
std::u16string_view RognerEspaces(std::u16string_view s);

// The lines of a user's file: calls f(numero, ligne) for each line of the text that is neither empty nor a # comment.
template <class F>
void PourChaqueLigne(std::u16string_view texte, F f) {
    std::size_t numero = 0;
    while (!texte.empty()) {
        ++numero;
        const std::size_t fin = texte.find(u'\n');
        std::u16string_view ligne = texte.substr(0, fin);
        texte.remove_prefix(fin == std::u16string_view::npos ? texte.size() : fin + 1);
        if (!ligne.empty() && ligne.back() == u'\r') ligne.remove_suffix(1);
        const std::u16string_view rognee = RognerEspaces(ligne);
        if (rognee.empty() || rognee.front() == u'#') continue;
        f(numero, ligne);
    }
}

// The same strings from and to UTF-8 (the lexicon's sources and the command line's output).
std::u16string Utf16De(std::string_view utf8);
std::string Utf8De(std::u16string_view utf16);
// Appends `utf16` to `s` as UTF-8, a lone surrogate as U+FFFD (the lists written on the standard
// output, without a string per field).
void AjouterUtf8De(std::string& s, std::u16string_view utf16);

}  // namespace pelvaro
