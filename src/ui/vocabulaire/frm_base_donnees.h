// The vocabulary window: builds the list of the main window's text as the user watches,
// shows it in the grid, switches its order and saves the two list files.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "analysis/table_vocabulaire.h"

class QAction;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;

namespace pelvaro {

class BarreRecherche;
class ConstructionListe;
class Form1;
class frmLemmes;
class ModeleVocabulaire;
class OutilsConcordance;
class ServicesFenetres;

class frm_Base_donnees : public QMainWindow {
    Q_OBJECT
public:
    // Starts the build at once; deletes itself when closed, showing `principale` again.
    // `espion` (tests) hears the build's reports and may throw to make it fail.
    frm_Base_donnees(ServicesFenetres& services, Form1& principale,
                     std::shared_ptr<ObservateurProgression> espion = {});
    ~frm_Base_donnees() override;

    bool estPret() const { return table_ != nullptr; }
    const TableVocabulaire* table() const { return table_.get(); }

    // The save step shared by both save commands: a path, or an empty text.
    QString ChoixFichierSortie(const QString& filtre, const QString& nomPropose = QString());

public slots:
    void EnregistrerFormes();
    void EnregistrerCodes();
    // "Formes" and "Statistiques" sheets of the list in its current order.
    void enregistrerClasseur();
    void basculerOrdre();
    void ordreATergo();
    // The forms as they first occur in the text.
    void ordreLecture();
    void statistiques();
    void listeLemmes();
    void aPropos();

signals:
    void pret();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* objet, QEvent* event) override;

private:
    void creerControles();
    void creerMenus();
    void placerControles();
    void copierLignes();
    void suivreConstruction();
    void terminerConstruction();
    void elargirCodes();
    std::u16string reference() const;

    ServicesFenetres& services_;
    QPointer<Form1> principale_;  // may be gone when the program ends
    QString cheminTexte_;         // the text's file, which names the saved lists
    QString mentionPassage_;  // " — passage 1.2" when the list is a passage's
    std::unique_ptr<ConstructionListe> construction_;
    std::shared_ptr<TableVocabulaire> table_;  // shared with the grid's model
    ModeleVocabulaire* modele_;
    QTimer* suivi_;
    bool enRegroupement_ = false;

    QLabel* Label2_;
    QLabel* Label4_;
    QLabel* Label5_;
    QPushButton* Command1_;
    BarreRecherche* barre_ = nullptr;
    OutilsConcordance* concordance_ = nullptr;
    QPointer<frmLemmes> lemmes_;
    QTableView* grille01_;
    QGroupBox* Frame1_;
    QPlainTextEdit* Text1_;
    QProgressBar* ProgressBar1_;
    QList<QAction*> commandes_;  // inert until the list is ready
};

}  // namespace pelvaro
