// A main window holding a typed text and its vocabulary window, and what the grid shows: shared
// by the tests of the vocabulary window and of its tools.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <QtTest>

#include "aides_fenetres.h"

// Column `colonne` (1..5) of the grid, top to bottom, and one role of it.
inline QStringList colonne(QWidget* w, int colonne, int role = Qt::DisplayRole) {
    auto* grille = enfant<QTableView>(w, "grille01");
    QStringList r;
    for (int i = 0; i < grille->model()->rowCount(); ++i)
        r << grille->model()->index(i, colonne - 1).data(role).toString();
    return r;
}

// The row numbers of the grid, top to bottom.
inline QStringList numeros(QWidget* w) {
    auto* grille = enfant<QTableView>(w, "grille01");
    QStringList r;
    for (int i = 0; i < grille->model()->rowCount(); ++i) r << grille->model()->headerData(i, Qt::Vertical).toString();
    return r;
}

// A main window holding `texte`, and its vocabulary window once built.
struct Session {
    pelvaro::ServicesScriptes services;
    pelvaro::Form1 principale{services};
    QPointer<pelvaro::frm_Base_donnees> liste;

    ~Session() {
        if (liste) liste->close();
    }
    explicit Session(const QString& texte) {
        principale.findChild<QPlainTextEdit*>(QStringLiteral("txtfichier"))->setPlainText(texte);
        principale.show();
    }
    pelvaro::frm_Base_donnees* ouvrir(bool attendre = true) {
        principale.ouvrirListe();
        liste = fenetreOuverte();
        if (attendre && liste && !QTest::qWaitFor([this] { return liste->estPret(); }, 20000)) return nullptr;
        return liste;
    }
};
