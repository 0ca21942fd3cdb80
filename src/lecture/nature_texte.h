// Whether what was read is a text at all: nothing (an empty file), or a binary file (a program,
// an image, an archive) read as if it were text, which gives forms that mean nothing. Only the
// first units of a text are looked at, so the cost does not grow with it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelvaro {

inline constexpr const char* kRaisonAucuneForme = "aucune forme grecque";
inline constexpr const char* kRaisonVide = "ce fichier est vide";
inline constexpr const char* kRaisonBinaire = "ce fichier semble binaire, pas un texte";

class NatureTexte {
public:
    // Units looked at, from the text's start.
    static constexpr std::size_t Echantillon = std::size_t{1} << 16;

    // The units as read, in order, in as many calls as the slices.
    void voir(std::u16string_view unites);
    bool vide() const { return vues_ == 0; }
    // Units no text holds (controls but white space, lone surrogates, noncharacters) make 1 %
    // or more of those looked at, and more than a stray few.
    bool binaire() const;

private:
    std::size_t vues_ = 0;
    std::size_t suspectes_ = 0;
    bool hautSeul_ = false;  // the last unit seen is a high surrogate, its pair still to come
};

// The warning on what was read as a whole: empty, binary (whatever forms it gave), or without
// any Greek form; nothing for a text.
std::optional<std::string> RaisonNature(const NatureTexte& nature, bool formesTrouvees);

}  // namespace pelvaro
