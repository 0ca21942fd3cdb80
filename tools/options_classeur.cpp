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

void EcrireClasseurListe(const OptionsClasseur& c, const TableVocabulaire& table, std::u16string_view reference,
                         const ParcoursConcordance& concordance, const TableLemmes* lemmes) {
    EnregistrerClasseur(c.chemin, reference, [&](Classeur& classeur) {
        classeur.ajouterFormes(table, lemmes);
        if (lemmes) classeur.ajouterLemmes(*lemmes);
        classeur.ajouterStatistiques(CalculerStatistiques(table));
        if (!concordance) return;
        classeur.commencerConcordance();
        concordance([&](const LigneConcordance& ligne) { classeur.ajouterConcordance(ligne); });
    });
}

}  // namespace pelvaro
