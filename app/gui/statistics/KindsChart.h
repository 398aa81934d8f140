#pragma once
// The kinds of file as painted bars: one row per kind, the bar's length by
// bytes (or files), with the figures written beside it.

#include "catalogue/Statistics.h"

#include <QWidget>

namespace QuorvaneGui {

class KindsChart : public QWidget {
    Q_OBJECT

public:
    explicit KindsChart(QWidget* parent = nullptr);

    void setKinds(const QList<QuorvaneSDK::KindFigures>& kinds);
    const QList<QuorvaneSDK::KindFigures>& kinds() const { return m_kinds; }
    // Bars by bytes (default) or by number of files.
    void setByFiles(bool byFiles);
    bool byFiles() const { return m_byFiles; }
    // The text written beside a kind's bar.
    QString rowText(int row) const;

    QSize sizeHint() const override { return QSize(520, 260); }
    QSize minimumSizeHint() const override { return QSize(300, 180); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QuorvaneSDK::KindFigures> m_kinds;
    bool m_byFiles = false;
};

} // namespace QuorvaneGui
