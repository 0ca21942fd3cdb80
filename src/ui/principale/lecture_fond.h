// Reading a text file off the window thread: a thread of its own reads it a slice at a time and
// scans each slice as it goes by; the window takes the slices read so far whenever it likes, and
// may give up at any moment without waiting for the thread.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace pelvaro {

class ListeOccurrences;

class LectureFond {
public:
    enum class Etat { EnCours, Fini, Echec };

    explicit LectureFond(std::string chemin);
    ~LectureFond();  // gives up a reading under way
    LectureFond(const LectureFond&) = delete;
    LectureFond& operator=(const LectureFond&) = delete;

    // Appends the units read since the last call (the text as read) to `texte`. The state is
    // read first, so that Fini means every unit has been taken once this returns it. When the
    // text started over since the last call, `*recommence` is set: what was taken before goes.
    Etat prendre(QString& texte, bool* recommence = nullptr);
    // Share of the file read, 0 to 1; negative when the size cannot be known (a pipe).
    double avancement() const;
    // Echec: the French message.
    QString erreur() const;
    // Fini: the forms found.
    std::shared_ptr<const ListeOccurrences> occurrences() const;
    // Fini: the warnings of the text (French reasons, without the file name).
    std::vector<std::string> raisons() const;
    // Stops the reading at its next slice; the thread ends by itself, even one blocked on a pipe.
    void abandonner();

    struct Partage;  // what the window and the reading thread share

private:
    std::shared_ptr<Partage> partage_;
};

}  // namespace pelvaro
