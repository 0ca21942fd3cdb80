// The concordance window's model: one row per passage, contexts cut when a cell is painted,
// so that a hundred thousand lines cost 16 bytes each. Sorting permutes an index, never the
// passages, so that N° stays the line's place in the text.
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/concordance.h"

namespace pelvaro {

class EcritureConcordance;

// The text as the scanner saw it, and the file it came from; shared by every concordance window.
struct TexteConcordance {
    std::u16string fichier;
    // The citations of a TEI edition's units, as loaded; null or empty for a plain text (its
    // passages are its lines).
    std::shared_ptr<const TableCitations> citations;
    QString contenu;  // kept as the text box gives it: a copy of 75 MB costs a quarter of a second

    std::u16string_view texte() const {
        return {reinterpret_cast<const char16_t*>(contenu.utf16()), static_cast<std::size_t>(contenu.size())};
    }
};

class ModeleConcordance : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonne : int { ColNumero = 0, ColLigne, ColAvant, ColForme, ColApres, ColPassage };
    static constexpr int NombreColonnes = 6;

    ModeleConcordance(std::shared_ptr<const TexteConcordance> texte, std::vector<PassageConcordance> passages,
                      QObject* parent = nullptr);

    std::size_t nbPassages() const { return passages_.size(); }
    std::size_t largeur() const { return largeur_; }
    void changerLargeur(std::size_t largeur);
    void changerPoliceForme(const QFont& police) { policeForme_ = police; }
    // Called with true before a long sort and false after it (the window shows the hourglass).
    void surAttente(std::function<void(bool)> attente) { attente_ = std::move(attente); }

    // The line shown at `rangee`, in the displayed order.
    LigneConcordance ligne(int rangee) const;
    // The visible columns of these rows, tab-separated, one line each (LF), in the displayed order.
    QString texteTsv(std::vector<int> rangees) const;
    // Every line in the displayed order.
    void ecrire(EcritureConcordance& ecriture) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int colonne, Qt::SortOrder ordre = Qt::AscendingOrder) override;

private:
    QString texte(int rangee, int colonne) const;
    void trier();
    void trierEnSuivant();

    std::shared_ptr<const TexteConcordance> texte_;
    std::vector<PassageConcordance> passages_;  // text order
    std::vector<std::uint32_t> ordre_;          // displayed row -> passage
    std::size_t largeur_ = LargeurParDefaut;
    int colonneTri_ = ColNumero;
    Qt::SortOrder sens_ = Qt::AscendingOrder;
    QFont policeForme_;
    std::function<void(bool)> attente_;
};

}  // namespace pelvaro
