// Finding the windows and controls that tests and benchmarks drive, by their object names.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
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

// What is cut off or overlaps inside an open search bar: each control within the bar, wide
// enough for its text, high enough, and clear of the others.
inline QStringList DefautsBarre(QWidget* barre) {
    QStringList defauts;
    const QList<QWidget*> controles = barre->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* c : controles) {
        if (!c->isVisible()) continue;
        const QString nom = c->objectName();
        if (!barre->contentsRect().contains(c->geometry())) defauts << nom + QStringLiteral(" cut by the bar's edge");
        int besoin = c->sizeHint().width();
        if (auto* l = qobject_cast<QLabel*>(c)) besoin = l->fontMetrics().horizontalAdvance(l->text());
        if (qobject_cast<QLineEdit*>(c)) besoin = c->minimumWidth();
        if (c->width() < besoin) defauts << QStringLiteral("%1 %2 px wide, needs %3").arg(nom).arg(c->width()).arg(besoin);
        if (c->height() < c->minimumSizeHint().height()) defauts << nom + QStringLiteral(" too low");
        for (QWidget* autre : controles)
            if (autre != c && autre->isVisible() && nom < autre->objectName() && c->geometry().intersects(autre->geometry()))
                defauts << nom + QStringLiteral(" over ") + autre->objectName();
    }
    return defauts;
}
