// A concordance window: every passage of a form or a pattern, with its context, sortable by
// column, copied as TSV, saved as a UTF-16 file. Several may be open at once; they belong to
// the vocabulary window and close with it.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/motifs.h"
#include "ui/concordance/modele_concordance.h"

class QLabel;
class QSpinBox;
class QTableView;

namespace pelvaro {

class ServicesFenetres;

class frmConcordance : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int LargeurMin = 20;
    static constexpr int LargeurMax = 200;

    // `titre` is the form or the pattern as the user sees it; the passages are found at once.
    frmConcordance(ServicesFenetres& services, std::shared_ptr<const TexteConcordance> texte, const Motif& motif,
                   const QString& titre, QWidget* parent);
    // The passages of the forms `correspond` accepts (the forms of one headword).
    frmConcordance(ServicesFenetres& services, std::shared_ptr<const TexteConcordance> texte,
                   const std::function<bool(std::u16string_view)>& correspond, const QString& titre,
                   QWidget* parent);

    ModeleConcordance* modele() const { return modele_; }
    // The reference of the list the concordance comes from: the title and first line of its workbook.
    void donnerReference(std::function<std::u16string()> reference) { reference_ = std::move(reference); }

public slots:
    void copier();
    void EnregistrerConcordance();
    // A workbook with the "Concordance" sheet, the lines as they are shown.
    void enregistrerClasseur();

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void creerMenus();
    void largeurChangee(int largeur);
    int largeurFormes(const QFont& police, const QString& titre) const;

    ServicesFenetres& services_;
    std::shared_ptr<const TexteConcordance> texte_;
    std::function<std::u16string()> reference_;
    ModeleConcordance* modele_;
    QTableView* grille_;
    QSpinBox* largeur_;
};

}  // namespace pelvaro
