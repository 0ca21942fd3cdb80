// The grid's model. The header row is Qt's horizontal header; the fixed column 0 (numero) is
// the vertical header, so it stays in view when the grid scrolls sideways. Model column c
// shows column c + 1 of the table. Rows are read when painted, from data the model shares:
// whatever fails or closes elsewhere, what the grid reads stays alive as long as the model.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <memory>

#include "analysis/table_vocabulaire.h"

namespace pelvaro {

struct InstantaneRegroupement;

class ModeleVocabulaire : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    ~ModeleVocabulaire() override;

    // While the list is scanned: a header without texts and one empty row.
    void montrerAttente();
    // While the rows are grouped: the first `nombre` forms of the grouping order.
    void montrerRegroupement(std::shared_ptr<const InstantaneRegroupement> instantane);
    void montrerLignes(std::size_t nombre);
    // Once the table is built; the model reads it in its current order from then on.
    void montrerTable(std::shared_ptr<const TableVocabulaire> table);
    // After the table's order changed.
    void ordreChange();

    // Rows (from 0, in the grid's order) as tab-separated lines: form, count, display code.
    QString lignesTabulees(QList<int> lignes) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    enum class Etat { Attente, Regroupement, Table };

    // Text of the table's cell (ligne from 1, colonne 0..5) in the current state.
    QString texte(int ligne, int colonne) const;

    Etat etat_ = Etat::Attente;
    std::shared_ptr<const InstantaneRegroupement> regroupement_;
    std::shared_ptr<const TableVocabulaire> table_;
    int lignes_ = 1;
};

}  // namespace pelvaro
