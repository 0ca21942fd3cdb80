#include "analysis/chargement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "analysis/erreur_fichier.h"
#include "analysis/memoire.h"

namespace pelvaro {
namespace {

static_assert(std::endian::native == std::endian::little, "UTF-16 LE files are read straight into memory");

const char* const kLecture = "Impossible de lire le fichier";
const char* const kOuverture = "Impossible d'ouvrir le fichier";

// Every encoding gives at least one unit per three bytes (UTF-8 at worst), so a content longer
// than this can never fit, whatever its encoding.
constexpr std::size_t kOctetsMaximum = 3 * UnitesMaximum + 3;

class Descripteur {
public:
    explicit Descripteur(int fd) : fd_(fd) {}
    ~Descripteur() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descripteur(const Descripteur&) = delete;
    Descripteur& operator=(const Descripteur&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Bytes whose encoding is not known yet; malloc'ed so that growing them never zero-fills.
class TamponOctets {
public:
    TamponOctets() = default;
    ~TamponOctets() { std::free(octets_); }
    TamponOctets(const TamponOctets&) = delete;
    TamponOctets& operator=(const TamponOctets&) = delete;

    char* agrandir(std::size_t capacite) {
        if (capacite <= capacite_) return octets_;
        void* p = std::realloc(octets_, capacite);
        if (!p) throw std::bad_alloc();
        octets_ = static_cast<char*>(p);
        capacite_ = capacite;
        ConseillerGrandesPages(octets_, capacite_);
        return octets_;
    }
    std::size_t capacite() const { return capacite_; }
    std::string_view vue(std::size_t taille) const { return {octets_, taille}; }

private:
    char* octets_ = nullptr;
    std::size_t capacite_ = 0;
};

[[noreturn]] void leverTropLong(const std::string& nom) {
    LeverErreurFichier(kLecture, nom, "le texte dépasse la limite de 4 294 967 295 unités UTF-16 (8 Gio)");
}

void verifierLongueur(std::size_t unites, const std::string& nom) {
    if (unites > UnitesMaximum) leverTropLong(nom);
}

// Reads up to `taille` bytes; fewer only at the end of the file.
std::size_t lireOctets(int fd, char* dest, std::size_t taille, const std::string& nom) {
    std::size_t lus = 0;
    while (lus < taille) {
        const std::size_t morceau = std::min<std::size_t>(taille - lus, std::size_t{1} << 30);
        const ssize_t r = ::read(fd, dest + lus, morceau);
        if (r < 0) {
            if (errno == EINTR) continue;
            LeverErreurFichier(kLecture, nom, RaisonSysteme(errno));
        }
        if (r == 0) break;
        lus += static_cast<std::size_t>(r);
    }
    return lus;
}

// Next capacity when a read filled the buffer: the file grew, or its size was unknown.
std::size_t capaciteSuivante(std::size_t capacite, std::size_t maximum) {
    return std::min(capacite + capacite / 2 + 65536, maximum);
}

// Reads UTF-16 units straight into the destination up to the end of the file; an odd last
// byte is dropped. `attendu` (bytes still to come) is only a first guess. Returns the units.
std::pair<char16_t*, std::size_t> lireUnites(int fd, DestinationTexte& destination, std::size_t attendu, const std::string& nom) {
    std::size_t capacite = attendu / 2 + 1;  // a spare unit, so that the end is seen in one pass
    char16_t* unites = destination.redimensionner(capacite);
    std::size_t octets = 0;
    for (;;) {
        const std::size_t place = capacite * 2 - octets;
        const std::size_t lus = lireOctets(fd, reinterpret_cast<char*>(unites) + octets, place, nom);
        octets += lus;
        if (lus < place) break;
        if (capacite > UnitesMaximum) leverTropLong(nom);
        capacite = capaciteSuivante(capacite, UnitesMaximum + 1);
        unites = destination.redimensionner(capacite);
    }
    return {destination.redimensionner(octets / 2), octets / 2};
}

// Walks UTF-8, giving each UTF-16 unit to `emettre`. See DecoderUtf8 for the rules.
template <class Emettre>
bool parcourirUtf8(std::string_view octets, bool strict, Emettre&& emettre) {
    const auto* s = reinterpret_cast<const unsigned char*>(octets.data());
    const std::size_t n = octets.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            if (strict && b == 0) return false;
            emettre(b);
            ++i;
            continue;
        }
        int suite;
        char32_t cp;
        unsigned char bas = 0x80, haut = 0xBF;  // allowed range of the next byte
        if (b >= 0xC2 && b <= 0xDF) {
            suite = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            suite = 2;
            cp = b & 0x0F;
            if (b == 0xE0) bas = 0xA0;   // no overlong forms
            if (b == 0xED) haut = 0x9F;  // no encoded surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            suite = 3;
            cp = b & 0x07;
            if (b == 0xF0) bas = 0x90;
            if (b == 0xF4) haut = 0x8F;  // nothing above U+10FFFF
        } else {
            if (strict) return false;
            emettre(u'\uFFFD');
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool complet = true;
        for (int k = 0; k < suite; ++k) {
            if (j < n && s[j] >= bas && s[j] <= haut) {
                cp = (cp << 6) | (s[j] & 0x3F);
                ++j;
                bas = 0x80;
                haut = 0xBF;
            } else {
                complet = false;
                break;
            }
        }
        if (!complet) {
            if (strict) return false;
            emettre(u'\uFFFD');
            i = j;  // the offending byte is examined again as a possible start
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            emettre(static_cast<char16_t>(0xD800 + (cp >> 10)));
            emettre(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            emettre(static_cast<char16_t>(cp));
        }
        i = j;
    }
    return true;
}

// Decodes UTF-8 into the destination at its exact length (a counting pass first, so that a
// large text is never allocated twice). False when strict and the bytes are not valid UTF-8.
bool utf8Vers(std::string_view octets, bool strict, DestinationTexte& destination, const std::string& nom) {
    std::size_t nombre = 0;
    if (!parcourirUtf8(octets, strict, [&](char16_t) { ++nombre; })) return false;
    verifierLongueur(nombre, nom);
    char16_t* p = destination.redimensionner(nombre);
    parcourirUtf8(octets, strict, [&](char16_t u) { *p++ = u; });
    return true;
}

void inverserOctets(char16_t* unites, std::size_t nombre) {
    for (std::size_t i = 0; i < nombre; ++i) unites[i] = static_cast<char16_t>((unites[i] >> 8) | (unites[i] << 8));
}

void utf16Vers(std::string_view octets, bool grosBoutiste, DestinationTexte& destination, const std::string& nom) {
    const std::size_t nombre = octets.size() / 2;
    verifierLongueur(nombre, nom);
    char16_t* p = destination.redimensionner(nombre);
    if (nombre == 0) return;  // an empty buffer may have no storage at all
    std::memcpy(p, octets.data(), nombre * 2);
    if (grosBoutiste) inverserOctets(p, nombre);
}

bool commence(std::string_view octets, std::string_view marque) { return octets.substr(0, marque.size()) == marque; }

void decoder(std::string_view octets, DestinationTexte& destination, const std::string& nom) {
    if (octets.size() > kOctetsMaximum) leverTropLong(nom);
    if (commence(octets, "\xFF\xFE")) return utf16Vers(octets.substr(2), false, destination, nom);
    if (commence(octets, "\xFE\xFF")) return utf16Vers(octets.substr(2), true, destination, nom);
    if (commence(octets, "\xEF\xBB\xBF")) {
        utf8Vers(octets.substr(3), false, destination, nom);
        return;
    }
    if (!utf8Vers(octets, true, destination, nom)) utf16Vers(octets, false, destination, nom);
}

[[noreturn]] void leverMemoire(const std::string& nom) {
    throw ErreurFichier(nom, "mémoire insuffisante pour lire « " + nom + " ».");
}

void charger(int fd, const std::string& nom, DestinationTexte& destination) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) LeverErreurFichier(kLecture, nom, RaisonSysteme(errno));
    if (S_ISDIR(st.st_mode)) LeverErreurFichier(kOuverture, nom, RaisonSysteme(EISDIR));
    std::size_t reste = 0;  // bytes still to read, when the size is known
    if (S_ISREG(st.st_mode)) {
        const off_t position = ::lseek(fd, 0, SEEK_CUR);
        if (st.st_size > position && position >= 0) reste = static_cast<std::size_t>(st.st_size - position);
    }
    if (reste > kOctetsMaximum) leverTropLong(nom);

    char marque[2] = {0, 0};
    const std::size_t lusMarque = lireOctets(fd, marque, 2, nom);
    const std::string_view debut(marque, lusMarque);
    reste = reste > 2 ? reste - 2 : 0;
    if (debut == "\xFF\xFE" || debut == "\xFE\xFF") {
        verifierLongueur(reste / 2, nom);
        const auto [unites, nombre] = lireUnites(fd, destination, reste, nom);
        if (marque[0] == '\xFE') inverserOctets(unites, nombre);
        return;
    }

    // The encoding depends on the whole content: gather the bytes first.
    TamponOctets octets;
    std::size_t taille = lusMarque;
    char* p = octets.agrandir(lusMarque + reste + 1);
    std::memcpy(p, marque, lusMarque);
    for (;;) {
        const std::size_t place = octets.capacite() - taille;
        const std::size_t lus = lireOctets(fd, p + taille, place, nom);
        taille += lus;
        if (lus < place) break;
        if (octets.capacite() > kOctetsMaximum) leverTropLong(nom);
        p = octets.agrandir(capaciteSuivante(octets.capacite(), kOctetsMaximum + 1));
    }
    decoder(octets.vue(taille), destination, nom);
}

// A std::u16string as destination; it zero-fills what it adds (C++20 offers no way around it).
class DestinationChaine : public DestinationTexte {
public:
    explicit DestinationChaine(std::u16string& texte) : texte_(texte) {}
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

}  // namespace

TexteCharge::~TexteCharge() { LibererGrandesPages(unites_, capacite_ * sizeof(char16_t)); }

char16_t* TexteCharge::redimensionner(std::size_t nombre) {
    if (nombre > capacite_) {
        if (nombre > SIZE_MAX / sizeof(char16_t)) throw std::bad_alloc();
        // A block aligned on huge pages: a whole text is touched once, front to back, and small
        // pages would cost a fault every 4 KiB.
        auto* p = static_cast<char16_t*>(AllouerGrandesPages(nombre * sizeof(char16_t)));
        if (taille_ > 0) std::memcpy(p, unites_, std::min(taille_, nombre) * sizeof(char16_t));
        LibererGrandesPages(unites_, capacite_ * sizeof(char16_t));
        unites_ = p;
        capacite_ = nombre;
    }
    taille_ = nombre;
    return unites_;
}

bool DecoderUtf8(std::string_view octets, std::u16string& sortie, bool strict) {
    sortie.reserve(sortie.size() + octets.size() / 2 + 1);
    return parcourirUtf8(octets, strict, [&](char16_t u) { sortie.push_back(u); });
}

void DecoderTexteUnicode(std::string_view octets, DestinationTexte& destination, const std::string& nom) {
    try {
        decoder(octets, destination, nom);
    } catch (const std::bad_alloc&) {
        leverMemoire(nom);
    } catch (const std::length_error&) {
        leverMemoire(nom);
    }
}

std::u16string DecoderTexteUnicode(std::string_view octets) {
    std::u16string texte;
    DestinationChaine destination(texte);
    DecoderTexteUnicode(octets, destination);
    return texte;
}

void ChargerTexteUnicode(int descripteur, const std::string& nom, DestinationTexte& destination) {
    try {
        charger(descripteur, nom, destination);
    } catch (const std::bad_alloc&) {
        leverMemoire(nom);
    } catch (const std::length_error&) {
        leverMemoire(nom);
    }
}

void ChargerTexteUnicode(const std::string& chemin, DestinationTexte& destination) {
    Descripteur fd(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) LeverErreurFichier(kOuverture, chemin, RaisonSysteme(errno));
    ChargerTexteUnicode(fd.get(), chemin, destination);
}

std::u16string ChargerTexteUnicode(const std::string& chemin) {
    std::u16string texte;
    DestinationChaine destination(texte);
    ChargerTexteUnicode(chemin, destination);
    if (texte.capacity() - texte.size() > texte.size() / 8 + 4096) texte.shrink_to_fit();  // only after a growth
    return texte;
}

}  // namespace pelvaro
