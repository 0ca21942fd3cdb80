// How pelvaro-liste stops early: a status and the French message for standard error.
#pragma once

#include <string>

namespace pelvaro {

// Ends the run with this status; an empty message ends it quietly. Status 2 is a usage error.
struct Arret {
    int code;
    std::string message;
};

[[noreturn]] inline void erreurUtilisation(const std::string& message) {
    throw Arret{2, "erreur d'utilisation : " + message};
}

}  // namespace pelvaro
