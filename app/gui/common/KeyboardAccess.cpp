#include "common/KeyboardAccess.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace QuorvaneGui {

namespace {

const char* const kAccessProperty = "quorvaneKeyboardAccess";

bool hasAccess(const QWidget* widget) {
    const QWidget* window = widget ? widget->window() : nullptr;
    return window && window->property(kAccessProperty).toBool();
}

// "&Search now" -> "Search now", "<b>Size</b>:" -> "Size".
QString plainLabelText(QString text) {
    if (Qt::mightBeRichText(text))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i; // "&&" keeps one "&"; "&x" keeps "x"
        out.append(text[i]);
    }
    out = out.simplified();
    while (out.endsWith(u':'))
        out.chop(1);
    return out.trimmed();
}

// The layout that holds `widget` directly, and its index there.
QLayout* layoutHolding(QLayout* layout, const QWidget* widget, int* index) {
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget) {
            *index = i;
            return layout;
        }
        if (QLayout* found = layoutHolding(item->layout(), widget, index))
            return found;
    }
    return nullptr;
}

QLabel* asLabel(QLayoutItem* item) {
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

// The label that names a control: its buddy, the label of its form row, or
// the label just before it in its layout.
QLabel* labelFor(QWidget* control) {
    QWidget* window = control->window();
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() == control)
            return label;
    QWidget* parent = control->parentWidget();
    int index = -1;
    QLayout* layout = parent ? layoutHolding(parent->layout(), control, &index) : nullptr;
    if (!layout)
        return nullptr;
    if (auto* form = qobject_cast<QFormLayout*>(layout))
        return qobject_cast<QLabel*>(form->labelForField(control));
    QLabel* before = index > 0 ? asLabel(layout->itemAt(index - 1)) : nullptr;
    // A picture before the control ("Type": the medium type's icon) names
    // nothing; without this a box would be named by its current item, and
    // have no name at all while its items are still being read.
    const bool picture = before && plainLabelText(before->text()).isEmpty();
    // The first control of a row that holds several ("Group": box and picker).
    if (index == 0 || (index == 1 && picture))
        if (auto* form = qobject_cast<QFormLayout*>(layout->parent()))
            if (QLabel* label = qobject_cast<QLabel*>(form->labelForField(layout)))
                return label;
    // A label with a link is a control of its own, not a caption.
    if (before && !picture && !isInteractiveControl(before))
        return before;
    return nullptr;
}

QString ownText(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (!button->text().isEmpty())
            return plainLabelText(button->text());
        if (auto* tool = qobject_cast<QToolButton*>(control); tool && tool->defaultAction())
            return plainLabelText(tool->defaultAction()->iconText());
    }
    if (auto* label = qobject_cast<QLabel*>(control))
        return plainLabelText(label->text());
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->placeholderText();
    return QString();
}

// Opens the context menu of the focused control as a right click on its
// current row (item views) or its middle would.
void openContextMenuFor(QWidget* target) {
    QWidget* receiver = target;
    QPoint pos = target->rect().center();
    if (auto* view = qobject_cast<QAbstractItemView*>(target)) {
        receiver = view->viewport();
        const QModelIndex current = view->currentIndex();
        const QRect cell = current.isValid() ? view->visualRect(current) : QRect();
        pos = cell.isValid() && receiver->rect().intersects(cell)
                  ? cell.center()
                  : QPoint(receiver->width() / 2, qMin(receiver->height() / 2, 10));
    }
    QContextMenuEvent event(QContextMenuEvent::Keyboard, pos, receiver->mapToGlobal(pos),
                            QApplication::keyboardModifiers());
    QApplication::sendEvent(receiver, &event);
}

bool isContextMenuKey(const QKeyEvent* key) {
    if (key->key() == Qt::Key_Menu)
        return true;
    return key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
}

bool openFirstMenu(QWidget* window) {
    auto* main = qobject_cast<QMainWindow*>(window);
    QMenuBar* bar =
        main ? main->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!bar || !bar->isVisible())
        return false;
    for (QAction* action : bar->actions())
        if (action->isVisible() && action->isEnabled()) {
            bar->setActiveAction(action);
            return true;
        }
    return false;
}

class KeyboardFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Polish:
            if (hasAccess(widget))
                prepare(widget);
            return false;
        case QEvent::KeyPress:
            return keyPressed(widget, static_cast<QKeyEvent*>(event));
        case QEvent::ContextMenu:
            // The platform's own menu-key event would open a second menu at
            // the mouse pointer; the key press has opened it already.
            return event->spontaneous() &&
                   static_cast<QContextMenuEvent*>(event)->reason() ==
                       QContextMenuEvent::Keyboard &&
                   hasAccess(widget);
        default:
            return false;
        }
    }

    static void prepare(QWidget* widget) {
        if (auto* tool = qobject_cast<QToolButton*>(widget);
            tool && qobject_cast<QToolBar*>(tool->parentWidget()))
            tool->setFocusPolicy(Qt::TabFocus);
        // Tab leaves a multi-line box instead of typing a tab character,
        // so the controls after it stay reachable.
        if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
            plain->setTabChangesFocus(true);
        else if (auto* rich = qobject_cast<QTextEdit*>(widget))
            rich->setTabChangesFocus(true);
        if (isInteractiveControl(widget))
            nameControl(widget);
    }

private:
    bool keyPressed(QWidget* widget, QKeyEvent* key) {
        if (QApplication::activePopupWidget() || !hasAccess(widget))
            return false;
        if (isContextMenuKey(key)) {
            openContextMenuFor(widget);
            return true;
        }
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier)
            return openFirstMenu(widget->window());
        return false;
    }
};

void installKeyboardFilter() {
    static KeyboardFilter* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new KeyboardFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace

bool isInteractiveControl(const QWidget* widget) {
    if (!widget)
        return false;
    const QWidget* parent = widget->parentWidget();
    // Parts of other controls: the scroll buttons of a tab bar, the text
    // box inside a spin box or combo box, a view's headers and corner.
    if (qobject_cast<const QTabBar*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent) ||
        qobject_cast<const QComboBox*>(parent) || qobject_cast<const QHeaderView*>(widget) ||
        qobject_cast<const QScrollBar*>(widget))
        return false;
    if (parent && qobject_cast<const QAbstractItemView*>(parent->parentWidget()) &&
        qobject_cast<const QAbstractButton*>(widget))
        return false;
    if (qobject_cast<const QAbstractItemView*>(parent))
        return false;
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return (label->textInteractionFlags() & Qt::LinksAccessibleByKeyboard) &&
               label->text().contains(QLatin1String("<a "));
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QTabBar*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget);
}

void nameControl(QWidget* control) {
    if (!control || !control->accessibleName().isEmpty())
        return;
    // A button's caption stays live: a caption that changes later ("C&ancel",
    // "&OK") is read as it is then.
    if (auto* button = qobject_cast<QAbstractButton*>(control); button && !button->text().isEmpty())
        return;
    if (QLabel* label = labelFor(control)) {
        if (!label->buddy())
            label->setBuddy(control);
        // Set, not left to the buddy: the label's markup and colon are not read.
        control->setAccessibleName(plainLabelText(label->text()));
        return;
    }
    if (!accessibleNameOf(control).isEmpty())
        return;
    QString name = ownText(control);
    if (name.isEmpty())
        name = plainLabelText(control->toolTip());
    if (!name.isEmpty())
        control->setAccessibleName(name);
}

QString accessibleNameOf(QWidget* control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    return face ? face->text(QAccessible::Name).trimmed() : control->accessibleName();
}

void applyKeyboardAccess(QWidget* window) {
    if (!window)
        return;
    window->setProperty(kAccessProperty, true);
    installKeyboardFilter();
    for (QWidget* child : window->findChildren<QWidget*>())
        KeyboardFilter::prepare(child);
}

} // namespace QuorvaneGui
