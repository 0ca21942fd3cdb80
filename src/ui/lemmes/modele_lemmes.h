// The lemma window's tree: one top-level row per headword (Lemme, Nbre d'attestations, Nbre de
// formes, Formes, Statut), its forms as child rows. Rows are read when painted from the table the
// model shares; a tooltip spells out the lexicon's candidates of an ambiguous or unknown row, and
// the rule of a guessed one (grey italics for a last-resort guess). A headword cell names the
// headwords grouped under it: "λέγω (εἶπον, ἐρῶ)". The Sens column shows each headword's meaning,
// grey when it is not the user's own, its source in the tooltip; it is edited in place, the window
// keeping the meaning (`definirEdition`).
#pragma once

#include <QAbstractItemModel>
#include <functional>
#include <memory>

#include "lexique/glossaire.h"
#include "lexique/lemmatiseur.h"
#include "lexique/table_lemmes.h"

namespace pelvaro {

class ModeleLemmes : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Colonne { ColLemme, ColNbAttestations, ColNbFormes, ColFormes, ColStatut, ColSens, NbColonnes };

    using QAbstractItemModel::QAbstractItemModel;

    // A new table (after a build, an order or known words): the tree is laid out anew.
    void montrer(std::shared_ptr<const TableLemmes> table, std::shared_ptr<const Lemmatiseur> lemmatiseur);
    const TableLemmes* table() const { return table_.get(); }
    // The meanings shown (null: none); the Sens cells are painted again.
    void definirGlossaires(std::shared_ptr<const Glossaires> glossaires);
    const Glossaires* glossaires() const { return glossaires_.get(); }
    // Called with the row and the text typed in a Sens cell; false leaves the cell as it was.
    void definirEdition(std::function<bool(std::size_t ligne, const QString& sens)> edition) {
        edition_ = std::move(edition);
    }

    // The row (0-based, top level) and the form (-1 for the headword row itself) of an index.
    static int rangee(const QModelIndex& index);
    static int formeDe(const QModelIndex& index);

    QModelIndex index(int ligne, int colonne, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& valeur, int role = Qt::EditRole) override;

private:
    QString bulle(const QModelIndex& index) const;
    QString candidats(std::u16string_view forme) const;
    QString explication(const TableLemmes::FormeDuLemme& forme) const;
    bool dernierRecours(const QModelIndex& index) const;

    std::shared_ptr<const TableLemmes> table_;
    std::shared_ptr<const Lemmatiseur> lemmatiseur_;
    std::shared_ptr<const Glossaires> glossaires_;
    std::function<bool(std::size_t, const QString&)> edition_;
};

// "1 234 lemmes, 5 678 formes, 40 000 attestations, 312 inconnus" and, when some are hidden,
// " ; 15 lemmes masqués, les autres couvrent 48,2 % des attestations".
QString TexteComptesLemmes(const TableLemmes& table);

}  // namespace pelvaro
