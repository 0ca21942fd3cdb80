// What an output may not carry as it is: characters that would end a line or a field of a
// line-based record, or that a terminal would take as a command (colours, title, cursor), or
// that turn the text's direction. They are written as visible escapes:
//   \t \n \r     tab, line feed, carriage return
//   \xHH         any other ASCII control (00-1F, 7F), and in a name each byte that is not part
//                of valid UTF-8, so that the name of any file can be written
//   \uHHHH       the C1 controls U+0080-U+009F, the separators U+2028 U+2029, and the
//                direction controls U+202A-U+202E, U+2066-U+2069
//   \\           a backslash, in a name only (so that a name can be read back)
#pragma once

#include <string>
#include <string_view>

namespace pelvaro {

// A file name (bytes, UTF-8 expected), or a whole message naming files: valid UTF-8 without
// controls, backslashes doubled.
std::string EchapperNom(std::string_view octets);

// A text field of an output (UTF-16): the same escapes, backslashes kept as they are; a lone
// surrogate becomes U+FFFD.
std::u16string EchapperTexte(std::u16string_view texte);

// Whether EchapperTexte would change `texte` (the common case is no).
bool TexteAEchapper(std::u16string_view texte);

}  // namespace pelvaro
