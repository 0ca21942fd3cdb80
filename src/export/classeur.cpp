/*
 * Composes an .xlsx workbook with libxlsxwriter in constant-memory mode inside a temporary file,
 * then copies its bytes to a SortieOctets. Classeur owns an Etat holding the shared state: the
 * numeric locale, the temporary descriptor, the workbook, its formats, the sheets opened so far
 * and the file-size guard. Each ajouter* method builds a Feuille that writes the reference at row
 * 0 and the headers at row 1. Each data row is then a call to ligneSuivante followed by texte,
 * nombre or ascii per column, and fermer sets the widths and the autofilter. The concordance sheet
 * stays open from commencerConcordance until terminer, which closes the workbook, checks the
 * scratch writes and reads the result back; EnregistrerClasseur wraps the whole sequence in a file
 * replacement.
 */
#include "export/classeur.h"

#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "analysis/chargement.h"
#include "fichiers/erreur_fichier.h"
#include "fichiers/remplacement_fichier.h"
#include "fichiers/utf8.h"

namespace pelvaro {
namespace {

// Heading given to LeverErreurFichier when a failure raised here carries no path of its own.
const char* const kEnregistrement = "Impossible d'enregistrer le fichier";

// What a cell of the format may hold, in characters; a longer text is cut there.
constexpr std::size_t kCaracteresParCellule = 32767;
// Upper bound on a column width in the spreadsheet's character units, applied by Feuille::fermer.
constexpr double kLargeurMax = 80;

// UTF-8 of `t` into `s` (replaced), at most kCaracteresParCellule characters; returns how many.
// A lone surrogate, and NUL (which would end the library's C string), become U+FFFD; line
// breaks become spaces when `aplatir`.
std::size_t versUtf8(std::u16string_view t, std::string& s, bool aplatir = false) {
    // The count is in code points, not UTF-16 units or bytes: a surrogate pair counts once, and so
    // does a flattened CRLF. With aplatir, "a\r\nb" gives "a b" and returns 3, and the loop stops
    // once 32767 characters are written.
    s.clear();
    std::size_t caracteres = 0;
    for (std::size_t k = 0; k < t.size() && caracteres < kCaracteresParCellule; ++k, ++caracteres) {
        const char16_t u = t[k];
        // A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < t.size() && t[k + 1] >= 0xDC00 && t[k + 1] <= 0xDFFF) {
            AjouterUtf8(s, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (t[k + 1] - 0xDC00));
            ++k;
        } else if (aplatir && (u == u'\r' || u == u'\n')) {
            // CRLF is taken as one break, so it yields a single space; a lone CR or LF also gives
            // one space.
            if (u == u'\r' && k + 1 < t.size() && t[k + 1] == u'\n') ++k;
            s.push_back(' ');
        } else {
            // A low surrogate on its own, or a high one not followed by a low one, falls here with
            // NUL and is written as U+FFFD.
            AjouterUtf8(s, (u >= 0xD800 && u <= 0xDFFF) || u == 0 ? char32_t(0xFFFD) : char32_t(u));
        }
    }
    return caracteres;
}

// The empty path marks the error as coming from this file, so EnregistrerClasseur can add the
// target path afterwards.
[[noreturn]] void echec(const std::string& raison) { throw ErreurFichier("", raison); }

// The French reason for a failure of the library; `erreur` is errno as it failed.
[[noreturn]] void echecBibliotheque(lxw_error code, int erreur, const std::string& dossier) {
    // Allocation failure becomes std::bad_alloc. File and zip errors name the scratch folder and
    // add the system reason only when errno was set; any other code falls back to the library's
    // own English text.
    switch (code) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED: throw std::bad_alloc();
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
        echec("le classeur n'a pas pu être composé dans le dossier temporaire « " + dossier + " »" +
              (erreur ? " (" + RaisonSysteme(erreur) + ")" : std::string()));
    default: echec(std::string("le classeur n'a pas pu être composé (") + lxw_strerror(code) + ")");
    }
}

// Writes past the file-size limit (SIGXFSZ), counted while a workbook is composed: the library
// does not check its writes to its scratch files, and a sheet cut there would pass for whole.
std::atomic<unsigned> gDepassements{0};
// Catching the signal stops the default action from ending the process: the write then fails, and
// the counter records that it happened. The handler only touches an atomic.
extern "C" void surDepassement(int) { gDepassements.fetch_add(1, std::memory_order_relaxed); }

class GardeTaille {
public:
    // SA_RESTART keeps other interrupted system calls from failing with EINTR while the handler is
    // installed.
    GardeTaille() {
        struct sigaction compteur {};
        compteur.sa_handler = surDepassement;
        ::sigemptyset(&compteur.sa_mask);
        compteur.sa_flags = SA_RESTART;
        // The previous action is restored in the destructor only if this installation succeeded.
        installe_ = ::sigaction(SIGXFSZ, &compteur, &avant_) == 0;
        // The counter is global and never reset, so the guard compares against its value at
        // construction: overruns from an earlier workbook do not count.
        debut_ = gDepassements.load(std::memory_order_relaxed);
    }
    ~GardeTaille() {
        if (installe_) ::sigaction(SIGXFSZ, &avant_, nullptr);
    }
    GardeTaille(const GardeTaille&) = delete;
    GardeTaille& operator=(const GardeTaille&) = delete;
    // True once any SIGXFSZ has arrived since the guard was built, whichever write caused it.
    bool depassee() const { return gDepassements.load(std::memory_order_relaxed) != debut_; }

private:
    struct sigaction avant_ {};
    bool installe_ = false;
    unsigned debut_ = 0;
};

// The library prints its failures on standard error, in English; they are reported in French by
// the caller instead. Standard error goes nowhere for the length of a call that may print.
class SansMessages {
public:
    // Flushing first keeps pending messages from being lost to /dev/null. If /dev/null cannot be
    // opened, or the redirection fails, standard error is left as it was and the destructor does
    // nothing.
    SansMessages() {
        std::fflush(stderr);
        const int nulle = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nulle < 0) return;
        // The copy is taken at descriptor 3 or above, so it can never land on 0, 1 or 2.
        garde_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (garde_ >= 0 && ::dup2(nulle, STDERR_FILENO) < 0) {
            ::close(garde_);
            garde_ = -1;
        }
        ::close(nulle);
    }
    ~SansMessages() {
        if (garde_ < 0) return;
        ::dup2(garde_, STDERR_FILENO);
        ::close(garde_);
    }
    SansMessages(const SansMessages&) = delete;
    SansMessages& operator=(const SansMessages&) = delete;

private:
    int garde_ = -1;
};

// TMPDIR when it is set and non-empty, otherwise /tmp; the same folder receives the output file
// and the library's scratch files.
std::string dossierTemporaire() {
    const char* d = std::getenv("TMPDIR");
    return d && *d ? d : "/tmp";
}

// The formats every sheet shares.
struct Formats {
    lxw_format* texte;
    lxw_format* entete;
    lxw_format* reference;
    lxw_format* nombre;
    lxw_format* decimal;
    lxw_format* forme;  // the concordance's form column
};

// The library writes numbers (cell values, column widths, margins) with the C library's printf,
// which follows LC_NUMERIC: in a program that took the user's locale, as the windows do, a
// French desktop would get "28,6", which spreadsheets read as text or as 28. While the library
// runs, this thread uses the C locale's numbers and keeps the rest of its locale.
class LocaleNombres {
public:
    // uselocale(0) only queries the thread's locale, and duplocale copies it. newlocale then
    // replaces just LC_NUMERIC with C, taking over the copy on success, which is why the copy is
    // freed only on failure.
    LocaleNombres() {
        locale_t base = duplocale(uselocale(static_cast<locale_t>(0)));
        if (!base) throw std::bad_alloc();
        locale_ = newlocale(LC_NUMERIC_MASK, "C", base);
        if (!locale_) {
            freelocale(base);
            throw std::bad_alloc();
        }
    }
    ~LocaleNombres() { freelocale(locale_); }
    LocaleNombres(const LocaleNombres&) = delete;
    LocaleNombres& operator=(const LocaleNombres&) = delete;
    locale_t get() const { return locale_; }

private:
    locale_t locale_;
};

// Puts `locale` on this thread for its lifetime.
class AvecLocale {
public:
    // uselocale returns the locale it replaces, which is put back on destruction; each public
    // method of Classeur opens one of these for its whole body.
    explicit AvecLocale(const LocaleNombres& locale) : avant_(uselocale(locale.get())) {}
    ~AvecLocale() { uselocale(avant_); }
    AvecLocale(const AvecLocale&) = delete;
    AvecLocale& operator=(const AvecLocale&) = delete;

private:
    locale_t avant_;
};

}  // namespace

// Shared by Classeur and every Feuille. `dossier` is initialised once and reused in error messages
// and as the library's tmpdir.
struct Classeur::Etat {
    LocaleNombres nombres;
    std::string dossier = dossierTemporaire();
    int fd = -1;
    std::string nomSortie;  // what the library opens
    bool nomme = false;     // a named temporary, removed at the end
    lxw_workbook* classeur = nullptr;
    Formats formats{};
    std::u16string reference;
    std::string titre;
    std::string tampon;
    std::unique_ptr<Feuille> concordance;
    std::vector<lxw_worksheet*> feuilles;
    const TableVocabulaire* tablePremiere = nullptr;
    const Apparitions* apparitions = nullptr;
    GardeTaille taille;

    // After terminer, classeur is null and feuilles empty, so only the descriptor is closed and
    // any named temporary removed. After a failure part-way, the sheets' scratch files are closed
    // by hand before the workbook is freed.
    ~Etat() {
        if (classeur) {
            // A workbook left unfinished: freeing it does not close the scratch file each sheet
            // writes its rows to (closing the workbook would have).
            for (lxw_worksheet* f : feuilles) {
                if (f->optimize_tmpfile) std::fclose(f->optimize_tmpfile);
                f->optimize_tmpfile = nullptr;
            }
            lxw_workbook_free(classeur);
        }
        if (fd >= 0) ::close(fd);
        // Only the mkostemp fallback has a name to remove; the O_TMPFILE file disappears with its
        // last descriptor.
        if (nomme) ::unlink(nomSortie.c_str());
    }

    void verifier(lxw_error code) const {
        // errno is read here, right after the failing call, before anything else can change it.
        if (code != LXW_NO_ERROR) echecBibliotheque(code, errno, dossier);
    }

    // The scratch files written so far are whole: the rows of each sheet (the library writes them
    // unchecked), and nothing anywhere met the file-size limit.
    void verifierEcritures() const {
        // fflush surfaces errors still held in a sheet's buffer, and ferror catches a write that
        // failed earlier. errno is cleared first, so a failure that left no errno is reported with
        // a generic reason rather than a stale one.
        const auto echecEcriture = [&](int erreur) {
            echec("le classeur n'a pas pu être composé dans le dossier temporaire « " + dossier + " » (" +
                  (erreur ? RaisonSysteme(erreur) : std::string("une écriture a échoué")) + ")");
        };
        // EFBIG is the errno a write gets when it passes the file-size limit.
        if (taille.depassee()) echecEcriture(EFBIG);
        for (lxw_worksheet* f : feuilles) {
            FILE* brouillon = f->optimize_tmpfile;
            errno = 0;
            if (brouillon && (std::fflush(brouillon) != 0 || std::ferror(brouillon))) echecEcriture(errno);
        }
    }
};

// One sheet written row by row: the reference line, the header, then the rows. It follows the
// widest text of each column and, past the format's last row, goes on in a new sheet.
class Classeur::Feuille {
public:
    // The headers are kept as views, so their texts must outlive the sheet. The first part is
    // opened at once, which leaves ligne_ on the header row.
    Feuille(Classeur::Etat& etat, std::string nom, std::vector<std::u16string_view> entetes)
        : etat_(etat), nom_(std::move(nom)), entetes_(std::move(entetes)) {
        ouvrir();
    }

    // Moves to the next row.
    void ligneSuivante() {
        // Checking on every row stops at the first overrun instead of composing the rest of a
        // sheet that is already cut.
        if (etat_.taille.depassee()) etat_.verifierEcritures();  // no use going on
        // Rows are 0-based, so LXW_ROW_MAX - 1 is the last index. When the next row would reach
        // it, this part is closed and "Nom (2)" opened; ouvrir leaves ligne_ at 1, and the
        // increment puts the first data row at 2, as in the first part.
        if (ligne_ + 1 >= LXW_ROW_MAX) {
            fermer();
            ouvrir();
        }
        ++ligne_;
    }

    // The width is counted in characters returned by versUtf8, not in UTF-8 bytes. etat_.tampon is
    // shared scratch space, overwritten on each call.
    void texte(lxw_col_t colonne, std::u16string_view t, lxw_format* format) {
        mesurer(colonne, versUtf8(t, etat_.tampon));
        etat_.verifier(worksheet_write_string(feuille_, ligne_, colonne, etat_.tampon.c_str(), format));
    }
    // Takes one byte for one character; the caller's string is truncated in place when it is too
    // long.
    void ascii(lxw_col_t colonne, std::string& t, lxw_format* format) {
        if (t.size() > kCaracteresParCellule) t.resize(kCaracteresParCellule);
        mesurer(colonne, t.size());
        etat_.verifier(worksheet_write_string(feuille_, ligne_, colonne, t.c_str(), format));
    }
    // `largeur` is the displayed width supplied by the caller, since the number is never turned
    // into text here.
    void nombre(lxw_col_t colonne, double valeur, lxw_format* format, std::size_t largeur) {
        mesurer(colonne, largeur);
        etat_.verifier(worksheet_write_number(feuille_, ligne_, colonne, valeur, format));
    }

    // Widths and the autofilter, once every row is known.
    void fermer() {
        for (lxw_col_t c = 0; c < largeurs_.size(); ++c) {
            // Two characters of margin, capped: a widest text of 10 gives 12, one of 90 gives 80.
            // Only the widths seen in this part count.
            const double largeur = std::min(kLargeurMax, static_cast<double>(largeurs_[c]) + 2);
            etat_.verifier(worksheet_set_column(feuille_, c, c, largeur, nullptr));
        }
        const auto derniere = static_cast<lxw_col_t>(entetes_.size() - 1);
        // The filter spans the header row (1) down to the last row written; with no data rows it
        // covers the header alone.
        etat_.verifier(worksheet_autofilter(feuille_, 1, 0, ligne_, derniere));
        etat_.verifierEcritures();
    }

private:
    // largeurs_ has one entry per header, assigned in ouvrir, so `colonne` must be below the
    // header count.
    void mesurer(lxw_col_t colonne, std::size_t n) { largeurs_[colonne] = std::max(largeurs_[colonne], n); }

    // The first part keeps the plain name and later parts add " (n)". The library may print while
    // creating the sheet, hence the silence; a null sheet is reported as a scratch-file failure
    // with the current errno.
    void ouvrir() {
        ++partie_;
        const std::string nom = partie_ == 1 ? nom_ : nom_ + " (" + std::to_string(partie_) + ")";
        {
            SansMessages silence;
            feuille_ = workbook_add_worksheet(etat_.classeur, nom.c_str());
        }
        if (!feuille_) echecBibliotheque(LXW_ERROR_CREATING_TMPFILE, errno, etat_.dossier);
        etat_.feuilles.push_back(feuille_);
        largeurs_.assign(entetes_.size(), 0);
        ligne_ = 0;
        // The reference goes on row 0 flattened onto one line and is not measured.
        if (!etat_.reference.empty()) {
            // The reference spills over the empty cells to its right: it does not widen column A.
            versUtf8(etat_.reference, etat_.tampon, true);
            etat_.verifier(worksheet_write_string(feuille_, 0, 0, etat_.tampon.c_str(), etat_.formats.reference));
        }
        // texte writes at ligne_, so the headers land on row 1 and are measured, keeping each
        // column at least as wide as its header.
        ligne_ = 1;
        for (lxw_col_t c = 0; c < entetes_.size(); ++c) texte(c, entetes_[c], etat_.formats.entete);
        // Freezing at row 2 keeps the reference and the headers in view while scrolling.
        worksheet_freeze_panes(feuille_, 2, 0);
    }

    Classeur::Etat& etat_;
    std::string nom_;
    std::vector<std::u16string_view> entetes_;
    lxw_worksheet* feuille_ = nullptr;
    lxw_row_t ligne_ = 0;
    int partie_ = 0;
    std::vector<std::size_t> largeurs_;
};

namespace {

// Every format uses kPoliceClasseur at 12 points. `nombres` is a spreadsheet number format such as
// "0" or "0.00"; null leaves the general format.
lxw_format* format(lxw_workbook* classeur, bool gras, bool italique, const char* nombres) {
    lxw_format* f = workbook_add_format(classeur);
    if (!f) throw std::bad_alloc();
    format_set_font_name(f, kPoliceClasseur);
    format_set_font_size(f, 12);
    if (gras) format_set_bold(f);
    if (italique) format_set_italic(f);
    if (nombres) format_set_num_format(f, nombres);
    return f;
}

// Places of the digits of a count, for the width of its column.
std::size_t chiffres(std::uint64_t n) { return std::to_string(n).size(); }

}  // namespace

Classeur::Classeur(std::u16string_view reference) : etat_(std::make_unique<Etat>()) {
    Etat& e = *etat_;
    const AvecLocale nombres(e.nombres);
    // O_TMPFILE makes an unnamed file in the folder, and the library opens it again through the
    // /proc/self/fd path. Where that is not available, mkostemp makes a named file that ~Etat
    // removes.
    e.fd = ::open(e.dossier.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (e.fd >= 0) {
        // Unnamed: nothing is left behind whatever ends the program.
        e.nomSortie = "/proc/self/fd/" + std::to_string(e.fd);
    } else {
        std::string modele = e.dossier + "/pelvaro-classeur-XXXXXX";
        e.fd = ::mkostemp(modele.data(), O_CLOEXEC);
        if (e.fd < 0)
            echec("impossible de créer un fichier dans le dossier temporaire « " + e.dossier + " » (" +
                  RaisonSysteme(errno) + ")");
        e.nomSortie = modele;
        e.nomme = true;
    }
    lxw_workbook_options options{};
    // In constant-memory mode each sheet's rows go to a scratch file as they are written, which is
    // why Feuille writes strictly row after row and why optimize_tmpfile is checked and closed
    // above.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = e.dossier.data();
    // Without zip64 the archive could not hold entries past 4 GB.
    options.use_zip64 = LXW_TRUE;  // a concordance may pass 4 GB of sheet text
    {
        SansMessages silence;
        e.classeur = workbook_new_opt(e.nomSortie.c_str(), &options);
    }
    // The library gives no code here; a null workbook is treated as an allocation failure.
    if (!e.classeur) throw std::bad_alloc();

    e.formats.texte = format(e.classeur, false, false, nullptr);
    e.formats.entete = format(e.classeur, true, false, nullptr);
    format_set_bottom(e.formats.entete, LXW_BORDER_THIN);
    e.formats.reference = format(e.classeur, false, true, nullptr);
    e.formats.nombre = format(e.classeur, false, false, "0");
    e.formats.decimal = format(e.classeur, false, false, "0.00");
    e.formats.forme = format(e.classeur, true, false, nullptr);

    e.reference = reference;
    // The title is flattened onto one line and set as the document title only when it is
    // non-empty.
    versUtf8(reference, e.titre, true);
    if (!e.titre.empty()) {
        lxw_doc_properties proprietes{};
        proprietes.title = e.titre.data();
        e.verifier(workbook_set_properties(e.classeur, &proprietes));
    }
}

Classeur::~Classeur() = default;

// Rows follow the table's current order. Lemma data are looked up by numero, the grouping rank, so
// they stay with their form whatever the order.
void Classeur::ajouterFormes(const TableVocabulaire& table, const TableLemmes* lemmes) {
    Etat& e = *etat_;
    const AvecLocale nombres(e.nombres);
    std::vector<std::u16string_view> entetes = {TableVocabulaire::enTete(ColForme),
                                                TableVocabulaire::enTete(ColNbAttestations),
                                                TableVocabulaire::enTete(ColCodeAffichage)};
    if (lemmes) entetes.insert(entetes.end(), {u"Lemme", u"Statut"});
    // The "premiere" column appears only when colonnePremiere was given this same table (compared
    // by address); its index moves from 3 to 5 when the two lemma columns come before it.
    const Apparitions* apparitions = e.tablePremiere == &table ? e.apparitions : nullptr;
    if (apparitions) entetes.push_back(u"premiere");
    Feuille f(e, "Formes", std::move(entetes));
    std::string code;
    std::u16string premiere;
    // Row 0 of the table is its header row, so the forms run from 1 to nbLignes() - 1.
    for (std::size_t ligne = 1; ligne < table.nbLignes(); ++ligne) {
        f.ligneSuivante();
        f.texte(0, table.forme(ligne), e.formats.texte);
        const std::uint64_t n = table.nbAttestations(ligne);
        f.nombre(1, static_cast<double>(n), e.formats.nombre, chiffres(n));
        // The code is cleared and appended to on each row, so one buffer serves every row.
        code.clear();
        table.ajouterCodeAffichage(ligne, code);
        f.ascii(2, code, e.formats.texte);
        if (lemmes) {
            const std::uint32_t numero = table.numero(ligne);
            f.texte(3, lemmes->lemmeDeForme(numero), e.formats.texte);
            f.texte(4, TexteStatut(lemmes->statutDeForme(numero)), e.formats.texte);
        }
        if (apparitions) {
            premiere.clear();
            DecoderUtf8(apparitions->premiere(table.numero(ligne)), premiere, false);
            f.texte(lemmes ? 5 : 3, premiere, e.formats.texte);
        }
    }
    f.fermer();
}

// The meaning and its source are written only when found; otherwise those cells stay empty.
// "premiere" falls at 7 or 5 depending on the glossary columns, and it relies on tablePremiere,
// which colonnePremiere sets together with apparitions.
void Classeur::ajouterLemmes(const TableLemmes& lemmes, const Glossaires* glossaires) {
    Etat& e = *etat_;
    const AvecLocale nombres(e.nombres);
    std::vector<std::u16string_view> entetes = {u"Lemme", u"Nbre d'attestations", u"Nbre de formes", u"Formes",
                                                u"Statut"};
    if (glossaires) entetes.insert(entetes.end(), {u"Sens", u"Source du sens"});
    if (e.apparitions) entetes.push_back(u"premiere");
    Feuille f(e, "Lemmes", std::move(entetes));
    std::u16string premiere;
    for (std::size_t ligne = 0; ligne < lemmes.nbLignes(); ++ligne) {
        f.ligneSuivante();
        f.texte(0, lemmes.lemme(ligne), e.formats.texte);
        const std::uint64_t n = lemmes.nbAttestations(ligne);
        f.nombre(1, static_cast<double>(n), e.formats.nombre, chiffres(n));
        f.nombre(2, static_cast<double>(lemmes.nbFormes(ligne)), e.formats.nombre, chiffres(lemmes.nbFormes(ligne)));
        f.texte(3, lemmes.listeFormes(ligne), e.formats.texte);
        f.texte(4, TexteStatut(lemmes.statut(ligne)), e.formats.texte);
        if (glossaires) {
            const SensTrouve sens = glossaires->chercher(lemmes.lemme(ligne), lemmes.regroupes(ligne));
            if (sens.trouve()) {
                f.texte(5, sens.sens, e.formats.texte);
                f.texte(6, sens.etiquette(), e.formats.texte);
            }
        }
        if (e.apparitions) {
            premiere.clear();
            DecoderUtf8(PremiereDuLemme(lemmes, ligne, *e.tablePremiere, *e.apparitions), premiere, false);
            f.texte(glossaires ? 7 : 5, premiere, e.formats.texte);
        }
    }
    f.fermer();
}

// Only the addresses are stored: the table and the apparitions must outlive the later calls that
// read them, and this must come before ajouterFormes or ajouterLemmes for them to add the column.
void Classeur::colonnePremiere(const TableVocabulaire& table, const Apparitions& apparitions) {
    etat_->tablePremiere = &table;
    etat_->apparitions = &apparitions;
}

// One row per entry. The passage is decoded from UTF-8 at index l.unite, and the forms are found
// by numero and joined with ", ".
void Classeur::ajouterVocabulaireLecture(const std::vector<EntreeLecture>& entrees, const TableLemmes& lemmes,
                                         const TableVocabulaire& table, const Apparitions& apparitions) {
    Etat& e = *etat_;
    const AvecLocale nombres(e.nombres);
    Feuille f(e, "Vocabulaire de lecture", {u"Passage", u"Lemme", u"Nombre", u"Total", u"Statut", u"Formes"});
    std::u16string texte;
    for (const EntreeLecture& l : entrees) {
        f.ligneSuivante();
        texte.clear();
        DecoderUtf8(apparitions.unites()[l.unite], texte, false);
        f.texte(0, texte, e.formats.texte);
        f.texte(1, lemmes.lemme(l.ligne), e.formats.texte);
        f.nombre(2, static_cast<double>(l.nombre), e.formats.nombre, chiffres(l.nombre));
        const std::uint64_t total = lemmes.nbAttestations(l.ligne);
        f.nombre(3, static_cast<double>(total), e.formats.nombre, chiffres(total));
        f.texte(4, TexteStatut(lemmes.statut(l.ligne)), e.formats.texte);
        texte.clear();
        for (std::size_t i = 0; i < l.numeros.size(); ++i) {
            if (i > 0) texte += u", ";
            texte += table.formeDeNumero(l.numeros[i]);
        }
        f.texte(5, texte, e.formats.texte);
    }
    f.fermer();
}

// The Zipf slope is appended to the listed figures. A figure without a value shows "-". Its width
// is the integer part's digits plus 3 for ".00" when decimal: 12.34 gives 2 + 3 = 5.
void Classeur::ajouterStatistiques(const Statistiques& s) {
    Etat& e = *etat_;
    const AvecLocale nombres(e.nombres);
    Feuille f(e, "Statistiques", {u"Chiffre", u"Valeur"});
    std::vector<ChiffreStatistique> chiffres = ChiffresStatistiques(s);
    chiffres.push_back({"Pente de la droite de Zipf", s.pente, true});
    std::u16string libelle;
    for (const ChiffreStatistique& c : chiffres) {
        f.ligneSuivante();
        libelle.clear();
        DecoderUtf8(c.libelle, libelle, false);
        f.texte(0, libelle, e.formats.texte);
        if (c.valeur)
            f.nombre(1, *c.valeur, c.pourcentage ? e.formats.decimal : e.formats.nombre,
                     std::to_string(static_cast<long long>(*c.valeur)).size() + (c.pourcentage ? 3 : 0));
        else
            f.texte(1, u"-", e.formats.texte);
    }
    f.fermer();
}

// The sheet stays in etat_ so that ajouterConcordance, which dereferences it and so needs this
// call first, can add rows one call at a time.
void Classeur::commencerConcordance() {
    const AvecLocale nombres(etat_->nombres);
    etat_->concordance = std::make_unique<Feuille>(
        *etat_, "Concordance", std::vector<std::u16string_view>(std::begin(kEnTetesConcordance), std::end(kEnTetesConcordance)));
}

// Nothing is closed here: terminer sets the concordance's widths and filter.
void Classeur::ajouterConcordance(const LigneConcordance& ligne) {
    Etat& e = *etat_;
    const AvecLocale nombres(e.nombres);
    Feuille& f = *e.concordance;
    f.ligneSuivante();
    f.texte(0, ligne.fichier, e.formats.texte);
    f.nombre(1, ligne.ligne, e.formats.nombre, chiffres(ligne.ligne));
    f.texte(2, ligne.avant, e.formats.texte);
    f.texte(3, ligne.forme, e.formats.forme);
    f.texte(4, ligne.apres, e.formats.texte);
    f.texte(5, Passage(ligne), e.formats.texte);
}

void Classeur::terminer(SortieOctets& sortie) {
    Etat& e = *etat_;
    const AvecLocale nombres(e.nombres);
    // The concordance is closed first so its widths and filter are set and its scratch file
    // checked before the workbook is packaged.
    if (e.concordance) {
        e.concordance->fermer();
        e.concordance.reset();
    }
    e.verifierEcritures();
    lxw_error code;
    int erreur;
    {
        SansMessages silence;
        errno = 0;
        // errno is captured inside the silence, before restoring standard error can change it.
        code = workbook_close(e.classeur);  // frees it, whatever the outcome
        erreur = errno;
    }
    // The workbook is already freed, so it is forgotten here, keeping ~Etat from touching it or
    // its sheets again.
    e.classeur = nullptr;
    e.feuilles.clear();
    if (code != LXW_NO_ERROR) echecBibliotheque(code, erreur, e.dossier);
    // With the sheets forgotten, this checks only the size guard, which also covers the archive
    // the library has just written.
    e.verifierEcritures();  // the sheets as the library put them together

    // pread reads from an explicit offset, so the copy does not depend on the descriptor's
    // position after the library's own writes. Chunks of 64 KiB are read until end of file, and a
    // read cut by a signal is retried.
    std::string tampon(1 << 16, '\0');
    for (off_t position = 0;;) {
        const ssize_t lus = ::pread(e.fd, tampon.data(), tampon.size(), position);
        if (lus < 0) {
            if (errno == EINTR) continue;
            echec("le classeur composé dans « " + e.dossier + " » n'a pas pu être relu (" + RaisonSysteme(errno) + ")");
        }
        if (lus == 0) break;
        sortie.ecrire(std::string_view(tampon.data(), static_cast<std::size_t>(lus)));
        position += lus;
    }
}

// The Classeur lives inside the lambda, so its temporary file is closed before RemplacerFichier
// returns. An ErreurFichier without a path comes from this file and is raised again naming
// `chemin`; errors that already name a path, and other exceptions, pass unchanged.
void EnregistrerClasseur(const std::string& chemin, std::u16string_view reference,
                         const std::function<void(Classeur&)>& remplir) {
    try {
        RemplacerFichier(chemin, [&](SortieOctets& sortie) {
            Classeur classeur(reference);
            remplir(classeur);
            classeur.terminer(sortie);
        });
    } catch (const ErreurFichier& e) {
        if (!e.chemin().empty()) throw;
        LeverErreurFichier(kEnregistrement, chemin, e.what());
    }
}

}  // namespace pelvaro
