/*
 * Gathers the vocabulary sheet's rows from the lemma table and writes them as one HTML page.
 * FicheDeLemmes copies each row's headword and count, looks up its meaning when glossaries are
 * given, then calls CompterFiche for the subtitle. EcrireFicheHtml reads only the
 * FicheVocabulaire, so rows changed afterwards need CompterFiche again to keep the subtitle right.
 * Every text passes through EchapperHtml, and the page reaches the sink in chunks of about 64 KiB.
 */
#include "export/fiche.h"

#include <algorithm>

#include "lexique/normalisation.h"

namespace pelvaro {

FicheVocabulaire FicheDeLemmes(const TableLemmes& table, const Glossaires* glossaires, std::u16string_view reference) {
    FicheVocabulaire fiche;
    fiche.titre = RognerEspaces(reference);
    // A reference that is empty or only spaces still gives the page a title.
    if (fiche.titre.empty()) fiche.titre = u"Vocabulaire";
    fiche.lignes.reserve(table.nbLignes());
    for (std::size_t ligne = 0; ligne < table.nbLignes(); ++ligne) {
        LigneFiche l;
        l.lemme = table.lemme(ligne);
        l.nombre = table.nbAttestations(ligne);
        if (glossaires) {
            // The lookup gets the row's grouped forms as well as its headword; sens and source are
            // filled only on a hit, so a row without a meaning has an empty source too.
            const SensTrouve s = glossaires->chercher(table.lemme(ligne), table.regroupes(ligne));
            if (s.trouve()) {
                l.sens = s.sens;
                l.source = s.etiquette();
            }
        }
        fiche.lignes.push_back(std::move(l));
    }
    CompterFiche(fiche);
    return fiche;
}

void CompterFiche(FicheVocabulaire& fiche) {
    const std::size_t n = fiche.lignes.size();
    const auto avecSens = static_cast<std::size_t>(
        std::count_if(fiche.lignes.begin(), fiche.lignes.end(), [](const LigneFiche& l) { return !l.sens.empty(); }));
    // Only a count above one takes the plural, so zero rows give "0 lemme, 0 avec un sens", and 42
    // rows with 37 meanings give "42 lemmes, 37 avec un sens".
    fiche.sousTitre =
        Utf16De(std::to_string(n) + (n > 1 ? " lemmes, " : " lemme, ") + std::to_string(avecSens) + " avec un sens");
}

std::string EchapperHtml(std::u16string_view texte) {
    std::string s;
    // The reserve is only a guess at the UTF-8 size; the string grows past it when needed.
    s.reserve(texte.size() * 2);
    std::size_t debut = 0;
    // Appends, converted to UTF-8, the run of plain text from `debut` up to `fin`, so unescaped
    // stretches are converted in one piece rather than unit by unit.
    const auto vider = [&](std::size_t fin) { AjouterUtf8De(s, texte.substr(debut, fin - debut)); };
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const char* entite = nullptr;
        switch (texte[i]) {
            case u'&': entite = "&amp;"; break;
            case u'<': entite = "&lt;"; break;
            case u'>': entite = "&gt;"; break;
            case u'"': entite = "&quot;"; break;
            case u'\'': entite = "&#39;"; break;
            // Any other unit stays in the pending run; the five escaped characters are single
            // units, so a surrogate pair is never split between runs.
            default: continue;
        }
        vider(i);
        s += entite;
        // Example "a<b": vider(1) appends "a", then "&lt;", debut becomes 2, and the last vider(3)
        // appends "b".
        debut = i + 1;
    }
    vider(texte.size());
    return s;
}

namespace {

// A4 with room for the printer's margins; rows never split, the head repeated (thead is a
// table-header-group), long meanings wrapped within their column.
constexpr std::string_view kStyle = R"(@page { size: A4; margin: 15mm 14mm; }
body { font-family: "DejaVu Serif", "Noto Serif", "Gentium Plus", serif; font-size: 11pt; margin: 0; }
h1 { font-size: 16pt; margin: 0 0 2pt 0; }
p.resume { margin: 0 0 8pt 0; color: #555; font-size: 9pt; }
h2 { font-size: 12pt; margin: 10pt 0 4pt 0; break-after: avoid; page-break-after: avoid; }
table { width: 100%; border-collapse: collapse; table-layout: fixed; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
th, td { border-bottom: 0.5pt solid #bbb; padding: 2pt 4pt; text-align: left; vertical-align: top;
  overflow-wrap: anywhere; word-wrap: break-word; }
th { border-bottom: 1pt solid #000; }
col.lemme { width: 28%; } col.nombre { width: 9%; } col.source { width: 13%; }
td.nombre, th.nombre { text-align: right; }
td.source { color: #777; font-size: 8pt; }
)";

// The four col classes match the widths in kStyle; "sens" has no width rule, so under the fixed
// layout it takes what the other three leave.
void ouvrirTable(std::string& s) {
    s += "<table>\n<colgroup><col class=\"lemme\"><col class=\"nombre\"><col class=\"sens\"><col "
         "class=\"source\"></colgroup>\n<thead><tr><th>Lemme</th><th class=\"nombre\">Nbre</th><th>Sens</th>"
         "<th>Source</th></tr></thead>\n<tbody>\n";
}

}  // namespace

void EcrireFicheHtml(const FicheVocabulaire& fiche, SortieOctets& sortie) {
    std::string s = "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    s += EchapperHtml(fiche.titre);
    s += "</title>\n<style>\n";
    s += kStyle;
    s += "</style>\n</head>\n<body>\n<h1>";
    s += EchapperHtml(fiche.titre);
    s += "</h1>\n<p class=\"resume\">";
    s += EchapperHtml(fiche.sousTitre);
    s += "</p>\n";
    bool tableOuverte = false;
    // Null at the start, so the first row always opens a table; it points into `fiche.lignes`,
    // which stays put because the sheet is const.
    const std::u16string* section = nullptr;
    for (const LigneFiche& l : fiche.lignes) {
        // Sections are compared by value, so only consecutive rows with the same section share one
        // table; an empty section opens a table without a heading.
        if (!section || l.section != *section) {
            if (tableOuverte) s += "</tbody>\n</table>\n";
            if (!l.section.empty()) s += "<h2>" + EchapperHtml(l.section) + "</h2>\n";
            ouvrirTable(s);
            tableOuverte = true;
            section = &l.section;
        }
        s += "<tr><td lang=\"grc\">";
        s += EchapperHtml(l.lemme);
        s += "</td><td class=\"nombre\">";
        s += std::to_string(l.nombre);
        s += "</td><td>";
        s += EchapperHtml(l.sens);
        s += "</td><td class=\"source\">";
        s += EchapperHtml(l.source);
        s += "</td></tr>\n";
        // The check comes after a whole row, so every chunk ends on a row boundary.
        if (s.size() >= (1 << 16)) {
            sortie.ecrire(s);
            s.clear();
        }
    }
    // With no rows no table is written at all, and the page holds only the title and subtitle.
    if (tableOuverte) s += "</tbody>\n</table>\n";
    s += "</body>\n</html>\n";
    sortie.ecrire(s);
}

}  // namespace pelvaro
