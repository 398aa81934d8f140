#include "ProportionalResize.h"

#include "NX_Resize_.h"
#include "common/WindowStyle.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace QuorvaneGui {

namespace {

const char* const kResizedProperty = "quorvaneResizedWindow";
const char* const kWaitingProperty = "quorvaneResizeOnShow";

QSize& screenOverride() {
    static QSize size;
    return size;
}

// Resizes its window when it is first shown: after the window has taken the
// size its layout asks for, before it reaches the screen.
class ResizeOnFirstShow : public QObject {
public:
    explicit ResizeOnFirstShow(QWidget* window) : QObject(window) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            watched->removeEventFilter(this);
            watched->setProperty(kWaitingProperty, false);
            resizeProportionally(static_cast<QWidget*>(watched));
            deleteLater();
        }
        return false;
    }
};

NX_Resize::NX_Resize_* resizeControlOf(QWidget* window) {
    auto* control =
        window->findChild<NX_Resize::NX_Resize_*>(QString(), Qt::FindDirectChildrenOnly);
    if (!control) {
        control = new NX_Resize::NX_Resize_(window);
        control->setObjectName(QStringLiteral("NX_Resize1"));
    }
    // The styling gives the window's resize controls its font.
    control->setFont(windowFont());
    control->set_ScaleFonts(false);
    if (screenOverride().isValid())
        control->setScreenSize(screenOverride());
    return control;
}

} // namespace

void resizeProportionally(QWidget* window) {
    if (!window || window->property(kResizedProperty).toBool())
        return;
    window->setProperty(kResizedProperty, true);
    NX_Resize::NX_Resize_* control = resizeControlOf(window);
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QPoint centre = window->geometry().center();
    // No message box about a small screen: the windows' layouts fit it.
    control->ResizeControls(kDesignScreenSize.width(), kDesignScreenSize.height(), false, false,
                            QString(), 0, false);
    // A window not placed yet is placed by Qt or the window manager for its
    // new size (a dialog is centred on its owner); one placed already keeps
    // its centre, on its screen.
    if (!window->testAttribute(Qt::WA_Moved))
        return;
    QRect placed = window->geometry();
    placed.moveCenter(centre);
    if (const QScreen* screen = window->screen()) {
        const QRect available = screen->availableGeometry();
        placed.moveRight(std::min(placed.right(), available.right()));
        placed.moveBottom(std::min(placed.bottom(), available.bottom()));
        placed.moveLeft(std::max(placed.left(), available.left()));
        placed.moveTop(std::max(placed.top(), available.top()));
    }
    window->move(placed.topLeft() - (window->geometry().topLeft() - window->pos()));
}

void installProportionalResize(QSize screen) {
    screenOverride() = screen;
    setWindowStyleExtension([](QWidget* window) {
        if (!window || !window->isWindow())
            return;
        if (window->isVisible())
            resizeProportionally(window);
        else if (!window->property(kResizedProperty).toBool() &&
                 !window->property(kWaitingProperty).toBool()) {
            window->setProperty(kWaitingProperty, true);
            new ResizeOnFirstShow(window);
        }
    });
}

} // namespace QuorvaneGui
