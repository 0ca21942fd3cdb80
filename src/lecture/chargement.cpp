/*
 * Loads whole texts and user tables into UTF-16 units. A text load feeds a Rassembleur with the
 * decoded slices from LireParTranches or LireOctetsParTranches. The Rassembleur copies them end to
 * end into a caller's DestinationTexte, growing it ahead of need, and then cuts it to the final
 * length with terminer. Each entry point runs inside avecMemoire, so a failed allocation becomes
 * an ErreurFichier naming the file. A user table is read whole by lireOctets and decoded strictly
 * as UTF-8, unless a UTF-16 or UTF-32 mark sends it to the text decoder.
 */
#include "lecture/chargement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "fichiers/erreur_fichier.h"
#include "fichiers/memoire.h"

namespace pelvaro {
namespace {

// Gathers the slices end to end in the destination.
class Rassembleur : public RecepteurTranches {
public:
    Rassembleur(DestinationTexte& destination, std::vector<std::string>* avertissements)
        : destination_(destination), avertissements_(avertissements) {}

    void annoncer(std::size_t unites) override {
        // The announced count is clamped before adding one, so a count equal to the size_t maximum
        // cannot wrap to a zero reservation.
        reserver(std::min(unites, LimitesLecture<std::size_t>::unites - 1) + 1);  // no wrap on 32 bits
    }
    void tranche(char16_t* unites, std::size_t nombre) override {
        // Growth takes the larger of the exact need and 1.5 times the capacity plus 65536: with
        // capacity 100000, 80000 units stored and a 30000-unit slice, max(110000, 215536) gives
        // 215536.
        if (taille_ + nombre > capacite_) reserver(std::max(taille_ + nombre, capacite_ + capacite_ / 2 + 65536));
        // An empty slice skips the copy, so memcpy is never handed debut_ while it is still null
        // before any reservation.
        if (nombre > 0) std::memcpy(debut_ + taille_, unites, nombre * sizeof(char16_t));
        taille_ += nombre;
    }
    void avertir(const std::string& raison) override {
        if (avertissements_) avertissements_->push_back(raison);
    }
    bool peutRecommencer() const override { return true; }
    // Only the length is reset; the storage and its capacity stay, and the replayed slices
    // overwrite the same buffer.
    void recommencer() override { taille_ = 0; }

    // Until this call the destination is as long as the last reservation, not as the gathered
    // units; this sets its final length.
    void terminer() { destination_.redimensionner(taille_); }

private:
    // Only grows. redimensionner may move the units, so debut_ is taken again from each call.
    void reserver(std::size_t capacite) {
        if (capacite <= capacite_) return;
        debut_ = destination_.redimensionner(capacite);
        capacite_ = capacite;
    }

    DestinationTexte& destination_;
    std::vector<std::string>* avertissements_;
    char16_t* debut_ = nullptr;
    std::size_t taille_ = 0, capacite_ = 0;
};

// A std::u16string as destination; it zero-fills what it adds (C++20 offers no way around it).
class DestinationChaine : public DestinationTexte {
public:
    explicit DestinationChaine(std::u16string& texte) : texte_(texte) {}
    // Reserving first lets the huge-page advice cover the whole new block before resize writes its
    // zeros.
    char16_t* redimensionner(std::size_t nombre) override {
        if (nombre > texte_.capacity()) {
            texte_.reserve(nombre);
            ConseillerGrandesPages(texte_.data(), texte_.capacity() * sizeof(char16_t));
        }
        texte_.resize(nombre);
        return texte_.data();
    }

private:
    std::u16string& texte_;
};

// Runs `lire`, turning a failed allocation of the destination into the loader's message.
template <class Lire>
void avecMemoire(const std::string& nom, Lire&& lire) {
    // length_error is caught too: a std::string or std::u16string asked to exceed max_size throws
    // it rather than bad_alloc.
    try {
        lire();
    } catch (const std::bad_alloc&) {
        throw ErreurFichier(nom, MessageMemoireInsuffisante(nom));
    } catch (const std::length_error&) {
        throw ErreurFichier(nom, MessageMemoireInsuffisante(nom));
    }
}

// Slices as large as possible: the whole text is wanted, and fewer cuts cost less.
constexpr OptionsLecture kEntier{std::size_t{1} << 20, Decoupage::Formes};

// Keeps kEntier's slice size and cutting mode, taking only the TEI choices from the caller.
OptionsLecture entier(const LectureTei& lecture) {
    OptionsLecture o = kEntier;
    o.tei = lecture.tei;
    o.citations = lecture.citations;
    o.passage = lecture.passage;
    return o;
}

// The whole content of a user's table, with the loader's messages.
std::string lireOctets(const std::string& chemin) {
    // O_CLOEXEC keeps the descriptor from passing to any process started while it is open.
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) LeverErreurFichier("Impossible d'ouvrir le fichier", chemin, RaisonSysteme(errno));
    std::string octets;
    int erreur = 0;
    struct stat st {};
    // A failed fstat is kept in erreur, which skips the read loop, so the descriptor is closed
    // before the error is raised.
    if (::fstat(fd, &st) != 0) {
        erreur = errno;
    } else if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        // open succeeds on a directory with O_RDONLY, so a directory is caught here and reported
        // as EISDIR.
        LeverErreurFichier("Impossible d'ouvrir le fichier", chemin, RaisonSysteme(EISDIR));
    }
    char bloc[1 << 16];
    while (erreur == 0) {
        const ssize_t r = ::read(fd, bloc, sizeof bloc);
        // A read interrupted by a signal is retried, not reported.
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) erreur = errno;
        if (r <= 0) break;
        // Checked before appending, so octets never grows past the byte limit and the descriptor
        // is closed before the throw.
        if (octets.size() + static_cast<std::size_t>(r) > LimitesLecture<std::size_t>::octets) {
            ::close(fd);
            LeverErreurFichier("Impossible de lire le fichier", chemin, "le fichier est trop grand");
        }
        octets.append(bloc, static_cast<std::size_t>(r));
    }
    ::close(fd);
    if (erreur != 0) LeverErreurFichier("Impossible de lire le fichier", chemin, RaisonSysteme(erreur));
    return octets;
}

}  // namespace

std::u16string DecoderTableUtilisateur(std::string_view octets, const std::string& nom, const std::string& quoi) {
    // Four bytes are enough to hold the longest mark, the UTF-32 one.
    const Marque m = DetecterMarque(octets.substr(0, 4));
    std::u16string texte;
    if (m.codage != Codage::Utf8Marque && m.codage != Codage::Utf8SansMarque) {
        DestinationChaine destination(texte);
        DecoderTexteUnicode(octets, destination, nom);
        return texte;
    }
    const std::string_view utf8 = octets.substr(m.longueur);
    // One unit per byte always suffices: UTF-8 never yields more UTF-16 units than bytes (four
    // bytes give two units).
    avecMemoire(nom, [&] { texte.resize(utf8.size()); });
    const ResultatUtf8 r =
        DecoderMorceauUtf8(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), texte.data(), true);
    if (r.invalide) {
        // The line counts the newlines before the failing byte: two '\n' before it give ligne 3.
        const std::size_t ligne = 1 + static_cast<std::size_t>(std::count(
                                          utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(r.lus), '\n'));
        LeverErreurFichier(quoi, nom,
                           "ligne " + std::to_string(ligne) + ", ce n'est pas de l'UTF-8 valide (octet " +
                               std::to_string(m.longueur + r.lus) + ")");
    }
    texte.resize(r.ecrites);
    return texte;
}

std::u16string ChargerTableUtilisateur(const std::string& chemin, const std::string& quoi) {
    std::string octets;
    // Runs inside avecMemoire, so the growth of the byte string while reading is turned into the
    // loader's memory message.
    avecMemoire(chemin, [&] { octets = lireOctets(chemin); });
    return DecoderTableUtilisateur(octets, chemin, quoi);
}

TexteCharge::~TexteCharge() { LibererGrandesPages(unites_, capacite_ * sizeof(char16_t)); }

char16_t* TexteCharge::redimensionner(std::size_t nombre) {
    if (nombre > capacite_) {
        // Guards the multiplication to bytes, which would otherwise wrap on a huge request.
        if (nombre > SIZE_MAX / sizeof(char16_t)) throw std::bad_alloc();
        // A block aligned on huge pages: a whole text is touched once, front to back, and small
        // pages would cost a fault every 4 KiB.
        auto* p = static_cast<char16_t*>(AllouerGrandesPages(nombre * sizeof(char16_t)));
        if (taille_ > 0) std::memcpy(p, unites_, std::min(taille_, nombre) * sizeof(char16_t));
        LibererGrandesPages(unites_, capacite_ * sizeof(char16_t));
        unites_ = p;
        capacite_ = nombre;
    }
    // A smaller size keeps the block and its capacity and only changes the length, so the memory
    // serves the next text.
    taille_ = nombre;
    return unites_;
}

void ChargerTexteUnicode(int descripteur, const std::string& nom, DestinationTexte& destination,
                         std::vector<std::string>* avertissements, LectureTei lecture) {
    Rassembleur r(destination, avertissements);
    avecMemoire(nom, [&] {
        LireParTranches(descripteur, nom, r, entier(lecture));
        // terminer calls redimensionner, which may throw, so it stays inside the same memory
        // guard.
        r.terminer();
    });
}

void ChargerTexteUnicode(const std::string& chemin, DestinationTexte& destination,
                         std::vector<std::string>* avertissements, LectureTei lecture) {
    Rassembleur r(destination, avertissements);
    avecMemoire(chemin, [&] {
        LireParTranches(chemin, r, entier(lecture));
        r.terminer();
    });
}

std::u16string ChargerTexteUnicode(const std::string& chemin, std::vector<std::string>* avertissements) {
    std::u16string texte;
    DestinationChaine destination(texte);
    ChargerTexteUnicode(chemin, destination, avertissements);
    // Shrinks only when the slack exceeds an eighth of the size plus 4096 units: size 80000 with
    // capacity 100000 leaves 20000 spare, above 14096, so it shrinks.
    if (texte.capacity() - texte.size() > texte.size() / 8 + 4096) texte.shrink_to_fit();  // only after a growth
    return texte;
}

void DecoderTexteUnicode(std::string_view octets, DestinationTexte& destination, const std::string& nom,
                         std::vector<std::string>* avertissements) {
    Rassembleur r(destination, avertissements);
    avecMemoire(nom, [&] {
        LireOctetsParTranches(octets, nom, r, kEntier);
        r.terminer();
    });
}

std::u16string DecoderTexteUnicode(std::string_view octets, std::vector<std::string>* avertissements) {
    std::u16string texte;
    DestinationChaine destination(texte);
    DecoderTexteUnicode(octets, destination, "-", avertissements);
    return texte;
}

}  // namespace pelvaro
