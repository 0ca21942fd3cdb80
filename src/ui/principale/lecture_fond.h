// Reading a text file off the window thread: a thread of its own reads and scans it first, at
// full speed, so that its forms are known as soon as it is read; the window takes the text's
// slices whenever it likes (a regular file is read a second time for them, as they are taken),
// and may give up at any moment without waiting for the thread.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lecture/passage.h"

namespace pelvaro {

class ListeOccurrences;
class TableCitations;

class LectureFond {
public:
    enum class Etat { EnCours, Fini, Echec };

    // `tei` false reads a TEI edition as plain text (its XML as it is); with `passage`, only it
    // is read (OptionsLecture::passage).
    explicit LectureFond(std::string chemin, bool tei = true, std::optional<PassageDemande> passage = {});
    ~LectureFond();  // gives up a reading under way
    LectureFond(const LectureFond&) = delete;
    LectureFond& operator=(const LectureFond&) = delete;

    // Appends the units read since the last call (the text as read) to `texte`, whole slices up to
    // about `maximum` units. Fini means every unit has been taken once this returns it. When the
    // text started over since the last call, `*recommence` is set: what was taken before goes.
    Etat prendre(QString& texte, bool* recommence = nullptr, std::size_t maximum = SIZE_MAX);
    // The whole text read and scanned: its forms and warnings are known, whatever is left to take.
    bool luEnEntier() const;
    // Share of the load done, reading and taking, 0 to 1; negative when the size cannot be known (a pipe).
    double avancement() const;
    // Echec: the French message.
    QString erreur() const;
    // Once read whole: the forms found.
    std::shared_ptr<const ListeOccurrences> occurrences() const;
    // Once read whole: the citations of a TEI edition's units (empty for a plain text).
    std::shared_ptr<const TableCitations> citations() const;
    // Once read whole: the warnings of the text (French reasons, without the file name).
    std::vector<std::string> raisons() const;
    // Stops the reading at its next slice; the thread ends by itself, even one blocked on a pipe.
    void abandonner();

    struct Partage;  // what the window and the reading thread share

private:
    std::shared_ptr<Partage> partage_;
};

}  // namespace pelvaro
