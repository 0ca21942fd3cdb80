// The search bar of the list windows: a pattern, the exact-mode box, the number of matching
// rows and occurrences, and next / previous matching row in the grid's current order.
// The window places it above the grid and makes room for it; it reads the table and never
// changes it.
#pragma once

#include <QFrame>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "analysis/motifs.h"
#include "analysis/table_vocabulaire.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QAbstractItemView;
class QTableView;

namespace pelvaro {

// What the bar searches: the grid's rows (from 0, in the grid's current order, each the grid's
// top-level row of the same number).
class SourceRecherche {
public:
    virtual ~SourceRecherche() = default;
    // False while the list is being built: nothing to search yet.
    virtual bool prete() const = 0;
    virtual std::size_t nbRangees() const = 0;
    // The text the pattern must match, and the row's count.
    virtual std::u16string_view texte(std::size_t rangee) const = 0;
    virtual std::uint64_t nbAttestations(std::size_t rangee) const = 0;
    // 0 .. nbRangees()-1, kept by the row whatever the order (the bar is refreshed otherwise).
    virtual std::size_t cle(std::size_t rangee) const { return rangee; }
    // "312 formes, 4 518 attestations".
    virtual QString texteCompte(std::size_t rangees, std::uint64_t attestations) const;
};

class BarreRecherche : public QFrame {
    Q_OBJECT
public:
    // `table` gives the table the grid shows, or null while it is being built.
    BarreRecherche(QTableView& grille, std::function<const TableVocabulaire*()> table);
    // Any list: `source` reads the rows the grid shows.
    BarreRecherche(QAbstractItemView& grille, std::unique_ptr<SourceRecherche> source);

    // Shows the bar with the pattern selected, ready to be typed over.
    void ouvrir();
    void fermer();

    // Arranges the controls for `largeur` (one row when they all fit, two otherwise) and gives
    // the height the bar then needs: the window places it with that height.
    int disposerPour(int largeur);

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
    // Opened or closed: the window gives it room above the grid, or gives the room back.
    void affichageChange();

private:
    void motifChange();
    // Selects the first matching row from the current one on (`pas` +1 or -1), wrapping round.
    void aller(int pas, bool depuisCourante);
    // Width of the controls on one row, the count's label wide enough for large counts.
    int largeurUneLigne() const;

    QAbstractItemView& grille_;
    std::unique_ptr<SourceRecherche> source_;
    QLineEdit* champ_;
    QCheckBox* exacte_;
    QLabel* compte_;
    QPushButton* precedente_;
    QPushButton* suivante_;
    QPushButton* concordance_;
    QHBoxLayout* ligne1_;
    QHBoxLayout* ligne2_;
    bool surUneLigne_ = false;

    Motif motif_;
    std::vector<bool> correspond_;  // by the rows' keys, so that a reorder keeps it valid
    std::size_t nbFormes_ = 0;
    std::uint64_t nbAttestations_ = 0;
};

// "312 formes, 4 518 attestations" (no-break spaces between the thousands).
QString TexteCompteRecherche(std::size_t formes, std::uint64_t attestations);

}  // namespace pelvaro
