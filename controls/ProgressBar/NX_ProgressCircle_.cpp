/*
 * Draws a circular gauge as a fan of radial lines, one per degree up to the value's share of the
 * circle, over a cached background of the window colour with a grey disc and its outline. Three
 * layers build the image: m_background holds the disc, draw copies it into m_face and adds the
 * lines and a second rim, and paintEvent copies m_face and writes the percentage label across the
 * centre with a halo. The centre and radius belong to the size stored in m_laidOutFor, and every
 * reader of the face, centre or radius first calls syncToSize, so any resize, even of a hidden
 * control, rebuilds layout, background and face at the last drawn value. Values that cannot be
 * read as numbers go to the error handler, or to a message box when none is set.
 */
#include "NX_ProgressCircle_.h"

#include <QEvent>
#include <QMessageBox>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace NX_ProgressBar {

namespace {
// The gauge's design: a disc 90 pixels across in a face of 129 x 113.
constexpr QSize kDesignFace(129, 113);
constexpr double kRadiusShare = 0.4; // radius over the face's smaller side
constexpr quint32 kDiscFill = 0xC0C0C0;
constexpr int kPenWidth = 2;
} // namespace

NX_ProgressCircle_::NX_ProgressCircle_(QWidget* parent)
    : QWidget(parent), m_penColour(toWindowsColour(palette().color(QPalette::WindowText))) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
    layOut();
    // layOut must run first, because drawBackground and draw use m_centre and m_radius; with the
    // gradient on, m_penColour stays the palette's colour for the rim.
    prepareGauge(windowsRgb(0, 0, 1), 0xFFFFFF, true);
    // After prepareGauge the drawn value is 0, so this draws only if circleTarget yields a target
    // for 50 from 0.
    set_Value(50);
}

QSize NX_ProgressCircle_::sizeHint() const {
    return kDesignFace;
}

void NX_ProgressCircle_::setErrorHandler(std::function<void(const QString&)> handler) {
    m_errorHandler = std::move(handler);
}

void NX_ProgressCircle_::reportError(const QString& description) {
    // A set handler takes every error; without one a modal critical box with an empty title shows
    // it.
    if (m_errorHandler)
        m_errorHandler(description);
    else
        QMessageBox::critical(this, QString(), description);
}

void NX_ProgressCircle_::syncToSize() const {
    // resizeEvent clears m_laidOutFor, so this returns early only when layout already matches the
    // current size.
    if (m_laidOutFor == size())
        return;
    auto* self = const_cast<NX_ProgressCircle_*>(this);
    self->layOut();
    self->drawBackground();
    // Redrawing at m_drawn keeps the shown percentage across a resize.
    self->draw(m_drawn);
}

QImage NX_ProgressCircle_::MeterBox() const {
    syncToSize();
    return m_face;
}

QPoint NX_ProgressCircle_::centre() const {
    syncToSize();
    return m_centre;
}

int NX_ProgressCircle_::radius() const {
    syncToSize();
    return m_radius;
}

void NX_ProgressCircle_::layOut() {
    m_laidOutFor = size();
    // The gauge stays centred in the control and keeps its design
    // proportion to the control's smaller side.
    m_centre = QPoint(width() / 2, height() / 2);
    // Example: a 129 x 113 control gives 113 x 0.4 = 45.2, a radius of 45; the floor of 1 keeps a
    // 1 x 1 control at radius 1 rather than 0.
    m_radius = std::max(1, int(std::lround(std::min(width(), height()) * kRadiusShare)));
}

void NX_ProgressCircle_::drawBackground() {
    // An empty control leaves a null background; draw then skips the lines but still updates the
    // label, and paintEvent fills with the window colour.
    if (size().isEmpty()) {
        m_background = QImage();
        return;
    }
    m_background = QImage(size(), QImage::Format_RGB32);
    m_background.fill(palette().color(QPalette::Window));
    QPainter p(&m_background);
    p.setRenderHint(QPainter::Antialiasing);
    // m_outline records the rim colour of this background, so draw's second rim matches it even
    // after prepareGauge changes m_penColour.
    m_outline = m_penColour;
    p.setPen(QPen(toQColor(m_outline), kPenWidth));
    p.setBrush(toQColor(kDiscFill));
    // Radius plus one puts the rim just outside the line ends.
    p.drawEllipse(QPointF(m_centre), m_radius + 1, m_radius + 1);
}

void NX_ProgressCircle_::prepareGauge(quint32 drawColour, quint32 textColour, bool gradient) {
    drawBackground();
    m_label = QStringLiteral("0%");
    m_ForeColor = textColour & 0xFFFFFF;
    m_gradient = gradient;
    // A gradient gauge colours each degree from m_mask; a plain one draws every line in
    // drawColour, masked to 24 bits.
    if (gradient)
        m_mask = gradientMask(drawColour);
    else
        m_penColour = drawColour & 0xFFFFFF;
    draw(0);
}

void NX_ProgressCircle_::draw(int value) {
    m_face = m_background;
    m_lines = 0;
    if (!m_face.isNull()) {
        QPainter p(&m_face);
        p.setRenderHint(QPainter::Antialiasing);
        // Lines wide enough to leave no gap between degrees on a large disc.
        const double width = std::max<double>(kPenWidth, std::ceil(m_radius * 3.14159 / 180) + 1);
        const int degrees = circleDegrees(value);
        // The half-pixel shift starts the lines at the centre of the centre pixel.
        const QPointF from = QPointF(m_centre) + QPointF(0.5, 0.5);
        // The loop runs for d = 0 through degrees inclusive, so it draws degrees + 1 lines,
        // counted in m_lines.
        for (int d = 0; d <= degrees; ++d) {
            const quint32 colour = m_gradient ? gradientColour(m_mask, d) : m_penColour;
            p.setPen(QPen(toQColor(colour), width, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(from, circleEnd(m_Orientation, from, m_radius, d));
            ++m_lines;
        }
        // The outline once more over the line ends, for a clean rim.
        p.setPen(QPen(toQColor(m_outline), kPenWidth));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(m_centre), m_radius + 1, m_radius + 1);
    }
    // The label and m_drawn are updated even when the face is null, so they always follow the last
    // value drawn.
    m_label = QString::number(value) + '%';
    m_drawn = short(value);
    update();
}

void NX_ProgressCircle_::set_Value(const QVariant& v) {
    m_Value = v;
    bool ok = true;
    const double number = v.isValid() && !v.isNull() ? v.toDouble(&ok) : 0.0;
    if (!ok) {
        reportError(tr("Type mismatch: %1 is not a number").arg(v.toString()));
    } else if (const auto target = circleTarget(number, m_drawn)) {
        draw(*target);
    }
    emit PropertyChanged(QStringLiteral("Value"));
}

void NX_ProgressCircle_::set_Orientation(Circle_Orientation v) {
    m_Orientation = v;
    draw(m_drawn);
    emit PropertyChanged(QStringLiteral("Orientation"));
}

void NX_ProgressCircle_::set_ForeColor(quint32 v) {
    m_ForeColor = v & 0xFFFFFF;
    // The text colour is used only by paintEvent's label, so a repaint suffices without redrawing
    // the face.
    update();
    emit PropertyChanged(QStringLiteral("ForeColor"));
}

void NX_ProgressCircle_::set_Font(const QFont& v) {
    // Like the text colour, the font affects only the label, so the face is not redrawn.
    setFont(v);
    update();
    emit PropertyChanged(QStringLiteral("Font"));
}

void NX_ProgressCircle_::set_BorderWidth(short v) {
    m_BorderWidth = v;
    emit PropertyChanged(QStringLiteral("BorderWidth"));
}

void NX_ProgressCircle_::InitProperties() {
    m_Value = 0;
}

void NX_ProgressCircle_::ReadProperties(const QVariantMap& bag) {
    m_Value = bag.value("Value", 0);
    if (bag.contains("Font"))
        setFont(bag.value("Font").value<QFont>());
    else
        setFont(QFont());
    // A missing text colour defaults to white, the value WriteProperties omits.
    m_ForeColor = bag.value("ForeColor", 0xFFFFFFu).toUInt() & 0xFFFFFF;
    m_BorderWidth = short(bag.value("BorderWidth", 1).toInt());
    m_Orientation = Circle_Orientation(bag.value("Orientation", int(ClockWise)).toInt());
    // Redraws at the drawn value with the orientation just read; the value read into m_Value is
    // not drawn here.
    draw(m_drawn);
}

QVariantMap NX_ProgressCircle_::WriteProperties() const {
    QVariantMap bag;
    auto put = [&bag](const char* name, const QVariant& value, const QVariant& byDefault) {
        if (value != byDefault)
            bag.insert(QString::fromLatin1(name), value);
    };
    put("Value", m_Value, 0);
    // The font is saved only when set on this widget itself, not when inherited.
    if (testAttribute(Qt::WA_SetFont))
        bag.insert("Font", font());
    put("ForeColor", m_ForeColor, 0xFFFFFFu);
    put("BorderWidth", int(m_BorderWidth), 1);
    put("Orientation", int(m_Orientation), int(ClockWise));
    return bag;
}

void NX_ProgressCircle_::paintEvent(QPaintEvent*) {
    syncToSize();
    QPainter p(this);
    // A null face, from an empty size, leaves a plain window-coloured fill.
    if (m_face.isNull()) {
        p.fillRect(rect(), palette().color(QPalette::Window));
        return;
    }
    p.drawImage(0, 0, m_face);
    // The percentage across the face, centred on the disc.
    const QFontMetrics fm(font());
    // A full-width band one text line high, centred on the disc: a font 16 high with the centre at
    // y 56 gives a band from y 48.
    const QRect line(0, m_centre.y() - fm.height() / 2, width(), fm.height());
    p.setFont(font());
    // A faint halo of the opposite shade keeps white text readable on the
    // light grey of an empty gauge.
    const QColor text = toQColor(m_ForeColor);
    // Light text gets a black halo and dark text a white one, each at alpha 110 of 255.
    QColor halo = text.lightness() > 127 ? QColor(0, 0, 0, 110) : QColor(255, 255, 255, 110);
    p.setPen(halo);
    // The label is first drawn one pixel off in four directions, then once in place on top.
    for (const QPoint& offset : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
        p.drawText(line.translated(offset), Qt::AlignCenter, m_label);
    p.setPen(text);
    p.drawText(line, Qt::AlignCenter, m_label);
}

void NX_ProgressCircle_::changeEvent(QEvent* event) {
    // The face around the disc takes the colour of the window it sits on,
    // and a gradient gauge's rim its text colour (a dark palette's light one).
    if (event->type() == QEvent::PaletteChange) {
        // Only a gradient gauge's rim follows the palette; a plain gauge keeps its drawing colour
        // as the pen.
        if (m_gradient)
            m_penColour = toWindowsColour(palette().color(QPalette::WindowText));
        drawBackground();
        draw(m_drawn);
    }
    QWidget::changeEvent(event);
}

void NX_ProgressCircle_::resizeEvent(QResizeEvent*) {
    // Clearing the stored size makes syncToSize rebuild even if the new size equals the one last
    // laid out.
    m_laidOutFor = QSize();
    syncToSize();
}

} // namespace NX_ProgressBar
