// The main window: the loaded text, its path in the status bar, and the commands.
#pragma once

#include <QMainWindow>
#include <memory>
#include <optional>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class QShortcut;
class QTextDocument;

#include "lecture/passage.h"

namespace pelvaro {

class LectureFond;
class ListeOccurrences;
class ServicesFenetres;
class TableCitations;

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1(ServicesFenetres& services, QWidget* parent = nullptr);

    // The whole current content of the text box, as UTF-16 units.
    std::u16string texte() const;
    // The forms found while the file was read, shared, while the box is unmodified (the list
    // is then built without a scan); null once the box has changed.
    std::shared_ptr<const ListeOccurrences> occurrencesChargees() const { return occurrencesChargees_; }
    // The citations of the loaded TEI edition's units while the box is unmodified (null otherwise,
    // and empty for a plain text).
    std::shared_ptr<const TableCitations> citations() const { return citations_; }
    // What the vocabulary window analyses otherwise: the box's current content.
    QString texteAnalyse() const;
    // The loaded file as the status bar names it; empty when no text is loaded.
    QString cheminTexte() const { return chemin_; }
    // The passage of the edition the box holds (none: the whole text).
    const std::optional<PassageDemande>& passage() const { return passage_; }
    // " — passage 1.2" for the titles of the windows that show it; empty for a whole text.
    QString mentionPassage() const;
    // What the user should know about the loaded text (not valid UTF-8, no Greek form...), one
    // line each, to be shown once after its list: empty once taken.
    QString prendreAvertissements();

    static QString texteAccueil();

public slots:
    void charger();
    // The load command once a path is chosen (the dialog, the command line, a drop).
    void ouvrirFichier(const QString& chemin);
    void fermerTexte();
    // Échap while a text is read: the load stops and the box keeps what it held.
    void abandonnerChargement();
    void quitter();
    void ouvrirListe();
    void aPropos();
    // "Application > Passage...": a passage chosen from the edition's units, then read.
    void choisirPassage();
    // Reads the loaded edition again, only `passage` of it (none: the whole text).
    void lirePassage(const std::optional<PassageDemande>& passage);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* objet, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void creerMenus();
    // "Fichiers récents": the last texts opened; a missing one goes, with a message.
    void remplirRecents();
    void ouvrirRecent(const QString& chemin);
    void etatCharge(bool charge);
    void oublierTexteCharge();
    // A text without a Greek letter that looks like Beta Code: offers to read it as such.
    void proposerBetaCode(std::vector<std::string>& raisons);
    void remplacerDocument(QTextDocument* document);
    void suivreDocument();
    // Whether `objet` is one of this window's menus, which take Échap before the window.
    bool menuDeLaFenetre(QObject* objet) const;
    // The one local file a drop carries, when a text may be opened now; empty otherwise.
    QString fichierDepose(const QMimeData* donnees) const;

    ServicesFenetres& services_;
    QPlainTextEdit* txtfichier_;
    QLabel* panneau_;
    QAction* mnuItemOuvrir_;
    QMenu* mnuRecents_;
    QAction* mnuItemfermer_;
    QAction* Base_donnees_;
    QString chemin_;
    std::shared_ptr<const ListeOccurrences> occurrencesChargees_;  // kept while the box is unmodified
    std::shared_ptr<const TableCitations> citations_;              // likewise
    std::optional<PassageDemande> passage_;                 // of the text loaded
    std::shared_ptr<const TableCitations> unitesEdition_;  // all of its units, for the choice
    QAction* mnuPassage_ = nullptr;
    QAction* texteBrut_;  // TEI editions read as plain text
    QStringList avertissements_;  // of the loaded text, until its list shows them
    LectureFond* lecture_ = nullptr;  // while a text is read
    // While the box is filled after its list was offered: fills the document the box will take
    // to its end at once, and gives it.
    std::function<const QTextDocument*()> documentComplet_;
    QShortcut* abandonChargement_;
    bool abandonDemande_ = false;
    bool fermerApres_ = false;  // closing was asked while a text was read
};

}  // namespace pelvaro
