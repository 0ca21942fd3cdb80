// The window-system services on Qt.
#pragma once

#include "ui/services.h"

namespace pelvaro {

// Overrides every pure virtual of ServicesFenetres, so it is the concrete service the windows
// receive by reference.
class ServicesQt : public ServicesFenetres {
public:
    QString choisirFichierOuvrir(QWidget* parent, const QString& filtre) override;
    QString choisirFichierEnregistrer(QWidget* parent, const QString& filtre) override;
    Reponse demanderOuiNon(QWidget* parent, const QString& texte, const QString& titre) override;
    // No default title here: calls through a ServicesFenetres reference get the base's QString().
    void afficherMessage(QWidget* parent, const QString& texte, const QString& titre) override;
    void sablier(QWidget* fenetre, bool actif) override;
    void ceder() override;
};

}  // namespace pelvaro
