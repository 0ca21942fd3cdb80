// Finding the windows and controls that tests and benchmarks drive, by their object names.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

#include "services_scriptes.h"
#include "ui/principale/form1.h"
#include "ui/vocabulaire/frm_base_donnees.h"

template <class T = QWidget>
T* enfant(QObject* o, const char* nom) {
    return o->findChild<T*>(QLatin1String(nom));
}

// The vocabulary window on screen, if any.
inline pelvaro::frm_Base_donnees* fenetreOuverte() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<pelvaro::frm_Base_donnees*>(w); f && f->isVisible()) return f;
    return nullptr;
}

// Opens `chemin` with the open command, then the vocabulary window, and waits until its list is ready.
inline pelvaro::frm_Base_donnees* OuvrirListePrete(pelvaro::ServicesScriptes& services, pelvaro::Form1& principale,
                                                   const QString& chemin) {
    principale.show();
    services.fichiers << chemin;
    principale.charger();
    principale.ouvrirListe();
    pelvaro::frm_Base_donnees* liste = fenetreOuverte();
    while (liste && !liste->estPret()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return liste;
}
