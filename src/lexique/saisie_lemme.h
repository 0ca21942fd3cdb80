// A headword as a user types it in a correction: Greek, or Latin letters read as Beta Code
// (`ei)=pon` for εἶπον), as the search patterns read them.
#pragma once

#include <string>
#include <string_view>

namespace pelvaro {

struct SaisieLemme {
    std::u16string lemme;   // in Greek, composed; empty for an empty answer
    bool betaCode = false;  // Latin letters were read as Beta Code: show the Greek before keeping it
    std::string refus;      // French reason when the answer is neither Greek nor Beta Code
};

// Reads `saisie` (spaces around it left aside). Beta Code codes that are not understood, and any
// character that is not Greek once the Beta Code is read (digits, punctuation, other scripts,
// controls), refuse the answer.
SaisieLemme LireSaisieLemme(std::u16string_view saisie);

}  // namespace pelvaro
