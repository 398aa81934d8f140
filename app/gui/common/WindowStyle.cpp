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
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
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
        return false;
    }
};

void installSelectAllOnFocus() {
    static SelectAllOnFocus* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new SelectAllOnFocus(qApp);
    qApp->installEventFilter(filter);
}

} // namespace

QColor windowBackground() {
    return QColor(138, 168, 228);
}

QFont windowFont(qreal pointSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (QFontDatabase::hasFamily(QStringLiteral("Verdana")))
        font.setFamilies({QStringLiteral("Verdana")});
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}

void applyWindowStyle(QWidget* window) {
    if (!window)
        return;
    window->setProperty(kStyledProperty, true);

    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, windowBackground());
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setFont(windowFont(window->font().pointSizeF()));

    for (QTabBar* bar : window->findChildren<QTabBar*>()) {
        QPalette tabs = bar->palette();
        tabs.setColor(QPalette::WindowText, Qt::black);
        tabs.setColor(QPalette::ButtonText, Qt::black);
        bar->setPalette(tabs);
    }
    installSelectAllOnFocus();
    applyKeyboardAccess(window);
    if (extensionHook())
        extensionHook()(window);
}

void setWindowStyleExtension(std::function<void(QWidget*)> extension) {
    extensionHook() = std::move(extension);
}

} // namespace QuorvaneGui
