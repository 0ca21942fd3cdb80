// The statistics window of a vocabulary list: the figures, the commonest forms and Zipf's curve.
// It keeps a copy of what it shows, so it may stay open whatever becomes of the table.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "analysis/statistiques.h"

class QTableWidget;

namespace pelvaro {

class GraphiqueZipf;
class ServicesFenetres;

class frmStatistiques : public QWidget {
    Q_OBJECT
public:
    // A window of its own, closed with `parent`; deletes itself when closed.
    frmStatistiques(ServicesFenetres& services, Statistiques statistiques, QWidget* parent);

    // The figures and the commonest forms as TAB-separated lines, as shown (French numbers).
    QString texte() const;
    // The same lines as a spreadsheet reads them: plain digits, an ASCII minus, `separateur` for
    // the decimals.
    QString texteTableur(const QString& separateur) const;
    // The reference of the list, and the text's path, from which the saved files are named
    // (empty: no file).
    void donnerReference(std::function<std::u16string()> reference, const QString& cheminTexte);

public slots:
    void enregistrerGraphique();
    void copier();
    // A workbook with the "Statistiques" sheet.
    void enregistrerClasseur();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QTableWidget* creerChiffres();
    QTableWidget* creerFormesFrequentes();

    ServicesFenetres& services_;
    const Statistiques statistiques_;
    std::function<std::u16string()> reference_;
    QString nomClasseur_;
    QString nomGraphique_ = QStringLiteral("zipf.png");
    GraphiqueZipf* graphique_;
    QTableWidget* chiffres_;
    QTableWidget* formes_;
};

}  // namespace pelvaro
