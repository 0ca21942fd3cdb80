// The vocabulary window's search and concordance commands: the first two items of its
// "&Outils" menu, the search bar and the concordance windows. The window only creates this
// and enables the two items when its list is ready.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/table_vocabulaire.h"
#include "ui/concordance/modele_concordance.h"

class QAction;
class QMainWindow;
class QMenu;
class QTableView;

namespace pelvaro {

class BarreRecherche;
class Form1;
class Motif;
class ServicesFenetres;

class OutilsConcordance : public QObject {
    Q_OBJECT
public:
    // Belongs to `fenetre`. `table` gives the table the grid shows (null until it is built);
    // the text and the file name come from `principale` when a concordance is first asked for.
    OutilsConcordance(QMainWindow& fenetre, QTableView& grille, ServicesFenetres& services,
                      std::function<const TableVocabulaire*()> table, Form1* principale);

    // Adds "&Rechercher une forme..." (Ctrl+F) and "&Concordance de la forme" (Entrée, or a
    // double-click on a row) to `outils`; both are returned disabled.
    QList<QAction*> ajouterCommandes(QMenu* outils);

    BarreRecherche* barre() const { return barre_; }

public slots:
    void rechercher();
    // Of the form in the grid's current row.
    void concordanceDeLaForme();
    void concordanceDuMotif(const QString& motif, bool exacte);
    // Every passage of these forms (as the list spells them), in one window.
    void concordanceDesFormes(const std::vector<std::u16string>& formes, const QString& titre);

private:
    std::shared_ptr<const TexteConcordance> texte();
    void ouvrir(const std::function<bool(std::u16string_view)>& correspond, const QString& titre);

    QMainWindow& fenetre_;
    QTableView& grille_;
    ServicesFenetres& services_;
    QPointer<Form1> principale_;
    BarreRecherche* barre_;
    QAction* concordance_ = nullptr;
    std::shared_ptr<const TexteConcordance> texte_;  // fetched once: it cannot change while the list is open
};

}  // namespace pelvaro
