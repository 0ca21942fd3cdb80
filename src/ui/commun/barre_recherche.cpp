#include "ui/commun/barre_recherche.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

namespace pelvaro {
namespace {

QString enChiffres(std::uint64_t n) {
    QString chiffres = QString::number(n);
    for (qsizetype k = chiffres.size() - 3; k > 0; k -= 3) chiffres.insert(k, QChar(0x00A0));
    return chiffres;
}

}  // namespace

QString TexteCompteRecherche(std::size_t formes, std::uint64_t attestations) {
    return QStringLiteral("%1 %2, %3 %4")
        .arg(enChiffres(formes), formes > 1 ? QStringLiteral("formes") : QStringLiteral("forme"),
             enChiffres(attestations),
             attestations > 1 ? QStringLiteral("attestations") : QStringLiteral("attestation"));
}

BarreRecherche::BarreRecherche(QTableView& grille, std::function<const TableVocabulaire*()> table)
    : QFrame(grille.parentWidget()), grille_(grille), table_(std::move(table)) {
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
    for (QPushButton* b : {precedente_, suivante_, concordance_}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
    }

    auto* ligne = new QHBoxLayout(this);
    ligne->setContentsMargins(4, 2, 4, 2);
    ligne->setSpacing(6);
    ligne->addWidget(champ_, 2);
    ligne->addWidget(exacte_);
    ligne->addWidget(precedente_);
    ligne->addWidget(suivante_);
    ligne->addWidget(compte_, 3);
    ligne->addWidget(concordance_);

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

    grille_.installEventFilter(this);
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
    placer();
    show();
    raise();
    champ_->setFocus(Qt::ShortcutFocusReason);
    champ_->selectAll();
    actualiser();
}

void BarreRecherche::fermer() {
    hide();
    grille_.setFocus(Qt::OtherFocusReason);
}

bool BarreRecherche::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet == &grille_ && (evenement->type() == QEvent::Move || evenement->type() == QEvent::Resize)) placer();
    return QFrame::eventFilter(objet, evenement);
}

// Just above the grid, over the counters' band if need be, never over the grid itself.
void BarreRecherche::placer() {
    const QRect g = grille_.geometry();
    const int hauteur = sizeHint().height();
    constexpr int kMarge = 8;  // the bar is wider than the grid: its controls need the room
    const int largeur = parentWidget() ? parentWidget()->width() - 2 * kMarge : g.width();
    setGeometry(kMarge, std::max(0, g.y() - hauteur), std::max(largeur, g.width()), hauteur);
}

void BarreRecherche::actualiser() {
    motifChange();
}

void BarreRecherche::motifChange() {
    motif_ = CompilerMotif(champ_->text().toStdU16String(), exacte_->isChecked());
    nbFormes_ = 0;
    nbAttestations_ = 0;
    correspond_.clear();
    const TableVocabulaire* table = table_();
    const bool actif = table && !motif_.estVide();
    for (QPushButton* b : {precedente_, suivante_, concordance_}) b->setEnabled(actif);
    if (!actif) {
        compte_->clear();
        return;
    }
    correspond_.assign(table->nbFormesDifferentes(), false);
    for (std::size_t ligne = 1; ligne < table->nbLignes(); ++ligne) {
        if (!motif_.correspond(table->forme(ligne))) continue;
        correspond_[table->numero(ligne) - 1] = true;
        ++nbFormes_;
        nbAttestations_ += table->nbAttestations(ligne);
    }
    compte_->setText(TexteCompteRecherche(nbFormes_, nbAttestations_));
    if (nbFormes_ > 0) aller(+1, true);
}

void BarreRecherche::suivante() {
    aller(+1, false);
}
void BarreRecherche::precedente() {
    aller(-1, false);
}

void BarreRecherche::aller(int pas, bool depuisCourante) {
    const TableVocabulaire* table = table_();
    if (!table || nbFormes_ == 0 || correspond_.size() != table->nbFormesDifferentes()) return;
    const auto n = static_cast<long long>(table->nbFormesDifferentes());
    const int courante = grille_.currentIndex().isValid() ? grille_.currentIndex().row() : -1;
    long long rangee = courante < 0 ? (pas > 0 ? 0 : n - 1) : courante + (depuisCourante ? 0 : pas);
    for (long long essai = 0; essai < n; ++essai, rangee += pas) {
        rangee = (rangee % n + n) % n;
        if (!correspond_[table->numero(static_cast<std::size_t>(rangee) + 1) - 1]) continue;
        const QModelIndex cible = grille_.model()->index(static_cast<int>(rangee), 0);
        grille_.setCurrentIndex(cible);
        grille_.scrollTo(cible, QAbstractItemView::PositionAtCenter);
        return;
    }
}

}  // namespace pelvaro
