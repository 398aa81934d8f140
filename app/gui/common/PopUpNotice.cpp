/*
 * Builds one fixed-size notice frame: the kind's icon beside a word-wrapped plain-text label, and
 * a single-shot timer that closes it after displayMs. A clock tells how long it has shown since
 * the last restart. Closing, by the timer or by a click, deletes the widget and first emits
 * closed, which a NoticeStack uses to drop it.
 */
#include "common/PopUpNotice.h"

#include "common/Icons.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace QuorvaneGui {

namespace {
constexpr int kWidth = 320;
constexpr int kIconSize = 32;
} // namespace

// A displayMs of 0 or below is taken as 1 ms.
PopUpNotice::PopUpNotice(const QString& text, int displayMs, QuorvaneSDK::MessageType kind,
                         bool bold, QWidget* parent)
    : QFrame(parent), m_kind(kind), m_displayMs(std::max(displayMs, 1)),
      m_text(new QLabel(text, this)) {
    setObjectName(QStringLiteral("PopUpNotice"));
    // Closing deletes the notice, so a holder sees it go through a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 225));
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
    setToolTip(QStringLiteral("Click to close"));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("PopUpNoticeIcon"));
    icon->setPixmap(noticeIcon(kind).pixmap(kIconSize, kIconSize));
    icon->setAlignment(Qt::AlignTop);
    m_text->setObjectName(QStringLiteral("PopUpNoticeText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    if (bold) {
        QFont f = m_text->font();
        f.setBold(true);
        m_text->setFont(f);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(10);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    setFixedWidth(kWidth);
    // The height follows the wrapped text at the fixed 320-pixel width; sizeHint is the fallback
    // when the layout gives no height for a width.
    setFixedHeight(heightForWidth(kWidth) > 0 ? heightForWidth(kWidth) : sizeHint().height());

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::close);
    restart();
}

QString PopUpNotice::text() const {
    return m_text->text();
}

void PopUpNotice::restart() {
    m_age.start();
    m_timer.start(m_displayMs);
}

void PopUpNotice::mousePressEvent(QMouseEvent*) {
    close();
}

void PopUpNotice::closeEvent(QCloseEvent* event) {
    // Stopped so a pending timeout cannot close it again; closed is emitted before the widget
    // goes.
    m_timer.stop();
    emit closed(this);
    QFrame::closeEvent(event);
}

} // namespace QuorvaneGui
