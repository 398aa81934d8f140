/*
 * Keeps the notices of one host widget, or of the screen when there is none, in a list oldest
 * first, and lays them out from the bottom-right corner upwards. A static map from host to stack,
 * kept by setHost, lets of() find a window's stack. show adds or restarts a notice, and each
 * notice's closed signal calls forget. Every change of the list, of the host or of its size ends
 * in place().
 */
#include "common/NoticeStack.h"

#include "common/PopUpNotice.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QWidget>

namespace QuorvaneGui {

namespace {
// Pixels from the area's edges, and between two stacked notices.
constexpr int kMargin = 12;
constexpr int kGap = 6;

// The stack of each host window (user-interface thread only).
QHash<const QWidget*, NoticeStack*>& stacks() {
    static QHash<const QWidget*, NoticeStack*> byHost;
    return byHost;
}
} // namespace

NoticeStack* NoticeStack::of(const QWidget* host) {
    // A host that went and a new window at its address: not its stack.
    NoticeStack* stack = host ? stacks().value(host) : nullptr;
    return stack && stack->host() == host ? stack : nullptr;
}

NoticeStack::NoticeStack(QObject* parent) : QObject(parent) {
}

NoticeStack::~NoticeStack() {
    // Notices are disconnected so their closed signal no longer calls forget here. Those with a
    // parent are left to the host widget that owns them, and only top-level ones are deleted.
    stacks().removeIf([this](const auto& entry) { return entry.value() == this; });
    for (const QPointer<PopUpNotice>& n : m_notices) {
        if (n) {
            disconnect(n, nullptr, this, nullptr);
            if (!n->parentWidget())
                delete n.data();
        }
    }
}

void NoticeStack::setHost(QWidget* host) {
    if (m_host)
        m_host->removeEventFilter(this);
    stacks().removeIf([this](const auto& entry) { return entry.value() == this; });
    m_host = host;
    if (m_host) {
        m_host->installEventFilter(this);
        stacks().insert(m_host, this);
    }
    place();
}

QList<PopUpNotice*> NoticeStack::notices() const {
    QList<PopUpNotice*> result;
    for (const QPointer<PopUpNotice>& n : m_notices)
        if (n)
            result << n.data();
    return result;
}

PopUpNotice* NoticeStack::show(const QString& text, int displayMs, QuorvaneSDK::MessageType kind,
                               bool bold) {
    for (PopUpNotice* shown : notices()) {
        if (shown->kind() == kind && shown->text() == text) {
            shown->restart();
            return shown;
        }
    }
    PopUpNotice* notice = nullptr;
    if (m_host) {
        // A child of the host is moved in the host's coordinates; without a host the notice is its
        // own frameless tool-tip window.
        notice = new PopUpNotice(text, displayMs, kind, bold, m_host);
    } else {
        notice = new PopUpNotice(text, displayMs, kind, bold, nullptr);
        notice->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint |
                               Qt::WindowDoesNotAcceptFocus);
    }
    m_notices << notice;
    connect(notice, &PopUpNotice::closed, this, &NoticeStack::forget);
    place();
    notice->show();
    notice->raise();
    return notice;
}

void NoticeStack::forget(PopUpNotice* notice) {
    // Also drops entries whose notice is already deleted.
    m_notices.removeIf([notice](const QPointer<PopUpNotice>& n) { return !n || n == notice; });
    place();
}

// The newest notice sits lowest, in the corner; older ones above it.
void NoticeStack::place() {
    QRect area;
    if (m_host)
        area = m_host->rect();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With a 400 by 300 host, bottom starts at 288. A 60-pixel notice gets its top-left at (68,
    // 228), and the next older one ends at 222.
    int bottom = area.y() + area.height() - kMargin;
    for (qsizetype i = m_notices.size() - 1; i >= 0; --i) {
        PopUpNotice* n = m_notices[i];
        if (!n)
            continue;
        const QPoint topLeft(area.x() + area.width() - kMargin - n->width(), bottom - n->height());
        n->move(topLeft);
        if (m_host)
            n->raise();
        bottom = topLeft.y() - kGap;
    }
}

bool NoticeStack::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QObject::eventFilter(watched, event);
}

} // namespace QuorvaneGui
