// Reading a text file into UTF-16 units.
#pragma once

#include <string>
#include <string_view>

namespace pelvaro {

// Reads the whole file and returns its text as UTF-16 units:
//   FF FE     UTF-16 little-endian after the mark (an odd last byte is dropped);
//   FE FF     UTF-16 big-endian after the mark;
//   EF BB BF  UTF-8 after the mark, invalid sequences becoming U+FFFD;
//   no mark   UTF-8 when the whole content is strictly valid UTF-8 without NUL bytes,
//             otherwise UTF-16 little-endian from the first byte.
// Throws ErreurFichier (French message naming the path and the reason); never returns half a text.
std::u16string ChargerTexteUnicode(const std::string& chemin);

// Decodes UTF-8 into UTF-16. In strict mode it returns false at the first invalid sequence
// (overlong form, encoded surrogate, value above U+10FFFF, truncated sequence) or NUL byte.
// Otherwise each maximal invalid subsequence becomes one U+FFFD, and a byte that can start a
// valid character is never swallowed by the error before it.
bool DecoderUtf8(std::string_view octets, std::u16string& sortie, bool strict);

}  // namespace pelvaro
