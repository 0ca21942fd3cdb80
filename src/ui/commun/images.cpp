/*
 * Paints the program's pictures with QPainter onto transparent pixmaps of the requested size.
 * Every length is a share of that size, so the drawings scale. texteCentre is the step both
 * drawings share: bold, centred text in the Greek font at a given pixel height. IconeProgramme
 * instead gathers the installed icon's resource files at fixed sizes.
 */
#include "ui/commun/images.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/commun/apparence.h"

namespace pelvaro {
namespace {

const QColor kBleu(0x30, 0x40, 0xA0);
const QColor kOr(0xF0, 0xC8, 0x50);

void texteCentre(QPainter& p, const QRectF& zone, const QString& texte, double hauteurPx, const QColor& couleur) {
    QFont f = PoliceGrecque(10);
    // A pixel size rather than a point size ties the letters to the picture's pixels. It is at
    // least 1, so a tiny picture still gets a usable font.
    f.setPixelSize(qMax(1, qRound(hauteurPx)));
    f.setBold(true);
    p.setFont(f);
    p.setPen(couleur);
    p.drawText(zone, Qt::AlignCenter, texte);
}

}  // namespace

QPixmap Logo(const QSize& taille) {
    QPixmap image(taille);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the pen's stroke, which is centred on the edge, inside the pixmap.
    const QRectF cadre = QRectF(image.rect()).adjusted(2, 2, -2, -2);
    QLinearGradient degrade(cadre.topLeft(), cadre.bottomRight());
    degrade.setColorAt(0, kBleu.lighter(140));
    degrade.setColorAt(1, kBleu);
    p.setBrush(degrade);
    // The border is a fortieth of the width but at least 2: a 256-pixel logo has a 252-pixel frame
    // and a 6.3-pixel pen.
    p.setPen(QPen(kOr, qMax(2.0, cadre.width() / 40)));
    p.drawRoundedRect(cadre, cadre.width() / 8, cadre.width() / 8);
    const double h = cadre.height();
    texteCentre(p, QRectF(cadre.x(), cadre.y(), cadre.width(), h * 0.7), QStringLiteral("Λ"), h * 0.5, kOr);
    // The word's height is capped by the width so it fits a narrow picture: for a 100×100 logo
    // (96-pixel frame), min(15.36, 21.3) gives 15.36 pixels.
    texteCentre(p, QRectF(cadre.x(), cadre.y() + h * 0.62, cadre.width(), h * 0.3), QStringLiteral("λόγος"),
                qMin(h * 0.16, cadre.width() / 4.5), Qt::white);
    return image;
}

QPixmap SecondeImage(const QSize& taille) {
    QPixmap image(taille);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF cadre = QRectF(image.rect()).adjusted(1, 1, -1, -1);
    p.setBrush(QColor(0xFF, 0xF4, 0xD0));
    p.setPen(QPen(kBleu, 2));
    p.drawRect(cadre);
    const QString lettres = QStringLiteral("ἀβγ");
    // Three letters and the closing "…ω" share the height in four equal steps. Each letter's band
    // starts half a step lower than its rank alone would put it.
    const double pas = cadre.height() / (lettres.size() + 1);
    for (int i = 0; i < lettres.size(); ++i)
        texteCentre(p, QRectF(cadre.x(), cadre.y() + pas * (i + 0.5), cadre.width(), pas), lettres.mid(i, 1), pas * 0.8,
                    kBleu);
    texteCentre(p, QRectF(cadre.x(), cadre.y() + pas * (lettres.size() + 0.3), cadre.width(), pas * 0.6),
                QStringLiteral("…ω"), pas * 0.5, kBleu);
    return image;
}

// The installed icon's own pictures (a resource), so the windows and the desktop's menu agree.
QIcon IconeProgramme() {
    QIcon icone;
    for (int cote : {16, 22, 24, 32, 48, 64, 128, 256})
        icone.addFile(QStringLiteral(":/icones/%1x%1/apps/fr.pelvaro.Pelvaro.png").arg(cote), QSize(cote, cote));
    return icone;
}

}  // namespace pelvaro
