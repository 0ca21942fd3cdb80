// TEI editions: told from their first bytes, read as the text a reader sees, with citations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analyse_texte.h"
#include "fichier_temporaire.h"
#include "fichiers/erreur_fichier.h"
#include "fichiers/utf8.h"
#include "lecture/chargement.h"
#include "lecture/citations.h"
#include "lecture/passage.h"
#include "lecture/tei.h"

using namespace pelvaro;

namespace {

// The namespace every TEI root in these tests declares. A root with no namespace or a different
// one is not taken as TEI.
const std::string kEspace = "http://www.tei-c.org/ns/1.0";

// Appends every slice in arrival order. texte ends up holding the whole text read, with nothing
// added at slice boundaries.
class Collecteur : public RecepteurTranches {
public:
    // The slice is copied as given; unites is not kept after the call.
    void tranche(char16_t* unites, std::size_t nombre) override { texte.append(unites, nombre); }
    std::u16string texte;
};

// A TEI document around `corps` (the content of `body`), with `entete` in its header.
std::string document(const std::string& corps, const std::string& entete = "") {
    // The body content sits between two newlines, so the cases also show that white space at the
    // edges of the body does not reach the text; the empty body yields nothing.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TEI xmlns=\"" + kEspace +
           "\">\n<teiHeader><fileDesc><titleStmt><title>Τίτλος</title></titleStmt></fileDesc>"
           "<encodingDesc>" +
           entete + "</encodingDesc></teiHeader>\n<text><body>\n" + corps + "\n</body></text></TEI>\n";
}

// Reads the bytes from memory in slices of `tranche` units, 32768 by default, into a fresh
// Collecteur. A non-null `citations` table is filled as the text is read.
std::u16string lire(const std::string& octets, TableCitations* citations = nullptr, std::size_t tranche = 1 << 15) {
    Collecteur c;
    OptionsLecture o(tranche);
    o.citations = citations;
    LireOctetsParTranches(octets, "essai.xml", c, o);
    return c.texte;
}

// Decodes UTF-8 bytes into UTF-16 units, so a plain read can be compared with the bytes it came
// from.
std::u16string u16(const std::string& s) {
    std::u16string t;
    DecoderUtf8(s, t, true);
    return t;
}

// The fixtures hold no surrogates: each unit is a code point.
std::string utf8(std::u16string_view t) {
    // Each unit is encoded alone, so the result is UTF-8 only because the fixtures hold no
    // surrogates.
    std::string s;
    for (char16_t u : t) AjouterUtf8(s, u);
    return s;
}

// Produces UTF-16 little-endian bytes of s, preceded by the two-byte mark FF FE when `marque` is
// set.
std::string utf16le(const std::string& s, bool marque) {
    std::string o = marque ? "\xFF\xFE" : "";
    return o + OctetsUtf16(u16(s));
}

TEST(Tei, TellsAnEditionFromItsFirstBytes) {
    // The bare root start tag that most cases begin or end with.
    const std::string racine = "<TEI xmlns=\"" + kEspace + "\">";
    struct Cas {
        const char* nom;
        std::string octets;
        bool tei;
    };
    // Taken cases: prologue items, byte-order marks and encodings that may come before a root.
    // Refused cases: near misses, including a missing or different namespace, a prefix bound
    // elsewhere, another root first, Greek text first, the root lying past the first
    // OctetsDetectionTei bytes, an unfinished comment, and no bytes at all.
    const std::vector<Cas> cas = {
        {"root alone", racine, true},
        {"declaration, PI, comment",
         "<?xml version=\"1.0\"?>\n<?xml-model href=\"x.rng\"?>\n<!-- <p>x</p> -->\n" + racine, true},
        {"byte-order mark", "\xEF\xBB\xBF" + racine, true},
        {"DOCTYPE with a subset holding '>'", "<!DOCTYPE TEI [<!ENTITY a \"x>y\"> ]>\n" + racine, true},
        {"single quotes, other attributes first", "<TEI xml:lang='grc' xmlns='" + kEspace + "'>", true},
        {"prefixed root", "<tei:TEI xmlns:tei=\"" + kEspace + "\">", true},
        {"P4 root", "<?xml version=\"1.0\"?><TEI.2><teiHeader/>", true},
        {"UTF-16 LE with its mark", utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + racine, true), true},
        {"UTF-16 LE without a mark", utf16le(racine, false), true},
        {"TEI without its namespace", "<TEI>", false},
        {"TEI in another namespace", "<TEI xmlns=\"http://example.org/\">", false},
        {"prefix bound elsewhere", "<tei:TEI xmlns=\"" + kEspace + "\" xmlns:tei=\"http://example.org/\">", false},
        {"another root", "<html xmlns=\"" + kEspace + "\"><TEI xmlns=\"" + kEspace + "\">", false},
        {"a Greek text", "μῆνιν ἄειδε θεὰ <TEI xmlns=\"" + kEspace + "\">", false},
        {"root past the bytes looked at", "<!--" + std::string(OctetsDetectionTei, ' ') + "-->" + racine, false},
        {"unfinished comment", "<!-- " + racine, false},
        {"empty", "", false},
    };
    // EstTei looks only at the first bytes.
    for (const Cas& c : cas) EXPECT_EQ(EstTei(c.octets), c.tei) << c.nom;
}

// The text as read: what counts, what separates words, where lines end.
TEST(Tei, YieldsTheTextAReaderSees) {
    // Each case is the content of body alone; document() wraps it and the result is compared as
    // UTF-8.
    struct Cas {
        const char* nom;
        std::string corps;
        const char* attendu;
    };
    // Element names in these cases fall into groups: skipped with all their content, inline
    // (joining the text around them), cutting with a space, or ending a line.
    const std::vector<Cas> cas = {
        // skipped with all their content
        {"note", "<p>ἄνδρα <note>σχόλιον</note>μοι</p>", "ἄνδρα μοι"},
        {"speaker", "<sp><speaker>Κρέων</speaker><l>ὦ παῖ</l></sp>", "ὦ παῖ"},
        {"head", "<div><head>Βιβλίον</head><p>λόγος</p></div>", "λόγος"},
        {"bibl, label, fw, figDesc",
         "<p>α<bibl>Hom.</bibl>β<label>1</label>γ<fw>f</fw>δ<figure><figDesc>x</figDesc></figure></p>", "α β γ δ"},
        {"rdg and rdgGrp", "<p><app><lem>λόγος</lem><rdg>λόγον</rdg><rdgGrp><rdg>λόγου</rdg></rdgGrp></app> ἦν</p>",
         "λόγος ἦν"},
        {"nested skips", "<p>α<note>β<note>γ</note>δ</note>ε</p>", "α ε"},
        // inline tags keep a word whole; others cut it
        {"inline elements",
         "<p>ἄν<hi>θ</hi>ρ<add>ω</add><del>π</del><supplied>ο</supplied><unclear>ς</unclear> "
         "λ<surplus>ό</surplus><foreign>γ</foreign><emph>ο</emph><term>ς</term></p>",
         "ἄνθρωπος λόγος"},
        {"names, numbers, dates",
         "<p>Ἀ<name>θ</name>ῆ<persName>ν</persName>α<placeName>ι</placeName><num>ζ</num><date>η</date></p>",
         "Ἀθῆναιζη"},
        {"ex, am", "<p>κ<ex>αι</ex><am>ʹ</am></p>", "καιʹ"},
        {"milestone, anchor", "<p>ἄν<milestone unit=\"section\" n=\"17a\"/>θρω<anchor xml:id=\"a\"/>πος</p>",
         "ἄνθρωπος"},
        {"breaks with break=no", "<p>ἄν<lb break=\"no\"/>θρω<pb break=\"no\"/>πο<cb break=\"no\"/>ς</p>", "ἄνθρωπος"},
        {"lb ends a line", "<p>ἄν<lb/>θρωπος</p>", "ἄν\nθρωπος"},
        {"pb and cb separate", "<p>ἄν<pb n=\"2\"/>θρω<cb/>πος</p>", "ἄν θρω πος"},
        {"separating elements", "<p>ἄν<q>θρω</q>πος<seg>λό</seg>γος<gap/>ἦν</p>", "ἄν θρω πος λό γος ἦν"},
        // choice
        {"sic and corr", "<p>τ<choice><sic>ο</sic><corr>ῷ</corr></choice>ν</p>", "τῷν"},
        {"orig and reg", "<p><choice><orig>ΛΟΓΟΣ</orig><reg>λόγος</reg></choice></p>", "λόγος"},
        {"abbr and expan", "<p><choice><abbr>κ</abbr><expan>καί</expan></choice> ἔτι</p>", "καί ἔτι"},
        {"sic outside a choice", "<p>λό<sic>γο</sic>ς</p>", "λόγος"},
        // layout
        {"lines and white space", "<lg>\n  <l n=\"1\">μῆνιν   ἄειδε\n θεὰ</l>\n  <l n=\"2\">οὐλομένην</l>\n</lg>",
         "μῆνιν ἄειδε θεὰ\nοὐλομένην"},
        {"blanks around and between words of every length",
         "<p> \t\r\n a bcdefgh ijklmnop\t\tqrstuvwxy   z\r\nabcdefghijklmnopqrstuvwxyz0123 \n</p>",
         "a bcdefgh ijklmnop qrstuvwxy z abcdefghijklmnopqrstuvwxyz0123"},
        {"blanks before an inline tag still cut", "<p>ἀγαθὸς\t\n<hi>ἀνὴρ </hi>καὶ\n</p>", "ἀγαθὸς ἀνὴρ καὶ"},
        {"paragraphs in divs", "<div><div><p>α</p></div><div><p>β</p><p>γ</p></div></div>", "α\nβ\nγ"},
        {"entities and character references", "<p>&#x3B1;&#946; &lt;γ&gt; &amp;</p>", "αβ <γ> &"},
        {"CDATA", "<p><![CDATA[<α>]]></p>", "<α>"},
        {"empty body", "", ""},
    };
    // Every case is read with the default slice size and no citation table.
    for (const Cas& c : cas) EXPECT_EQ(utf8(lire(document(c.corps))), c.attendu) << c.nom;
}

TEST(Tei, LeavesOutHeaderFrontAndBack) {
    // Only body reaches the text; the header, front and back are all left out.
    const std::string doc = "<TEI xmlns=\"" + kEspace +
                            "\"><teiHeader><p>κεφαλή</p></teiHeader><text><front><p>πρό</p></front>"
                            "<body><p>σῶμα</p></body><back><p>ὄπισθεν</p></back></text></TEI>";
    EXPECT_EQ(utf8(lire(doc)), "σῶμα");
    // Each text of a group has its own body.
    const std::string groupe = "<TEI xmlns=\"" + kEspace +
                               "\"><teiHeader/><text><group><text><body><p>α</p></body></text>"
                               "<text><front><p>x</p></front><body><p>β</p></body></text></group></text></TEI>";
    // The texts of a group give their bodies one after another, separated by a line end like
    // paragraphs.
    EXPECT_EQ(utf8(lire(groupe)), "α\nβ");
}

TEST(Tei, ReadsTheEncodingsXmlDeclares) {
    const std::string doc = document("<p>μῆνιν ἄειδε</p>");
    // The declaration is edited to name UTF-16 before the bytes are re-encoded with a mark, so the
    // declaration agrees with the bytes.
    std::string utf16 = doc;
    utf16.replace(utf16.find("UTF-8"), 5, "UTF-16");
    EXPECT_EQ(utf8(lire(utf16le(utf16, true))), "μῆνιν ἄειδε");
    std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><TEI xmlns=\"" + kEspace +
                        "\"><text><body><p>caf\xE9</p></body></text></TEI>";
    // The single byte E9 in the Latin-1 document must come out as é.
    EXPECT_EQ(utf8(lire(latin)), "café");
    // A UTF-8 byte-order mark before the declaration is skipped.
    EXPECT_EQ(utf8(lire("\xEF\xBB\xBF" + doc)), "μῆνιν ἄειδε");
}

// The text comes in slices like any other; a pipe and a file give what memory gives.
TEST(Tei, SlicesPipesAndFilesGiveTheSameText) {
    // Each of the 400 lines yields ἄνδρα μοι ἔννεπε: the hi tag keeps the word whole, and the note
    // goes away with its content.
    std::string corps;
    for (int i = 1; i <= 400; ++i)
        corps += "<l n=\"" + std::to_string(i) + "\">ἄν<hi>δρα</hi> μοι <note>σχόλιον</note>ἔννεπε</l>\n";
    const std::string doc = document(corps);
    const std::u16string entier = lire(doc);
    // Each line gives 5 + 1 + 3 + 1 + 6 = 16 units, plus a line end between lines: 400 × 17 − 1,
    // since no line end follows the last line.
    ASSERT_EQ(entier.size(), 400 * 17 - 1);
    // Slices of 7 units cut through words and tags and must still give the same text.
    EXPECT_EQ(lire(doc, nullptr, 7), entier);
    DossierTemporaire d;
    const std::string chemin = d.ecrire("t.xml", doc);
    // Loading by file path must give what the memory read gave.
    EXPECT_EQ(ChargerTexteUnicode(chemin), entier);
#ifndef __EMSCRIPTEN__  // the browser build's test runner has no thread to feed a pipe
    // A writer thread feeds the document through a pipe and retries after partial writes. Closing
    // the write end gives the reader its end of input.
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    std::thread ecrivain([&] {
        for (std::size_t fait = 0; fait < doc.size();) {
            const ssize_t r = ::write(tube[1], doc.data() + fait, doc.size() - fait);
            if (r <= 0) break;
            fait += static_cast<std::size_t>(r);
        }
        ::close(tube[1]);
    });
    TexteCharge texte;
    // The name "-" is given for the descriptor; the bytes come from the pipe alone.
    ChargerTexteUnicode(tube[0], "-", texte);
    ::close(tube[0]);
    // The join comes only after the reader has returned and closed its end.
    ecrivain.join();
    EXPECT_EQ(texte.vue(), entier);
#endif
}

#ifndef __EMSCRIPTEN__  // the browser build parses on the caller's thread alone
// A large edition is parsed on a thread of its own while the caller's slices what it yields;
// read from a pipe, it is parsed on the caller's thread: both give the same text, citations and
// errors, on the caller's thread.
TEST(Tei, ALargeEditionParsedBesideTheScanReadsAsFromAPipe) {
    std::string corps;
    // 1500 divisions of six lines each, so the document goes past the one-mebibyte threshold at
    // which a memory read is parsed on a thread of its own.
    for (int i = 1; i <= 1500; ++i) {
        corps += "<div type=\"textpart\" n=\"" + std::to_string(i) + "\">";
        for (int k = 1; k <= 6; ++k)
            corps += "<l n=\"" + std::to_string(k) + "\">ἄν<hi>δρα</hi> μοι <note>σχόλιον</note>ἔννεπε, Μοῦσα, " +
                     "πολύτροπον, ὃς μάλα πολλὰ πλάγχθη</l>\n";
        corps += "</div>\n";
    }
    const std::string doc = document(corps);
    ASSERT_GT(doc.size(), std::size_t{1} << 20);  // past the size parsed beside the scan

    // Everything one way of reading yields: text, citations and the message of any exception.
    struct Lecture {
        std::u16string texte;
        TableCitations citations;
        std::string erreur;
    };
    // Reads the same bytes twice with identical options: once from memory into `memoire`, once
    // through a pipe into `tube`.
    auto lireDeuxFois = [&](const std::string& octets, const char* passage, Lecture& memoire, Lecture& tube) {
        const std::optional<PassageDemande> p = passage ? LirePassage(passage) : std::nullopt;
        // The slice size is 1000. An exception's message is kept, and the text collected up to the
        // throw is still stored, so partial output is compared too.
        auto lireAvec = [&](Lecture& l, auto&& lecture) {
            Collecteur c;
            OptionsLecture o(1000);
            o.citations = &l.citations;
            o.passage = p ? &*p : nullptr;
            try {
                lecture(c, o);
            } catch (const std::exception& e) {
                l.erreur = e.what();
            }
            l.texte = c.texte;
        };
        lireAvec(memoire,
                 [&](Collecteur& c, const OptionsLecture& o) { LireOctetsParTranches(octets, "essai.xml", c, o); });
        // This branch goes through LireParTranches on a descriptor, which the test's opening
        // comment says is parsed on the caller's thread.
        lireAvec(tube, [&](Collecteur& c, const OptionsLecture& o) {
            int t[2];
            ASSERT_EQ(::pipe(t), 0);
            std::thread ecrivain([&] {
                for (std::size_t fait = 0; fait < octets.size();) {
                    const ssize_t r = ::write(t[1], octets.data() + fait, octets.size() - fait);
                    if (r <= 0) break;
                    fait += static_cast<std::size_t>(r);
                }
                ::close(t[1]);
            });
            // On a throw, the read end is closed and the writer joined before rethrowing, because
            // destroying a joinable std::thread calls std::terminate.
            try {
                LireParTranches(t[0], "essai.xml", c, o);
            } catch (...) {
                ::close(t[0]);
                ecrivain.join();
                throw;
            }
            ::close(t[0]);
            ecrivain.join();
        });
    };
    // Turns a citation table into (start, citation) pairs, so two tables can be compared with a
    // single ==.
    auto entrees = [](const TableCitations& t) {
        std::vector<std::pair<std::uint64_t, std::string>> e;
        for (std::size_t i = 0; i < t.taille(); ++i) e.emplace_back(t.debut(i), std::string(t.citation(i)));
        return e;
    };
    struct Cas {
        const char* nom;
        std::string octets;
        const char* passage;
        std::string erreur;  // part of the message, or empty
    };
    // Inserts "<p>α</l>\n" before the last </body>. The expected line is the number of line ends
    // before the insertion point plus one.
    std::string casse = doc;
    const std::size_t ou = casse.rfind("</body>");
    casse.insert(ou, "<p>α</l>\n");
    // Column 7 falls on the l of </l>: < p > α < / l, with α counted as one column.
    const auto ligne = std::count(casse.begin(), casse.begin() + static_cast<std::ptrdiff_t>(ou), '\n') + 1;
    // "1600" lies past the 1500 divisions, so the error must name it. The passage "700.2-1200.5"
    // is held and reads without error.
    const std::vector<Cas> cas = {
        {"whole", doc, nullptr, ""},
        {"a passage", doc, "700.2-1200.5", ""},
        {"a passage not held", doc, "1600", "1600"},
        {"malformed at its end", casse, nullptr, "XML invalide, ligne " + std::to_string(ligne) + ", colonne 7"},
    };
    // For each case, the memory read is checked against the expectation and then against the pipe
    // read.
    for (const Cas& c : cas) {
        Lecture memoire, tube;
        lireDeuxFois(c.octets, c.passage, memoire, tube);
        // Error cases need only part of the message to match. The other cases must yield more than
        // 10000 units of text.
        if (!c.erreur.empty()) {
            EXPECT_NE(memoire.erreur.find(c.erreur), std::string::npos) << c.nom << ": " << memoire.erreur;
        } else {
            EXPECT_EQ(memoire.erreur, "") << c.nom;
            EXPECT_GT(memoire.texte.size(), std::size_t{10000}) << c.nom;
        }
        // Whatever the case, both ways must agree on error, text and citations.
        EXPECT_EQ(memoire.erreur, tube.erreur) << c.nom;
        EXPECT_TRUE(memoire.texte == tube.texte) << c.nom;
        EXPECT_EQ(entrees(memoire.citations), entrees(tube.citations)) << c.nom;
    }

    // What the receiver throws goes through as it is, the parse stopped.
    class Refus : public RecepteurTranches {
    public:
        // Throws on the third slice. The count staying at 3 shows that no slice is delivered after
        // the throw.
        void tranche(char16_t*, std::size_t) override {
            if (++tranches == 3) throw std::runtime_error("assez");
        }
        int tranches = 0;
    } refus;
    // A slice size of 1000 on a document over a mebibyte guarantees that far more than three
    // slices would follow.
    EXPECT_THROW(LireOctetsParTranches(doc, "essai.xml", refus, OptionsLecture(1000)), std::runtime_error);
    EXPECT_EQ(refus.tranches, 3);
}
#endif

// Asked for, an edition is read as any text: its bytes as they are.
TEST(Tei, ReadsAnEditionAsPlainTextWhenAsked) {
    // With tei turned off, tags reach the text: the result is the whole document decoded as it
    // stands.
    const std::string doc = document("<p>λόγος</p>");
    Collecteur c;
    OptionsLecture o;
    o.tei = false;
    LireOctetsParTranches(doc, "essai.xml", c, o);
    EXPECT_EQ(c.texte, u16(doc));
    // A text that is no edition is read as before, from a pipe as from a file.
    const std::string texte = "<p>" + std::string(3 * OctetsDetectionTei, 'a') + "λόγος</p>";
    EXPECT_EQ(lire(texte), u16(texte));
}

TEST(Tei, RefusesMalformedDocumentsNamingLineAndColumn) {
    struct Cas {
        const char* nom;
        std::string octets;
        const char* attendu;  // part of the message
    };
    const std::string debut = "<TEI xmlns=\"" + kEspace + "\"><text><body>\n";
    const std::vector<Cas> cas = {
        {"tags that do not match", debut + "<p>α</l>",
         "ligne 2, colonne 7 : la balise fermante ne correspond pas à l'ouvrante"},
        {"cut short", debut + "<p>α", "XML invalide, ligne 2"},
        {"entity never declared", debut + "<p>&nbsp;</p>", "ligne 2, colonne 4 : entité inconnue"},
        {"entity of an unread DTD", "<!DOCTYPE TEI SYSTEM \"tei.dtd\">\n" + debut + "<p>&nbsp;</p></body></text></TEI>",
         "entité inconnue « &nbsp; »"},
        {"invalid byte", debut + "<p>\xFF</p>", "ligne 2, colonne 4"},
        {"text after the root", debut + "</body></text></TEI><p/>", "du texte suit l'élément racine"},
    };
    // Every refusal must be an ErreurFichier whose message names the file, says XML invalide, and
    // holds the case's own part. An exception of another type is not caught here and fails the
    // test.
    for (const Cas& c : cas) {
        try {
            lire(c.octets);
            ADD_FAILURE() << c.nom << ": not refused";
        } catch (const ErreurFichier& e) {
            // The fixed start of the message, including the file name passed by lire.
            EXPECT_NE(std::string(e.what()).find("Impossible de lire le fichier « essai.xml » : XML invalide"),
                      std::string::npos)
                << c.nom << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.attendu), std::string::npos) << c.nom << ": " << e.what();
        }
    }
}

// External entities are never fetched; entities that expand without end are refused.
TEST(Tei, IsSafeAgainstHostileEntities) {
    DossierTemporaire d;
    const std::string secret = d.ecrire("secret.txt", "ἀπόρρητον");
    // Declares an external general entity and an external parameter entity, both pointing at the
    // file, and references the parameter entity in the subset. The expected "α β" shows &s; yields
    // nothing and the spaces around it collapse into one.
    const std::string externe = "<!DOCTYPE TEI [<!ENTITY s SYSTEM \"file://" + secret +
                                "\"><!ENTITY % p SYSTEM \"file://" + secret + "\"> %p; ]>\n<TEI xmlns=\"" + kEspace +
                                "\"><text><body><p>α &s; β</p></body></text></TEI>";
    EXPECT_EQ(utf8(lire(externe)), "α β");
    // l0 is three letters. Each of the twelve further entities names the previous one ten times,
    // so &l12; would expand to 10^12 copies.
    std::string rires = "<?xml version=\"1.0\"?>\n<!DOCTYPE TEI [\n<!ENTITY l0 \"λολ\">\n";
    for (int i = 1; i <= 12; ++i) {
        rires += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) rires += "&l" + std::to_string(i - 1) + ";";
        rires += "\">\n";
    }
    rires += "]>\n<TEI xmlns=\"" + kEspace + "\"><text><body><p>&l12;</p></body></text></TEI>";
    try {
        lire(rires);
        ADD_FAILURE() << "billion laughs not refused";
    } catch (const ErreurFichier& e) {
        EXPECT_NE(std::string(e.what()).find("les entités se développent démesurément"), std::string::npos) << e.what();
    }
    // One large entity named many times: refused as well, past a hundred times the file's size.
    std::string grand = "<!DOCTYPE TEI [<!ENTITY g \"" + std::string(1 << 13, 'a') + "\">]>\n<TEI xmlns=\"" + kEspace +
                        "\"><text><body><p>";
    // 2000 references to an 8192-unit entity would give 16,384,000 units, about a thousand times
    // the roughly 16 KB document.
    for (int i = 0; i < 2000; ++i) grand += "&g; ";
    grand += "</p></body></text></TEI>";
    try {
        lire(grand);
        ADD_FAILURE() << "linear expansion not refused";
    } catch (const ErreurFichier& e) {
        EXPECT_NE(std::string(e.what()).find("les entités se développent démesurément"), std::string::npos) << e.what();
    }
    // An internal entity of a modest size is read.
    const std::string interne = "<!DOCTYPE TEI [<!ENTITY k \"καί\">]><TEI xmlns=\"" + kEspace +
                                "\"><text><body><p>α &k; β</p></body></text></TEI>";
    // A small internal entity expands in place, between the spaces around it.
    EXPECT_EQ(utf8(lire(interne)), "α καί β");
}

// The citation of the unit at each word of `texte`.
std::vector<std::string> citationsDesMots(const std::u16string& texte, const TableCitations& t) {
    // A word starts at any unit that is neither a space nor a line end and sits at position 0 or
    // after one of them. citationA is asked at that unit's index, giving one citation per word in
    // text order.
    std::vector<std::string> r;
    for (std::size_t i = 0; i < texte.size(); ++i)
        if (texte[i] != u' ' && texte[i] != u'\n' && (i == 0 || texte[i - 1] == u' ' || texte[i - 1] == u'\n'))
            r.emplace_back(t.citationA(i));
    return r;
}

TEST(Tei, CitesEachWordByItsUnit) {
    // A three-level pattern, with level names given by refState. livreLigne has two levels, the
    // first of which is expected to have an empty name. ligne has a single level.
    const std::string motif3 =
        "<refsDecl n=\"CTS\"><cRefPattern n=\"section\" matchPattern=\"(\\w+).(\\w+).(\\w+)\" "
        "replacementPattern=\"#xpath(/tei:TEI/tei:text/tei:body/tei:div/tei:div[@n='$1']/tei:div[@n='$2']/"
        "tei:div[@n='$3'])\"/><cRefPattern n=\"chapter\" matchPattern=\"(\\w+).(\\w+)\" "
        "replacementPattern=\"#xpath(/tei:TEI/tei:text/tei:body/tei:div/tei:div[@n='$1']/tei:div[@n='$2'])\"/>"
        "</refsDecl><refsDecl><refState unit=\"book\"/><refState unit=\"chapter\"/><refState "
        "unit=\"section\"/></refsDecl>";
    const std::string livreLigne =
        "<refsDecl><cRefPattern n=\"line\" matchPattern=\"(\\w+).(\\w+)\" "
        "replacementPattern=\"#xpath(/tei:TEI/tei:text/tei:body/tei:div/tei:div[@n='$1']//tei:l[@n='$2'])\"/></"
        "refsDecl>";
    const std::string ligne =
        "<refsDecl><cRefPattern n=\"line\" matchPattern=\"(.+)\" "
        "replacementPattern=\"#xpath(/tei:TEI/tei:text/tei:body/tei:div//tei:l[@n='$1'])\"/></refsDecl>";
    struct Cas {
        const char* nom;
        std::string entete, corps;
        std::vector<std::string> attendu;  // one per word
        std::vector<std::string> niveaux;
    };
    // Expected values hold one citation per word of the read text and the level names in depth
    // order.
    const std::vector<Cas> cas = {
        {"book, chapter, section",
         motif3,
         "<div type=\"edition\" n=\"urn:cts:x\"><div type=\"textpart\" n=\"1\"><div n=\"1\"><div n=\"0\"><p>α "
         "β</p></div>"
         "<div n=\"1\"><p>γ</p></div></div><div n=\"2\"><div n=\"1\"><p>δ</p></div></div></div>"
         "<div type=\"textpart\" n=\"2\"><div n=\"1\"><div n=\"1\"><p>ε</p></div></div></div></div>",
         {"1.1.0", "1.1.0", "1.1.1", "1.2.1", "2.1.1"},
         {"book", "chapter", "section"}},
        {"book and line, lines deeper",
         livreLigne,
         "<div type=\"edition\" n=\"urn\"><div n=\"1\"><lg><l n=\"1\">μῆνιν ἄειδε</l><l "
         "n=\"2\">οὐλομένην</l></lg></div>"
         "<div n=\"2\"><l n=\"1\">ὣς</l></div></div>",
         {"1.1", "1.1", "1.2", "2.1"},
         {"", "line"}},
        {"line numbers inside speeches and cards, speakers left out",
         ligne,
         "<div type=\"edition\" n=\"urn\"><div type=\"textpart\" subtype=\"card\" "
         "n=\"1\"><sp><speaker>Ἀντιγόνη</speaker>"
         "<l n=\"1\">ὦ κοινὸν</l><l n=\"2\">ἆρ</l></sp></div><div type=\"textpart\" n=\"2\"><sp><l "
         "n=\"3\">τί</l></sp></div></div>",
         {"1", "1", "2", "3"},
         {"line"}},
        {"a level closed gives its parent back",
         motif3,
         "<div type=\"edition\"><div n=\"3\"><p>α</p><div n=\"4\"><div "
         "n=\"5\"><p>β</p></div></div><p>γ</p></div></div>",
         {"3", "3.4.5", "3"},
         {"book", "chapter", "section"}},
        {"without a pattern: textpart divs, then lines",
         "",
         "<div type=\"edition\" n=\"urn\"><div type=\"textpart\" n=\"A\"><div type=\"textpart\" n=\"2\"><l "
         "n=\"10\">α</l>"
         "<p>β</p></div></div><div type=\"textpart\" n=\"B\"><l n=\"1\">γ <seg n=\"9\">δ</seg></l></div></div>",
         {"A.2.10", "A.2", "B.1", "B.1"},
         {}},
        {"without a pattern, P4 divisions", "", "<div1 n=\"1\"><div2 n=\"3\"><p>α</p></div2></div1>", {"1.3"}, {}},
        {"before any unit", ligne, "<div type=\"edition\"><p>α</p><l n=\"1\">β</l></div>", {"", "1"}, {"line"}},
        {"milestones are no level",
         ligne,
         "<div type=\"edition\"><l n=\"5\">α<milestone unit=\"card\" n=\"9\"/> β</l></div>",
         {"5", "5"},
         {"line"}},
    };
    // Each case is read with its header into a fresh table. Both the per-word citations and the
    // level names are compared.
    for (const Cas& c : cas) {
        TableCitations t;
        const std::u16string texte = lire(document(c.corps, c.entete), &t);
        EXPECT_EQ(citationsDesMots(texte, t), c.attendu) << c.nom << ": " << utf8(texte);
        std::vector<std::string> niveaux;
        for (const NiveauCitation& n : t.niveaux) niveaux.push_back(n.nom);
        EXPECT_EQ(niveaux, c.niveaux) << c.nom;
    }
}

TEST(Tei, KeepsOneCitationEntryPerUnit) {
    // Each number n is used by two l elements in a row. The empty l n="51" and the last l n="52"
    // follow.
    std::string corps = "<div type=\"edition\">";
    for (int i = 1; i <= 50; ++i)
        corps += "<l n=\"" + std::to_string(i) + "\">α β γ <hi>δ</hi> ε</l><l n=\"" + std::to_string(i) + "\">ζ</l>";
    corps += "<l n=\"51\"/><l n=\"52\">η</l></div>";
    TableCitations t;
    lire(document(corps), &t);
    // The 50 pairs give 50 entries, n="51" gives none, and n="52" is the 51st entry, at index 50.
    ASSERT_EQ(t.taille(), 51u);  // a unit split in two elements is one; an empty one has no entry
    EXPECT_EQ(t.citation(50), "52");
    EXPECT_EQ(t.profondeur(50), 1);
    // A plain text read with the same options has none.
    lire("λόγος", &t);
    // Reading a plain text into the same table must leave it empty, so entries from the earlier
    // read are gone.
    EXPECT_TRUE(t.vide());
}

TEST(Tei, ReadsTheLevelsOfAPattern) {
    // The placeholders $1 and $2 give two levels: a div carrying subtype book, then an l reached
    // through //.
    const auto niveaux = NiveauxDuMotif(
        "#xpath(/tei:TEI/tei:text/tei:body/tei:div/tei:div[@type='textpart' and @subtype='book' and @n='$1']"
        "//tei:l[@n='$2'])");
    ASSERT_EQ(niveaux.size(), 2u);
    EXPECT_EQ(niveaux[0].element, "div");
    EXPECT_EQ(niveaux[0].sousType, "book");
    EXPECT_EQ(niveaux[1].element, "l");
    // A pattern with $2 but no $1 yields no levels, and neither does an empty pattern.
    EXPECT_TRUE(NiveauxDuMotif("#xpath(/tei:TEI/tei:text/tei:body/tei:div[@n='$2'])").empty());
    EXPECT_TRUE(NiveauxDuMotif("").empty());
}

// The editions of the test corpus, when it is there.
const std::string kCorpusTei = PELVARO_CORPUS_DIR "/tei";

// Forms with their counts, in the list's own order, so two lists compare entry by entry.
std::vector<std::pair<std::u16string, std::uint64_t>> formes(const ListeOccurrences& l) {
    std::vector<std::pair<std::u16string, std::uint64_t>> r;
    for (std::uint32_t f = 0; f < l.nbFormes(); ++f) r.emplace_back(l.forme(f), l.compte(f));
    return r;
}

// An edition's list is the list of the text it yields, written out as UTF-8.
TEST(TeiCorpus, AnEditionsListIsTheListOfItsText) {
    // The corpus tests run only when the corpus directory exists.
    if (!std::filesystem::exists(kCorpusTei)) GTEST_SKIP() << "corpus absent: " << kCorpusTei;
    DossierTemporaire d;
    for (const char* nom : {"tlg0011.tlg002.perseus-grc2.xml", "tlg0059.tlg002.perseus-grc2.xml"}) {
        const std::string chemin = kCorpusTei + "/" + nom;
        // The edition's text, as read, is written out as UTF-8 and analysed as a plain file. The
        // two lists must match in forms, counts and order.
        const std::string texte = d.ecrire("texte.txt", utf8(ChargerTexteUnicode(chemin)));
        ListeOccurrences tei, brut;
        AnalyserFichier(chemin, tei);
        AnalyserFichier(texte, brut);
        EXPECT_GT(tei.nbOccurrences(), 1000u) << nom;
        // Equal lists show that the TEI reading adds nothing the analysis would see beyond the
        // text itself.
        EXPECT_EQ(formes(tei), formes(brut)) << nom;
    }
}

TEST(TeiCorpus, CitesTheEditionsAsTheyAreCited) {
    if (!std::filesystem::exists(kCorpusTei)) GTEST_SKIP() << "corpus absent: " << kCorpusTei;
    struct Cas {
        const char* fichier;
        const char16_t* mot;  // its first occurrence
        const char* citation;
        std::size_t niveaux;
    };
    // Each row gives a file, a word, the citation at that word's first occurrence, and the number
    // of citation levels.
    const std::vector<Cas> cas = {
        {"tlg0011.tlg002.perseus-grc2.xml", u"Κρέων", "21", 1},
        {"tlg0012.tlg001.perseus-grc2.xml", u"μῆνιν", "1.1", 2},
        {"tlg0012.tlg001.perseus-grc2.xml", u"Ἀτρεΐδης", "1.7", 2},
        {"tlg0016.tlg001.perseus-grc2.xml", u"Ἡροδότου", "1.1.0", 3},
        {"tlg0032.tlg006.perseus-grc2.xml", u"Δαρείου", "1.1.1", 3},
    };
    for (const Cas& c : cas) {
        Collecteur r;
        OptionsLecture o;
        TableCitations t;
        o.citations = &t;
        // Read by path, with a citation table attached.
        LireParTranches(kCorpusTei + "/" + c.fichier, r, o);
        // find returns the first occurrence, which is the one the row's citation refers to.
        const std::size_t p = r.texte.find(c.mot);
        ASSERT_NE(p, std::u16string::npos) << c.fichier;
        // citationA takes the unit index of the word's first unit in the text read.
        EXPECT_EQ(t.citationA(p), c.citation) << c.fichier;
        EXPECT_EQ(t.niveaux.size(), c.niveaux) << c.fichier;
        // Speaker labels and notes are gone: the XML's tags never reach the text.
        EXPECT_EQ(r.texte.find(u"<"), std::u16string::npos) << c.fichier;
    }
}

}  // namespace
