// Where windows open and how big: never beyond the screen they open on (high scaling factors
// included), and where the user left them last time when that still fits the screens.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace pelvaro {

// The room a window may take on the screen it is on (or the one under `pres`, or the primary
// one): the screen's available geometry less the frame the window system adds.
QRect PlaceDisponible(const QWidget& fenetre, const QWidget* pres = nullptr);

// Gives the window `taille`, at most the room available and at least its minimum size, and
// moves its frame inside the available geometry.
void AjusterAEcran(QWidget& fenetre, QSize taille);

// For a dialog being shown (from its Show event, before the window system maps it), instead of
// Qt's own placing: gives it `taille` within the room available and centres it on its parent
// window (or the screen), its frame whole inside the screen's available geometry.
void PlacerDialogue(QWidget& dialogue, QSize taille);

// Centred on `reference` (a window already shown), or beside it when there is room on its
// right: the list stays readable.
void PlacerPres(QWidget& fenetre, const QWidget& reference);

// Window places remembered between runs, under `cle`. Restoring takes the place back only where
// it fits one of the current screens whole, and returns whether it did.
void RetenirGeometrie(const QWidget& fenetre, const QString& cle);
bool RestaurerGeometrie(QWidget& fenetre, const QString& cle);

// Closes the windows that `fenetre` owns (a list's concordance and statistics windows) before it
// goes, so that each remembers its place as when the user closes it.
void FermerFenetresFilles(QWidget& fenetre);

}  // namespace pelvaro
