// The lemma window: the vocabulary of the text by dictionary headword, each headword unfolding to
// its forms. The lexicon loads on a worker the first time (the window shows its progress and stays
// responsive); a headword the user corrects goes into the personal lexicon, saved at once, and
// the list is rebuilt with it. Known headwords (the commonest, or a file) can be hidden.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "analysis/table_vocabulaire.h"
#include "lexique/glossaire.h"
#include "lexique/lemmatiseur.h"
#include "lexique/table_lemmes.h"

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QCheckBox;
class QTimer;
class QTreeView;

namespace pelvaro {

class BarreRecherche;
class ConstructionLemmes;
class ModeleLemmes;
class OutilsConcordance;
class ServicesFenetres;
struct DemandeLemmes;

// The personal lexicon's file: the one the user last opened, or "lexique-personnel.tsv" in the
// user's data folder.
QString CheminLexiquePersonnel();
// The personal glossary's file: the one the user last opened, or "glossaire-personnel.tsv" beside
// the personal lexicon's default place.
QString CheminGlossairePersonnel();

class frmLemmes : public QMainWindow {
    Q_OBJECT
public:
    // `formes` is the vocabulary window's table (a copy: that one may be reordered meanwhile);
    // `reference` gives the reference line of the saved list; concordances open through
    // `concordance`. Starts the build at once; deletes itself when closed.
    frmLemmes(ServicesFenetres& services, std::shared_ptr<const TableVocabulaire> formes, QString cheminTexte,
              std::function<std::u16string()> reference, OutilsConcordance* concordance, QWidget* parent);
    ~frmLemmes() override;

    bool estPret() const;
    const TableLemmes* table() const;
    const LexiquePersonnel& personnel() const { return personnel_; }
    const Glossaire& glossaire() const { return *glossaire_; }

public slots:
    void EnregistrerLemmes();
    // A workbook with the "Lemmes" sheet, the rows shown in their order.
    void enregistrerClasseur();
    void lexiquePersonnel();
    void glossairePersonnel();
    void importerGlossaire();
    // The sheet of what the window shows, as PDF or ODT (by the name's extension).
    void ficheVocabulaire();
    void changerLemme();
    void concordanceDuLemme();
    void motsConnus();
    void oublierMotsConnus();

signals:
    void pret();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* objet, QEvent* event) override;

private:
    void creerControles();
    void creerMenus();
    // Starts a build; `relire` looks every form up again (the personal lexicon changed).
    void reconstruire(bool relire);
    void suivreConstruction();
    void terminerConstruction();
    void lirePersonnel(const QString& chemin);
    void montrerComptes();
    int largeurBarre() const;  // the room the layout gives the search bar
    void selectionnerForme(std::uint32_t numero);
    std::vector<std::u16string> formesDeLaRangee(int rangee) const;
    void lireGlossaire(const QString& chemin);
    // The personal glossary then the shipped ones, to the model.
    void montrerGlossaires();
    // Keeps a meaning typed in the Sens column (empty: the personal entry removed), saved at once.
    bool modifierSens(std::size_t ligne, const QString& sens);
    // Saves `copie` as the personal glossary and keeps it; false (and a message) when it fails.
    bool garderGlossaire(Glossaire copie);

    ServicesFenetres& services_;
    std::shared_ptr<const TableVocabulaire> formes_;
    QString cheminTexte_;
    std::function<std::u16string()> reference_;
    QPointer<OutilsConcordance> concordance_;

    QString cheminPersonnel_;
    LexiquePersonnel personnel_;
    bool personnelLisible_ = true;  // false: the file holds a bad line; it is never overwritten then
    QString cheminGlossaire_;
    std::shared_ptr<const Glossaire> glossaire_;
    bool glossaireLisible_ = true;  // as personnelLisible_
    std::vector<GlossaireFourni> fournis_;
    std::shared_ptr<const Lemmatiseur> lemmatiseur_;
    std::shared_ptr<const TableLemmes> complete_;
    std::unique_ptr<ConstructionLemmes> construction_;
    std::uint32_t aSelectionner_ = 0;  // numero of a corrected form, shown once the list is rebuilt
    QTimer* suivi_;

    ModeleLemmes* modele_;
    QTreeView* arbre_;
    BarreRecherche* barre_;
    QLabel* comptes_;
    QComboBox* ordre_;
    QSpinBox* frequents_;
    QCheckBox* masquerBase_;
    QSpinBox* base_;
    QCheckBox* regrouper_;
    QLabel* connus_;
    QLabel* progression_;
    QProgressBar* barreProgression_;
    QList<QAction*> commandes_;  // inert while a build runs
    QAction* oublier_;
};

}  // namespace pelvaro
