/*
 * Tests that the word lists come out byte for byte, that a save goes through a temporary file that
 * is either installed over the target or removed, and that names and concordance lines carry no
 * control characters. The forms list is UTF-16 little-endian with a mark and CR LF lines; the
 * codes list is ASCII. Saves are checked by their French messages and by what stays on disk: the
 * old content, the directory entries and the open descriptors. This file defines its own fsync and
 * umask, so a test can make fsync fail or count calls to umask. Tests that change process-wide
 * state (limits, signal dispositions, permissions) either put it back or run in a child.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include "analysis/table_vocabulaire.h"
#include "export/fichier_concordance.h"
#include "export/listes.h"
#include "fichier_temporaire.h"
#include "fichiers/echappement.h"
#include "fichiers/erreur_fichier.h"
#include "fichiers/remplacement_fichier.h"
#include "fichiers/temporaire.h"

using namespace pelvaro;

// Faults injected into the saves of this program: these definitions take the place of the C
// library's for the code linked into this test.
namespace {
// Read on every call to the fsync below. A test sets it just before a save and puts it back to 0
// right after, since any save made while it is set fails.
std::atomic<int> erreurFsync{0};  // errno that fsync fails with; 0: works
// Counts every call that reaches the umask below. A test resets it before a save and expects it to
// stay 0.
std::atomic<int> appelsUmask{0};
}  // namespace

// With an errno injected, fails as the C library would, with -1 and errno set, and syncs nothing.
// Otherwise it goes to the kernel through syscall, because calling fsync here would only call this
// definition again.
extern "C" int fsync(int fd) {
    if (const int e = erreurFsync.load()) {
        errno = e;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

// Counts the call, then sets the mask through syscall so the real mask still changes.
extern "C" mode_t umask(mode_t masque) noexcept {
    ++appelsUmask;
    return static_cast<mode_t>(::syscall(SYS_umask, masque));
}

namespace {

// Builds the vocabulary table the same way the program does: first the occurrences of the text,
// then the table of forms.
TableVocabulaire tableDe(std::u16string_view texte) { return ConstruireTable(ExtraireOccurrences(texte)); }

// UTF-16 little-endian bytes of the text, with no mark. The check on ά below pins that byte order.
std::string le(std::u16string_view texte) { return OctetsUtf16(texte); }

// The two-byte UTF-16 little-endian mark that opens every forms list; the length is given so the
// string holds exactly these two bytes.
const std::string kMarque("\xFF\xFE", 2);
// The header row, encoded like the rows and ended by CR LF like every line of the forms list.
const std::string kEnTete = le(u"Formes\tNbre d'attestations\tCode affichage\r\n");

// Writes the forms list into memory and returns its bytes, so whole files can be compared without
// touching the disk.
std::string formes(const TableVocabulaire& t, std::u16string_view reference) {
    SortieMemoire m;
    EcrireListeFormes(t, reference, m);
    return m.contenu;
}

// The message of the ErreurFichier that `f` throws, or "" when it throws none.
template <class F>
std::string messageDEchec(F&& f) {
    // Any other exception passes through and fails the test. The empty result lets EXPECT_EQ show
    // a save that wrongly succeeded as a mismatch against the expected message.
    try {
        f();
    } catch (const ErreurFichier& e) {
        return e.what();
    }
    return "";
}

// Counts the entries of one folder, not recursively. Tests use it to show that no temporary file
// was left and nothing else was created.
long entrees(const std::filesystem::path& dossier) {
    return std::distance(std::filesystem::directory_iterator(dossier), {});
}

// dup takes the lowest free descriptor, and closing it frees that number again. Every number below
// it is therefore in use, so a soft limit equal to it leaves no descriptor for the next open.
int premierDescripteurLibre() {
    const int fd = ::dup(0);
    ::close(fd);
    return fd;
}

// Read through /proc, so this is Linux only. Tests compare it before and after a failed save to
// show the temporary file's descriptor was closed.
int descripteursOuverts() { return static_cast<int>(entrees("/proc/self/fd")) - 1; }  // minus the iterator's own

// The codes list written into memory. Unlike the forms list, it has no mark, no reference and no
// header.
std::string codes(const TableVocabulaire& t) {
    SortieMemoire m;
    EcrireListeCodes(t, m);
    return m.contenu;
}

}  // namespace

// Every forms list starts with the mark, then the reference lines (one empty line when the
// reference is empty), then the header, then one row per form. A row holds the form, its count and
// its code as a decimal character reference: ά is U+03AC, and 0x3AC = 940, so its code is &#940;.
// A text with no Greek forms, such as "123", gives only the mark, the empty line and the header.
TEST(ListeFormes, BytesOfTheFile) {
    struct Cas {
        const char* nom;
        std::u16string texte;
        std::u16string reference;
        std::string attendu;
    };
    const Cas cas[] = {
        {"sans ligne", u"123", u"", kMarque + le(u"\r\n") + kEnTete},
        {"reference vide", u"\u03AC", u"", kMarque + le(u"\r\n") + kEnTete + le(u"\u03AC\t1\t&#940;\r\n")},
        {"reference sur deux lignes", u"\u03B1 \u03B1", u"Homère\r\nIliade, chant 1",
         kMarque + le(u"Homère\r\nIliade, chant 1\r\n") + kEnTete + le(u"\u03B1\t2\t&#945;\r\n")},
        // Its lines stay, but none may read as the header or a row: each tab becomes a space.
        {"reference qui imite une ligne", u"\u03B1", u"X\r\nForme\t999\tX\t",
         kMarque + le(u"X\r\nForme 999 X \r\n") + kEnTete + le(u"\u03B1\t1\t&#945;\r\n")},
    };
    // Each case names itself in the failure output, since all of them share one expectation.
    for (const auto& c : cas) EXPECT_EQ(formes(tableDe(c.texte), c.reference), c.attendu) << c.nom;

    // The spelled-out start: mark, empty reference line, "Fo".
    EXPECT_EQ(formes(tableDe(u""), u"").substr(0, 10), std::string("\xFF\xFE\x0D\x00\x0A\x00\x46\x00\x6F\x00", 10));
    // Pins the little-endian order that kMarque, kEnTete and every expected row above rely on.
    EXPECT_EQ(le(u"\u03AC"), std::string("\xAC\x03", 2));
}

// The writer follows the table's order at the time of writing. In "β α β", alphabetical order
// lists α (1) first, and sorting by frequency moves β (2) to the top; sorting alphabetically again
// brings back the first bytes exactly.
TEST(ListeFormes, RowsFollowTheCurrentOrder) {
    TableVocabulaire t = tableDe(u"β α β");
    const std::string alpha = kMarque + le(u"\r\n") + kEnTete + le(u"α\t1\t&#945;\r\nβ\t2\t&#946;\r\n");
    const std::string freq = kMarque + le(u"\r\n") + kEnTete + le(u"β\t2\t&#946;\r\nα\t1\t&#945;\r\n");
    EXPECT_EQ(formes(t, u""), alpha);
    TrierFrequences(t);
    EXPECT_EQ(formes(t, u""), freq);
    TrierAlphabetique(t);
    EXPECT_EQ(formes(t, u""), alpha);
}

// One code per line, in plain ASCII with CR LF. A text with no forms gives an empty file, with not
// even a line end. Alphabetical order puts ἀ (U+1F00 = 7936) between α (945) and β (946), not
// after them as its number would. After sorting by frequency, α still comes before ἀ, as before.
TEST(ListeCodes, BytesOfTheFile) {
    EXPECT_EQ(codes(tableDe(u"α")), "\x26\x23\x39\x34\x35\x3B\x0D\x0A");
    EXPECT_EQ(codes(tableDe(u"...")), "");
    TableVocabulaire t = tableDe(u"β α β ἀ");
    EXPECT_EQ(codes(t), "&#945;\r\n&#7936;\r\n&#946;\r\n");
    TrierFrequences(t);
    EXPECT_EQ(codes(t), "&#946;\r\n&#945;\r\n&#7936;\r\n");
}

// From α to ω there are 25 code points, final sigma included, so this builds 25³ = 15625
// three-letter words, enough to show a large table is written whole.
TEST(ListeFormes, LargeTablesAreWrittenWhole) {
    std::u16string texte;
    std::string lignes;
    for (char16_t a = u'α'; a <= u'ω'; ++a)
        for (char16_t b = u'α'; b <= u'ω'; ++b)
            for (char16_t c = u'α'; c <= u'ω'; ++c) texte += std::u16string{a, b, c, u' '};
    const TableVocabulaire t = tableDe(texte);
    const std::string octets = formes(t, u"");
    // UTF-16 output always has an even byte count; an odd one would mean a cut code unit.
    EXPECT_EQ(octets.size() % 2, 0u);
    std::size_t lignesFichier = 0;
    // Only even offsets are tried, because every code unit starts at one after the two-byte mark.
    // A match at an odd offset would take bytes from two different units.
    for (std::size_t i = 0; i + 3 < octets.size(); i += 2)
        if (octets.compare(i, 4, std::string("\x0D\x00\x0A\x00", 4)) == 0) ++lignesFichier;
    // One line per form, plus the empty reference line and the header.
    EXPECT_EQ(lignesFichier, t.nbFormesDifferentes() + 2);
}

// Safe replacement on disk.

TEST(Remplacement, WritesAndReplacesWholeFiles) {
    DossierTemporaire d;
    const std::string cible = d / "liste.xls";
    const TableVocabulaire t = tableDe(u"α β");
    EnregistrerListeFormes(t, u"ref", cible);
    EXPECT_EQ(lireOctets(cible), formes(t, u"ref"));
    ::chmod(cible.c_str(), 0640);
    EnregistrerListeCodes(t, cible);  // a shorter content replaces it whole
    EXPECT_EQ(lireOctets(cible), "&#945;\r\n&#946;\r\n");
    struct stat st {};
    ::stat(cible.c_str(), &st);
    // The replacement keeps the old file's mode rather than taking the default mode for new files.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Only the target is left in the folder: the temporary file was renamed over it, not copied.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.chemin()), {}), 1);
    EXPECT_TRUE(FichierExiste(cible));
    // FichierExiste is false for a folder, so it does not treat a folder as a file to replace.
    EXPECT_FALSE(FichierExiste(d.chemin().string()));
}

TEST(Remplacement, FailuresLeaveTheOldFileAndNothingElse) {
    DossierTemporaire d;
    const std::string ancien = d.ecrire("liste.txt", "ancien contenu");
    std::filesystem::create_directory(d / "dossier");
    struct Cas {
        const char* nom;
        std::string chemin;
        const char* raison;
    };
    // Each failure names the path as given, between « », and a French reason.
    const Cas cas[] = {
        {"dossier absent", d / "absent/liste.txt", "n'existe pas"},
        {"cible dossier", d / "dossier", "c'est un dossier"},
    };
    const TableVocabulaire t = tableDe(u"α");
    for (const auto& c : cas) {
        try {
            EnregistrerListeCodes(t, c.chemin);
            ADD_FAILURE() << c.nom;
        } catch (const ErreurFichier& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("« " + c.chemin + " »"), std::string::npos) << message;
            EXPECT_NE(message.find(c.raison), std::string::npos) << message;
        }
    }
    // A writer that fails half-way (a full disk, say): the old file stays, no temporary is left.
    EXPECT_THROW(RemplacerFichier(ancien,
                                  [](SortieOctets& s) {
                                      // The writer has already written 200000 bytes to the
                                      // temporary file before it throws. That file must still be
                                      // removed and the old one left as it was.
                                      s.ecrire(std::string(200000, 'x'));
                                      throw ErreurFichier("x", "disque plein");
                                  }),
                 ErreurFichier);
    EXPECT_EQ(lireOctets(ancien), "ancien contenu");
    EXPECT_TRUE(std::filesystem::is_directory(d / "dossier"));
    // The old file and the folder: no temporary file is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.chemin()), {}), 2);
}

TEST(RemplacementDroits, ReadOnlyFolderKeepsTheOldFile) {
    // root may create files in a folder whatever its mode, so the refusal could not happen.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    DossierTemporaire d;
    const std::string ancien = d.ecrire("liste.txt", "ancien contenu");
    // Read and traverse only: files can be listed and opened, but no new one can be created.
    std::filesystem::permissions(d.chemin(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    try {
        EnregistrerListeCodes(tableDe(u"α"), ancien);
        ADD_FAILURE() << "saved";
    } catch (const ErreurFichier& e) {
        // The folder refuses the new file: say so rather than blame the target.
        EXPECT_EQ(std::string(e.what()),
                  "impossible de créer un fichier dans le dossier « " + d.chemin().string() + " » : accès refusé.");
    }
    // The old content is untouched, since the refusal came before any rename.
    EXPECT_EQ(lireOctets(ancien), "ancien contenu");
}

TEST(RemplacementDroits, FileWeMayNotWriteIsReadOnly) {
    // root may write a file whatever its mode.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes every file";
    DossierTemporaire d;
    const std::string ancien = d.ecrire("liste.txt", "ancien contenu");
    ::chmod(ancien.c_str(), 0464);  // writable by the group, not by its owner
    const std::string message = messageDEchec([&] { EnregistrerListeCodes(tableDe(u"α"), ancien); });
    EXPECT_EQ(message, "le fichier « " + ancien + " » est en lecture seule.");
    EXPECT_EQ(lireOctets(ancien), "ancien contenu");
}

// A limit on descriptors makes the temporary file's creation fail even for root, unlike a folder's
// permissions.
TEST(Remplacement, FolderThatRefusesNewFilesIsNamed) {
    DossierTemporaire d;
    const std::string ancien = d.ecrire("liste.txt", "ancien contenu");
    // No descriptor left for the temporary file: its creation fails, for root too.
    struct rlimit avant {};
    ::getrlimit(RLIMIT_NOFILE, &avant);
    const std::string message = messageDEchec([&] {
        struct rlimit serree = avant;
        // Lowering only the soft limit leaves the hard limit alone, so setrlimit can raise it back
        // afterwards.
        serree.rlim_cur = static_cast<rlim_t>(premierDescripteurLibre());
        ::setrlimit(RLIMIT_NOFILE, &serree);
        // The limit is restored on both paths before anything else runs, since the test framework
        // and later tests need descriptors.
        try {
            EnregistrerListeCodes(tableDe(u"α"), ancien);
        } catch (...) {
            ::setrlimit(RLIMIT_NOFILE, &avant);
            throw;
        }
        ::setrlimit(RLIMIT_NOFILE, &avant);
    });
    EXPECT_EQ(message, "impossible de créer un fichier dans le dossier « " + d.chemin().string() +
                           " » : trop de fichiers sont ouverts.");
    EXPECT_EQ(lireOctets(ancien), "ancien contenu");
    // Only the old file is in the folder, since the temporary file was never created.
    EXPECT_EQ(entrees(d.chemin()), 1);
}

// For each link, the save must write the file the link names, and leave the link in place with its
// text unchanged.
TEST(Remplacement, FollowsLinksAndReplacesTheFileTheyName) {
    DossierTemporaire d;
    std::filesystem::create_directory(d / "ailleurs");
    const TableVocabulaire t = tableDe(u"α β");
    struct Cas {
        const char* nom;
        std::string lien;
        std::string vise;  // what the link holds
        std::string fichier;  // the file that must receive the list
    };
    // The relative link is resolved from the link's own folder. "en chaine" goes through rel2.txt
    // to f3.txt, and the dangling link gets its file created.
    const Cas cas[] = {
        {"relatif", d / "rel.txt", "ailleurs/f1.txt", d / "ailleurs/f1.txt"},
        {"absolu", d / "abs.txt", d / "ailleurs/f2.txt", d / "ailleurs/f2.txt"},
        {"en chaine", d / "chaine.txt", "rel2.txt", d / "ailleurs/f3.txt"},
        {"pendant", d / "pendant.txt", "ailleurs/nouveau.txt", d / "ailleurs/nouveau.txt"},
    };
    d.ecrire("ailleurs/f1.txt", "ancien");
    d.ecrire("ailleurs/f2.txt", "ancien");
    d.ecrire("ailleurs/f3.txt", "ancien");
    std::filesystem::create_symlink("ailleurs/f3.txt", d / "rel2.txt");
    for (const auto& c : cas) {
        std::filesystem::create_symlink(c.vise, c.lien);
        EXPECT_TRUE(FichierExiste(c.lien)) << c.nom;  // a dangling link counts as an existing file
        ::chmod(c.fichier.c_str(), 0640);
        EnregistrerListeCodes(t, c.lien);
        EXPECT_TRUE(std::filesystem::is_symlink(c.lien)) << c.nom;
        EXPECT_EQ(std::filesystem::read_symlink(c.lien).string(), c.vise) << c.nom;
        EXPECT_EQ(lireOctets(c.fichier), "&#945;\r\n&#946;\r\n") << c.nom;
        EXPECT_EQ(CibleEffective(c.lien), CibleEffective(c.fichier)) << c.nom;
    }
    struct stat st {};
    ::stat((d / "ailleurs/f1.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // rel2.txt, the four links from the cases and the folder ailleurs.
    EXPECT_EQ(entrees(d.chemin()), 6);  // the links and the folder, no temporary file
    // f1, f2, f3 and the file the dangling link created. No temporary file is left in the folder
    // that received the writes either.
    EXPECT_EQ(entrees(d / "ailleurs"), 4);
}

// Builds one of each kind of non-regular target: a folder, a folder reached through a link, a
// named pipe, a device reached through a link, a bound Unix socket and a link to itself.
TEST(Remplacement, RefusesWhatIsNotARegularFile) {
    DossierTemporaire d;
    std::filesystem::create_directory(d / "dossier");
    ASSERT_EQ(::mkfifo((d / "tube").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/null", d / "nul");
    std::filesystem::create_symlink("dossier", d / "lien-dossier");
    std::filesystem::create_symlink("boucle", d / "boucle");
    const std::string prise = d / "prise";
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    // adresse was zero-initialised, so copying at most one byte less than the buffer keeps a
    // terminating NUL.
    std::strncpy(adresse.sun_path, prise.c_str(), sizeof adresse.sun_path - 1);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse), 0);
    struct Cas {
        std::string chemin;
        const char* raison;
    };
    const Cas cas[] = {
        {d / "dossier", "c'est un dossier"},
        {d / "lien-dossier", "c'est un dossier"},
        {d / "tube", "c'est un tube nommé, pas un fichier ordinaire"},
        {d / "nul", "c'est un périphérique, pas un fichier ordinaire"},
        {prise, "c'est une socket, pas un fichier ordinaire"},
        {d / "boucle", "trop de niveaux de liens symboliques"},
    };
    for (const auto& c : cas) {
        // Every one of them must be refused with its own French reason, and VerifierCible must
        // refuse it the same way before any save.
        const std::string message = messageDEchec([&] { EnregistrerListeCodes(tableDe(u"α"), c.chemin); });
        EXPECT_EQ(message, "Impossible d'enregistrer le fichier « " + c.chemin + " » : " + c.raison + ".");
        EXPECT_THROW(VerifierCible(c.chemin), ErreurFichier) << c.chemin;
    }
    ::close(s);
    EXPECT_TRUE(std::filesystem::is_fifo(d / "tube"));
    EXPECT_TRUE(std::filesystem::is_symlink(d / "nul"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    // The six entries made above are still there: nothing was replaced, followed into or left
    // behind.
    EXPECT_EQ(entrees(d.chemin()), 6);
}

TEST(Remplacement, ReadOnlyTargetIsRefused) {
    DossierTemporaire d;
    const std::string ancien = d.ecrire("liste.txt", "ancien contenu");
    ::chmod(ancien.c_str(), 0444);
    const std::string lien = d / "lien.txt";
    std::filesystem::create_symlink("liste.txt", lien);
    // Through the link, the message names the link as the user gave it, not the file it leads to.
    for (const std::string& chemin : {ancien, lien}) {
        const std::string message = messageDEchec([&] { EnregistrerListeCodes(tableDe(u"α"), chemin); });
        EXPECT_EQ(message, "le fichier « " + chemin + " » est en lecture seule.");
        EXPECT_THROW(VerifierCible(chemin), ErreurFichier);
    }
    EXPECT_EQ(lireOctets(ancien), "ancien contenu");
    // The file and the link: no temporary file is left.
    EXPECT_EQ(entrees(d.chemin()), 2);
}

TEST(Remplacement, KeepsTheOwnerWhereAllowed) {
    // Only a privileged process can give the new file an owner other than itself.
    if (::geteuid() != 0) GTEST_SKIP() << "only root gives a file away";
    DossierTemporaire d;
    const std::string ancien = d.ecrire("liste.txt", "ancien contenu");
    // The replacement file is created by root, so keeping these ids proves the save copies the old
    // owner and group onto it.
    ASSERT_EQ(::chown(ancien.c_str(), 65534, 65534), 0);
    EnregistrerListeCodes(tableDe(u"α"), ancien);
    struct stat st {};
    ::stat(ancien.c_str(), &st);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(lireOctets(ancien), "&#945;\r\n");
}

TEST(Remplacement, LongNamesSave) {
    DossierTemporaire d;
    // 255 bytes still saves, so the temporary file's name fits within a name of that length too.
    for (std::size_t longueur : {250u, 255u}) {
        const std::string cible = d / std::string(longueur, 'n');
        EnregistrerListeCodes(tableDe(u"α"), cible);
        EXPECT_EQ(lireOctets(cible), "&#945;\r\n") << longueur;
    }
    const std::string tropLong = d / std::string(256, 'n');
    // One byte more than that, and the save is refused with the French reason rather than a system
    // message.
    EXPECT_EQ(messageDEchec([&] { EnregistrerListeCodes(tableDe(u"α"), tropLong); }),
              "Impossible d'enregistrer le fichier « " + tropLong + " » : le nom est trop long.");
    // The two names that were saved.
    EXPECT_EQ(entrees(d.chemin()), 2);
}

TEST(Remplacement, FailedFlushClosesTheFileAndSaysWhyInFrench) {
    DossierTemporaire d;
    const std::string ancien = d.ecrire("liste.txt", "ancien contenu");
    const std::pair<int, const char*> cas[] = {
        {ENOSPC, "le disque est plein"},
        {EDQUOT, "le quota du disque est atteint"},
        {EIO, "erreur d'entrée-sortie du support"},
    };
    // For each errno injected into fsync, the save must give the French reason, close the
    // temporary file's descriptor, remove the file and keep the old content.
    for (const auto& [numero, raison] : cas) {
        const int avant = descripteursOuverts();
        erreurFsync = numero;
        const std::string message = messageDEchec([&] { EnregistrerListeCodes(tableDe(u"α"), ancien); });
        // Reset at once, before the checks, so nothing else sees the failing fsync.
        erreurFsync = 0;
        EXPECT_EQ(message, "Impossible d'enregistrer le fichier « " + ancien + " » : " + raison + ".");
        EXPECT_EQ(descripteursOuverts(), avant) << raison;
        EXPECT_EQ(lireOctets(ancien), "ancien contenu");
        EXPECT_EQ(entrees(d.chemin()), 1);
    }
}

TEST(Remplacement, NewFilesFollowTheMaskWithoutChangingIt) {
    DossierTemporaire d;
    // Reading the mask means setting it, so the kernel is called directly, not counted, and the
    // value is put back at once.
    const mode_t masque = static_cast<mode_t>(::syscall(SYS_umask, 0));
    ::syscall(SYS_umask, masque);
    appelsUmask = 0;
    // Another thread may be creating files meanwhile: the process mask must never move.
    EnregistrerListeCodes(tableDe(u"α"), d / "nouveau.txt");
    EXPECT_EQ(appelsUmask.load(), 0);
    struct stat st {};
    ::stat((d / "nouveau.txt").c_str(), &st);
    // A new file gets 0666 minus the mask. For example, a mask of 022 gives 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~masque);
}

TEST(RemplacementSignal, TemporaryFileIsRemovedOnInterruption) {
    // Each run is a death test, so the signal kills a child process. The parent then checks the
    // folder the child worked in.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        DossierTemporaire d;
        const std::string ancien = d.ecrire("liste.txt", "ancien contenu");
        EXPECT_EXIT(RemplacerFichier(ancien,
                                     [&](SortieOctets& s) {
                                         // One MiB is written first, so the temporary file exists
                                         // and holds data when the signal arrives.
                                         s.ecrire(std::string(1 << 20, 'x'));
                                         ::raise(signal);
                                         s.ecrire("jamais");
                                     }),
                    testing::KilledBySignal(signal), "")
            << strsignal(signal);
        EXPECT_EQ(lireOctets(ancien), "ancien contenu");
        // The handler removed the temporary file, so only the old file is left.
        EXPECT_EQ(entrees(d.chemin()), 1) << strsignal(signal);
    }
}

// Does nothing. Its address lets the test recognise a handler the save must not replace.
void gestionnaireDeTest(int) {}

TEST(RemplacementSignal, DispositionsAreLeftAsTheyWere) {
    // SIGINT is given the default action, SIGTERM this test's handler and SIGHUP is ignored; the
    // previous dispositions are saved and restored at the end.
    struct sigaction personnel {}, ignore {}, defaut {};
    personnel.sa_handler = gestionnaireDeTest;
    ignore.sa_handler = SIG_IGN;
    defaut.sa_handler = SIG_DFL;
    struct sigaction avant[3];
    ::sigaction(SIGINT, &defaut, &avant[0]);
    ::sigaction(SIGTERM, &personnel, &avant[1]);
    ::sigaction(SIGHUP, &ignore, &avant[2]);
    auto gestionnaire = [](int signal) {
        struct sigaction a {};
        ::sigaction(signal, nullptr, &a);
        return a.sa_handler;
    };
    DossierTemporaire d;
    RemplacerFichier(d / "f.txt", [&](SortieOctets&) {
        // While the temporary file exists, the save installs its own handler only where the action
        // was the default. A handler of the program's own, or an ignored signal, is left alone.
        EXPECT_NE(gestionnaire(SIGINT), SIG_DFL);  // ours while the temporary file exists
        EXPECT_EQ(gestionnaire(SIGTERM), gestionnaireDeTest);
        EXPECT_EQ(gestionnaire(SIGHUP), SIG_IGN);
    });
    // After the save, all three dispositions are exactly as the test set them.
    EXPECT_EQ(gestionnaire(SIGINT), SIG_DFL);
    EXPECT_EQ(gestionnaire(SIGTERM), gestionnaireDeTest);
    EXPECT_EQ(gestionnaire(SIGHUP), SIG_IGN);
    ::sigaction(SIGINT, &avant[0], nullptr);
    ::sigaction(SIGTERM, &avant[1], nullptr);
    ::sigaction(SIGHUP, &avant[2], nullptr);
}

TEST(RemplacementSignal, FileSizeLimitFailsTheSaveInFrench) {
    DossierTemporaire d;
    const std::string ancien = d.ecrire("liste.txt", "ancien contenu");
    // In a child: the limit and the message are checked there, the files here.
    const auto enfant = [&] {
        struct rlimit limite {};
        // A limit of 64 KiB (1 << 16 bytes) against 1 MiB of writing.
        limite.rlim_cur = limite.rlim_max = 1 << 16;
        ::setrlimit(RLIMIT_FSIZE, &limite);
        const std::string message = messageDEchec(
            [&] { RemplacerFichier(ancien, [](SortieOctets& s) { s.ecrire(std::string(1 << 20, 'x')); }); });
        // The exit code carries the result of the message check back to the parent. Exiting at all
        // shows that going past the limit did not kill the process.
        std::exit(message == "Impossible d'enregistrer le fichier « " + ancien + " » : le fichier est trop grand." ? 0 : 1);
    };
    EXPECT_EXIT(enfant(),
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(lireOctets(ancien), "ancien contenu");
    // Only the old file is left, and its content is unchanged.
    EXPECT_EQ(entrees(d.chemin()), 1);
}

// Without leave to replace, whatever appears at the target while the new content is written (a
// file, a link to a precious file) is neither replaced nor followed; both ways of renaming.
TEST(RemplacementSansEcraser, WhatAppearsMeanwhileIsKept) {
    // false goes through Remplacement; true calls the rename that works through a link.
    for (bool parLien : {false, true}) {
        struct Cas {
            const char* nom;
            std::function<void(const DossierTemporaire&, const std::string&)> apparait;
        };
        // What appears at the target while the work is going on: a plain file, a link to a
        // precious file, or a link to a file that does not exist.
        const Cas cas[] = {
            {"fichier", [](const DossierTemporaire& d, const std::string&) { d.ecrire("r.xls", "PRECIEUX"); }},
            {"lien", [](const DossierTemporaire& d, const std::string& cible) {
                 d.ecrire("precieux.txt", "PRECIEUX");
                 std::filesystem::create_symlink(d / "precieux.txt", cible);
             }},
            {"lien pendant", [](const DossierTemporaire& d, const std::string& cible) {
                 std::filesystem::create_symlink(d / "absent.txt", cible);
             }},
        };
        for (const auto& c : cas) {
            DossierTemporaire d;
            const std::string cible = d / "r.xls";
            std::string message;
            if (parLien) {
                // The fallback where the file system has no renameat2.
                const std::string temporaire = d.ecrire("tmp", "liste");
                c.apparait(d, cible);
                // The rename must fail with EEXIST instead of replacing or following what is there
                // now. The test then removes the temporary file itself.
                EXPECT_EQ(RenommerSansEcraser(temporaire.c_str(), cible.c_str(), true), -1) << c.nom;
                EXPECT_EQ(errno, EEXIST) << c.nom;
                std::filesystem::remove(temporaire);
            } else {
                // false gives no leave to replace the target. The temporary file is created here,
                // and it is installed only by installer.
                Remplacement r(cible, false);
                r.ecrire([](SortieOctets& s) { s.ecrire("liste"); });
                c.apparait(d, cible);
                message = messageDEchec([&] { r.installer(); });
                EXPECT_EQ(message, "Impossible d'enregistrer le fichier « " + cible +
                                       " » : un fichier de ce nom est apparu pendant le travail ; il n'a pas été "
                                       "remplacé.")
                    << c.nom;
            }
            // The precious file exists only in the "lien" case. Its content must be untouched, so
            // the link was not followed.
            if (std::filesystem::exists(d / "precieux.txt")) {
                EXPECT_EQ(lireOctets(d / "precieux.txt"), "PRECIEUX");
            }
            // A link at the target is not read, because following it would read the precious file.
            // In the "fichier" case, the file that appeared must still hold its own content.
            if (!std::filesystem::is_symlink(cible)) {
                EXPECT_EQ(lireOctets(cible), "PRECIEUX") << c.nom;
            }
            // The dangling link was not followed, so the file it names was never created.
            EXPECT_FALSE(std::filesystem::exists(d / "absent.txt")) << c.nom;
            // Only what the case made is left: the target, and the precious file for the link.
            EXPECT_EQ(entrees(d.chemin()), std::string(c.nom) == "lien" ? 2 : 1) << c.nom << " " << parLien;
        }
    }
    // And when nothing appeared, both ways put the file in place.
    for (bool parLien : {false, true}) {
        DossierTemporaire d;
        const std::string temporaire = d.ecrire("tmp", "liste");
        // When nothing appeared, both ways must return 0 and rename the temporary file into place.
        EXPECT_EQ(RenommerSansEcraser(temporaire.c_str(), (d / "r.xls").c_str(), parLien), 0);
        EXPECT_EQ(lireOctets(d / "r.xls"), "liste");
        // The temporary name is gone; only r.xls is left.
        EXPECT_EQ(entrees(d.chemin()), 1);
    }
}

TEST(RemplacementSansEcraser, ExistingTargetIsRefusedBeforeAnythingIsCreated) {
    DossierTemporaire d;
    const std::string ancien = d.ecrire("r.xls", "ancien");
    std::filesystem::create_symlink("absent.txt", d / "pendant");
    // A dangling link counts as an existing target too.
    for (const std::string& cible : {ancien, d / "pendant"}) {
        // The constructor already refuses, so the error comes before any temporary file exists.
        EXPECT_NE(messageDEchec([&] { Remplacement r(cible, false); }).find("existe déjà"), std::string::npos);
    }
    EXPECT_EQ(lireOctets(ancien), "ancien");
    // The old file and the link: nothing was created.
    EXPECT_EQ(entrees(d.chemin()), 2);
}

// The temporary file exists from the start, so a folder that refuses new files is known before
// any long work; dropped before it is installed, it leaves nothing.
TEST(RemplacementSansEcraser, TemporaryFileComesFirstAndGoesWithTheSave) {
    DossierTemporaire d;
    {
        Remplacement r(d / "r.xls", false);
        // The constructor has already created the temporary file.
        EXPECT_EQ(entrees(d.chemin()), 1);
        r.ecrire([](SortieOctets& s) { s.ecrire("liste"); });
    }
    // The Remplacement is destroyed without installer, so the temporary file goes with it.
    EXPECT_EQ(entrees(d.chemin()), 0);
    // A missing folder makes the constructor fail, before any writing is done.
    EXPECT_NE(messageDEchec([&] { Remplacement r(d / "absent/r.xls", false); }), "");
}

TEST(Remplacement, IdentityComparesFilesWithoutTheirSpelling) {
    DossierTemporaire d;
    d.ecrire("a.txt", "a");
    std::filesystem::create_directory(d / "sous");
    std::filesystem::create_symlink("a.txt", d / "lien");
    EXPECT_TRUE(IdentiteDe(d / "a.txt").valide);
    // The same file is equal to itself whether it is reached through .. or through a link.
    EXPECT_EQ(IdentiteDe(d / "a.txt"), IdentiteDe(d / "sous/../a.txt"));
    EXPECT_EQ(IdentiteDe(d / "a.txt"), IdentiteDe(d / "lien"));
    // Two spellings of the same missing name are equal, while two different missing names are not.
    EXPECT_EQ(IdentiteDe(d / "n.txt"), IdentiteDe(d / "sous/../n.txt"));
    EXPECT_NE(IdentiteDe(d / "a.txt"), IdentiteDe(d / "n.txt"));
    EXPECT_NE(IdentiteDe(d / "n.txt"), IdentiteDe(d / "m.txt"));
}

TEST(Echappement, NamesAndMessagesCarryNoControl) {
    const std::pair<std::string, std::string> cas[] = {
        {"iliade.txt", "iliade.txt"},
        {"λόγος.txt", "λόγος.txt"},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"zz\x1B]0;X\x07.txt", "zz\\x1B]0;X\\x07.txt"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7F", "del\\x7F"},
        {"c1\xC2\x9B" "31m", "c1\\u009B31m"},
        {"\xE2\x80\xAE" "txt.exe", "\\u202Etxt.exe"},
        {"\xE2\x81\xA6" "x\xE2\x81\xA9", "\\u2066x\\u2069"},
        {"l\xE2\x80\xA8m\xE2\x80\xA9", "l\\u2028m\\u2029"},
        {"latin1-\xE9t\xE9.txt", "latin1-\\xE9t\\xE9.txt"},  // not UTF-8: the bytes
        {"coupe\xCE", "coupe\\xCE"},
        {"surrogat\xED\xA0\x80", "surrogat\\xED\\xA0\\x80"},
        {"a\\b", "a\\\\b"},
    };
    for (const auto& [nom, attendu] : cas) EXPECT_EQ(EchapperNom(nom), attendu) << attendu;
}

TEST(Echappement, ConcordanceLinesKeepOneRecordPerLine) {
    const std::u16string noms[] = {u"a\tb.txt", u"a\nb.txt", u"\x1B[2Jx.txt", u"\u202Eabc.txt", u"ok.txt"};
    const std::u16string contextes[] = {std::u16string(u"x\0y", 3), u"\x1B]0;titre\x07", u"\u2066\u202Dz", u"\u0085\u009B", u"\\ reste"};
    // Both encodings must keep each record on a single line with the same number of fields.
    for (CodageConcordance codage : {CodageConcordance::Utf8, CodageConcordance::Utf16}) {
        SortieMemoire m;
        EcritureConcordance e(m, codage);
        for (const auto& nom : noms)
            for (const auto& contexte : contextes) e.ajouter({nom, 7, contexte, u"λόγος", contexte});
        e.terminer();
        std::string texte = m.contenu;
        if (codage == CodageConcordance::Utf16) {  // back to UTF-8 for the checks: all here is BMP
            std::u16string unites;
            // Skips the two-byte mark and joins little-endian byte pairs into code units.
            for (std::size_t i = 2; i + 1 < texte.size(); i += 2)
                unites.push_back(static_cast<char16_t>(static_cast<unsigned char>(texte[i]) |
                                                       (static_cast<unsigned char>(texte[i + 1]) << 8)));
            texte.clear();
            // Everything here is in the BMP, so re-encoding each unit as 1 to 3 UTF-8 bytes is
            // enough for the checks.
            for (char16_t u : unites) {
                if (u < 0x80) texte.push_back(static_cast<char>(u));
                else if (u < 0x800) texte += {static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F))};
                else texte += {static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                               static_cast<char>(0x80 | (u & 0x3F))};
            }
        }
        // UTF-16 files end their lines with CR LF, UTF-8 files with LF only.
        const std::string fin = codage == CodageConcordance::Utf16 ? "\r\n" : "\n";
        std::size_t lignes = 0;
        for (std::size_t debut = 0; debut < texte.size();) {
            const std::size_t f = texte.find(fin, debut);
            ASSERT_NE(f, std::string::npos);
            const std::string ligne = texte.substr(debut, f - debut);
            // The header and every record have exactly five tabs. An unescaped tab or line end in
            // a name or context would change that count.
            EXPECT_EQ(std::count(ligne.begin(), ligne.end(), '\t'), 5) << ligne;
            for (unsigned char c : ligne) EXPECT_TRUE(c >= 0x20 || c == '\t') << ligne;
            // In UTF-8 these are NEL, CSI, RLO, LRI and LRO, and none may appear raw in a line.
            for (const char* interdit : {"\xC2\x85", "\xC2\x9B", "\xE2\x80\xAE", "\xE2\x81\xA6", "\xE2\x80\xAD"})
                EXPECT_EQ(ligne.find(interdit), std::string::npos) << ligne;
            debut = f + fin.size();
            ++lignes;
        }
        // The header plus one line for each of the 25 records.
        EXPECT_EQ(lignes, 1 + std::size(noms) * std::size(contextes));
        EXPECT_NE(texte.find("\\x1B[2Jx.txt\t7\t\\x1B]0;titre\\x07\tλόγος\t"), std::string::npos);
        EXPECT_NE(texte.find("\\u202Eabc.txt\t7\tx\\x00y\t"), std::string::npos);
        EXPECT_NE(texte.find("\t\\ reste\t7" + fin), std::string::npos);  // a backslash in a text stays one
    }
}

// No English shows through: the errors a user can meet have French texts, and any other
// number is given without the system's English words.
TEST(Erreurs, SystemReasonsAreFrench) {
    // The errors a user can meet, plus a few that have no French text. None of them may show the
    // system's own text for the error.
    for (int e : {EBADF, EAGAIN, ENXIO, ENOTTY, ENODEV, EPIPE, ESPIPE, EINVAL, EEXIST, ENOTSOCK, ECONNRESET, EINTR,
                  ENOENT, EACCES, ENOSPC, EFBIG, EDOM, ENOTRECOVERABLE}) {
        const std::string raison = RaisonSysteme(e);
        EXPECT_EQ(raison.find(std::strerror(e)), std::string::npos) << raison;
    }
    // A number with no French text is given only as its number.
    EXPECT_EQ(RaisonSysteme(EDOM), "erreur système n° " + std::to_string(EDOM));
}
