/*
 * Gives windows a shared look. applyWindowStyle marks a window with a dynamic property, sets its
 * palette and font, installs one application-wide filter that selects a text box's content when it
 * gets focus in marked windows, applies keyboard access and then runs an optional extension hook.
 * The colour choice is a single file-level flag. setFollowDesktopColours flips it and recolours
 * every marked widget, so windows styled before and after a change agree. The marker property is
 * how both the focus filter and the colour refresh find styled windows.
 */
#include "common/WindowStyle.h"

#include "common/KeyboardAccess.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>

namespace QuorvaneGui {

namespace {

const char* const kStyledProperty = "quorvaneStyledWindow";

// One choice shared by every styled window; applyColours reads it.
bool followDesktop = false;

// A function-local static is created on first use, so the hook exists whenever it is first asked
// for.
std::function<void(QWidget*)>& extensionHook() {
    static std::function<void(QWidget*)> hook;
    return hook;
}

// Selects the whole text of a text box that gets the focus, in every
// window that carries the common styling. Deferred by one turn of the event
// loop: a mouse click that gave the focus would otherwise place the cursor
// and undo the selection.
class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const QWidget* window = widget->window();
        if (!window || !window->property(kStyledProperty).toBool())
            return false;
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus that returns when a popup closes or the window is activated again goes back to a
        // box the user was already in, so its cursor and selection stay.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // The box is the timer's context, so the call is dropped if the box is destroyed; the
            // focus check skips it if focus moved on in the meantime.
            QTimer::singleShot(0, edit, [edit = QPointer<QLineEdit>(edit)] {
                if (edit && edit->hasFocus())
                    edit->selectAll();
            });
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
            QTimer::singleShot(0, text, [text = QPointer<QPlainTextEdit>(text)] {
                if (text && text->hasFocus())
                    text->selectAll();
            });
        } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
            QTimer::singleShot(0, rich, [rich = QPointer<QTextEdit>(rich)] {
                if (rich && rich->hasFocus())
                    rich->selectAll();
            });
        }
        // The event is never consumed, so focus handling goes on as usual.
        return false;
    }
};

void installSelectAllOnFocus() {
    static SelectAllOnFocus* filter = nullptr;
    // Installed once per process: the static pointer stays set after the first install. Without an
    // application object nothing is installed, so a later call can try again.
    if (filter || !qApp)
        return;
    // Parented to the application object, which owns it.
    filter = new SelectAllOnFocus(qApp);
    qApp->installEventFilter(filter);
}

// The colours of one styled window, in the current choice.
void applyColours(QWidget* window) {
    // An empty palette drops what was set: the window takes the desktop's.
    window->setPalette(followDesktop ? QPalette() : quorvanePalette());
    window->setAutoFillBackground(true);
    // Under the custom palette, tab bars get black text. When following the desktop, they get an
    // empty palette, so they inherit colours again.
    for (QTabBar* bar : window->findChildren<QTabBar*>()) {
        if (followDesktop) {
            bar->setPalette(QPalette());
            continue;
        }
        QPalette tabs = bar->palette();
        tabs.setColor(QPalette::WindowText, Qt::black);
        tabs.setColor(QPalette::ButtonText, Qt::black);
        bar->setPalette(tabs);
    }
}

} // namespace

QColor windowBackground() {
    return QColor(138, 168, 228);
}

QPalette quorvanePalette() {
    const QColor black(Qt::black), white(Qt::white), button(239, 239, 239);
    // The nine-colour constructor takes, in order, window text, button, light, dark, mid, text,
    // bright text, base and window; the window colour comes from windowBackground().
    QPalette p(black, button, white, QColor(159, 159, 159), QColor(184, 184, 184), black, white,
               white, windowBackground());
    p.setColor(QPalette::AlternateBase, QColor(247, 247, 247));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    p.setColor(QPalette::ToolTipText, black);
    p.setColor(QPalette::PlaceholderText, QColor(110, 110, 110));
    p.setColor(QPalette::Highlight, QColor(30, 90, 160));
    p.setColor(QPalette::HighlightedText, white);
    p.setColor(QPalette::Link, QColor(0, 0, 160));
    p.setColor(QPalette::LinkVisited, QColor(90, 0, 130));
    const QColor greyed(120, 120, 120);
    // Disabled text turns the same grey in all three roles, and disabled inputs take the button
    // colour as their background.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, greyed);
    p.setColor(QPalette::Disabled, QPalette::Base, button);
    return p;
}

void setFollowDesktopColours(bool follow) {
    // Asking for the current choice again does nothing, which avoids a walk over every widget.
    if (follow == followDesktop)
        return;
    followDesktop = follow;
    if (!qApp)
        return;
    // Only widgets that carry the marker property set by applyWindowStyle are recoloured.
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->property(kStyledProperty).toBool())
            applyColours(widget);
}

bool followsDesktopColours() {
    return followDesktop;
}

QFont windowFont(qreal pointSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A preferred family replaces the system font's family when it is installed; otherwise the
    // system font stays as it is.
    if (QFontDatabase::hasFamily(QStringLiteral("Verdana")))
        font.setFamilies({QStringLiteral("Verdana")});
    // A size of 0 or less keeps the system font's size.
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}

void applyWindowStyle(QWidget* window) {
    if (!window)
        return;
    // Set first, so the focus filter and any later colour change recognise this window.
    window->setProperty(kStyledProperty, true);
    applyColours(window);
    window->setFont(windowFont(window->font().pointSizeF()));
    installSelectAllOnFocus();
    applyKeyboardAccess(window);
    // The hook runs last, after palette, font and keyboard access, so it can override any of them.
    if (extensionHook())
        extensionHook()(window);
}

// Replaces any earlier hook. An empty function turns the hook off, since applyWindowStyle checks
// it before calling.
void setWindowStyleExtension(std::function<void(QWidget*)> extension) {
    extensionHook() = std::move(extension);
}

} // namespace QuorvaneGui
