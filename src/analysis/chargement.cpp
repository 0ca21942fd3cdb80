#include "analysis/chargement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "analysis/erreur_fichier.h"
#include "analysis/memoire.h"

namespace pelvaro {
namespace {

static_assert(std::endian::native == std::endian::little, "UTF-16 LE files are read straight into memory");

const char* const kLecture = "Impossible de lire le fichier";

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

// Reads up to `taille` bytes; fewer only at the end of the file.
std::size_t lireOctets(int fd, char* dest, std::size_t taille, const std::string& chemin) {
    std::size_t lus = 0;
    while (lus < taille) {
        const std::size_t morceau = std::min<std::size_t>(taille - lus, std::size_t{1} << 30);
        const ssize_t r = ::read(fd, dest + lus, morceau);
        if (r < 0) {
            if (errno == EINTR) continue;
            LeverErreurFichier(kLecture, chemin, RaisonSysteme(errno));
        }
        if (r == 0) break;
        lus += static_cast<std::size_t>(r);
    }
    return lus;
}

// Appends everything that is left of the file to `s` (whose elements are 1 or 2 bytes); a
// trailing half unit is dropped. `attendu` (bytes still to come) is only a first guess.
template <class Chaine>
void lireJusquaFin(int fd, Chaine& s, std::size_t attendu, const std::string& chemin) {
    using Unite = typename Chaine::value_type;
    std::size_t octets = s.size() * sizeof(Unite);
    s.reserve(s.size() + attendu / sizeof(Unite) + 1);  // a spare unit, so that the end is seen in one pass
    ConseillerGrandesPages(s.data(), s.capacity() * sizeof(Unite));
    s.resize(s.capacity());
    for (;;) {
        const std::size_t place = s.size() * sizeof(Unite) - octets;
        const std::size_t lus = lireOctets(fd, reinterpret_cast<char*>(s.data()) + octets, place, chemin);
        octets += lus;
        if (lus < place) break;
        s.resize(s.size() * 2 + 4096);  // the file grew, or its size was unknown
    }
    s.resize(octets / sizeof(Unite));
    if (s.capacity() - s.size() > s.size() / 8 + 4096) s.shrink_to_fit();  // only after a growth
}

void inverserOctets(std::u16string& texte) {
    for (char16_t& u : texte) u = static_cast<char16_t>((u >> 8) | (u << 8));
}

std::u16string commeUtf16Le(std::string_view octets) {
    std::u16string texte(octets.size() / 2, u'\0');
    std::memcpy(texte.data(), octets.data(), texte.size() * 2);
    return texte;
}

}  // namespace

bool DecoderUtf8(std::string_view octets, std::u16string& sortie, bool strict) {
    const auto* s = reinterpret_cast<const unsigned char*>(octets.data());
    const std::size_t n = octets.size();
    sortie.reserve(sortie.size() + n / 2 + 1);
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            if (strict && b == 0) return false;
            sortie.push_back(b);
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
            sortie.push_back(u'\uFFFD');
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
            sortie.push_back(u'\uFFFD');
            i = j;  // the offending byte is examined again as a possible start
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            sortie.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            sortie.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            sortie.push_back(static_cast<char16_t>(cp));
        }
        i = j;
    }
    return true;
}

std::u16string ChargerTexteUnicode(const std::string& chemin) {
    Descripteur fd(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) LeverErreurFichier("Impossible d'ouvrir le fichier", chemin, RaisonSysteme(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) LeverErreurFichier(kLecture, chemin, RaisonSysteme(errno));
    if (S_ISDIR(st.st_mode)) LeverErreurFichier("Impossible d'ouvrir le fichier", chemin, RaisonSysteme(EISDIR));
    const std::size_t taille = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;

    char marque[2] = {0, 0};
    const std::size_t lusMarque = lireOctets(fd.get(), marque, 2, chemin);
    const std::size_t reste = taille > 2 ? taille - 2 : 0;
    const auto m0 = static_cast<unsigned char>(marque[0]);
    const auto m1 = static_cast<unsigned char>(marque[1]);

    if (lusMarque == 2 && ((m0 == 0xFF && m1 == 0xFE) || (m0 == 0xFE && m1 == 0xFF))) {
        std::u16string texte;
        lireJusquaFin(fd.get(), texte, reste, chemin);
        if (m0 == 0xFE) inverserOctets(texte);
        return texte;
    }

    std::string octets(marque, lusMarque);
    lireJusquaFin(fd.get(), octets, reste, chemin);

    std::u16string texte;
    if (octets.size() >= 3 && octets.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        DecoderUtf8(std::string_view(octets).substr(3), texte, false);
        return texte;
    }
    if (DecoderUtf8(octets, texte, true)) return texte;
    return commeUtf16Le(octets);
}

}  // namespace pelvaro
