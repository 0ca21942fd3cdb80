// Reading a shipped data file (the lexicon, the guesser's tables) into the program's own memory.
//
// Copied, never mapped: the lexicon's bounds are checked once, at load, and its lookups trust
// them afterwards; a mapped file that another program cuts shorter (the pages past its new end
// fault, SIGBUS) or rewrites in place would change under those checks. A copy costs a few
// milliseconds of the load and no more memory than the mapping did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pelvaro {

class FichierDonnees {
public:
    // Opens without waiting (a named pipe would block the open) and refuses what is not a
    // regular file; `contexte` begins the messages ("Impossible de lire le lexique"). Throws
    // ErreurFichier.
    FichierDonnees(const std::string& chemin, const char* contexte);
    ~FichierDonnees();
    FichierDonnees(const FichierDonnees&) = delete;
    FichierDonnees& operator=(const FichierDonnees&) = delete;

    // The size when opened.
    std::uint64_t taille() const { return taille_; }
    // Reads up to `n` bytes from byte `position`; fewer only at the file's end.
    std::size_t lire(std::uint64_t position, char* dest, std::size_t n) const;
    // Reads `n` bytes from byte `position`, or throws (the file was cut shorter since it was
    // opened: "le fichier a été raccourci pendant sa lecture").
    void lireTout(std::uint64_t position, char* dest, std::size_t n) const;

private:
    int fd_ = -1;
    std::uint64_t taille_ = 0;
    const std::string& chemin_;
    const char* contexte_;
};

// `taille` bytes of the program's own, not zero-filled (every byte is about to be written),
// released with the last copy of the pointer.
std::shared_ptr<char> BlocDonnees(std::size_t taille);

}  // namespace pelvaro
