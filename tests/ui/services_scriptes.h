// Window services for tests: dialogs answered from a script, messages recorded.
#pragma once

#include <QList>
#include <functional>
#include <QStringList>
#include <QWidget>

#include "ui/commun/services.h"

namespace pelvaro {

class ServicesScriptes : public ServicesFenetres {
public:
    struct Message {
        QString texte;
        QString titre;
    };

    QStringList fichiers;     // answers of the file dialogs, in order; "" or none = cancel
    QList<Reponse> reponses;  // answers of the Yes/No questions, in order; none = No
    QStringList textes;       // answers of the text questions, in order; none = cancel
    QStringList filtres;      // filters the dialogs were given
    QStringList departs;      // where the dialogs opened: a folder, or a folder and a proposed name
    QStringList valeurs;      // what the text questions offered
    QList<Message> questions;
    QList<Message> messages;
    int cessions = 0;
    std::function<void()> pendantMessage;  // runs while a message box would be showing

    Reponse demanderOuiNon(QWidget*, const QString& texte, const QString& titre) override {
        questions.append({texte, titre});
        return reponses.isEmpty() ? Reponse::Non : reponses.takeFirst();
    }
    void afficherMessage(QWidget*, const QString& texte, const QString& titre) override {
        messages.append({texte, titre});
        if (pendantMessage) pendantMessage();
    }
    std::optional<QString> demanderTexte(QWidget*, const QString& question, const QString& titre,
                                         const QString& valeur) override {
        questions.append({question, titre});
        valeurs << valeur;
        if (textes.isEmpty()) return std::nullopt;
        return textes.takeFirst();
    }
    void sablier(QWidget* fenetre, bool actif) override {
        if (actif)
            fenetre->setCursor(Qt::WaitCursor);
        else
            fenetre->unsetCursor();
    }
    void ceder() override { ++cessions; }

protected:
    QString dialogueOuvrir(QWidget*, const QString& filtre, const QString& depart) override {
        return repondre(filtre, depart);
    }
    QString dialogueEnregistrer(QWidget*, const QString& filtre, const QString& depart) override {
        return repondre(filtre, depart);
    }

private:
    QString repondre(const QString& filtre, const QString& depart) {
        filtres << filtre;
        departs << depart;
        return fichiers.isEmpty() ? QString() : fichiers.takeFirst();
    }
};

}  // namespace pelvaro
