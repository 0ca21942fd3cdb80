// The window-system services the windows rest on: file dialogs, message boxes, the hourglass
// and yielding. Windows take them through this interface, so tests can answer dialogs and
// read messages without a screen.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace pelvaro {

enum class Reponse { Oui, Non };

class ServicesFenetres {
public:
    virtual ~ServicesFenetres() = default;

    // `filtre`: description and pattern pairs, all joined by "|" (e.g. "Fichiers Texte (*.TXT)|*.TXT").
    // The full path chosen, or an empty text when the user cancels. Both dialogs open in the
    // folder of the last text opened or file saved, remembered between runs (the home folder
    // the first time); choosing a path remembers nothing, since the open or save may fail.
    QString choisirFichierOuvrir(QWidget* parent, const QString& filtre);
    // Proposes `nomPropose` (a file name) when given; adds no extension and asks nothing
    // about an existing file.
    QString choisirFichierEnregistrer(QWidget* parent, const QString& filtre, const QString& nomPropose = QString());

    // Yes and No, Yes the default, no icon; an empty title shows the program's title.
    virtual Reponse demanderOuiNon(QWidget* parent, const QString& texte, const QString& titre) = 0;
    // OK alone, no icon.
    virtual void afficherMessage(QWidget* parent, const QString& texte, const QString& titre = QString()) = 0;
    // One line typed by the user, `valeur` proposed; nothing when the user cancels.
    virtual std::optional<QString> demanderTexte(QWidget* parent, const QString& question, const QString& titre,
                                                 const QString& valeur) = 0;

    // Hourglass (true) or default pointer over the window.
    virtual void sablier(QWidget* fenetre, bool actif) = 0;
    // Lets pending window events run (repaint, clicks, closing).
    virtual void ceder() = 0;

protected:
    // The dialogs themselves. `depart`: the folder to open in; for a save, that folder
    // followed by the proposed name when there is one.
    virtual QString dialogueOuvrir(QWidget* parent, const QString& filtre, const QString& depart) = 0;
    virtual QString dialogueEnregistrer(QWidget* parent, const QString& filtre, const QString& depart) = 0;
};

// The folder the file dialogs open in, and the memory of the last one that served: called once a
// text is opened or a file saved (user settings).
QString DossierDialogues();
void RetenirDossierDialogues(const QString& cheminChoisi);

// Names proposed by the two save commands for a text: "iliade.txt" gives "iliade.xls" and
// "iliade-codes.txt"; no text gives no name.
QString NomListeFormes(const QString& cheminTexte);
QString NomListeCodes(const QString& cheminTexte);

// "Fichiers Texte (*.TXT)|*.TXT" as (description, pattern) pairs.
struct EntreeFiltre {
    QString description;
    QString motif;
};
QList<EntreeFiltre> DecouperFiltre(const QString& filtre);

}  // namespace pelvaro
