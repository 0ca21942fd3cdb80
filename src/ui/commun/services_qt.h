// The window-system services on Qt.
#pragma once

#include "ui/commun/services.h"

namespace pelvaro {

// Answers every service with Qt's modal widgets. Each call blocks until the user closes its
// dialog.
class ServicesQt : public ServicesFenetres {
public:
    Reponse demanderOuiNon(QWidget* parent, const QString& texte, const QString& titre) override;
    void afficherMessage(QWidget* parent, const QString& texte, const QString& titre) override;
    std::optional<QString> demanderTexte(QWidget* parent, const QString& question, const QString& titre,
                                         const QString& valeur) override;
    // Sets or clears the cursor through the pointer it is given, so that window must not be null.
    void sablier(QWidget* fenetre, bool actif) override;
    void ceder() override;

protected:
    QString dialogueOuvrir(QWidget* parent, const QString& filtre, const QString& depart) override;
    QString dialogueEnregistrer(QWidget* parent, const QString& filtre, const QString& depart) override;
};

}  // namespace pelvaro
