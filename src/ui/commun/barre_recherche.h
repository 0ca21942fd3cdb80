// The search bar of the vocabulary window: a pattern, the exact-mode box, the number of
// matching forms and occurrences, and next / previous matching row in the grid's current order.
// It sits just above the grid and follows it; it reads the table and never changes it.
#pragma once

#include <QFrame>
#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/motifs.h"
#include "analysis/table_vocabulaire.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace pelvaro {

class BarreRecherche : public QFrame {
    Q_OBJECT
public:
    // `table` gives the table the grid shows, or null while it is being built.
    BarreRecherche(QTableView& grille, std::function<const TableVocabulaire*()> table);

    // Shows the bar with the pattern selected, ready to be typed over.
    void ouvrir();
    void fermer();

    QString motif() const;
    bool exacte() const;
    std::size_t nbFormes() const { return nbFormes_; }
    std::uint64_t nbAttestations() const { return nbAttestations_; }

public slots:
    void suivante();
    void precedente();
    // After the table was rebuilt or reordered from outside.
    void actualiser();

signals:
    void concordanceDemandee(const QString& motif, bool exacte);

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void motifChange();
    // Selects the first matching row from the current one on (`pas` +1 or -1), wrapping round.
    void aller(int pas, bool depuisCourante);
    void placer();

    QTableView& grille_;
    std::function<const TableVocabulaire*()> table_;
    QLineEdit* champ_;
    QCheckBox* exacte_;
    QLabel* compte_;
    QPushButton* precedente_;
    QPushButton* suivante_;
    QPushButton* concordance_;

    Motif motif_;
    std::vector<bool> correspond_;  // by numero - 1, so that a reorder keeps it valid
    std::size_t nbFormes_ = 0;
    std::uint64_t nbAttestations_ = 0;
};

// "312 formes, 4 518 attestations" (no-break spaces between the thousands).
QString TexteCompteRecherche(std::size_t formes, std::uint64_t attestations);

}  // namespace pelvaro
