/*
 * Draws a log-log plot of how often each form occurs against its rank, with an optional fitted
 * line. One drawing routine serves the widget's paint event and the PNG and SVG exports. The
 * constructor copies the curve steps, slope, intercept and form count from the statistics, so
 * drawing needs nothing else. dessiner lays out a title band, sizes the plot rectangle from the
 * label widths and maps ranks and frequencies to pixels by decades. It then draws the grid, the
 * axis titles, the staircase curve, the dashed line and a legend, saving and restoring the
 * caller's painter state around all of it.
 */
#include "ui/statistiques/graphique_zipf.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "ui/commun/nombres_francais.h"

namespace pelvaro {
namespace {

const QColor kCourbe(0x00, 0x00, 0xFF);
const QColor kDroite(0xC0, 0x00, 0x00);
const QColor kGrille(0xDD, 0xDD, 0xDD);

// Fonts in pixels, not points: the same look on the screen, in a PNG and in an SVG.
QFont policePixels(int pixels, bool gras = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(gras);
    return f;
}

// Whole decades from 1 up to at least `maximum` (at least one decade).
int decades(double maximum) {
    // The small epsilon keeps an exact power of ten from gaining a decade through rounding: 1000
    // gives 3, 1001 gives 4. Values below 1 are raised to 1, which gives log 0 and so one decade.
    return std::max(1, static_cast<int>(std::ceil(std::log10(std::max(maximum, 1.0)) - 1e-9)));
}

QString puissanceDeDix(int k) {
    // Rounding 10^k to an integer hides pow's floating error before EntierFrancais formats it.
    return EntierFrancais(static_cast<std::uint64_t>(std::llround(std::pow(10.0, k))));
}

}  // namespace

GraphiqueZipf::GraphiqueZipf(const Statistiques& s, QWidget* parent)
    : QWidget(parent), courbe_(s.courbe), pente_(s.pente), ordonnee_(s.ordonneeOrigine), nbFormes_(s.formes) {
    setObjectName(QStringLiteral("graphique"));
    // dessiner fills the whole frame white itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GraphiqueZipf::paintEvent(QPaintEvent*) {
    QPainter p(this);
    dessiner(p, rect());
}

void GraphiqueZipf::dessiner(QPainter& p, const QRectF& cadre) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(cadre, Qt::white);
    const QFont texte = policePixels(12);
    const QFont titre = policePixels(14, true);
    const QFontMetricsF mt(texte), mtitre(titre);

    p.setFont(titre);
    p.setPen(Qt::black);
    // The title takes two lines where one would not fit: never cut at the edges.
    const QString texteTitre = QStringLiteral("Loi de Zipf : fréquence des formes selon leur rang");
    // Measured with word wrap in the frame's width less 8 px on each side and an unbounded height;
    // that height sizes the band. The max keeps the width positive on a tiny frame.
    const QRectF lignesTitre = mtitre.boundingRect(QRectF(0, 0, std::max(1.0, cadre.width() - 16), 1e6),
                                                   Qt::AlignHCenter | Qt::TextWordWrap, texteTitre);
    const QRectF bandeau(cadre.left(), cadre.top() + 4, cadre.width(), lignesTitre.height() + 4);
    p.drawText(bandeau.adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap, texteTitre);

    // front() below needs at least one step; without any, only the title and this message are
    // drawn.
    if (courbe_.empty()) {
        p.setFont(texte);
        p.drawText(cadre, Qt::AlignCenter, QStringLiteral("Aucune forme : pas de courbe."));
        p.restore();
        return;
    }

    // The X axis runs to the number of forms, the last rank; the Y axis runs to the first step's
    // frequency.
    const int decX = decades(static_cast<double>(nbFormes_));
    const int decY = decades(courbe_.front().frequence);
    // The widest Y label is the top one, 10^decY, so its width reserves the room on the left.
    const double largeurEtiquettes = mt.horizontalAdvance(puissanceDeDix(decY));
    // Room on the left for the labels and the axis title, below for both on the other axis.
    const QRectF trace(QPointF(cadre.left() + mt.height() + largeurEtiquettes + 14, bandeau.bottom() + 8),
                       QPointF(cadre.right() - mt.horizontalAdvance(puissanceDeDix(decX)) / 2 - 8,
                               cadre.bottom() - 2 * mt.height() - 14));
    // A frame that leaves less than 20 px either way gets only its title.
    if (trace.width() < 20 || trace.height() < 20) {
        p.restore();
        return;
    }
    // Rank 1 and frequency 1 land on the left and bottom edges, 10^dec on the right and top: with
    // decX 3, rank 10 sits a third of the way across.
    auto enX = [&](double rang) { return trace.left() + trace.width() * std::log10(rang) / decX; };
    auto enY = [&](double frequence) { return trace.bottom() - trace.height() * std::log10(frequence) / decY; };

    // Grid: a line at each decade, short ticks at 2 to 9 times it.
    p.setFont(texte);
    for (int k = 0; k <= decX; ++k) {
        const double x = enX(std::pow(10.0, k));
        p.setPen(QPen(kGrille, 1));
        p.drawLine(QPointF(x, trace.top()), QPointF(x, trace.bottom()));
        p.setPen(Qt::black);
        p.drawText(QRectF(x - 60, trace.bottom() + 4, 120, mt.height()), Qt::AlignHCenter | Qt::AlignTop,
                   puissanceDeDix(k));
        // Minor ticks are drawn only inside a decade; k < decX keeps them out past the last grid
        // line.
        for (int m = 2; k < decX && m <= 9; ++m) {
            const double xm = enX(m * std::pow(10.0, k));
            p.drawLine(QPointF(xm, trace.bottom()), QPointF(xm, trace.bottom() - 3));
        }
    }
    for (int k = 0; k <= decY; ++k) {
        const double y = enY(std::pow(10.0, k));
        p.setPen(QPen(kGrille, 1));
        p.drawLine(QPointF(trace.left(), y), QPointF(trace.right(), y));
        p.setPen(Qt::black);
        p.drawText(
            QRectF(trace.left() - largeurEtiquettes - 10, y - mt.height() / 2, largeurEtiquettes + 6, mt.height()),
            Qt::AlignRight | Qt::AlignVCenter, puissanceDeDix(k));
        for (int m = 2; k < decY && m <= 9; ++m) {
            const double ym = enY(m * std::pow(10.0, k));
            p.drawLine(QPointF(trace.left(), ym), QPointF(trace.left() + 3, ym));
        }
    }
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(trace);

    p.drawText(QRectF(trace.left(), trace.bottom() + mt.height() + 8, trace.width(), mt.height()), Qt::AlignCenter,
               QStringLiteral("Rang de la forme (échelle logarithmique)"));
    p.save();
    // The axis title is turned to read bottom to top, centred on a rectangle as long as the plot
    // is high.
    p.translate(cadre.left() + 2, trace.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-trace.height() / 2, 0, trace.height(), mt.height()), Qt::AlignCenter,
               QStringLiteral("Nombre d'attestations (échelle logarithmique)"));
    p.restore();

    // Two spare pixels keep the pen at the edges whole while the fitted line is cut at the plot.
    p.setClipRect(trace.adjusted(-2, -2, 2, 2));
    // The staircase: each frequency over its run of ranks, then down to the next.
    QPainterPath chemin;
    // Each step runs flat from its first to its last rank; the segment to the next step's first
    // rank makes the drop. For steps (50, ranks 1–1) and (20, ranks 2–3), the path goes (1,50),
    // (2,20), (3,20).
    chemin.moveTo(enX(1), enY(courbe_.front().frequence));
    for (const PalierRangs& palier : courbe_) {
        const double y = enY(palier.frequence);
        chemin.lineTo(enX(static_cast<double>(palier.premierRang)), y);
        chemin.lineTo(enX(static_cast<double>(palier.dernierRang)), y);
    }
    p.setPen(QPen(kCourbe, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chemin);

    QString legendeDroite;
    // The fit is ln f = ordonnee + pente·ln r, a straight line on log axes, so two end points
    // suffice. For ordonnee 5, pente −1 and 100 forms, it runs from about 148 at rank 1 to about
    // 1.48 at rank 100.
    if (pente_ && ordonnee_) {
        const double derniere = static_cast<double>(nbFormes_);
        const QPointF debut(enX(1), enY(std::exp(*ordonnee_)));
        const QPointF fin(enX(derniere), enY(std::exp(*ordonnee_ + *pente_ * std::log(derniere))));
        p.setPen(QPen(kDroite, 1.6, Qt::DashLine));
        p.drawLine(debut, fin);
        legendeDroite = QStringLiteral("Droite ajustée : pente ") + DecimalFrancais(*pente_, 2);
    }
    p.setClipping(false);

    // Legend, top right inside the plot.
    const QString legendeCourbe = QStringLiteral("Formes : nombre d'attestations selon le rang");
    // The 44 px add room for the sample line and the margins around it.
    const double largeur = std::max(mt.horizontalAdvance(legendeCourbe), mt.horizontalAdvance(legendeDroite)) + 44;
    const int lignes = legendeDroite.isEmpty() ? 1 : 2;
    const QRectF boite(trace.right() - largeur - 8, trace.top() + 8, largeur, lignes * mt.height() + 10);
    p.setPen(QPen(kGrille, 1));
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRect(boite);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < lignes; ++i) {
        // Five pixels of padding, then each row's sample line and text are centred in their row.
        const double y = boite.top() + 5 + (i + 0.5) * mt.height();
        p.setPen(i == 0 ? QPen(kCourbe, 1.6) : QPen(kDroite, 1.6, Qt::DashLine));
        p.drawLine(QPointF(boite.left() + 6, y), QPointF(boite.left() + 32, y));
        p.setPen(Qt::black);
        p.drawText(QRectF(boite.left() + 38, y - mt.height() / 2, largeur - 40, mt.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, i == 0 ? legendeCourbe : legendeDroite);
    }
    p.restore();
}

QByteArray GraphiqueZipf::enPng(const QSize& taille) const {
    // dessiner works in logical pixels of taille while the image has twice as many: 560×400 gives
    // 1120×800.
    QImage image(taille * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    {
        // The painter ends with this block, before the image is saved.
        QPainter p(&image);
        dessiner(p, QRectF(QPointF(0, 0), QSizeF(taille)));
    }
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    return octets;
}

QByteArray GraphiqueZipf::enSvg(const QSize& taille) const {
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&tampon);
    svg.setSize(taille);
    svg.setViewBox(QRect(QPoint(0, 0), taille));
    // With the view box equal to the size, one logical pixel is one SVG user unit.
    svg.setResolution(96);
    svg.setTitle(QStringLiteral("Loi de Zipf"));
    svg.setDescription(QStringLiteral("Nombre d'attestations des formes selon leur rang, échelles logarithmiques"));
    {
        // The painter must end before the bytes are returned, so the generator finishes its output
        // in the buffer.
        QPainter p(&svg);
        dessiner(p, QRectF(QPointF(0, 0), QSizeF(taille)));
    }
    return octets;
}

}  // namespace pelvaro
