/*
 * Draws the rectangular progress bar's whole face into m_face whenever a property, the font or the
 * size changes; paintEvent only copies that image one pixel inside a frame of the palette's Mid
 * colour. Update derives the percentage and text, fills the background colour, lays down the
 * picture and the centred text, then paints the bar in a raster mode that inverts the text beneath
 * it. Each property setter stores its value, redraws and emits PropertyChanged with the property's
 * name, while ReadProperties holds the redraws off with m_loading until every value is in. Mouse
 * events are relayed as signals carrying button and modifier bit words and float coordinates.
 */
#include "NX_ProgressBar_.h"
#include "ProgressMath.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace NX_ProgressBar {

namespace {
// The face sits 10 twips inside the control on every side: one pixel.
constexpr int kInset = 1;
} // namespace

// Press and release pass the single button that changed, and a move passes every held button, so
// left and right held give 3.
short mouseButtonWord(Qt::MouseButtons buttons) {
    short word = 0;
    if (buttons & Qt::LeftButton)
        word |= 1;
    if (buttons & Qt::RightButton)
        word |= 2;
    if (buttons & Qt::MiddleButton)
        word |= 4;
    return word;
}

// Shift with Alt gives 5, and Ctrl alone gives 2.
short shiftWord(Qt::KeyboardModifiers modifiers) {
    short word = 0;
    if (modifiers & Qt::ShiftModifier)
        word |= 1;
    if (modifiers & Qt::ControlModifier)
        word |= 2;
    if (modifiers & Qt::AltModifier)
        word |= 4;
    return word;
}

NX_ProgressBar_::NX_ProgressBar_(QWidget* parent) : QWidget(parent) {
    // paintEvent covers every pixel with the frame fill and the face, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A widget that is not yet shown gets no resize event from this resize, so the first face is
    // drawn explicitly.
    resize(sizeHint());
    UserControl_Resize();
}

QSize NX_ProgressBar_::sizeHint() const {
    const int textHeight = fontMetrics().height();
    // Text height plus 8 with a floor of 24: a font 13 pixels high gives 24, one 20 high gives 28.
    return {200, std::max(textHeight + 8, 24)};
}

QRect NX_ProgressBar_::faceRect() const {
    // One pixel off each side: a 200 x 24 control has a 198 x 22 face at (1, 1).
    return rect().adjusted(kInset, kInset, -kInset, -kInset);
}

void NX_ProgressBar_::changed(const char* name) {
    // The face is redrawn before the signal, so receivers already see the new text and percent.
    Update();
    emit PropertyChanged(QString::fromLatin1(name));
}

void NX_ProgressBar_::set_Value(double v) {
    m_Value = v;
    changed("Value");
}

void NX_ProgressBar_::set_Max(double v) {
    m_Max = v;
    changed("Max");
}

void NX_ProgressBar_::set_Caption(const QString& v) {
    m_Caption = v;
    changed("Caption");
}

void NX_ProgressBar_::set_ShowPercent(bool v) {
    m_ShowPercent = v;
    changed("ShowPercent");
}

void NX_ProgressBar_::set_Orientation(PB_Orientation v) {
    m_Orientation = v;
    changed("Orientation");
}

void NX_ProgressBar_::set_ForeColor(quint32 v) {
    // Only the low 24 bits are kept, so a value with a high byte set is stored without it.
    m_ForeColor = v & 0xFFFFFF;
    changed("ForeColor");
}

void NX_ProgressBar_::set_BackColor(quint32 v) {
    m_BackColor = v & 0xFFFFFF;
    changed("BackColor");
}

void NX_ProgressBar_::set_Picture(const QPixmap& v) {
    m_Picture = v;
    applyAutoSize();
    changed("Picture");
}

void NX_ProgressBar_::set_Font(const QFont& v) {
    setFont(v); // the font change event redraws
    emit PropertyChanged(QStringLiteral("Font"));
}

void NX_ProgressBar_::set_AutoSize(bool v) {
    m_AutoSize = v;
    applyAutoSize();
    changed("AutoSize");
}

void NX_ProgressBar_::applyAutoSize() {
    // The face grows to its picture and the control to the face.
    if (m_AutoSize && !m_Picture.isNull())
        resize(m_Picture.deviceIndependentSize().toSize() + QSize(2 * kInset, 2 * kInset));
}

void NX_ProgressBar_::syncToSize() const {
    // Rebuilds only when the cached face no longer matches the face rectangle; the const_cast lets
    // const readers and paintEvent trigger the redraw.
    if (m_face.size() != faceRect().size())
        const_cast<NX_ProgressBar_*>(this)->Update();
}

QImage NX_ProgressBar_::Picture1() const {
    syncToSize();
    return m_face;
}

void NX_ProgressBar_::UserControl_Resize() {
    Update();
}

void NX_ProgressBar_::Update() {
    // While ReadProperties runs, font changes would call this with half-read properties, so
    // drawing waits for its single call at the end.
    if (m_loading)
        return;
    m_percent = barPercent(m_Value, m_Max);
    m_text = barText(m_Caption, m_ShowPercent, m_percent);
    const QSize size = faceRect().size();
    // A control 2 pixels or less in either dimension has an empty face, which leaves a null image,
    // and paintEvent then shows only the frame colour.
    if (size.isEmpty()) {
        m_face = QImage();
        update();
        return;
    }
    m_face = QImage(size, QImage::Format_RGB32);
    m_face.fill(toQColor(m_BackColor));
    const QColor fore = toQColor(m_ForeColor);
    QPainter p(&m_face);
    if (!m_Picture.isNull())
        p.drawPixmap(0, 0, m_Picture);
    if (!m_text.isEmpty()) {
        p.setFont(font());
        p.setPen(fore);
        const QFontMetrics fm(font());
        // Centring: on a face 198 wide, text 40 wide starts at x = 79; y is the top of the text
        // line, and adding the ascent gives the baseline drawText needs.
        const int x = (size.width() - fm.horizontalAdvance(m_text)) / 2;
        const int y = (size.height() - fm.height()) / 2;
        p.drawText(x, y + fm.ascent(), m_text);
    }
    // Not-xor: each pixel becomes the inverse of the pen colour xor the pixel
    // beneath, so the bar takes the pen colour over the background and the
    // text it covers turns into the background colour.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    // The mode applies only to this fill, drawn after the picture and text. With the default white
    // back and red fore, bar pixels over the background become the inverse of (red xor white),
    // which is red, and red text under the bar becomes the inverse of (red xor red), which is
    // white.
    p.fillRect(barFill(m_Orientation, size.width(), size.height(), m_percent), fore);
    p.end();
    update();
}

void NX_ProgressBar_::ReadProperties(const QVariantMap& bag) {
    m_loading = true;
    // Missing keys take the same defaults that WriteProperties leaves out, so writing and reading
    // back restores the written values.
    m_BackColor = bag.value("BackColor", 0xFFFFFFu).toUInt() & 0xFFFFFF;
    m_ForeColor = bag.value("ForeColor", 0xFF0000u).toUInt() & 0xFFFFFF;
    // Whether or not a font is saved, setting one raises a font change, which Update ignores while
    // m_loading is set.
    if (bag.contains("Font"))
        setFont(bag.value("Font").value<QFont>());
    else
        setFont(QFont()); // the host's font again
    m_Picture = bag.value("Picture").value<QPixmap>();
    m_Value = bag.value("Value", 0.0).toDouble();
    m_Max = bag.value("Max", 100.0).toDouble();
    m_Orientation = PB_Orientation(bag.value("Orientation", int(Horizontal_LeftRight)).toInt());
    m_Caption = bag.value("Caption").toString();
    m_ShowPercent = bag.value("ShowPercent", true).toBool();
    m_loading = false;
    // AutoSize is read after this redraw; if it resizes the control, the face is redrawn on the
    // resize or, for a hidden control, by syncToSize on the next read.
    Update();
    m_AutoSize = bag.value("AutoSize", false).toBool();
    applyAutoSize();
}

QVariantMap NX_ProgressBar_::WriteProperties() {
    QVariantMap bag;
    // Values equal to their defaults are left out: a Max of 100.0 writes no entry, and a Max of 80
    // writes one.
    auto put = [&bag](const char* name, const QVariant& value, const QVariant& byDefault) {
        if (value != byDefault)
            bag.insert(QString::fromLatin1(name), value);
    };
    put("BackColor", m_BackColor, 0xFFFFFFu);
    put("ForeColor", m_ForeColor, 0xFF0000u);
    // Picture and Font are written whenever present; the font only when set on this widget itself,
    // which is what WA_SetFont marks, not when inherited.
    if (!m_Picture.isNull())
        bag.insert("Picture", m_Picture);
    if (testAttribute(Qt::WA_SetFont))
        bag.insert("Font", font());
    put("Max", m_Max, 100.0);
    put("Value", m_Value, 0.0);
    put("Caption", m_Caption, QString());
    put("ShowPercent", m_ShowPercent, true);
    put("AutoSize", m_AutoSize, false);
    put("Orientation", int(m_Orientation), int(Horizontal_LeftRight));
    Update();
    return bag;
}

void NX_ProgressBar_::paintEvent(QPaintEvent*) {
    syncToSize();
    QPainter p(this);
    // The Mid fill shows only in the one-pixel ring the face leaves uncovered.
    p.fillRect(rect(), palette().color(QPalette::Mid));
    if (!m_face.isNull())
        p.drawImage(faceRect().topLeft(), m_face);
}

void NX_ProgressBar_::resizeEvent(QResizeEvent*) {
    UserControl_Resize();
}

void NX_ProgressBar_::changeEvent(QEvent* event) {
    // FontChange also comes from set_Font, ReadProperties and fonts inherited from the parent, so
    // each one redraws the text.
    if (event->type() == QEvent::FontChange)
        Update();
    QWidget::changeEvent(event);
}

void NX_ProgressBar_::mousePressEvent(QMouseEvent* e) {
    emit MouseDown(mouseButtonWord(e->button()), shiftWord(e->modifiers()),
                   float(e->position().x()), float(e->position().y()));
}

void NX_ProgressBar_::mouseMoveEvent(QMouseEvent* e) {
    emit MouseMove(mouseButtonWord(e->buttons()), shiftWord(e->modifiers()),
                   float(e->position().x()), float(e->position().y()));
}

void NX_ProgressBar_::mouseReleaseEvent(QMouseEvent* e) {
    emit MouseUp(mouseButtonWord(e->button()), shiftWord(e->modifiers()), float(e->position().x()),
                 float(e->position().y()));
}

} // namespace NX_ProgressBar
