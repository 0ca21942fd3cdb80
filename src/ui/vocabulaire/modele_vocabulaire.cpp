/*
 * Feeds the grid in three states: waiting (one blank row), grouping (rows read through the shared
 * snapshot's order, keys computed from each form) and the finished table, read in its current
 * order. Each montrer call resets or grows the row count before the view reads again. texte counts
 * rows from 1 and uses table columns, so data and headerData add one to Qt's row and column, and
 * the vertical header shows table column 0.
 */
#include "ui/vocabulaire/modele_vocabulaire.h"

#include <QBrush>
#include <algorithm>

#include "ui/vocabulaire/construction_liste.h"

namespace pelvaro {
namespace {

// Keys and display codes are byte strings; Latin-1 turns each byte into one character.
QString depuisAscii(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

QString depuisUtf16(std::u16string_view s) {
    // QChar and char16_t are both one UTF-16 unit, so the units pass over without conversion.
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

}  // namespace

ModeleVocabulaire::~ModeleVocabulaire() = default;

void ModeleVocabulaire::montrerAttente() {
    beginResetModel();
    etat_ = Etat::Attente;
    regroupement_.reset();
    table_.reset();
    lignes_ = 1;
    endResetModel();
}

void ModeleVocabulaire::montrerRegroupement(std::shared_ptr<const InstantaneRegroupement> instantane) {
    beginResetModel();
    etat_ = Etat::Regroupement;
    regroupement_ = std::move(instantane);
    table_.reset();
    // Rows appear only through montrerLignes as the grouping goes on.
    lignes_ = 0;
    endResetModel();
    // The horizontal header goes from blank to the column titles, which headerData gives in every
    // state but Attente.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void ModeleVocabulaire::montrerLignes(std::size_t nombre) {
    const int n = static_cast<int>(nombre);
    // The count only grows, and only while grouping. Example: lignes_ = 3 and nombre = 7 insert
    // rows 3 to 6; nombre = 3 does nothing.
    if (etat_ != Etat::Regroupement || n <= lignes_) return;
    beginInsertRows(QModelIndex(), lignes_, n - 1);
    lignes_ = n;
    endInsertRows();
}

void ModeleVocabulaire::montrerTable(std::shared_ptr<const TableVocabulaire> table) {
    beginResetModel();
    etat_ = Etat::Table;
    // Read before `table` is moved into table_.
    lignes_ = static_cast<int>(table->nbFormesDifferentes());
    table_ = std::move(table);
    regroupement_.reset();  // freed here unless someone else still holds it
    endResetModel();
}

void ModeleVocabulaire::ordreChange() {
    // With no row there is no range to report.
    if (lignes_ == 0) return;
    emit dataChanged(index(0, 0), index(lignes_ - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, 0, lignes_ - 1);
}

int ModeleVocabulaire::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : lignes_; }

// One column fewer than the table, because table column 0 is the vertical header.
int ModeleVocabulaire::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : NombreColonnes - 1; }

QString ModeleVocabulaire::texte(int ligne, int colonne) const {
    if (etat_ == Etat::Table) {
        const auto l = static_cast<std::size_t>(ligne);
        switch (colonne) {
        case ColNumero: return QString::number(table_->numero(l));
        case ColForme: return depuisUtf16(table_->forme(l));
        case ColNbAttestations: return QString::number(table_->nbAttestations(l));
        case ColCleNeutre: return depuisAscii(table_->cleNeutre(l));
        case ColCleTri: return depuisAscii(table_->cleTri(l));
        default: return depuisAscii(table_->codeAffichage(l));
        }
    }
    if (etat_ == Etat::Regroupement) {
        // ligne counts from 1; the grouping order maps each row to the number of its form in the
        // snapshot's list.
        const std::uint32_t f = regroupement_->ordre[static_cast<std::size_t>(ligne - 1)];
        const std::u16string_view forme = regroupement_->liste->forme(f);
        switch (colonne) {
        // While grouping, the number is the row's position in the grouping order.
        case ColNumero: return QString::number(ligne);
        case ColForme: return depuisUtf16(forme);
        case ColNbAttestations: return QString::number(regroupement_->liste->compte(f));
        case ColCleNeutre: return QString::fromStdString(CleNeutreDe(forme));
        case ColCleTri: return QString::fromStdString(CleTriDe(forme));
        default: return QString::fromStdString(CodeAffichageDe(forme));
        }
    }
    return QString();
}

QString ModeleVocabulaire::lignesTabulees(QList<int> lignes) const {
    // Sorted so the lines follow the grid's order, whatever order the selection gave. Rows out of
    // range, and every row while waiting, are skipped; texte gets ligne + 1 because it counts from
    // 1.
    std::sort(lignes.begin(), lignes.end());
    QString r;
    for (int ligne : lignes) {
        if (ligne < 0 || ligne >= lignes_ || etat_ == Etat::Attente) continue;
        r += texte(ligne + 1, ColForme) + QLatin1Char('\t') + texte(ligne + 1, ColNbAttestations) + QLatin1Char('\t') +
             texte(ligne + 1, ColCodeAffichage) + QLatin1Char('\n');
    }
    return r;
}

QVariant ModeleVocabulaire::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    switch (role) {
    case Qt::DisplayRole: return texte(index.row() + 1, index.column() + 1);
    case Qt::BackgroundRole: return QBrush(QColor(0xE0, 0xE0, 0xE0));
    case Qt::ForegroundRole: return QBrush(QColor(0x00, 0x00, 0xFF));
    case Qt::TextAlignmentRole:
        // As in reverse dictionaries: forms flush right, so that their endings line up.
        if (etat_ == Etat::Table && index.column() == ColForme - 1 && table_->ordreTri() == OrdreTri::ATergo)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default: return QVariant();
    }
}

QVariant ModeleVocabulaire::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole)
            return etat_ == Etat::Attente ? QString() : depuisUtf16(TableVocabulaire::enTete(section + 1));
        return QVariant();
    }
    if (role == Qt::DisplayRole) return etat_ == Etat::Attente ? QString() : texte(section + 1, ColNumero);
    return QVariant();
}

}  // namespace pelvaro
