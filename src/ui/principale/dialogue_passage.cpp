/*
 * A dialog for choosing a passage. It builds a tree of an edition's citation units, each level
 * being the citation cut at one more dot, mirrors the tree selection into the De and À fields, and
 * on OK parses the fields with LirePassage. choisi_ stays empty for the whole text, whether chosen
 * with "Texte entier" or with an empty De field. An invalid reference keeps the dialog open with
 * De selected.
 */
#include "ui/principale/dialogue_passage.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>
#include <string>

#include "lecture/citations.h"

namespace pelvaro {

DialoguePassage::DialoguePassage(const TableCitations& unites, const std::optional<PassageDemande>& actuel,
                                 QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dialoguePassage"));
    setWindowTitle(QStringLiteral("Passage"));
    auto* mise = new QVBoxLayout(this);
    auto* consigne = new QLabel(
        QStringLiteral("Choisissez une unité, ou la première et la dernière d'une suite (Maj ou Ctrl) :"), this);
    consigne->setWordWrap(true);
    mise->addWidget(consigne);

    // A level per depth of the citations: "1" holds "1.2", which holds "1.2.3".
    arbre_ = new QTreeWidget(this);
    arbre_->setObjectName(QStringLiteral("arbreUnites"));
    arbre_->setHeaderHidden(true);
    arbre_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Keyed by each prefix's text, so a prefix shared by several citations ("1", "1.2") gets one
    // item, created by the first citation that meets it.
    std::map<std::string, QTreeWidgetItem*> noeuds;
    for (std::size_t i = 0; i < unites.taille(); ++i) {
        const std::string citation(unites.citation(i));
        QTreeWidgetItem* parent = nullptr;
        // E.g. "1.2.3": the dots at 1 and 3 give "1" and "1.2", then npos gives the whole citation
        // and ends the loop.
        for (std::size_t fin = 0; fin != std::string::npos;) {
            fin = citation.find('.', fin + 1);
            const std::string prefixe = citation.substr(0, fin);
            auto [it, nouveau] = noeuds.try_emplace(prefixe, nullptr);
            if (nouveau) {
                // A new item goes under the previous prefix's item, or at the top for the first
                // level; the tree owns it.
                it->second = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(arbre_);
                it->second->setText(0, QString::fromStdString(prefixe));
            }
            parent = it->second;
        }
    }
    mise->addWidget(arbre_, 1);

    auto* champs = new QFormLayout;
    de_ = new QLineEdit(this);
    de_->setObjectName(QStringLiteral("txtDe"));
    a_ = new QLineEdit(this);
    a_->setObjectName(QStringLiteral("txtA"));
    champs->addRow(QStringLiteral("&De :"), de_);
    champs->addRow(QStringLiteral("&À :"), a_);
    mise->addLayout(champs);
    // The fields show the current passage, but the tree selection is not set from it.
    if (actuel) {
        de_->setText(QString::fromStdString(actuel->de));
        a_->setText(QString::fromStdString(actuel->a));
    }

    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // ResetRole keeps this button apart from OK and Cancel; its click empties choisi_ and accepts.
    QPushButton* entier = boutons->addButton(QStringLiteral("&Texte entier"), QDialogButtonBox::ResetRole);
    entier->setObjectName(QStringLiteral("cmdTexteEntier"));
    boutons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    mise->addWidget(boutons);
    connect(arbre_, &QTreeWidget::itemSelectionChanged, this, &DialoguePassage::selectionChangee);
    connect(boutons, &QDialogButtonBox::accepted, this, &DialoguePassage::valider);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(entier, &QPushButton::clicked, this, [this] {
        choisi_.reset();
        accept();
    });
}

// The first and the last unit selected, in text order, fill the fields.
void DialoguePassage::selectionChangee() {
    QTreeWidgetItem* premier = nullptr;
    QTreeWidgetItem* dernier = nullptr;
    // The iterator walks the tree in pre-order, which is insertion order, so first and last follow
    // text order whatever the order of the clicks.
    for (QTreeWidgetItemIterator it(arbre_, QTreeWidgetItemIterator::Selected); *it; ++it) {
        if (!premier) premier = *it;
        dernier = *it;
    }
    // An empty selection leaves the fields as they are.
    if (!premier) return;
    de_->setText(premier->text(0));
    a_->setText(dernier->text(0));
}

void DialoguePassage::valider() {
    const QString de = de_->text().trimmed(), a = a_->text().trimmed();
    // An empty De means the whole text, whatever À holds.
    if (de.isEmpty()) {
        choisi_.reset();
        accept();
        return;
    }
    // An empty À, or one equal to De, gives a single unit; otherwise a range, e.g. De "1.2" and À
    // "1.5" give "1.2-1.5".
    choisi_ = LirePassage((a.isEmpty() || a == de ? de : de + QLatin1Char('-') + a).toStdString());
    if (!choisi_) {
        // Focus and selection on De let the user retype the reference at once.
        de_->setFocus();
        de_->selectAll();
        return;  // not a reference: the dialog stays
    }
    accept();
}

}  // namespace pelvaro
