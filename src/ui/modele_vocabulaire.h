// The grid's model. The header row is Qt's horizontal header; the fixed column 0 (numero) is
// the vertical header, so it stays in view when the grid scrolls sideways. Model column c
// shows column c + 1 of the table. Nothing is copied: rows are read when painted.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <vector>

#include "analysis/table_vocabulaire.h"

namespace pelvaro {

class ModeleVocabulaire : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // While the list is scanned: a header without texts and one empty row.
    void montrerAttente();
    // While the rows are grouped: the first `nombre` forms of the grouping order.
    void montrerRegroupement(const ListeOccurrences& liste, const std::vector<std::uint32_t>& ordre);
    void montrerLignes(std::size_t nombre);
    // Once the table is built; the model reads it in its current order from then on.
    void montrerTable(const TableVocabulaire& table);
    // After the table's order changed.
    void ordreChange();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    enum class Etat { Attente, Regroupement, Table };

    QString texte(int ligne, int colonne) const;

    Etat etat_ = Etat::Attente;
    const ListeOccurrences* liste_ = nullptr;
    const std::vector<std::uint32_t>* ordre_ = nullptr;
    const TableVocabulaire* table_ = nullptr;
    int lignes_ = 1;
};

}  // namespace pelvaro
