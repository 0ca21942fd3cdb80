/*
 * Registers --classeur and builds the workbook from the list's tables. Sheets are added in a fixed
 * order, optional ones only when their input is given. The concordance is streamed line by line
 * through its callback before the workbook is finished into the output.
 */
#include "options_classeur.h"

#include "analysis/statistiques.h"
#include "export/classeur.h"

namespace pelvaro {

void AjouterOptionClasseur(CLI::App& app, OptionsClasseur& c) {
    c.option = app.add_option("--classeur", c.chemin,
                              "Écrit un classeur (.xlsx) : feuilles Formes et Statistiques, et Concordance avec "
                              "--concordance, Lemmes avec --lemmes")
                   ->type_name("CHEMIN");
}

void EcrireClasseurListe(const TableVocabulaire& table, std::u16string_view reference,
                         const ParcoursConcordance& concordance, const TableLemmes* lemmes, SortieOctets& sortie,
                         const Glossaires* glossaires, const Apparitions* apparitions,
                         const std::vector<EntreeLecture>* lecture) {
    Classeur classeur(reference);
    // The "premiere" column is set up before any sheet is added, so "Formes" and "Lemmes" can
    // carry it.
    if (apparitions) classeur.colonnePremiere(table, *apparitions);
    classeur.ajouterFormes(table, lemmes);
    if (lemmes) classeur.ajouterLemmes(*lemmes, glossaires);
    if (lemmes && apparitions && lecture) classeur.ajouterVocabulaireLecture(*lecture, *lemmes, table, *apparitions);
    classeur.ajouterStatistiques(CalculerStatistiques(table));
    if (concordance) {
        classeur.commencerConcordance();
        concordance([&](const LigneConcordance& ligne) { classeur.ajouterConcordance(ligne); });
    }
    classeur.terminer(sortie);
}

}  // namespace pelvaro
