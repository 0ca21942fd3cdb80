// Zipf's curve: frequency against rank on log-log axes, with the fitted line. Drawn as vectors
// with QPainter, so it stays crisp at any size and can be written as PNG or SVG alike.
#pragma once

#include <QByteArray>
#include <QWidget>
#include <optional>
#include <vector>

#include "analysis/statistiques.h"

namespace pelvaro {

class GraphiqueZipf : public QWidget {
    Q_OBJECT
public:
    // Keeps its own copy of the curve: the window may outlive the table.
    GraphiqueZipf(const Statistiques& s, QWidget* parent = nullptr);

    // Draws the whole plot into `cadre` (logical pixels) on any paint device.
    void dessiner(QPainter& p, const QRectF& cadre) const;

    // The plot at `taille` (logical pixels); the PNG has twice as many pixels each way.
    QByteArray enPng(const QSize& taille) const;
    QByteArray enSvg(const QSize& taille) const;

    QSize sizeHint() const override { return {560, 400}; }
    QSize minimumSizeHint() const override { return {280, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<PalierRangs> courbe_;
    std::optional<double> pente_;
    std::optional<double> ordonnee_;
    std::size_t nbFormes_;
};

}  // namespace pelvaro
