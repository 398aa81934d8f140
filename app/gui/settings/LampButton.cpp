/*
 * Draws the two lamp icons and keeps a checkable tool button's icon in step with its checked
 * state. lamp paints a shaded circle at 16, 24 and 32 pixels into one icon. greenLamp and redLamp
 * build theirs on the first call and return that same icon afterwards. The constructor shows the
 * red lamp, and checkStateSet swaps the icon and m_green whenever the state changes.
 */
#include "settings/LampButton.h"

#include <QPainter>
#include <QRadialGradient>

namespace QuorvaneGui {

namespace {

QIcon lamp(const QColor& colour) {
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF round(1, 1, size - 2, size - 2);
        // The highlight sits up and left of the centre by a sixth of the size, with radius
        // size/1.6: at 24 pixels the circle's centre is (12,12), the highlight's (8,8), the radius
        // 15.
        QRadialGradient light(round.center() - QPointF(size / 6.0, size / 6.0), size / 1.6);
        light.setColorAt(0, colour.lighter(170));
        light.setColorAt(0.5, colour);
        light.setColorAt(1, colour.darker(160));
        p.setBrush(light);
        p.setPen(QPen(colour.darker(220), 1));
        p.drawEllipse(round);
        // The painter must end before the pixmap is added to the icon.
        p.end();
        icon.addPixmap(picture);
    }
    return icon;
}

} // namespace

QIcon LampButton::greenLamp() {
    static const QIcon icon = lamp(QColor(40, 190, 60));
    return icon;
}

QIcon LampButton::redLamp() {
    static const QIcon icon = lamp(QColor(215, 45, 35));
    return icon;
}

LampButton::LampButton(const QString& text, QWidget* parent) : QToolButton(parent) {
    setText(text);
    setCheckable(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setIconSize(QSize(16, 16));
    showLamp(false);
}

void LampButton::checkStateSet() {
    // The base class's handling runs first, so isChecked already gives the new state.
    QToolButton::checkStateSet();
    showLamp(isChecked());
}

void LampButton::showLamp(bool on) {
    m_green = on;
    setIcon(on ? greenLamp() : redLamp());
}

} // namespace QuorvaneGui
