// The window-system services the windows rest on: file dialogs, message boxes, the hourglass
// and yielding. Windows take them through this interface, so tests can answer dialogs and
// read messages without a screen.
#pragma once

#include <QString>

class QWidget;

namespace pelvaro {

enum class Reponse { Oui, Non };

class ServicesFenetres {
public:
    virtual ~ServicesFenetres() = default;

    // `filtre`: description and pattern pairs, all joined by "|" (e.g. "Fichiers Texte (*.TXT)|*.TXT").
    // The full path chosen, or an empty text when the user cancels.
    virtual QString choisirFichierOuvrir(QWidget* parent, const QString& filtre) = 0;
    // Adds no extension and asks nothing about an existing file.
    virtual QString choisirFichierEnregistrer(QWidget* parent, const QString& filtre) = 0;

    // Yes and No, Yes the default, no icon; an empty title shows the program's title.
    virtual Reponse demanderOuiNon(QWidget* parent, const QString& texte, const QString& titre) = 0;
    // OK alone, no icon.
    virtual void afficherMessage(QWidget* parent, const QString& texte, const QString& titre = QString()) = 0;

    // Hourglass (true) or default pointer over the window.
    virtual void sablier(QWidget* fenetre, bool actif) = 0;
    // Lets pending window events run (repaint, clicks, closing).
    virtual void ceder() = 0;
};

// "Fichiers Texte (*.TXT)|*.TXT" as (description, pattern) pairs.
struct EntreeFiltre {
    QString description;
    QString motif;
};
QList<EntreeFiltre> DecouperFiltre(const QString& filtre);

// A pattern that matches names in any case: "*.TXT" gives "*.[tT][xX][tT]".
QString MotifSansCasse(const QString& motif);

}  // namespace pelvaro
