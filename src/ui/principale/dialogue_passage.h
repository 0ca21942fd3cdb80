// "Passage": one unit of an edition, or a run of them, chosen from the tree of its units.
#pragma once

#include <QDialog>
#include <optional>

#include "lecture/passage.h"

class QLineEdit;
class QTreeWidget;

namespace pelvaro {

class TableCitations;

class DialoguePassage : public QDialog {
    Q_OBJECT
public:
    // `unites`: the edition's, whole; `actuel`: the passage read now, shown chosen.
    DialoguePassage(const TableCitations& unites, const std::optional<PassageDemande>& actuel,
                    QWidget* parent = nullptr);

    // The passage chosen (none: the whole text); meaningful once accepted.
    std::optional<PassageDemande> passage() const { return choisi_; }

private:
    void selectionChangee();
    void valider();

    QTreeWidget* arbre_;
    QLineEdit* de_;
    QLineEdit* a_;
    std::optional<PassageDemande> choisi_;
};

}  // namespace pelvaro
