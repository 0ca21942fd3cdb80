// Window services for tests: dialogs answered from a script, messages recorded.
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include "ui/services.h"

namespace pelvaro {

class ServicesScriptes : public ServicesFenetres {
public:
    struct Message {
        QString texte;
        QString titre;
    };

    QStringList fichiers;     // answers of the file dialogs, in order; "" or none = cancel
    QList<Reponse> reponses;  // answers of the Yes/No questions, in order; none = No
    QStringList filtres;      // filters the dialogs were given
    QList<Message> questions;
    QList<Message> messages;
    int cessions = 0;

    QString choisirFichierOuvrir(QWidget*, const QString& filtre) override { return repondre(filtre); }
    QString choisirFichierEnregistrer(QWidget*, const QString& filtre) override { return repondre(filtre); }
    Reponse demanderOuiNon(QWidget*, const QString& texte, const QString& titre) override {
        questions.append({texte, titre});
        return reponses.isEmpty() ? Reponse::Non : reponses.takeFirst();
    }
    void afficherMessage(QWidget*, const QString& texte, const QString& titre) override {
        messages.append({texte, titre});
    }
    void sablier(QWidget* fenetre, bool actif) override {
        if (actif)
            fenetre->setCursor(Qt::WaitCursor);
        else
            fenetre->unsetCursor();
    }
    void ceder() override { ++cessions; }

private:
    QString repondre(const QString& filtre) {
        filtres << filtre;
        return fichiers.isEmpty() ? QString() : fichiers.takeFirst();
    }
};

}  // namespace pelvaro
