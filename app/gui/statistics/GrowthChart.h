#pragma once
// How the catalogue grew: its bytes (filled line) and files (a thin line,
// on its own scale) at each date of its media, painted.

#include "catalogue/Statistics.h"

#include <QWidget>

class QPainter;

namespace QuorvaneGui {

class GrowthChart : public QWidget {
    Q_OBJECT

public:
    explicit GrowthChart(QWidget* parent = nullptr);

    void setPoints(const QList<QuorvaneSDK::GrowthPoint>& points);
    const QList<QuorvaneSDK::GrowthPoint>& points() const { return m_points; }

    QSize sizeHint() const override { return QSize(560, 300); }
    QSize minimumSizeHint() const override { return QSize(300, 180); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintOneDay(QPainter& p, const QRectF& plot);

    QList<QuorvaneSDK::GrowthPoint> m_points;
};

} // namespace QuorvaneGui
