// TEI XML editions: told from their first bytes, and read as the text a reader sees (the body's
// character data, notes, speaker labels, headings and variant readings left out), with the
// citation of each unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lecture/citations.h"
#include "lecture/passage.h"

namespace pelvaro {

// Bytes looked at to tell a TEI file: its root element must start within them.
inline constexpr std::size_t OctetsDetectionTei = std::size_t{1} << 14;

// Whether bytes that begin a file (mark included) are those of a TEI document: after an optional
// byte-order mark, the XML declaration, comments, processing instructions and a DOCTYPE, the
// first element is `TEI` in the namespace http://www.tei-c.org/ns/1.0, or `TEI.2`. UTF-8 and
// UTF-16 (either byte order) are recognised.
bool EstTei(std::string_view debut) noexcept;

// Where the reader writes the text as read.
class SortieUnites {
public:
    virtual ~SortieUnites() = default;
    // Room for `n` more units; ajouter() then counts those written.
    virtual char16_t* place(std::size_t n) = 0;
    virtual void ajouter(std::size_t n) = 0;
};

// A citation of the text as read, before it is decoded: where its unit starts in the UTF-8.
struct CitationLue {
    std::size_t octet;
    std::string texte;
    std::uint8_t profondeur;
};

// Where a reader that leaves the decoding to another thread hands the text as read over: UTF-8,
// blanks already gathered, with the citations that start in it, in order.
class SortieTexteLu {
public:
    virtual ~SortieTexteLu() = default;
    // Both are the receiver's to take (by swapping them); the reader empties them after.
    virtual void texteLu(std::string& utf8, std::vector<CitationLue>& citations) = 0;
};

// Decodes the text as read into units, recording each citation at the unit where it starts.
class DecodeurTexteLu {
public:
    DecodeurTexteLu(SortieUnites& sortie, TableCitations* citations) : sortie_(sortie), citations_(citations) {}
    void decoder(std::string_view utf8, const std::vector<CitationLue>& citations);

private:
    void decoderMorceau(std::string_view utf8);
    SortieUnites& sortie_;
    TableCitations* citations_;
    std::uint64_t unites_ = 0;  // decoded so far
};

// A TEI document read in one pass, fed chunk by chunk. The text it yields:
// - the character data inside `body` only (never `teiHeader`, `front` or `back`), without the
//   content of `note`, `speaker`, `head`, `bibl`, `label`, `fw`, `figDesc`, `rdg`, `rdgGrp`,
//   nor of the `sic`, `orig` and `abbr` of a `choice`;
// - every run of white space becomes one space; a start or end tag separates words with a
//   space, but for the inline elements (hi, add, del, supplied, unclear, surplus, sic, corr,
//   reg, orig, expan, abbr, ex, am, choice, foreign, emph, term, name, persName, placeName, num,
//   date), milestone, anchor, and lb, pb, cb carrying break="no";
// - a block element (div, p, l, lg, sp, ab, item, list...) and lb start and end a line, so the
//   text as read keeps one line per verse or paragraph. No separator starts or ends the text.
// External entities and DTDs are never read; entity expansion is bounded (expat's protection
// against "billion laughs"). Malformed XML and an entity not declared throw ErreurFichier naming
// the file, the line and the column.
class LecteurTei {
public:
    // `citations`, when given, receives each unit's citation and the scheme's levels. With a
    // `passage`, only its units are yielded, and the last read throws PassageIntrouvable when the
    // edition does not hold it.
    LecteurTei(const std::string& nom, SortieUnites& sortie, TableCitations* citations,
               const PassageDemande* passage = nullptr);
    // The same, handing the text as read over undecoded (to a DecodeurTexteLu). The scheme's
    // levels still go to `citations`, the citations themselves with the text.
    LecteurTei(const std::string& nom, SortieTexteLu& sortie, TableCitations* citations,
               const PassageDemande* passage = nullptr);
    ~LecteurTei();
    LecteurTei(const LecteurTei&) = delete;
    LecteurTei& operator=(const LecteurTei&) = delete;

    // The next bytes of the file (its mark included); `fin` with the last ones.
    void lire(const char* octets, std::size_t n, bool fin);

    struct Etat;

private:
    void preparer();
    std::unique_ptr<Etat> e_;
};

}  // namespace pelvaro
