// Reading a whole text file into UTF-16 units.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lecture/encodages.h"
#include "lecture/tranches.h"

namespace pelvaro {

// Storage for a loaded text, owned by the caller (a std::u16string, a QString, ...), so that
// the loader fills it in place without a second copy.
class DestinationTexte {
public:
    virtual ~DestinationTexte() = default;
    // Makes the text `nombre` units long and returns its first unit. Units already there keep
    // their values; new ones may be left uninitialised (the loader overwrites them). May throw
    // std::bad_alloc. The loader asks for more than it needs, then for the final length.
    virtual char16_t* redimensionner(std::size_t nombre) = 0;
};

// A growing buffer that is never zero-filled; it keeps its memory from one text to the next.
class TexteCharge : public DestinationTexte {
public:
    TexteCharge() = default;
    ~TexteCharge() override;
    TexteCharge(const TexteCharge&) = delete;
    TexteCharge& operator=(const TexteCharge&) = delete;

    char16_t* redimensionner(std::size_t nombre) override;
    std::u16string_view vue() const { return {unites_, taille_}; }
    // The units themselves, for work done in place (the composition of decomposed letters).
    char16_t* donnees() { return unites_; }

private:
    char16_t* unites_ = nullptr;
    std::size_t taille_ = 0;
    std::size_t capacite_ = 0;
};

// How a TEI edition is read: as its text, with its citations in `citations` when given (emptied
// for a plain text), or, `tei` false, as a plain text.
struct LectureTei {
    bool tei = true;
    TableCitations* citations = nullptr;
    const PassageDemande* passage = nullptr;  // only this passage (OptionsLecture::passage)
};

// Reads the whole file and returns its text as UTF-16 units, by the rules of LireParTranches.
// The warnings (French reasons, without the file name) go to `avertissements` when given.
// Throws ErreurFichier (French message naming the path and the reason, running out of memory
// included); never returns half a text.
std::u16string ChargerTexteUnicode(const std::string& chemin, std::vector<std::string>* avertissements = nullptr);
// The same into the caller's storage.
void ChargerTexteUnicode(const std::string& chemin, DestinationTexte& destination,
                         std::vector<std::string>* avertissements = nullptr, LectureTei lecture = {});
// The same from an open descriptor read to its end (standard input, a pipe); `nom` names it
// in messages. The descriptor stays open.
void ChargerTexteUnicode(int descripteur, const std::string& nom, DestinationTexte& destination,
                         std::vector<std::string>* avertissements = nullptr, LectureTei lecture = {});

// The same rules applied to a whole content already in memory (mark included). Throws
// ErreurFichier naming `nom` when the text is too long or memory runs out.
void DecoderTexteUnicode(std::string_view octets, DestinationTexte& destination, const std::string& nom = "-",
                         std::vector<std::string>* avertissements = nullptr);
std::u16string DecoderTexteUnicode(std::string_view octets, std::vector<std::string>* avertissements = nullptr);

// A user's table (personal lexicon, groups, known words): UTF-8 with or without its mark, or
// UTF-16 (or UTF-32) with its mark. Unlike a text, a table without a mark is never read as
// UTF-16: an invalid UTF-8 byte throws ErreurFichier "<quoi> « <chemin> » : ligne N, ..." naming
// the line it is on. Read whole: such tables are small.
std::u16string ChargerTableUtilisateur(const std::string& chemin, const std::string& quoi);
// The same from bytes already in memory (mark included); `nom` names them in messages.
std::u16string DecoderTableUtilisateur(std::string_view octets, const std::string& nom, const std::string& quoi);

}  // namespace pelvaro
