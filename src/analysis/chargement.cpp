#include "analysis/chargement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "analysis/composition.h"
#include "analysis/erreur_fichier.h"
#include "analysis/memoire.h"

namespace pelvaro {
namespace {

static_assert(std::endian::native == std::endian::little, "UTF-16 LE files are read straight into memory");

const char* const kLecture = "Impossible de lire le fichier";
const char* const kOuverture = "Impossible d'ouvrir le fichier";

constexpr std::size_t kOctetsMaximum = LimitesLecture<std::size_t>::octets;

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
    char* donnees() { return octets_; }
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

// Reads to the end of the file after the `deja` bytes already in `octets`, growing it as
// needed; returns how many bytes it holds in all.
std::size_t lireJusquAuBout(int fd, TamponOctets& octets, std::size_t deja, const std::string& nom) {
    std::size_t total = deja;
    for (;;) {
        const std::size_t place = octets.capacite() - total;
        const std::size_t lus = lireOctets(fd, octets.donnees() + total, place, nom);
        total += lus;
        if (lus < place) return total;
        if (octets.capacite() > kOctetsMaximum) leverTropLong(nom);
        octets.agrandir(capaciteSuivante(octets.capacite(), kOctetsMaximum + 1));
    }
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
        if (capacite >= LimitesLecture<std::size_t>::unites) leverTropLong(nom);
        capacite = capaciteSuivante(capacite, LimitesLecture<std::size_t>::unites);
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

[[noreturn]] void leverMemoire(const std::string& nom) { throw ErreurFichier(nom, MessageMemoireInsuffisante(nom)); }

// What is known of an open text before it is read.
struct Entree {
    std::size_t reste = 0;  // bytes still to read, when the size is known
    off_t position = -1;    // where the text starts, when it can be read again (a regular file)
};

// Refuses a folder, and a text too long for any encoding, before anything is read.
Entree examiner(int fd, const std::string& nom) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) LeverErreurFichier(kLecture, nom, RaisonSysteme(errno));
    if (S_ISDIR(st.st_mode)) LeverErreurFichier(kOuverture, nom, RaisonSysteme(EISDIR));
    Entree e;
    if (S_ISREG(st.st_mode)) {
        e.position = ::lseek(fd, 0, SEEK_CUR);
        // Compared before the cast: where size_t has 32 bits, an 8 GiB file would pass for a small one.
        if (st.st_size > e.position && e.position >= 0 &&
            static_cast<std::uint64_t>(st.st_size - e.position) > kOctetsMaximum)
            leverTropLong(nom);
        if (st.st_size > e.position && e.position >= 0) e.reste = static_cast<std::size_t>(st.st_size - e.position);
    }
    return e;
}

// Runs `lire`, turning a failed allocation into the loader's French message.
template <class Lire>
void avecMemoire(const std::string& nom, Lire&& lire) {
    try {
        lire();
    } catch (const std::bad_alloc&) {
        leverMemoire(nom);
    } catch (const std::length_error&) {
        leverMemoire(nom);
    }
}

Descripteur ouvrir(const std::string& chemin) {
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) LeverErreurFichier(kOuverture, chemin, RaisonSysteme(errno));
    return Descripteur(fd);
}

void charger(int fd, const std::string& nom, DestinationTexte& destination) {
    std::size_t reste = examiner(fd, nom).reste;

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
    std::memcpy(octets.agrandir(lusMarque + reste + 1), marque, lusMarque);
    decoder(octets.vue(lireJusquAuBout(fd, octets, lusMarque, nom)), destination, nom);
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

// ---- Reading slice by slice ----

// What the receiver threw, carried past the loader's own translation of std::bad_alloc.
struct DuRecepteur {
    std::exception_ptr exception;
};

// Bytes read at a time when they must be decoded (UTF-8) or checked.
constexpr std::size_t kOctetsParLecture = std::size_t{1} << 16;

// Whether a slice may end before u[p] (u[p - 1] exists).
bool pointDeCoupe(const char16_t* u, std::size_t p) {
    return (u[p - 1] == u' ' || u[p - 1] == u'\n') && !EstMarqueCombinante(u[p]);
}

// The end of the next slice of u[0, n), aiming at `taille` units: the last cut point at or
// before it, else the first after; 0 when there is none yet. `vu` remembers how far a
// fruitless forward search went, so that a text without cut points is searched once.
std::size_t finTranche(const char16_t* u, std::size_t n, std::size_t taille, std::size_t& vu) {
    if (n <= taille) return 0;
    for (std::size_t q = taille; q >= 1; --q)
        if (pointDeCoupe(u, q)) return q;
    for (std::size_t q = std::max(taille + 1, vu); q < n; ++q)
        if (pointDeCoupe(u, q)) return q;
    vu = n;
    return 0;
}

// Gathers decoded units and hands them over in slices.
class Decoupeur {
public:
    Decoupeur(RecepteurTranches& recepteur, std::size_t taille, const std::string& nom)
        : recepteur_(recepteur), taille_(std::max<std::size_t>(taille, 1)), nom_(nom) {}

    void annoncer(std::size_t unites) {
        try {
            recepteur_.annoncer(unites);
        } catch (...) {
            throw DuRecepteur{std::current_exception()};
        }
    }

    // Room for `n` more units after those held; ajouter() then counts those written.
    char16_t* place(std::size_t n) {
        if (debut_ > 0) {  // what was handed over makes room
            std::memmove(u_.get(), u_.get() + debut_, (plein_ - debut_) * sizeof(char16_t));
            plein_ -= debut_;
            debut_ = 0;
        }
        if (plein_ + n > capacite_) {
            const std::size_t capacite = std::max(plein_ + n, 2 * capacite_);
            auto u = std::make_unique_for_overwrite<char16_t[]>(capacite);
            if (plein_ > 0) std::memcpy(u.get(), u_.get(), plein_ * sizeof(char16_t));
            u_ = std::move(u);
            capacite_ = capacite;
        }
        return u_.get() + plein_;
    }
    void ajouter(std::size_t n) {
        plein_ += n;
        total_ += n;
        verifierLongueur(total_, nom_);
    }

    // Hands over every slice the units held allow; at the end, the rest as well.
    void livrer(bool fin) {
        while (plein_ > debut_) {
            char16_t* u = u_.get() + debut_;
            const std::size_t n = plein_ - debut_;
            std::size_t p = finTranche(u, n, taille_, vu_);
            if (p == 0) {
                if (!fin) return;
                p = n;
            }
            envoyer(u, p);
            debut_ += p;
            vu_ = 0;
        }
    }

    // A whole text already in memory, in slices.
    void livrerTexte(char16_t* u, std::size_t n) {
        annoncer(n);
        while (n > 0) {
            std::size_t p = finTranche(u, n, taille_, vu_);
            if (p == 0) p = n;
            envoyer(u, p);
            u += p;
            n -= p;
            vu_ = 0;
        }
    }

private:
    void envoyer(char16_t* u, std::size_t n) {
        try {
            recepteur_.tranche(u, n);
        } catch (...) {
            throw DuRecepteur{std::current_exception()};
        }
    }

    RecepteurTranches& recepteur_;
    std::size_t taille_;
    const std::string& nom_;
    std::unique_ptr<char16_t[]> u_;
    std::size_t capacite_ = 0, debut_ = 0, plein_ = 0, total_ = 0, vu_ = 0;
};

// UTF-16 read straight into the slicer's buffer; `premier` is a byte already read, if any.
void flotUtf16(int fd, bool grosBoutiste, std::string_view premier, Decoupeur& d, std::size_t taille,
               const std::string& nom) {
    char reste = premier.empty() ? 0 : premier[0];
    bool aReste = !premier.empty();
    for (;;) {
        char* b = reinterpret_cast<char*>(d.place(taille));
        const std::size_t deja = aReste ? 1 : 0;
        if (aReste) b[0] = reste;
        const std::size_t demande = 2 * taille - deja;
        const std::size_t lus = lireOctets(fd, b + deja, demande, nom);
        const std::size_t octets = deja + lus;
        aReste = octets % 2 != 0;
        if (aReste) reste = b[octets - 1];  // an odd last byte waits for its pair, or is dropped
        if (grosBoutiste) inverserOctets(reinterpret_cast<char16_t*>(b), octets / 2);
        d.ajouter(octets / 2);
        const bool fin = lus < demande;
        d.livrer(fin);
        if (fin) return;
    }
}

// Where a chunk of UTF-8 may be cut so that decoding each side alone gives what decoding the
// whole does: before a sequence that the chunk ends in the middle of. A lead byte is never a
// continuation, so the decoder starts afresh there in any case.
std::size_t coupeUtf8(const unsigned char* o, std::size_t n) {
    for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
        const unsigned char c = o[n - k];
        if (c < 0x80) return n;
        if (c >= 0xC0) {
            const std::size_t longueur = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            return k < longueur ? n - k : n;
        }
    }
    return n;
}

// Walks the bytes to the end in chunks, giving each chunk (cut as above) to `traiter`.
template <class Traiter>
void parMorceaux(int fd, const std::string& nom, Traiter&& traiter) {
    auto o = std::make_unique_for_overwrite<char[]>(kOctetsParLecture);
    std::size_t tenus = 0;
    for (;;) {
        const std::size_t demande = kOctetsParLecture - tenus;
        const std::size_t lus = lireOctets(fd, o.get() + tenus, demande, nom);
        const std::size_t n = tenus + lus;
        const bool fin = lus < demande;
        const std::size_t coupe = fin ? n : coupeUtf8(reinterpret_cast<const unsigned char*>(o.get()), n);
        if (!traiter(std::string_view(o.get(), coupe), fin)) return;
        tenus = n - coupe;
        std::memmove(o.get(), o.get() + coupe, tenus);
        if (fin) return;
    }
}

void flotUtf8(int fd, Decoupeur& d, const std::string& nom) {
    parMorceaux(fd, nom, [&](std::string_view morceau, bool fin) {
        char16_t* u = d.place(morceau.size());  // never more units than bytes
        std::size_t k = 0;
        parcourirUtf8(morceau, false, [&](char16_t c) { u[k++] = c; });
        d.ajouter(k);
        d.livrer(fin);
        return true;
    });
}

bool utf8Valide(int fd, const std::string& nom) {
    bool valide = true;
    parMorceaux(fd, nom, [&](std::string_view morceau, bool) {
        valide = parcourirUtf8(morceau, true, [](char16_t) {});
        return valide;
    });
    return valide;
}

void revenir(int fd, off_t position, const std::string& nom) {
    if (::lseek(fd, position, SEEK_SET) != position) LeverErreurFichier(kLecture, nom, RaisonSysteme(errno));
}

void lireParTranches(int fd, const std::string& nom, RecepteurTranches& recepteur, std::size_t taille) {
    const auto [reste, position] = examiner(fd, nom);
    taille = std::max<std::size_t>(taille, 1);
    Decoupeur d(recepteur, taille, nom);

    char marque[3] = {0, 0, 0};
    const std::size_t lusMarque = lireOctets(fd, marque, 3, nom);
    const std::string_view debut(marque, lusMarque);
    if (commence(debut, "\xFF\xFE") || commence(debut, "\xFE\xFF")) {
        verifierLongueur(reste / 2, nom);
        d.annoncer(reste / 2);
        return flotUtf16(fd, marque[0] == '\xFE', debut.substr(2), d, taille, nom);
    }
    if (debut == "\xEF\xBB\xBF") {
        d.annoncer(reste);
        return flotUtf8(fd, d, nom);
    }
    if (position >= 0) {
        // The encoding depends on the whole content: check it, then read it again.
        revenir(fd, position, nom);
        const bool utf8 = utf8Valide(fd, nom);
        revenir(fd, position, nom);
        d.annoncer(utf8 ? reste : reste / 2);
        if (utf8) return flotUtf8(fd, d, nom);
        verifierLongueur(reste / 2, nom);
        return flotUtf16(fd, false, {}, d, taille, nom);
    }
    // From a pipe, the bytes cannot be read twice: gather them.
    TamponOctets octets;
    char* p = octets.agrandir(lusMarque + 65536);
    for (std::size_t i = 0; i < lusMarque && i < sizeof marque; ++i) p[i] = marque[i];
    const std::size_t total = lusMarque < 3 ? lusMarque : lireJusquAuBout(fd, octets, lusMarque, nom);  // short: at the end already
    TexteCharge texte;
    decoder(octets.vue(total), texte, nom);
    d.livrerTexte(texte.donnees(), texte.vue().size());
}

}  // namespace

std::string MessageMemoireInsuffisante(const std::string& nom) {
    return "mémoire insuffisante pour lire « " + nom + " ».";
}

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
    avecMemoire(nom, [&] { decoder(octets, destination, nom); });
}

std::u16string DecoderTexteUnicode(std::string_view octets) {
    std::u16string texte;
    DestinationChaine destination(texte);
    DecoderTexteUnicode(octets, destination);
    return texte;
}

void ChargerTexteUnicode(int descripteur, const std::string& nom, DestinationTexte& destination) {
    avecMemoire(nom, [&] { charger(descripteur, nom, destination); });
}

void ChargerTexteUnicode(const std::string& chemin, DestinationTexte& destination) {
    ChargerTexteUnicode(ouvrir(chemin).get(), chemin, destination);
}

void LireParTranches(int descripteur, const std::string& nom, RecepteurTranches& recepteur, std::size_t unites) {
    try {
        avecMemoire(nom, [&] { lireParTranches(descripteur, nom, recepteur, unites); });
    } catch (const DuRecepteur& r) {
        std::rethrow_exception(r.exception);
    }
}

void LireParTranches(const std::string& chemin, RecepteurTranches& recepteur, std::size_t unites) {
    LireParTranches(ouvrir(chemin).get(), chemin, recepteur, unites);
}

std::u16string ChargerTexteUnicode(const std::string& chemin) {
    std::u16string texte;
    DestinationChaine destination(texte);
    ChargerTexteUnicode(chemin, destination);
    if (texte.capacity() - texte.size() > texte.size() / 8 + 4096) texte.shrink_to_fit();  // only after a growth
    return texte;
}

}  // namespace pelvaro
