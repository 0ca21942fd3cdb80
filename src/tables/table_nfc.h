// Canonical composition (NFC) of the runs that the composition of letters examines, from a table
// generated from ICU (tools/generer_table_nfc.cpp), for builds without ICU (WebAssembly).
#pragma once

#include <string>
#include <string_view>

namespace pelvaro {

// `run` is one unit followed by combining marks of U+0300..U+036F. Puts its NFC form in `sortie`
// when that form can begin with a letter of the table; otherwise puts the run itself there.
// Test test_table_nfc checks it against ICU on every base with every mark, and on longer runs.
void NormaliserRunNfc(std::u16string_view run, std::u16string& sortie);
// Its NFD form, where its units decompose to a letter of the table or are marks of that block
// (others are left as they are), marks in canonical order.
void DecomposerRunNfd(std::u16string_view run, std::u16string& sortie);

}  // namespace pelvaro
