/*
 * Compiles a typed pattern into elements (neutral letters or exact units, plus two wildcard
 * markers) and matches whole forms against it. CompilerMotif composes the text first, folds runs
 * of '*', reads Latin letters as Beta Code outside exact mode, and counts the elements that each
 * take one unit; correspond uses that count to reject a form by its length before the glob walk.
 * MotifRefuse then checks the typed text and the compiled pattern.
 */
#include "analysis/motifs.h"

#include <array>
#include <string>

#include "analysis/composition.h"
#include "lecture/betacode.h"
#include "tables/tables_grecques.h"

namespace pelvaro {
namespace {

std::array<char, NombreCodes> construireNeutres() {
    std::array<char, NombreCodes> n{};
    // Code 0 gets '0'; every other code takes the first character of its letter's text.
    for (std::size_t c = 0; c < NombreCodes; ++c) n[c] = c == 0 ? '0' : LettreDuCode(static_cast<std::uint8_t>(c))[0];
    return n;
}

}  // namespace

char NeutreDe(char16_t unite) noexcept {
    // Built once, on the first call; static initialisation is thread-safe in C++11 and later.
    static const std::array<char, NombreCodes> neutres = construireNeutres();
    const std::uint8_t code = NumeroCode(unite);
    return code == AucunCode ? '\0' : neutres[code];
}

Motif CompilerMotif(std::u16string_view texte, bool exacte) {
    // Composed as the texts are before the scan, so a pattern typed with combining marks finds
    // the same forms.
    const std::u16string compose = ComposerLettres(texte);

    Motif m;
    m.exacte_ = exacte;
    for (char16_t u : compose) {
        char16_t element = 0;
        if (u == u'*') {
            // Consecutive stars fold into one element, so "a**b" has three elements, not four.
            if (!m.elements_.empty() && m.elements_.back() == Motif::kEtoile) continue;
            m.etoile_ = true;
            element = Motif::kEtoile;
        } else if (u == u'?') {
            element = Motif::kUne;
        } else if (EstLettre(u)) {
            element = exacte ? u : static_cast<char16_t>(NeutreDe(u));
        } else if (!exacte) {
            // A Latin letter counts only outside exact mode, through its Beta Code letter.
            if (const char16_t grec = GrecDuBetaCode(u)) element = static_cast<char16_t>(NeutreDe(grec));
        }
        if (element == 0) continue;  // ignored: accent signs, spaces, other characters
        if (element != Motif::kEtoile) ++m.lettres_;
        m.elements_.push_back(element);
    }
    return m;
}

bool Motif::egal(char16_t element, char16_t unite) const {
    if (element == kUne) return true;
    // In default mode a unit that is no letter gives 0, which never equals a stored element: those
    // are never 0.
    return exacte_ ? element == unite : element == static_cast<char16_t>(NeutreDe(unite)) && element != 0;
}

bool Motif::correspond(std::u16string_view forme) const {
    if (elements_.empty()) return false;
    // Without '*' the form must have one unit per element; with it, at least that many.
    if (etoile_ ? forme.size() < lettres_ : forme.size() != lettres_) return false;

    // Glob matching with one backtrack point: the last '*' seen absorbs one more unit on failure.
    const std::size_t n = forme.size(), m = elements_.size();
    // etoile == m means no star seen yet, so a mismatch fails at once.
    std::size_t i = 0, j = 0, etoile = m, reprise = 0;
    while (i < n) {
        if (j < m && elements_[j] != kEtoile && egal(elements_[j], forme[i])) {
            ++i;
            ++j;
        } else if (j < m && elements_[j] == kEtoile) {
            etoile = j++;
            reprise = i;
        } else if (etoile != m) {
            // Retries just after the last star with one more unit absorbed: "*b" on "ab" fails 'a'
            // against 'b', absorbs 'a', then matches 'b'.
            j = etoile + 1;
            i = ++reprise;
        } else {
            return false;
        }
    }
    while (j < m && elements_[j] == kEtoile) ++j;
    return j == m;
}

std::optional<std::string> MotifRefuse(std::u16string_view texte, const std::string& affiche, const Motif& motif) {
    if (motif.estVide()) return "le motif « " + affiche + " » ne contient ni lettre ni joker (* ou ?).";
    // Only ASCII whitespace in the raw text counts; it is checked before compilation drops it.
    if (texte.find_first_of(u" \t\n\r\v\f") != std::u16string_view::npos)
        return "le motif « " + affiche + " » contient une espace ; il désigne une seule forme.";
    // taille counts folded elements, so a run of '*' counts once toward the limit.
    if (motif.taille() > LongueurMaxMotif)
        return "le motif compte " + std::to_string(motif.taille()) + " lettres et jokers ; la limite est " +
               std::to_string(LongueurMaxMotif) + ".";
    return std::nullopt;
}

}  // namespace pelvaro
