#include "ui/commun/geometrie.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <algorithm>

namespace pelvaro {
namespace {

// The frame's share before the window system has framed the window: a caption bar and borders.
QMargins cadre(const QWidget& fenetre) {
    const QRect exterieur = fenetre.frameGeometry();
    const QRect interieur = fenetre.geometry();
    if (fenetre.isVisible() && exterieur != interieur)
        return {interieur.left() - exterieur.left(), interieur.top() - exterieur.top(),
                exterieur.right() - interieur.right(), exterieur.bottom() - interieur.bottom()};
    return {4, 30, 4, 4};
}

QScreen* ecranDe(const QWidget& fenetre, const QWidget* pres) {
    if (pres && pres->screen()) return pres->screen();
    if (fenetre.isVisible() && fenetre.screen()) return fenetre.screen();
    if (QScreen* s = QGuiApplication::screenAt(fenetre.geometry().center())) return s;
    return QGuiApplication::primaryScreen();
}

QString cleReglage(const QString& cle) { return QStringLiteral("fenetres/") + cle; }

}  // namespace

QRect PlaceDisponible(const QWidget& fenetre, const QWidget* pres) {
    QScreen* ecran = ecranDe(fenetre, pres);
    if (!ecran) return {};
    return ecran->availableGeometry().marginsRemoved(cadre(fenetre));
}

void AjusterAEcran(QWidget& fenetre, QSize taille) {
    const QRect place = PlaceDisponible(fenetre);
    if (place.isEmpty()) {
        fenetre.resize(taille);
        return;
    }
    taille = taille.boundedTo(place.size()).expandedTo(fenetre.minimumSize());
    fenetre.resize(taille);
    if (!fenetre.testAttribute(Qt::WA_Moved) && !fenetre.isVisible()) return;  // the window system places it
    QRect r(fenetre.geometry().topLeft(), taille);
    r.moveLeft(std::clamp(r.left(), place.left(), std::max(place.left(), place.right() - r.width() + 1)));
    r.moveTop(std::clamp(r.top(), place.top(), std::max(place.top(), place.bottom() - r.height() + 1)));
    // move() places the frame: its corner is the client area's less the frame's share, also
    // before the window system has framed the window.
    const QMargins m = cadre(fenetre);
    fenetre.move(r.topLeft() - QPoint(m.left(), m.top()));
}

void PlacerPres(QWidget& fenetre, const QWidget& reference) {
    const QRect place = PlaceDisponible(fenetre, &reference);
    const QRect ref = reference.geometry();
    QSize taille = fenetre.size().boundedTo(place.size()).expandedTo(fenetre.minimumSize());
    QRect r(QPoint(), taille);
    const int adroite = reference.frameGeometry().right() + 1 + cadre(fenetre).left();
    if (place.right() - adroite + 1 >= taille.width())
        r.moveTopLeft({adroite, ref.top()});  // beside the list
    else
        r.moveCenter(ref.center());
    r.moveLeft(std::clamp(r.left(), place.left(), std::max(place.left(), place.right() - r.width() + 1)));
    r.moveTop(std::clamp(r.top(), place.top(), std::max(place.top(), place.bottom() - r.height() + 1)));
    fenetre.setGeometry(r);
}

void RetenirGeometrie(const QWidget& fenetre, const QString& cle) {
    QSettings reglages;
    reglages.setValue(cleReglage(cle), fenetre.normalGeometry());
    reglages.setValue(cleReglage(cle) + QStringLiteral("-agrandie"), fenetre.isMaximized());
}

bool RestaurerGeometrie(QWidget& fenetre, const QString& cle) {
    QSettings reglages;
    const QRect r = reglages.value(cleReglage(cle)).toRect();
    if (!r.isValid() || r.width() < fenetre.minimumWidth() || r.height() < fenetre.minimumHeight()) return false;
    const QMargins m = cadre(fenetre);
    for (QScreen* ecran : QGuiApplication::screens()) {
        if (!ecran->availableGeometry().contains(r.marginsAdded(m))) continue;
        fenetre.setGeometry(r);
        if (reglages.value(cleReglage(cle) + QStringLiteral("-agrandie")).toBool())
            fenetre.setWindowState(fenetre.windowState() | Qt::WindowMaximized);
        return true;
    }
    return false;
}

void FermerFenetresFilles(QWidget& fenetre) {
    for (QWidget* fille : fenetre.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (fille->isWindow() && fille->isVisible()) fille->close();
}

}  // namespace pelvaro
