// Failures of file input and output, with a French message meant for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace pelvaro {

class ErreurFichier : public std::runtime_error {
public:
    // message: the whole sentence shown to the user; it names the path and the reason.
    ErreurFichier(std::string chemin, const std::string& message)
        : std::runtime_error(message), chemin_(std::move(chemin)) {}

    const std::string& chemin() const noexcept { return chemin_; }

private:
    std::string chemin_;
};

// How a text is named in messages: "-" (standard input) has no path of its own.
inline std::string NomTexte(const std::string& chemin) { return chemin == "-" ? "entrée standard" : chemin; }

// A French reason for an errno value ("le fichier n'existe pas", "accès refusé", ...).
std::string RaisonSysteme(int numeroErreur);

// "<action> « <chemin> » : <raison>." thrown as ErreurFichier.
[[noreturn]] void LeverErreurFichier(const std::string& action, const std::string& chemin, const std::string& raison);

}  // namespace pelvaro
