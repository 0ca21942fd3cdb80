#include "lecture/tranches.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <signal.h>
#include <sys/mman.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "fichiers/erreur_fichier.h"
#include "fichiers/memoire.h"
#include "lecture/citations.h"
#include "lecture/encodages.h"
#include "lecture/passage.h"
#include "lecture/tei.h"
#include "tables/tables_grecques.h"

namespace pelvaro {
namespace {

static_assert(std::endian::native == std::endian::little, "UTF-16 LE files are read straight into memory");

const char* const kLecture = "Impossible de lire le fichier";
const char* const kOuverture = "Impossible d'ouvrir le fichier";

constexpr std::size_t kOctetsMaximum = LimitesLecture<std::size_t>::octets;

// Bytes read at a time when they must be decoded (UTF-8, UTF-32).
constexpr std::size_t kOctetsParLecture = std::size_t{1} << 16;

// Units of a text without a mark held back, while it may still turn out not to be UTF-8,
// before a receiver that can start over is given them: most texts that are not UTF-8 show it
// in their first bytes, and starting over costs that receiver a copy of what it holds.
constexpr std::size_t kUnitesRetenues = std::size_t{1} << 18;

// Bytes of such a text kept, when it comes from a pipe, so that it can be read again as UTF-16.
// Past this, an endless input would take all memory: a later invalid sequence then becomes
// U+FFFD (the text is said not to be valid UTF-8 all the same).
constexpr std::size_t kOctetsGardes = std::size_t{16} << 20;

// The longest text in units: UnitesMaximum, unless the environment variable
// PELVARO_ESSAI_LIMITE_UNITES sets a lower one. That variable is for tests alone: it lets them
// reach the limit of an endless input after megabytes instead of gigabytes; the message stays
// the one of the real limit.
std::size_t limiteUnites() {
    static const std::size_t limite = [] {
        const char* v = std::getenv("PELVARO_ESSAI_LIMITE_UNITES");
        if (!v || !*v) return UnitesMaximum;
        char* fin = nullptr;
        const unsigned long long n = std::strtoull(v, &fin, 10);
        return *fin == '\0' && n < UnitesMaximum ? static_cast<std::size_t>(n) : UnitesMaximum;
    }();
    return limite;
}

[[noreturn]] void leverTropLong(const std::string& nom) {
    LeverErreurFichier(kLecture, nom, "le texte dépasse la limite de 4 294 967 295 unités UTF-16 (8 Gio)");
}

[[noreturn]] void leverMemoire(const std::string& nom) {
    throw ErreurFichier(nom, MessageMemoireInsuffisante(nom));
}

// What the receiver threw, carried past the loader's own translation of std::bad_alloc.
struct DuRecepteur {
    std::exception_ptr exception;
};

template <class F>
void duRecepteur(F&& f) {
    try {
        f();
    } catch (...) {
        throw DuRecepteur{std::current_exception()};
    }
}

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

Descripteur ouvrir(const std::string& chemin) {
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) LeverErreurFichier(kOuverture, chemin, RaisonSysteme(errno));
    return Descripteur(fd);
}

#if !defined(__EMSCRIPTEN__)
// The windows of mapped files being read. A file cut shorter by another program while one of
// its windows is read makes the pages past its new end fault (SIGBUS), which would kill the
// program: the handler puts a page of zeros there instead (NUL units, which end forms) and marks
// the window, whose reader then stops with an error.
struct FenetreSurveillee {
    std::atomic<bool> prise{false};
    std::atomic<char*> debut{nullptr};
    std::atomic<std::size_t> taille{0};
    std::atomic<bool> raccourcie{false};
};
constexpr int kFenetresSurveillees = 16;
FenetreSurveillee gFenetres[kFenetresSurveillees];
std::uintptr_t gPage = 4096;
struct sigaction gSigbusAvant {};

void surSigbus(int signal, siginfo_t* info, void* contexte) {
    char* const adresse = static_cast<char*>(info->si_addr);
    for (FenetreSurveillee& f : gFenetres) {
        char* const d = f.debut.load(std::memory_order_acquire);
        if (!d || adresse < d || adresse >= d + f.taille.load(std::memory_order_relaxed)) continue;
        void* const page = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(adresse) & ~(gPage - 1));
        if (::mmap(page, gPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            f.raccourcie.store(true, std::memory_order_relaxed);
            return;  // the access is made again, and reads zeros
        }
    }
    // Not one of ours: what would have happened without this handler.
    if ((gSigbusAvant.sa_flags & SA_SIGINFO) && gSigbusAvant.sa_sigaction)
        return gSigbusAvant.sa_sigaction(signal, info, contexte);
    if (!(gSigbusAvant.sa_flags & SA_SIGINFO) && gSigbusAvant.sa_handler != SIG_DFL &&
        gSigbusAvant.sa_handler != SIG_IGN)
        return gSigbusAvant.sa_handler(signal);
    ::signal(SIGBUS, SIG_DFL);  // the fault comes again, and ends the program as usual
}

// A slot watched for [debut, debut + taille), or nullptr when all are taken (the file is then read).
FenetreSurveillee* surveiller(char* debut, std::size_t taille) {
    static std::once_flag installe;
    std::call_once(installe, [] {
        gPage = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction a {};
        a.sa_sigaction = surSigbus;
        a.sa_flags = SA_SIGINFO;
        sigemptyset(&a.sa_mask);
        ::sigaction(SIGBUS, &a, &gSigbusAvant);
    });
    for (FenetreSurveillee& f : gFenetres) {
        bool libre = false;
        if (!f.prise.compare_exchange_strong(libre, true)) continue;
        f.raccourcie.store(false);
        f.taille.store(taille);
        f.debut.store(debut, std::memory_order_release);
        return &f;
    }
    return nullptr;
}

void oublierSurveillance(FenetreSurveillee* f) {
    f->debut.store(nullptr, std::memory_order_release);
    f->prise.store(false);
}
#endif

// Where the bytes come from.
class Source {
public:
    virtual ~Source() = default;
    // Reads up to `taille` bytes; fewer only at the end.
    virtual std::size_t lire(char* dest, std::size_t taille) = 0;
    // Goes back to the first byte; false when the source cannot (a pipe).
    virtual bool revenir() = 0;
    // Bytes still to come when known, else 0 (a hint).
    virtual std::size_t reste() const = 0;
    // The text's bytes from its byte `debut`, `voulus` of them (fewer at the end), mapped in
    // memory and writable (a write changes the copy in memory, never the file), in place of the
    // bytes mapped before; nullptr when this source is not mapped.
    virtual char* projeter(std::size_t /*debut*/, std::size_t /*voulus*/, std::size_t& /*octets*/) { return nullptr; }
    // Goes on with lire() from the text's byte `debut`, after projeter().
    virtual void reprendre(std::size_t /*debut*/) {}
    // Whether the file was cut shorter while the last window was read (its end then read as zeros).
    virtual bool raccourcie() const { return false; }
};

class SourceDescripteur : public Source {
public:
    // Refuses a folder, and a text too long for any encoding, before anything is read.
    SourceDescripteur(int fd, const std::string& nom) : fd_(fd), nom_(nom) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) LeverErreurFichier(kLecture, nom, RaisonSysteme(errno));
        if (S_ISDIR(st.st_mode)) LeverErreurFichier(kOuverture, nom, RaisonSysteme(EISDIR));
        if (S_ISREG(st.st_mode)) {
            position_ = ::lseek(fd, 0, SEEK_CUR);
            if (st.st_size > position_ && position_ >= 0) {
                // Compared before the cast: where size_t has 32 bits, 8 GiB would pass for 0.
                if (static_cast<std::uint64_t>(st.st_size - position_) > kOctetsMaximum) leverTropLong(nom);
                reste_ = static_cast<std::size_t>(st.st_size - position_);
            }
        }
        taille_ = reste_;
    }

    std::size_t lire(char* dest, std::size_t taille) override {
        std::size_t lus = 0;
        while (lus < taille) {
            const std::size_t morceau = std::min<std::size_t>(taille - lus, std::size_t{1} << 30);
            const ssize_t r = ::read(fd_, dest + lus, morceau);
            if (r < 0) {
                if (errno == EINTR) continue;
                LeverErreurFichier(kLecture, nom_, RaisonSysteme(errno));
            }
            if (r == 0) break;
            lus += static_cast<std::size_t>(r);
        }
        reste_ -= std::min(reste_, lus);
        return lus;
    }
    bool revenir() override {
        if (position_ < 0) return false;
        if (::lseek(fd_, position_, SEEK_SET) != position_) LeverErreurFichier(kLecture, nom_, RaisonSysteme(errno));
        reste_ = taille_;
        return true;
    }
    std::size_t reste() const override { return reste_; }

#if !defined(__EMSCRIPTEN__)
    ~SourceDescripteur() override {
        defaire();
    }

    // A large regular file is mapped a window at a time rather than read: the kernel then
    // copies nothing, and only the window is in memory.
    char* projeter(std::size_t debut, std::size_t voulus, std::size_t& octets) override {
        constexpr std::size_t kSeuil = std::size_t{1} << 20;  // below it, reading costs less
        defaire();
        if (sizeof(std::size_t) < 8 || position_ != 0 || taille_ < kSeuil || debut >= taille_) return nullptr;
        // Never past the file's end of now; a file cut shorter while the window is read is
        // caught by the SIGBUS handler above.
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || st.st_size < 0) return nullptr;
        const std::size_t taille = std::min(taille_, static_cast<std::size_t>(st.st_size));
        if (debut >= taille) return nullptr;
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t base = debut / page * page, fin = std::min(taille, debut + voulus);
        void* p = ::mmap(nullptr, fin - base, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd_, static_cast<off_t>(base));
        if (p == MAP_FAILED) return nullptr;
        surveillee_ = surveiller(static_cast<char*>(p), fin - base);
        if (!surveillee_) {
            ::munmap(p, fin - base);
            return nullptr;
        }
        fenetre_ = static_cast<char*>(p);
        tailleFenetre_ = fin - base;
        octets = fin - debut;
        return fenetre_ + (debut - base);
    }
    void reprendre(std::size_t debut) override {
        defaire();
        if (::lseek(fd_, static_cast<off_t>(debut), SEEK_SET) < 0)
            LeverErreurFichier(kLecture, nom_, RaisonSysteme(errno));
        reste_ = taille_ - std::min(taille_, debut);
    }
    bool raccourcie() const override {
        return surveillee_ && surveillee_->raccourcie.load();
    }
#endif

private:
    int fd_;
    const std::string& nom_;
    off_t position_ = -1;  // where the text starts, when it can be read again (a regular file)
    std::size_t reste_ = 0, taille_ = 0;
#if !defined(__EMSCRIPTEN__)  // the browser build reads its texts from memory, never mapped
    char* fenetre_ = nullptr;
    std::size_t tailleFenetre_ = 0;
    FenetreSurveillee* surveillee_ = nullptr;

    void defaire() {
        if (surveillee_) oublierSurveillance(surveillee_);
        surveillee_ = nullptr;
        if (fenetre_) ::munmap(fenetre_, tailleFenetre_);
        fenetre_ = nullptr;
    }
#endif
};

class SourceMemoire : public Source {
public:
    explicit SourceMemoire(std::string_view octets) : octets_(octets) {}
    std::size_t lire(char* dest, std::size_t taille) override {
        const std::size_t n = std::min(taille, octets_.size() - pos_);
        if (n > 0) std::memcpy(dest, octets_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    bool revenir() override {
        pos_ = 0;
        return true;
    }
    std::size_t reste() const override { return octets_.size() - pos_; }

private:
    std::string_view octets_;
    std::size_t pos_ = 0;
};

// Bytes kept while the encoding is unsure and the source cannot be read again; malloc'ed so
// that growing them never zero-fills.
class TamponOctets {
public:
    TamponOctets() = default;
    ~TamponOctets() { std::free(octets_); }
    TamponOctets(const TamponOctets&) = delete;
    TamponOctets& operator=(const TamponOctets&) = delete;

    void ajouter(const char* o, std::size_t n) {
        if (taille_ + n > capacite_) {
            const std::size_t capacite = std::max(taille_ + n, capacite_ + capacite_ / 2 + 65536);
            void* p = std::realloc(octets_, capacite);
            if (!p) throw std::bad_alloc();
            octets_ = static_cast<char*>(p);
            capacite_ = capacite;
        }
        if (n > 0) std::memcpy(octets_ + taille_, o, n);
        taille_ += n;
    }
    std::string_view vue() const { return {octets_, taille_}; }

private:
    char* octets_ = nullptr;
    std::size_t taille_ = 0, capacite_ = 0;
};

// Whether a slice may end before u[p] (u[p - 1] exists).
bool coupeFormes(const char16_t* u, std::size_t p) {
    const char16_t avant = u[p - 1], apres = u[p];
    if (EstMarqueCombinante(apres) || EstMarqueCombinante(avant) || EstLettre(avant)) return false;
    if (avant == u'\r' && apres == u'\n') return false;
    return avant < 0xD800 || avant > 0xDBFF;  // no surrogate pair split either
}

bool coupeBetaCode(const char16_t* u, std::size_t p) {
    const char16_t avant = u[p - 1];
    return (avant == u' ' || avant == u'\t' || avant == u'\n' || avant == 0) && !EstMarqueCombinante(u[p]);
}

// Gathers decoded units and hands them over in slices.
class Decoupeur {
public:
    Decoupeur(RecepteurTranches& recepteur, const OptionsLecture& options, const std::string& nom)
        : recepteur_(recepteur),
          taille_(std::max<std::size_t>(options.unites, 1)),
          coupe_(options.decoupage == Decoupage::BetaCode ? coupeBetaCode : coupeFormes),
          nom_(nom) {}

    std::size_t taille() const { return taille_; }
    RecepteurTranches& recepteur() { return recepteur_; }
    const std::string& nom() const { return nom_; }

    void annoncer(std::size_t unites) {
        duRecepteur([&] { recepteur_.annoncer(unites); });
    }
    void avertir(const std::string& raison) {
        duRecepteur([&] { recepteur_.avertir(raison); });
    }

    // Room for `n` more units after those held; ajouter() then counts those written.
    char16_t* place(std::size_t n) {
        if (debut_ > 0) {  // what was handed over makes room
            std::memmove(u_.get(), u_.get() + debut_, (plein_ - debut_) * sizeof(char16_t));
            plein_ -= debut_;
            debut_ = 0;
        }
        // Grown to hold a text back (up to kUnitesRetenues units), the buffer shrinks again once
        // slices flow, so that such a text is read in as little memory as any other.
        const bool tropGrand = !retenu_ && capacite_ > 8 * std::max(plein_ + n, 2 * taille_);
        if (plein_ + n > capacite_ || tropGrand) {
            const std::size_t capacite =
                tropGrand ? std::max(plein_ + n, 2 * taille_) : std::max(plein_ + n, 2 * capacite_);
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
        if (total_ > limiteUnites()) leverTropLong(nom_);
    }

    // While held back, nothing is handed over before the end.
    void retenir(bool oui) { retenu_ = oui; }
    bool retenu() const { return retenu_; }
    std::size_t tenues() const { return plein_ - debut_; }

    // Hands over every slice the units held allow; at the end, the rest as well.
    void livrer(bool fin) {
        if (retenu_ && !fin) return;
        while (plein_ > debut_) {
            char16_t* u = u_.get() + debut_;
            const std::size_t n = plein_ - debut_;
            std::size_t p = finTranche(u, n);
            if (p == 0) {
                if (!fin) return;
                p = n;
            }
            livre_ = true;
            duRecepteur([&] { recepteur_.tranche(u, p); });
            debut_ += p;
            vu_ = 0;
        }
    }

    // Hands over slices of u[0, n), units that live elsewhere (a mapped window), cut as
    // livrer() cuts them; at the end (`fin`) the rest as well. Returns the units handed over.
    std::size_t livrerDirect(char16_t* u, std::size_t n, bool fin) {
        const std::size_t limite = limiteUnites();
        const std::size_t permis = total_ >= limite ? 0 : std::min(n, limite - total_);
        std::size_t debut = 0;
        vu_ = 0;
        while (debut < permis) {
            std::size_t p = finTranche(u + debut, permis - debut);
            if (p == 0) {
                if (!fin || permis < n) break;
                p = permis - debut;
            }
            livre_ = true;
            duRecepteur([&] { recepteur_.tranche(u + debut, p); });
            debut += p;
            vu_ = 0;
        }
        total_ += debut;
        if (permis < n) leverTropLong(nom_);
        return debut;
    }

    // Before slices of a text that may start over are handed over.
    void pointDeReprise() {
        duRecepteur([&] { recepteur_.pointDeReprise(); });
    }
    // Forgets every unit; the receiver forgets the slices it got.
    void recommencer() {
        if (livre_) duRecepteur([&] { recepteur_.recommencer(); });
        livre_ = false;
        debut_ = plein_ = total_ = vu_ = 0;
        retenu_ = false;
    }

private:
    // The end of the next slice of u[0, n), aiming at `taille_` units: the last cut point at
    // or before it, else the first after; 0 when there is none yet. `vu_` remembers how far a
    // fruitless forward search went, so that a text without cut points is searched once.
    std::size_t finTranche(const char16_t* u, std::size_t n) {
        if (n <= taille_) return 0;
        for (std::size_t q = taille_; q >= 1; --q)
            if (coupe_(u, q)) return q;
        for (std::size_t q = std::max(taille_ + 1, vu_); q < n; ++q)
            if (coupe_(u, q)) return q;
        vu_ = n;
        return 0;
    }

    RecepteurTranches& recepteur_;
    std::size_t taille_;
    bool (*coupe_)(const char16_t*, std::size_t);
    const std::string& nom_;
    std::unique_ptr<char16_t[]> u_;
    std::size_t capacite_ = 0, debut_ = 0, plein_ = 0, total_ = 0, vu_ = 0;
    bool retenu_ = false, livre_ = false;
};

const char* const kImpair = "nombre impair d'octets en UTF-16 : le dernier est ignoré";

void flotUtf16(Source& src, bool grosBoutiste, std::string_view prefixe, Decoupeur& d);

// UTF-16 LE after a mark of `marque` bytes, of a text of `taille` bytes, straight from windows
// of the mapped file; false when the source is not mapped.
bool flotUtf16Projete(Source& src, std::size_t marque, std::size_t taille, Decoupeur& d, const std::string& nom) {
    constexpr std::size_t kFenetre = std::size_t{1} << 20;  // bytes: many slices, little memory
    std::size_t pos = marque, voulus = kFenetre;
    while (pos < taille) {
        std::size_t octets = 0;
        char* p = src.projeter(pos, voulus, octets);
        if (!p) {
            if (pos == marque) return false;  // not mapped at all: read as usual
            src.reprendre(pos);               // a window refused later on: the rest is read
            flotUtf16(src, false, {}, d);
            return true;
        }
        const bool fin = pos + octets >= taille || octets < voulus;  // the file may have been cut shorter
        const std::size_t unites = d.livrerDirect(reinterpret_cast<char16_t*>(p), octets / 2, fin);
        if (src.raccourcie()) LeverErreurFichier(kLecture, nom, "le fichier a été raccourci pendant sa lecture");
        if (fin) {
            if (octets % 2 != 0) d.avertir(kImpair);
            break;
        }
        // No cut point in the window (a text without separators): a wider one.
        voulus = unites == 0 ? 2 * voulus : kFenetre;
        pos += 2 * unites;
    }
    std::size_t rien = 0;
    src.projeter(taille, 0, rien);  // the last window given back
    return true;
}

// UTF-16 read straight into the slicer's buffer, after the bytes of `prefixe` (bytes already
// read, as many as there are).
void flotUtf16(Source& src, bool grosBoutiste, std::string_view prefixe, Decoupeur& d) {
    const std::size_t taille = d.taille();
    char reste = 0;
    bool aReste = false;
    for (;;) {
        char* b = reinterpret_cast<char*>(d.place(taille));
        std::size_t deja = 0;
        if (aReste) b[deja++] = reste;
        const std::size_t demande = 2 * taille - deja;
        const std::size_t dejaLus = std::min(prefixe.size(), demande);
        if (dejaLus > 0) std::memcpy(b + deja, prefixe.data(), dejaLus);
        prefixe.remove_prefix(dejaLus);
        const std::size_t lus = dejaLus + (dejaLus < demande ? src.lire(b + deja + dejaLus, demande - dejaLus) : 0);
        const std::size_t octets = deja + lus;
        aReste = octets % 2 != 0;
        if (aReste) reste = b[octets - 1];  // an odd last byte waits for its pair, or is dropped
        if (grosBoutiste) InverserOctets(reinterpret_cast<char16_t*>(b), octets / 2);
        d.ajouter(octets / 2);
        const bool fin = lus < demande;
        d.livrer(fin);
        if (fin) {
            if (aReste) d.avertir(kImpair);
            return;
        }
    }
}

// UTF-32 after its mark of 4 bytes. The first value that is no code point (above U+10FFFF, a
// surrogate) is reported with its offset, as an invalid UTF-8 sequence is.
void flotUtf32(Source& src, bool grosBoutiste, Decoupeur& d) {
    auto o = std::make_unique_for_overwrite<unsigned char[]>(kOctetsParLecture);
    std::size_t tenus = 0, base = 4;  // offset of o[0] in the text
    bool signale = false;
    for (;;) {
        const std::size_t demande = kOctetsParLecture - tenus;
        const std::size_t lus = src.lire(reinterpret_cast<char*>(o.get()) + tenus, demande);
        const std::size_t n = tenus + lus, entiers = n - n % 4;
        const bool fin = lus < demande;
        if (!signale) {
            if (const std::size_t k = PremierUtf32Invalide(o.get(), entiers, grosBoutiste); k < entiers) {
                d.avertir("ce n'est pas de l'UTF-32 valide (octet " + std::to_string(base + k) +
                          "), les valeurs invalides remplacées par U+FFFD");
                signale = true;
            }
        }
        d.ajouter(DecoderMorceauUtf32(o.get(), entiers, grosBoutiste, d.place(entiers / 2)));
        d.livrer(fin);
        tenus = n - entiers;
        base += entiers;
        if (fin) {
            if (tenus > 0)
                d.avertir(tenus > 1 ? std::to_string(tenus) +
                                          " octets en fin de texte ne font pas un caractère UTF-32 : ignorés"
                                    : "1 octet en fin de texte ne fait pas un caractère UTF-32 : ignoré");
            return;
        }
        std::memmove(o.get(), o.get() + entiers, tenus);
    }
}

constexpr std::size_t kValide = static_cast<std::size_t>(-1);
constexpr std::size_t kNonProjete = kValide - 1;

// Decodes the UTF-8 of o[0, coupe) into the slicer and, unless it is invalid (strict), hands
// over the slices it allows (at the text's end, `fin`, all of them). `reprise`: a receiver that
// can start over gets the slices once enough of them are held.
ResultatUtf8 decoderVers(const unsigned char* o, std::size_t coupe, Decoupeur& d, bool strict, bool reprise, bool fin) {
    const ResultatUtf8 r = DecoderMorceauUtf8(o, coupe, d.place(coupe), strict);
    d.ajouter(r.ecrites);
    if (r.invalide) return r;
    if (reprise && d.retenu() && d.tenues() >= kUnitesRetenues) {
        d.pointDeReprise();
        d.retenir(false);
    }
    d.livrer(fin);
    return r;
}

// UTF-8 from the text's byte `pos` of `taille`, decoded straight from windows of the mapped
// file (the kernel then copies nothing), a read's worth at a time as from the descriptor. Returns
// what flotUtf8 returns, or kNonProjete with `pos` where reading must take over: at once when
// the source is not mapped, later when a window is refused.
std::size_t flotUtf8Projete(Source& src, std::size_t& pos, std::size_t taille, Decoupeur& d, bool strict, bool reprise,
                            std::string* suite) {
    // Smaller than UTF-16's windows: these bytes are decoded into the slicer's buffer besides.
    constexpr std::size_t kFenetre = std::size_t{1} << 18;
    const std::size_t debut = pos;
    while (pos < taille) {
        std::size_t octets = 0;
        const char* p = src.projeter(pos, kFenetre, octets);
        if (!p) break;
        const auto* o = reinterpret_cast<const unsigned char*>(p);
        const bool finTexte = pos + octets >= taille || octets < kFenetre;  // the file may have been cut shorter
        std::size_t q = 0;
        while (q < octets) {
            const std::size_t n = std::min(kOctetsParLecture, octets - q);
            const bool fin = finTexte && q + n == octets;
            // A sequence across the window's end is decoded from the next window.
            const std::size_t coupe = fin ? n : CoupeUtf8(o + q, n);
            if (coupe == 0) break;
            const ResultatUtf8 r = decoderVers(o + q, coupe, d, strict, reprise, fin);
            if (src.raccourcie())
                LeverErreurFichier(kLecture, d.nom(), "le fichier a été raccourci pendant sa lecture");
            if (r.invalide) {
                if (suite) suite->assign(p + q + r.lus, octets - q - r.lus);
                src.reprendre(pos + octets);  // where a read would be, the window given back
                return pos + q + r.lus;
            }
            q += coupe;
            if (fin) {
                std::size_t rien = 0;
                src.projeter(taille, 0, rien);  // the last window given back
                return kValide;
            }
        }
        pos += q;
    }
    if (pos != debut) src.reprendre(pos);  // reading takes over there
    return kNonProjete;
}

// UTF-8 after the bytes of `prefixe` (less than a chunk). Strict: returns the offset from the
// first byte of the text of the first invalid sequence, with the bytes read from there on in
// `suite`, and kValide when there is none. `brut`, when given, keeps every byte read, until
// there are too many. `reprise`: a receiver that can start over gets the slices once enough
// of them are held.
std::size_t flotUtf8(Source& src, std::string_view prefixe, std::size_t decalage, Decoupeur& d, bool strict,
                     std::unique_ptr<TamponOctets>* brut, bool reprise, std::string* suite) {
    if (!brut) {  // the bytes of `prefixe` are the text's from `decalage`, in a file that may be mapped
        std::size_t pos = decalage;
        const std::size_t r =
            flotUtf8Projete(src, pos, decalage + prefixe.size() + src.reste(), d, strict, reprise, suite);
        if (r != kNonProjete) return r;
        if (pos != decalage) {  // read on from where the windows stopped
            prefixe = {};
            decalage = pos;
        }
    }
    auto o = std::make_unique_for_overwrite<unsigned char[]>(kOctetsParLecture);
    std::size_t tenus = prefixe.size();
    if (tenus > 0) std::memcpy(o.get(), prefixe.data(), tenus);  // an empty view may have no data
    std::size_t base = decalage;                                 // offset of o[0] in the text
    for (;;) {
        const std::size_t demande = kOctetsParLecture - tenus;
        const std::size_t lus = src.lire(reinterpret_cast<char*>(o.get()) + tenus, demande);
        if (brut && *brut) {
            if ((*brut)->vue().size() + lus > kOctetsGardes)
                brut->reset();
            else
                (*brut)->ajouter(reinterpret_cast<const char*>(o.get()) + tenus, lus);
        }
        const std::size_t n = tenus + lus;
        const bool fin = lus < demande;
        const std::size_t coupe = fin ? n : CoupeUtf8(o.get(), n);
        const ResultatUtf8 r = decoderVers(o.get(), coupe, d, strict, reprise, fin);
        if (r.invalide) {
            suite->assign(reinterpret_cast<const char*>(o.get()) + r.lus, n - r.lus);
            return base + r.lus;
        }
        if (fin) return kValide;
        base += coupe;
        tenus = n - coupe;
        std::memmove(o.get(), o.get() + coupe, tenus);
    }
}

// A text without a mark: UTF-8 while it is valid, in one pass; at the first invalid byte it
// starts over as UTF-16 LE from its first byte.
void flotSansMarque(Source& src, std::string_view debut, Decoupeur& d) {
    const bool reprise = d.recepteur().peutRecommencer();
    std::unique_ptr<TamponOctets> brut;
    if (!src.revenir()) {  // a pipe: what is read is kept, in case it must be read again
        brut = std::make_unique<TamponOctets>();
        brut->ajouter(debut.data(), debut.size());
    } else {
        debut = {};  // read again from the start
    }
    const bool tube = brut != nullptr;
    d.retenir(true);
    std::string suite;
    const std::size_t invalide = flotUtf8(src, debut, 0, d, true, tube ? &brut : nullptr, reprise, &suite);
    if (invalide == kValide) return;
    const std::string raison = "ce n'est pas de l'UTF-8 valide (octet " + std::to_string(invalide) + ")";
    if (tube && !brut) {  // too long to be read again
        d.avertir(raison + ", les séquences invalides remplacées par U+FFFD");
        d.retenir(false);
        flotUtf8(src, suite, invalide, d, false, nullptr, false, nullptr);
        return;
    }
    d.avertir(raison + ", lu comme UTF-16");
    d.recommencer();
    if (brut) return flotUtf16(src, false, brut->vue(), d);
    src.revenir();
    flotUtf16(src, false, {}, d);
}

// A source whose first bytes were already read (a pipe read for a TEI root): they come first.
class SourcePrefixee : public Source {
public:
    SourcePrefixee(Source& src, std::string_view prefixe) : src_(src), prefixe_(prefixe) {}
    std::size_t lire(char* dest, std::size_t taille) override {
        const std::size_t n = std::min(taille, prefixe_.size());
        if (n > 0) std::memcpy(dest, prefixe_.data(), n);
        prefixe_.remove_prefix(n);
        return n + (n < taille ? src_.lire(dest + n, taille - n) : 0);
    }
    bool revenir() override { return false; }
    std::size_t reste() const override { return prefixe_.size() + src_.reste(); }

private:
    Source& src_;
    std::string_view prefixe_;
};

// The slicer as the TEI reader's output.
class SortieDecoupeur : public SortieUnites {
public:
    explicit SortieDecoupeur(Decoupeur& d) : d_(d) {}
    char16_t* place(std::size_t n) override { return d_.place(n); }
    void ajouter(std::size_t n) override { d_.ajouter(n); }

private:
    Decoupeur& d_;
};

// A TEI edition, its first bytes `tete` already read: parsed a read's worth at a time, the
// slices handed over as the text as read grows.
void lireTeiEnSuite(Source& src, std::string_view tete, Decoupeur& d, TableCitations* citations,
                    const PassageDemande* passage) {
    SortieDecoupeur sortie(d);
    LecteurTei lecteur(d.nom(), sortie, citations, passage);
    lecteur.lire(tete.data(), tete.size(), false);
    d.livrer(false);
    auto o = std::make_unique_for_overwrite<char[]>(kOctetsParLecture);
    for (;;) {
        const std::size_t lus = src.lire(o.get(), kOctetsParLecture);
        const bool fin = lus < kOctetsParLecture;
        lecteur.lire(o.get(), lus, fin);
        d.livrer(fin);
        if (fin) return;
    }
}

#ifndef __EMSCRIPTEN__
// Below this size an edition is parsed on the caller's thread: a thread of its own would cost
// more than it saves.
constexpr std::size_t kOctetsTeiEnParallele = std::size_t{1} << 20;

// Batches of the text as read (UTF-8 and its citations), from the thread that parses to the
// caller's, which decodes and slices them: the parse runs beside the scan. A few batches at
// most, so that memory stays bounded whatever the edition's size.
class LotsTei : public SortieTexteLu {
public:
    struct Lot {
        std::string utf8;
        std::vector<CitationLue> citations;
    };
    // Thrown on the parsing side once the caller stopped.
    struct Arret {};

    // Parsing side: the text as read goes into the next batch free, once the caller gave it back.
    void texteLu(std::string& utf8, std::vector<CitationLue>& citations) override {
        {
            std::unique_lock verrou(m_);
            cv_.wait(verrou, [&] { return arret_ || publies_ - rendus_ < kLots; });
            if (arret_) throw Arret{};
        }
        Lot& l = lots_[publies_ % kLots];
        l.utf8.swap(utf8);
        l.citations.swap(citations);
        {
            std::lock_guard verrou(m_);
            ++publies_;
        }
        cv_.notify_all();
    }
    // No batch comes after those published; `erreur` is what stopped the parse, if anything.
    void finir(std::exception_ptr erreur) {
        {
            std::lock_guard verrou(m_);
            fini_ = true;
            erreur_ = std::move(erreur);
        }
        cv_.notify_all();
    }

    // Caller's side: the next batch, to give back with rendre(); nullptr after the last, or
    // the parse's error thrown once every batch before it was taken.
    Lot* prendre() {
        std::unique_lock verrou(m_);
        cv_.wait(verrou, [&] { return publies_ > rendus_ || fini_; });
        if (publies_ > rendus_) return &lots_[rendus_ % kLots];
        if (erreur_) std::rethrow_exception(erreur_);
        return nullptr;
    }
    void rendre() {
        {
            std::lock_guard verrou(m_);
            lots_[rendus_ % kLots].utf8.clear();
            lots_[rendus_ % kLots].citations.clear();
            ++rendus_;
        }
        cv_.notify_all();
    }
    // The caller stops (what it was given threw): the parse stops at its next batch.
    void arreter() {
        {
            std::lock_guard verrou(m_);
            arret_ = true;
        }
        cv_.notify_all();
    }

private:
    static constexpr std::size_t kLots = 4;

    Lot lots_[kLots];
    std::mutex m_;
    std::condition_variable cv_;
    std::uint64_t publies_ = 0, rendus_ = 0;
    bool fini_ = false, arret_ = false;
    std::exception_ptr erreur_;
};

// The same, parsed on a thread of its own (the file read there too) while the caller's thread
// decodes, slices and hands over what it yields. What the parse throws is thrown here, after the slices
// of the text before it, as the caller's thread alone would.
// False, nothing read, when no thread could be started.
bool lireTeiEnParallele(Source& src, std::string_view tete, Decoupeur& d, TableCitations* citations,
                        const PassageDemande* passage) {
    LotsTei lots;
    LecteurTei lecteur(d.nom(), lots, citations, passage);
    SortieDecoupeur sortie(d);
    DecodeurTexteLu decodeur(sortie, citations);
    auto analyse = [&] {
        try {
            lecteur.lire(tete.data(), tete.size(), false);
            auto o = std::make_unique_for_overwrite<char[]>(kOctetsParLecture);
            for (bool fin = false; !fin;) {
                const std::size_t lus = src.lire(o.get(), kOctetsParLecture);
                fin = lus < kOctetsParLecture;
                lecteur.lire(o.get(), lus, fin);
            }
            lots.finir(nullptr);
        } catch (...) {
            lots.finir(std::current_exception());
        }
    };
    std::thread fil;
    try {
        fil = std::thread(analyse);
    } catch (const std::system_error&) {
        return false;
    }
    struct Fin {
        LotsTei& lots;
        std::thread& fil;
        ~Fin() {
            lots.arreter();
            fil.join();
        }
    } fin{lots, fil};
    while (LotsTei::Lot* lot = lots.prendre()) {
        decodeur.decoder(lot->utf8, lot->citations);
        lots.rendre();
        d.livrer(false);
    }
    d.livrer(true);
    return true;
}
#endif

void lireTei(Source& src, std::string_view tete, Decoupeur& d, TableCitations* citations,
             const PassageDemande* passage) {
    d.annoncer(tete.size() + src.reste());  // at most a unit a byte: the hint of UTF-8
#ifndef __EMSCRIPTEN__
    if (src.reste() >= kOctetsTeiEnParallele && std::thread::hardware_concurrency() >= 2 &&
        lireTeiEnParallele(src, tete, d, citations, passage))
        return;
#endif
    lireTeiEnSuite(src, tete, d, citations, passage);
}

void lireTexte(Source& src, const std::string& nom, RecepteurTranches& recepteur, const OptionsLecture& options);

void lire(Source& src, const std::string& nom, RecepteurTranches& recepteur, const OptionsLecture& options) {
    if (options.citations) options.citations->vider();
    if (!options.tei) return lireTexte(src, nom, recepteur, options);
    // Enough of the text's first bytes to see its root element; read again as a text when it is
    // not TEI (from the start of a file, from these bytes for a pipe).
    std::string tete(OctetsDetectionTei, '\0');
    tete.resize(src.lire(tete.data(), tete.size()));
    if (EstTei(tete)) {
        Decoupeur d(recepteur, options, nom);
        return lireTei(src, tete, d, options.citations, options.passage);
    }
    if (src.revenir()) return lireTexte(src, nom, recepteur, options);
    SourcePrefixee prefixee(src, tete);
    lireTexte(prefixee, nom, recepteur, options);
}

// A plain text's lines of a passage: the units of the other lines are not handed on. Slices are
// cut after line breaks only, which are cut points for either cutting.
class RecepteurLignes : public RecepteurTranches {
public:
    RecepteurLignes(RecepteurTranches& r, const PassageDemande& p) : r_(r) {
        f_.de = p.premiereLigne();
        f_.a = p.derniereLigne();
    }
    const FiltreLignes& filtre() const { return f_; }

    void annoncer(std::size_t unites) override { r_.annoncer(unites); }
    void avertir(const std::string& raison) override { r_.avertir(raison); }
    bool peutRecommencer() const override { return r_.peutRecommencer(); }
    void pointDeReprise() override { r_.pointDeReprise(); }
    void recommencer() override {
        f_.ligne = 1;
        f_.apresCr = false;
        f_.entamee = false;
        r_.recommencer();
    }
    void tranche(char16_t* unites, std::size_t nombre) override {
        std::size_t debut = 0;  // of the run kept, when the line is kept
        auto garder = [&] { return f_.ligne >= f_.de && f_.ligne <= f_.a; };
        for (std::size_t k = 0; k < nombre; ++k) {
            const char16_t u = unites[k];
            const bool pair = f_.apresCr && u == u'\n';
            f_.apresCr = u == u'\r';
            if ((u != u'\n' && u != u'\r') || pair) continue;
            const bool avant = garder();
            ++f_.ligne;
            if (avant && !garder()) {
                // A CR LF stays whole: the LF goes with the line it ends.
                const std::size_t fin = k + 1 + (u == u'\r' && k + 1 < nombre && unites[k + 1] == u'\n');
                if (fin > debut) r_.tranche(unites + debut, fin - debut);
                debut = fin;
            } else if (!avant) {
                debut = k + 1;
            }
        }
        if (nombre > 0) f_.entamee = unites[nombre - 1] != u'\n' && unites[nombre - 1] != u'\r';
        if (garder() && nombre > debut) r_.tranche(unites + debut, nombre - debut);
    }

private:
    RecepteurTranches& r_;
    FiltreLignes f_;
};

void lireTexteEntier(Source& src, const std::string& nom, RecepteurTranches& recepteur, const OptionsLecture& options);

void lireTexte(Source& src, const std::string& nom, RecepteurTranches& recepteur, const OptionsLecture& options) {
    if (!options.passage || !options.passage->enLignes()) return lireTexteEntier(src, nom, recepteur, options);
    RecepteurLignes lignes(recepteur, *options.passage);
    lireTexteEntier(src, nom, lignes, options);
    lignes.filtre().verifier(nom);
}

void lireTexteEntier(Source& src, const std::string& nom, RecepteurTranches& recepteur, const OptionsLecture& options) {
    Decoupeur d(recepteur, options, nom);
    char debut[4] = {0, 0, 0, 0};
    const std::size_t lus = src.lire(debut, 4);
    const Marque m = DetecterMarque({debut, lus});
    const std::string_view apres(debut + m.longueur, lus - m.longueur);
    const std::size_t reste = src.reste() + apres.size();
    switch (m.codage) {
        case Codage::Utf16Le:
        case Codage::Utf16Be:
            if (reste / 2 > UnitesMaximum) leverTropLong(nom);  // refused before it is read
            d.annoncer(reste / 2);
            if (m.codage == Codage::Utf16Le && flotUtf16Projete(src, m.longueur, m.longueur + reste, d, nom)) return;
            return flotUtf16(src, m.codage == Codage::Utf16Be, apres, d);
        case Codage::Utf32Le:
        case Codage::Utf32Be: d.annoncer(reste / 4); return flotUtf32(src, m.codage == Codage::Utf32Be, d);
        case Codage::Utf8Marque:
            d.annoncer(reste);
            flotUtf8(src, apres, m.longueur, d, false, nullptr, false, nullptr);
            return;
        case Codage::Utf8SansMarque: d.annoncer(reste); return flotSansMarque(src, apres, d);
    }
}

// Runs the reading, turning a failed allocation into the loader's French message and letting
// what the receiver threw go through.
void lireAvecMessages(Source& src, const std::string& nom, RecepteurTranches& recepteur,
                      const OptionsLecture& options) {
    try {
        try {
            lire(src, nom, recepteur, options);
        } catch (const std::bad_alloc&) {
            leverMemoire(nom);
        } catch (const std::length_error&) {
            leverMemoire(nom);
        }
    } catch (const DuRecepteur& r) {
        std::rethrow_exception(r.exception);
    }
}

}  // namespace

std::string MessageMemoireInsuffisante(const std::string& nom) {
    return "mémoire insuffisante pour lire « " + nom + " ».";
}

std::string MessageAvertissement(const std::string& nom, const std::string& raison) {
    return "« " + nom + " » : " + raison + ".";
}

void LireParTranches(int descripteur, const std::string& nom, RecepteurTranches& recepteur, OptionsLecture options) {
    SourceDescripteur src(descripteur, nom);
    lireAvecMessages(src, nom, recepteur, options);
}

void LireParTranches(const std::string& chemin, RecepteurTranches& recepteur, OptionsLecture options) {
    LireParTranches(ouvrir(chemin).get(), chemin, recepteur, options);
}

void LireOctetsParTranches(std::string_view octets, const std::string& nom, RecepteurTranches& recepteur,
                           OptionsLecture options) {
    if (octets.size() > kOctetsMaximum) leverTropLong(nom);
    SourceMemoire src(octets);
    lireAvecMessages(src, nom, recepteur, options);
}

void VerifierLecture(const std::string& chemin) {
    if (chemin == "-") return;
    // A FIFO is not opened to be checked: the open would wait for a writer, and a writer that came
    // would see this reader go before the real one comes.
    struct stat etat {};
    if (::stat(chemin.c_str(), &etat) == 0 && S_ISFIFO(etat.st_mode)) {
        if (::access(chemin.c_str(), R_OK) != 0) LeverErreurFichier(kOuverture, chemin, RaisonSysteme(errno));
        return;
    }
    const Descripteur fd = ouvrir(chemin);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) LeverErreurFichier(kLecture, chemin, RaisonSysteme(errno));
    if (S_ISDIR(st.st_mode)) LeverErreurFichier(kOuverture, chemin, RaisonSysteme(EISDIR));
}

}  // namespace pelvaro
