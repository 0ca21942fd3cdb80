#include "ui/commun/geometrie.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <QWindow>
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

// move() places the frame's corner, but on a window created and not framed yet (the window system
// reports the frame once it has mapped the window) it places the client area's, and the caption
// bar would go above it: the window is told where its frame goes instead, at the widget's size
// (a hidden widget hands its size over only when shown, and that would undo the frame's place).
void placerCadre(QWidget& fenetre, QPoint coin) {
    fenetre.move(coin);
    QWindow* fenetreSysteme = fenetre.windowHandle();
    if (fenetreSysteme && fenetre.testAttribute(Qt::WA_WState_Created) &&
        fenetre.frameGeometry() == fenetre.geometry()) {
        fenetreSysteme->resize(fenetre.size());
        fenetreSysteme->setFramePosition(coin);
    }
}

QString cleReglage(const QString& cle) {
    return QStringLiteral("fenetres/") + cle;
}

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
    placerCadre(fenetre, r.topLeft() - QPoint(m.left(), m.top()));
}

void PlacerDialogue(QWidget& dialogue, QSize taille) {
    const QWidget* parent = dialogue.parentWidget() ? dialogue.parentWidget()->window() : nullptr;
    if (parent && !parent->isVisible()) parent = nullptr;
    QScreen* ecran = ecranDe(dialogue, parent);
    if (!ecran) {
        dialogue.resize(taille);
        return;
    }
    // Not framed yet: the parent's frame is the likeliest.
    QMargins m = cadre(dialogue);
    if (parent && dialogue.frameGeometry() == dialogue.geometry() && parent->frameGeometry() != parent->geometry())
        m = cadre(*parent);
    const QRect dispo = ecran->availableGeometry();
    taille = taille.boundedTo(dispo.marginsRemoved(m).size()).expandedTo(dialogue.minimumSize());
    dialogue.resize(taille);
    QRect r(QPoint(), taille.grownBy(m));
    r.moveCenter(parent ? parent->frameGeometry().center() : dispo.center());
    r.moveLeft(std::clamp(r.left(), dispo.left(), std::max(dispo.left(), dispo.right() - r.width() + 1)));
    r.moveTop(std::clamp(r.top(), dispo.top(), std::max(dispo.top(), dispo.bottom() - r.height() + 1)));
    placerCadre(dialogue, r.topLeft());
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
