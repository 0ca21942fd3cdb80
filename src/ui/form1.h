// The main window: the loaded text, its path in the status bar, and the commands.
#pragma once

#include <QMainWindow>
#include <string>

class QAction;
class QLabel;
class QPlainTextEdit;

namespace pelvaro {

class ServicesFenetres;

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Form1(ServicesFenetres& services, QWidget* parent = nullptr);

    // The whole current content of the text box, as UTF-16 units.
    std::u16string texte() const;
    // The path of the loaded file, empty when no file is loaded.
    QString fichierCharge() const { return fichierCharge_; }

    static QString texteAccueil();

public slots:
    void charger();
    void fermerTexte();
    void quitter();
    void ouvrirListe();
    void aPropos();

private:
    void creerMenus();
    void etatCharge(bool charge);

    ServicesFenetres& services_;
    QPlainTextEdit* txtfichier_;
    QLabel* panneau_;
    QAction* mnuItemOuvrir_;
    QAction* mnuItemfermer_;
    QAction* Base_donnees_;
    QString fichierCharge_;
};

}  // namespace pelvaro
