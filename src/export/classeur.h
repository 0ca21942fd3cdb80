// A list as a workbook (.xlsx) that spreadsheets open as it is: one sheet per view of the list
// ("Formes", "Lemmes", "Statistiques", "Concordance"), each with the reference on its first line, a bold
// frozen header under it, an autofilter, fitted column widths, numbers stored as numbers and a
// font that covers polytonic Greek. Sheets are written row by row in the library's
// constant-memory mode: a large list is never held a second time as cells.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/apparitions.h"
#include "analysis/concordance.h"
#include "analysis/statistiques.h"
#include "analysis/table_vocabulaire.h"
#include "fichiers/sortie_octets.h"
#include "lexique/glossaire.h"
#include "export/vocabulaire_lecture.h"
#include "lexique/table_lemmes.h"

namespace pelvaro {

// The font asked for in every cell: it covers polytonic Greek and is installed with the program.
inline constexpr const char* kPoliceClasseur = "Gentium Plus";

// Header of the concordance sheet, in its column order.
inline constexpr std::u16string_view kEnTetesConcordance[] = {u"Fichier", u"Ligne", u"Avant", u"Forme", u"Après", u"Passage"};

class Classeur {
public:
    // `reference`: the workbook's title and the first line of each sheet (line breaks become
    // spaces). Throws ErreurFichier (without a path) when the workbook cannot be started.
    explicit Classeur(std::u16string_view reference);
    ~Classeur();
    Classeur(const Classeur&) = delete;
    Classeur& operator=(const Classeur&) = delete;

    // The sheets "Formes" and "Lemmes" added next end with a column "premiere" (the citation of
    // the first occurrence), from `apparitions` found for `table`.
    void colonnePremiere(const TableVocabulaire& table, const Apparitions& apparitions);
    // "Formes": Formes, Nbre d'attestations, Code affichage, in the table's current order; with
    // `lemmes` (built from this table), each form's Lemme and Statut too.
    void ajouterFormes(const TableVocabulaire& table, const TableLemmes* lemmes = nullptr);
    // "Lemmes": Lemme, Nbre d'attestations, Nbre de formes, Formes, Statut; the rows shown, in
    // the lemma table's order.
    // With `glossaires`, each row's meaning and its source too ("Sens", "Source du sens").
    void ajouterLemmes(const TableLemmes& lemmes, const Glossaires* glossaires = nullptr);
    // "Vocabulaire de lecture": the running vocabulary (Passage, Lemme, Nombre, Total, Statut, Formes).
    void ajouterVocabulaireLecture(const std::vector<EntreeLecture>& entrees, const TableLemmes& lemmes,
                                   const TableVocabulaire& table, const Apparitions& apparitions);
    // "Statistiques": the headline figures and the slope of the rank-frequency line.
    void ajouterStatistiques(const Statistiques& statistiques);
    // "Concordance": starts the sheet; lines then follow one by one, the form set apart in bold.
    // A sheet that would pass the format's row limit goes on in "Concordance (2)", and so on.
    void commencerConcordance();
    void ajouterConcordance(const LigneConcordance& ligne);

    // Closes the workbook and hands its bytes to `sortie`; nothing can be added afterwards.
    // Throws ErreurFichier (without a path) with a French reason when the library fails.
    void terminer(SortieOctets& sortie);

    class Feuille;

private:
    struct Etat;
    std::unique_ptr<Etat> etat_;
};

// Replaces the file at `chemin` safely (see RemplacerFichier) with the workbook that `remplir`
// fills; every failure is an ErreurFichier naming `chemin`, and the old file stays as it was.
void EnregistrerClasseur(const std::string& chemin, std::u16string_view reference,
                         const std::function<void(Classeur&)>& remplir);

}  // namespace pelvaro
