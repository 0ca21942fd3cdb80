// Places in twips, fonts with fallbacks and the labels the windows are made of.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QWidget;

namespace pelvaro {

// 15 twips per pixel at 96 dpi; Qt scales the pixels on high-dpi screens.
constexpr int Px(int twips) { return (twips + 7) / 15; }
inline QRect RectTwips(int x, int y, int largeur, int hauteur) { return {Px(x), Px(y), Px(largeur), Px(hauteur)}; }

// Times New Roman, or a serif font that covers the same texts.
QFont PoliceTimes(double points, bool gras, bool italique = false);
// MS Sans Serif, or a sans-serif font.
QFont PoliceSansSerif(double points);
// Palatino Linotype, or an installed font that covers polytonic Greek (Greek Extended).
QFont PoliceGrecque(double points);

struct StyleEtiquette {
    QColor texte = Qt::black;
    QColor fond = Qt::transparent;  // transparent: only the text is drawn
    QFont police;
    Qt::Alignment alignement = Qt::AlignLeft | Qt::AlignVCenter;
    bool bordure = false;
};

QLabel* CreerEtiquette(QWidget* parent, const QString& nom, const QString& texte, const QRect& place,
                       const StyleEtiquette& style);

void DonnerFond(QWidget* w, const QColor& couleur);

// A menu item with its name, so that tests find it.
QAction* AjouterCommande(QMenu* menu, const char* nom, const QString& texte);

}  // namespace pelvaro
