/*
 * Builds fonts from ordered lists of family names and sets up the labels, backgrounds and named
 * menu items the windows are made of. The three font functions all go through one helper and
 * differ only by their list of families. CreerEtiquette reads a StyleEtiquette and picks a
 * transparent or a filled background from the alpha of the fill colour.
 */
#include "ui/commun/apparence.h"

#include <QLabel>
#include <QMenu>
#include <QPalette>

namespace pelvaro {
namespace {

QFont police(const QStringList& familles, double points, bool gras = false, bool italique = false) {
    QFont f;
    // The whole list is given in order, so a machine without the first family uses the next one it
    // has.
    f.setFamilies(familles);
    f.setPointSizeF(points);
    f.setBold(gras);
    f.setItalic(italique);
    return f;
}

}  // namespace

QFont PoliceTimes(double points, bool gras, bool italique) {
    return police({"Times New Roman", "Liberation Serif", "DejaVu Serif", "serif"}, points, gras, italique);
}

QFont PoliceSansSerif(double points) {
    return police({"MS Sans Serif", "Liberation Sans", "DejaVu Sans", "sans-serif"}, points);
}

QFont PoliceGrecque(double points) {
    return police({"Palatino Linotype", "Gentium Plus", "Gentium", "GFS Didot", "DejaVu Serif", "serif"}, points);
}

QAction* AjouterCommande(QMenu* menu, const char* nom, const QString& texte) {
    QAction* a = menu->addAction(texte);
    // Tests find the item by this object name, which is read as Latin-1.
    a->setObjectName(QLatin1String(nom));
    return a;
}

void DonnerFond(QWidget* w, const QColor& couleur) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, couleur);
    w->setPalette(p);
    // Without auto-fill, the palette's Window colour is never painted.
    w->setAutoFillBackground(true);
}

QLabel* CreerEtiquette(QWidget* parent, const QString& nom, const QString& texte, const QRect& place,
                       const StyleEtiquette& style) {
    auto* l = new QLabel(texte, parent);
    l->setObjectName(nom);
    l->setGeometry(place);
    l->setFont(style.police);
    l->setAlignment(style.alignement);
    // The text is always shown as plain text, never read as rich text, whatever characters it
    // holds.
    l->setTextFormat(Qt::PlainText);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, style.texte);
    // A fill with alpha 0, such as the default Qt::transparent, leaves the label unpainted so that
    // its parent shows through; any other fill is painted from the palette.
    if (style.fond.alpha() == 0) {
        l->setAutoFillBackground(false);
        l->setAttribute(Qt::WA_TranslucentBackground);
    } else {
        p.setColor(QPalette::Window, style.fond);
        l->setAutoFillBackground(true);
    }
    l->setPalette(p);
    if (style.bordure) l->setFrameStyle(QFrame::Box | QFrame::Plain);
    return l;
}

}  // namespace pelvaro
