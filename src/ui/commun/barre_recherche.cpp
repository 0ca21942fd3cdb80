/*
 * Implements the search bar. Each change of the pattern or of the exact box compiles a Motif and
 * tests every row of the source once. The matches are recorded in a vector indexed by the rows'
 * keys, along with the number of matching forms and their occurrences. Next and previous then walk
 * the grid's top-level rows from the current one, wrapping round, and stop at the first row whose
 * key is marked. SourceVocabulaire adapts the vocabulary table to SourceRecherche, and the layout
 * moves the count and the concordance button between one row and two, depending on the width the
 * window offers.
 */
#include "ui/commun/barre_recherche.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace pelvaro {
namespace {

constexpr int kEspacement = 6;

// The vocabulary table's rows: a row keeps its numero whatever the order.
class SourceVocabulaire : public SourceRecherche {
public:
    // The table is fetched through the function at every access rather than held, so the source
    // follows a table that is rebuilt. Only prete() tolerates a null table, and the bar calls the
    // other members only after prete() returns true.
    explicit SourceVocabulaire(std::function<const TableVocabulaire*()> table) : table_(std::move(table)) {}
    bool prete() const override { return table_() != nullptr; }
    std::size_t nbRangees() const override { return table_()->nbFormesDifferentes(); }
    // The table numbers its forms from 1 and the bar numbers its rows from 0, so row 0 reads form
    // 1.
    std::u16string_view texte(std::size_t rangee) const override { return table_()->forme(rangee + 1); }
    std::uint64_t nbAttestations(std::size_t rangee) const override { return table_()->nbAttestations(rangee + 1); }
    // The key is the form's numero shifted down by one. It stays with the form when the table is
    // reordered, and it indexes correspond_ directly.
    std::size_t cle(std::size_t rangee) const override { return table_()->numero(rangee + 1) - 1; }

private:
    std::function<const TableVocabulaire*()> table_;
};

}  // namespace

QString SourceRecherche::texteCompte(std::size_t rangees, std::uint64_t attestations) const {
    return TexteCompteRecherche(rangees, attestations);
}

// Plain digits, as the grid and the concordance show counts.
QString TexteCompteRecherche(std::size_t formes, std::uint64_t attestations) {
    // The plural is used only above 1: 1 gives "1 forme" and 0 gives "0 forme".
    return QStringLiteral("%1 %2, %3 %4")
        .arg(QString::number(formes), formes > 1 ? QStringLiteral("formes") : QStringLiteral("forme"),
             QString::number(attestations),
             attestations > 1 ? QStringLiteral("attestations") : QStringLiteral("attestation"));
}

BarreRecherche::BarreRecherche(QTableView& grille, std::function<const TableVocabulaire*()> table)
    : BarreRecherche(grille, std::make_unique<SourceVocabulaire>(std::move(table))) {}

// The bar is a child of the grid's parent, not of the grid, so that the window can place it beside
// the grid.
BarreRecherche::BarreRecherche(QAbstractItemView& grille, std::unique_ptr<SourceRecherche> source)
    : QFrame(grille.parentWidget()), grille_(grille), source_(std::move(source)) {
    setObjectName(QStringLiteral("barreRecherche"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);

    champ_ = new QLineEdit(this);
    champ_->setObjectName(QStringLiteral("txtMotif"));
    champ_->setPlaceholderText(QStringLiteral("λογ*, *ους, logo*"));
    champ_->setClearButtonEnabled(true);
    champ_->setMinimumWidth(160);
    exacte_ = new QCheckBox(QStringLiteral("e&xacte"), this);
    exacte_->setObjectName(QStringLiteral("chkExacte"));
    exacte_->setToolTip(QStringLiteral("Distinguer accents, esprits, majuscules et sigma final"));
    precedente_ = new QPushButton(QStringLiteral("&précédente"), this);
    precedente_->setObjectName(QStringLiteral("cmdPrecedente"));
    precedente_->setToolTip(QStringLiteral("Forme précédente (Maj+F3)"));
    suivante_ = new QPushButton(QStringLiteral("&suivante"), this);
    suivante_->setObjectName(QStringLiteral("cmdSuivante"));
    suivante_->setToolTip(QStringLiteral("Forme suivante (F3)"));
    compte_ = new QLabel(this);
    compte_->setObjectName(QStringLiteral("lblCompte"));
    concordance_ = new QPushButton(QStringLiteral("&Concordance du motif"), this);
    concordance_->setObjectName(QStringLiteral("cmdConcordanceMotif"));
    // The buttons are never the default button and take focus only by Tab. Return in the field
    // therefore reaches returnPressed, and a click leaves the focus where it was.
    for (QPushButton* b : {precedente_, suivante_, concordance_}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
    }

    // The first row holds the pattern and its moves; the count and the concordance go on the
    // second row when the window is too narrow for one.
    auto* lignes = new QVBoxLayout(this);
    lignes->setContentsMargins(4, 2, 4, 2);
    lignes->setSpacing(2);
    ligne1_ = new QHBoxLayout;
    ligne2_ = new QHBoxLayout;
    for (QHBoxLayout* l : {ligne1_, ligne2_}) {
        l->setSpacing(kEspacement);
        lignes->addLayout(l);
    }
    // The field takes the spare width of the first row; on the second row the count stretches and
    // pushes the button to the end.
    ligne1_->addWidget(champ_, 2);
    ligne1_->addWidget(exacte_);
    ligne1_->addWidget(precedente_);
    ligne1_->addWidget(suivante_);
    ligne2_->addWidget(compte_, 3);
    ligne2_->addWidget(concordance_);

    connect(champ_, &QLineEdit::textChanged, this, &BarreRecherche::motifChange);
    connect(champ_, &QLineEdit::returnPressed, this, &BarreRecherche::suivante);
    connect(exacte_, &QCheckBox::toggled, this, &BarreRecherche::motifChange);
    connect(suivante_, &QPushButton::clicked, this, &BarreRecherche::suivante);
    connect(precedente_, &QPushButton::clicked, this, &BarreRecherche::precedente);
    connect(concordance_, &QPushButton::clicked, this, [this] { emit concordanceDemandee(motif(), exacte()); });
    // Shortcuts of the bar's own: active only while it is shown, and acting at once
    // (a button's shortcut clicks it only after its animation).
    new QShortcut(QKeySequence(Qt::Key_F3), this, this, &BarreRecherche::suivante);
    new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this, this, &BarreRecherche::precedente);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &BarreRecherche::fermer);

    // Sets the buttons' enabled state and the count from the initial field, so that they are right
    // before the first ouvrir.
    motifChange();
    hide();
}

QString BarreRecherche::motif() const {
    return champ_->text();
}
bool BarreRecherche::exacte() const {
    return exacte_->isChecked();
}

void BarreRecherche::ouvrir() {
    show();
    // The signal follows show(), so the window sees the bar visible when it makes room. The
    // recount comes last because the table may have changed while the bar was hidden.
    emit affichageChange();
    raise();
    champ_->setFocus(Qt::ShortcutFocusReason);
    champ_->selectAll();
    actualiser();
}

void BarreRecherche::fermer() {
    hide();
    emit affichageChange();
    // Focus goes back to the grid, so the keyboard keeps working in the list after Escape.
    grille_.setFocus(Qt::OtherFocusReason);
}

int BarreRecherche::largeurUneLigne() const {
    const QMargins marges = layout()->contentsMargins();
    // The margins and the frame count on both sides, and there are five gaps between the six
    // controls of a single row.
    int largeur = marges.left() + marges.right() + 2 * frameWidth() + 5 * kEspacement;
    largeur += std::max(champ_->minimumWidth(), champ_->minimumSizeHint().width());
    for (const QWidget* w : {static_cast<QWidget*>(exacte_), static_cast<QWidget*>(precedente_),
                             static_cast<QWidget*>(suivante_), static_cast<QWidget*>(concordance_)})
        largeur += w->sizeHint().width();
    // Room for the count of a large text, so that the rows do not change as the user types.
    largeur += compte_->fontMetrics().horizontalAdvance(TexteCompteRecherche(999999, 99999999));
    return largeur;
}

int BarreRecherche::disposerPour(int largeur) {
    // surUneLigne_ starts false, matching the constructor, which puts the count and the button on
    // the second row.
    const bool uneLigne = largeur >= largeurUneLigne();
    if (uneLigne != surUneLigne_) {
        surUneLigne_ = uneLigne;
        QHBoxLayout* cible = uneLigne ? ligne1_ : ligne2_;
        // Each widget is removed from both rows before it is added to the target, so it never sits
        // in two layouts.
        for (QWidget* w : {static_cast<QWidget*>(compte_), static_cast<QWidget*>(concordance_)}) {
            ligne1_->removeWidget(w);
            ligne2_->removeWidget(w);
        }
        cible->addWidget(compte_, 3);
        cible->addWidget(concordance_);
        updateGeometry();  // a window that lays the bar out gives it the new height
    }
    // Activating the layout now makes the size hints below reflect the new arrangement.
    layout()->activate();
    return std::max(sizeHint().height(), minimumSizeHint().height());
}

void BarreRecherche::actualiser() {
    motifChange();
}

void BarreRecherche::motifChange() {
    // Every keystroke recompiles the pattern and rescans all rows.
    motif_ = CompilerMotif(champ_->text().toStdU16String(), exacte_->isChecked());
    nbFormes_ = 0;
    nbAttestations_ = 0;
    correspond_.clear();
    const bool actif = source_->prete() && !motif_.estVide();
    for (QPushButton* b : {precedente_, suivante_, concordance_}) b->setEnabled(actif);
    if (!actif) {
        compte_->clear();
        return;
    }
    const std::size_t n = source_->nbRangees();
    // There is one slot per row, indexed by key, so cle must give each row a distinct value below
    // nbRangees().
    correspond_.assign(n, false);
    for (std::size_t rangee = 0; rangee < n; ++rangee) {
        if (!motif_.correspond(source_->texte(rangee))) continue;
        correspond_[source_->cle(rangee)] = true;
        ++nbFormes_;
        nbAttestations_ += source_->nbAttestations(rangee);
    }
    compte_->setText(source_->texteCompte(nbFormes_, nbAttestations_));
    // The search starts on the current row itself, so a current row that still matches stays
    // selected while the user types.
    if (nbFormes_ > 0) aller(+1, true);
}

void BarreRecherche::suivante() {
    aller(+1, false);
}
void BarreRecherche::precedente() {
    aller(-1, false);
}

void BarreRecherche::aller(int pas, bool depuisCourante) {
    // The size check rejects a list rebuilt since the last scan, until actualiser recounts it.
    if (!source_->prete() || nbFormes_ == 0 || correspond_.size() != source_->nbRangees()) return;
    const auto n = static_cast<long long>(source_->nbRangees());
    // The row under the current one's parent in a tree: the bar walks the top-level rows.
    QModelIndex courante = grille_.currentIndex();
    while (courante.isValid() && courante.parent().isValid()) courante = courante.parent();
    const int rang = courante.isValid() ? courante.row() : -1;
    // With no current row, a forward move starts at row 0 and a backward move at the last row. A
    // search from the current row starts on it, while a move starts one step away. Example: n =
    // 10, current row 9, pas +1 gives 10, which wraps to 0.
    long long rangee = rang < 0 ? (pas > 0 ? 0 : n - 1) : rang + (depuisCourante ? 0 : pas);
    for (long long essai = 0; essai < n; ++essai, rangee += pas) {
        // Adding n before the second modulo keeps negative values in range: -1 becomes n-1.
        rangee = (rangee % n + n) % n;
        if (!correspond_[source_->cle(static_cast<std::size_t>(rangee))]) continue;
        // The model index uses the row in the grid's current order; only the key looked up in
        // correspond_ is independent of the order.
        const QModelIndex cible = grille_.model()->index(static_cast<int>(rangee), 0);
        grille_.setCurrentIndex(cible);
        grille_.scrollTo(cible, QAbstractItemView::PositionAtCenter);
        return;
    }
}

}  // namespace pelvaro
