/*
 * Builds and writes the running vocabulary: each headword row of the lemma table is placed in the
 * unit where its earliest form first appears, and keeps only the forms first met in that same
 * unit, with their counts summed. premiereForme picks that earliest form by its rank in the
 * vocabulary table; both the per-row citation and the entry building use it.
 * EcrireVocabulaireLecture then turns the sorted entries into TSV rows, gathering them in one
 * string before passing them to the sink.
 */
#include "export/vocabulaire_lecture.h"

#include <algorithm>

#include "lexique/normalisation.h"

namespace pelvaro {

namespace {

// The form of the row met first, as an index among the row's forms.
std::size_t premiereForme(const TableLemmes& lemmes, std::size_t ligne, const TableVocabulaire& table) {
    // The comparison is strict, so a tie keeps the lower index and index 0 wins when forms share
    // the earliest rank.
    std::size_t meilleure = 0;
    for (std::size_t i = 1; i < lemmes.nbFormes(ligne); ++i)
        if (table.apparitionDeNumero(lemmes.forme(ligne, i).numero) <
            table.apparitionDeNumero(lemmes.forme(ligne, meilleure).numero))
            meilleure = i;
    return meilleure;
}

// Names and forms go out as they are spelled, but a tab or a line break would cut the row.
void ajouterChamp(std::string& s, std::u16string_view texte) {
    // Only the bytes appended from here on are scanned, so the tab separators already in s are
    // left alone.
    const std::size_t debut = s.size();
    AjouterUtf8De(s, texte);
    std::replace_if(
        s.begin() + static_cast<std::ptrdiff_t>(debut), s.end(),
        [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
}

}  // namespace

const std::string& PremiereDuLemme(const TableLemmes& lemmes, std::size_t ligne, const TableVocabulaire& table,
                                   const Apparitions& apparitions) {
    return apparitions.premiere(lemmes.forme(ligne, premiereForme(lemmes, ligne, table)).numero);
}

std::vector<EntreeLecture> VocabulaireDeLecture(const TableLemmes& lemmes, const TableVocabulaire& table,
                                                const Apparitions& apparitions) {
    std::vector<EntreeLecture> entrees;
    for (std::size_t ligne = 0; ligne < lemmes.nbLignes(); ++ligne) {
        // Example: forms B (first at rank 3, unit 1), C (rank 9, unit 1) and A (rank 5, unit 2)
        // make B the earliest form. The entry then belongs to unit 1 and holds B and C, but not A,
        // whose first occurrence is in another unit.
        const std::uint32_t unite = apparitions.unite(lemmes.forme(ligne, premiereForme(lemmes, ligne, table)).numero);
        if (unite == ~std::uint32_t{0}) continue;  // not met in the units (never, from the same texts)
        EntreeLecture e{unite, ligne, 0, {}};
        for (std::size_t i = 0; i < lemmes.nbFormes(ligne); ++i) {
            const std::uint32_t numero = lemmes.forme(ligne, i).numero;
            // The earliest form always passes this test, so numeros is never empty and front() in
            // the sort below is valid.
            if (apparitions.unite(numero) != unite) continue;
            e.nombre += apparitions.nombreDansUnite(numero);
            e.numeros.push_back(numero);
        }
        std::sort(e.numeros.begin(), e.numeros.end(), [&](std::uint32_t a, std::uint32_t b) {
            return table.apparitionDeNumero(a) < table.apparitionDeNumero(b);
        });
        entrees.push_back(std::move(e));
    }
    // Orders entries by unit, then by the rank of their earliest form, which gives reading order
    // inside each unit.
    std::sort(entrees.begin(), entrees.end(), [&](const EntreeLecture& a, const EntreeLecture& b) {
        if (a.unite != b.unite) return a.unite < b.unite;
        return table.apparitionDeNumero(a.numeros.front()) < table.apparitionDeNumero(b.numeros.front());
    });
    return entrees;
}

void EcrireVocabulaireLecture(const std::vector<EntreeLecture>& entrees, const TableLemmes& lemmes,
                              const TableVocabulaire& table, const Apparitions& apparitions, SortieOctets& sortie,
                              const Glossaires* glossaires) {
    std::string s = glossaires ? "passage\tlemme\tnombre\ttotal\tstatut\tformes\tsens\tsource_sens\n"
                               : "passage\tlemme\tnombre\ttotal\tstatut\tformes\n";
    for (const EntreeLecture& e : entrees) {
        s += apparitions.unites()[e.unite];
        s += '\t';
        ajouterChamp(s, lemmes.lemme(e.ligne));
        s += '\t';
        s += std::to_string(e.nombre);
        s += '\t';
        s += std::to_string(lemmes.nbAttestations(e.ligne));
        s += '\t';
        s += TexteStatutUtf8(lemmes.statut(e.ligne));
        s += '\t';
        for (std::size_t i = 0; i < e.numeros.size(); ++i) {
            if (i > 0) s += ", ";
            AjouterUtf8De(s, table.formeDeNumero(e.numeros[i]));
        }
        if (glossaires) {
            const SensTrouve sens = glossaires->chercher(lemmes.lemme(e.ligne), lemmes.regroupes(e.ligne));
            s += '\t';
            ajouterChamp(s, sens.sens);
            s += '\t';
            if (sens.trouve()) ajouterChamp(s, sens.etiquette());
        }
        s += '\n';
        // Hands the text to the sink once it reaches 64 KiB, so memory stays bounded on large
        // tables; the remainder is written after the loop, even when it is empty.
        if (s.size() >= (1 << 16)) {
            sortie.ecrire(s);
            s.clear();
        }
    }
    sortie.ecrire(s);
}

}  // namespace pelvaro
