#pragma once
// A round gauge that fills like a pie, one degree at a time, with the
// percentage written across the middle. The face (MeterBox) keeps a light
// grey disc as its background; each drawing clears back to that disc and
// sweeps one line per degree from the centre, in a colour that grows
// stronger along the sweep.

#include "ProgressMath.h"
#include "ProgressTypes.h"

#include <QFont>
#include <QImage>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>
#include <functional>

namespace NX_ProgressBar {

class NX_ProgressCircle_ : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ Value WRITE set_Value)
    Q_PROPERTY(
        NX_ProgressBar::Circle_Orientation Orientation READ Orientation WRITE set_Orientation)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE set_ForeColor)
    Q_PROPERTY(QFont Font READ Font WRITE set_Font)
    Q_PROPERTY(short BorderWidth READ BorderWidth WRITE set_BorderWidth)

public:
    explicit NX_ProgressCircle_(QWidget* parent = nullptr);

    // Reading gives the whole value last drawn, not the value last set.
    QVariant Value() const { return QVariant::fromValue<short>(m_drawn); }
    // Stores the value, draws it (-1 one more, -2 one less, above 100
    // nothing) and reports the change.
    void set_Value(const QVariant& v);
    QVariant storedValue() const { return m_Value; }

    Circle_Orientation Orientation() const { return m_Orientation; }
    void set_Orientation(Circle_Orientation v);
    quint32 ForeColor() const { return m_ForeColor; }
    void set_ForeColor(quint32 v);
    QFont Font() const { return font(); }
    void set_Font(const QFont& v);
    // The border of the gauge's invisible outline shape: kept and saved, it
    // changes nothing that shows.
    short BorderWidth() const { return m_BorderWidth; }
    void set_BorderWidth(short v);

    // Prepares the gauge: the disc, the percentage text's colour, and either
    // the gradient (ramping up the drawing colour's strongest channel) or the
    // plain drawing colour; then draws 0.
    void prepareGauge(quint32 drawColour, quint32 textColour, bool gradient);

    // A freshly placed control: saved Value 0 (stored, not drawn).
    void InitProperties();
    void ReadProperties(const QVariantMap& bag);
    QVariantMap WriteProperties() const;

    // The face as last drawn, the percentage text, the gauge's geometry and
    // the number of lines of the last sweep.
    QImage MeterBox() const;
    QString percentText() const { return m_label; }
    QPoint centre() const;
    int radius() const;
    int linesDrawn() const { return m_lines; }

    // Where a failing drawing reports its description (a message box unless
    // replaced).
    void setErrorHandler(std::function<void(const QString&)> handler);

    QSize sizeHint() const override;

signals:
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layOut();
    // A hidden widget gets no resize event: the gauge follows the size when read.
    void syncToSize() const;
    void drawBackground();
    void draw(int value);
    void reportError(const QString& description);

    QVariant m_Value;
    short m_drawn = 0;
    Circle_Orientation m_Orientation = ClockWise;
    quint32 m_ForeColor = 0xFFFFFF;
    short m_BorderWidth = 1;

    quint32 m_penColour;
    quint32 m_outline = 0; // the disc's outline, in the pen colour it was drawn with
    bool m_gradient = false;
    ColourMask m_mask;

    QSize m_laidOutFor;
    QPoint m_centre;
    int m_radius = 0;
    QImage m_background;
    QImage m_face;
    QString m_label = QStringLiteral("0%");
    int m_lines = 0;
    std::function<void(const QString&)> m_errorHandler;
};

} // namespace NX_ProgressBar
