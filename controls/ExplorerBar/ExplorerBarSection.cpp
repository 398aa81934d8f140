/*
 * Builds one collapsible section as a header button over a body widget. A header click flips
 * m_expanded, shows or hides the body and relays headerClicked. Each item becomes a flat tool
 * button in the body, and its click, double click, Enter key and context menu request come out as
 * signals carrying the item's key. m_items and m_buttons are parallel lists kept at the same
 * indexes, and the index-taking methods expect an index valid in both. Light or dark style sheets
 * are chosen from m_dark, taken from the palette's Window lightness at construction and on palette
 * changes; m_special overrides the header's look.
 */
#include "ExplorerBarSection.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace NX_ExplorerBar {

namespace {

// Style sheets for the header and item buttons; styleHeader, styleBody and addItem choose among
// them.
const char* const kHeaderStyle =
    "QToolButton { border: none; border-top-left-radius: 6px; border-top-right-radius: 6px;"
    " padding: 3px 6px; font-weight: bold; color: #1c3f94;"
    " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ffffff, stop:1 #c6d3f7); }"
    "QToolButton:hover { color: #4a78d8; }";
const char* const kSpecialHeaderStyle =
    "QToolButton { border: none; border-top-left-radius: 6px; border-top-right-radius: 6px;"
    " padding: 3px 6px; font-weight: bold; color: #ffffff;"
    " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0f3ea8, stop:1 #2a63de); }"
    "QToolButton:hover { color: #c6d3f7; }";
const char* const kItemStyle =
    "QToolButton { border: none; padding: 2px 4px; color: #21347a; text-align: left; }"
    "QToolButton:hover { color: #4a78d8; text-decoration: underline; }";
// The same on a dark palette (a dark desktop followed): the bar takes the
// palette's own shades, with light texts.
const char* const kDarkHeaderStyle =
    "QToolButton { border: none; border-top-left-radius: 6px; border-top-right-radius: 6px;"
    " padding: 3px 6px; font-weight: bold; color: #dfe6f7;"
    " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #4a4f5c, stop:1 #2d3f66); }"
    "QToolButton:hover { color: #9dbcf5; }";
const char* const kDarkItemStyle =
    "QToolButton { border: none; padding: 2px 4px; color: #cbd8f5; text-align: left; }"
    "QToolButton:hover { color: #9dbcf5; text-decoration: underline; }";
// The body's backgrounds are set through its palette, not a style sheet, and show because the body
// auto-fills its background.
const QColor kBodyColour(0xd6, 0xdf, 0xf7);
const QColor kDarkBodyColour(0x33, 0x37, 0x40);

} // namespace

ExplorerBarSection::ExplorerBarSection(const QString& key, const QString& title, QWidget* parent)
    : QWidget(parent), m_key(key), m_header(new QToolButton(this)), m_body(new QWidget(this)),
      m_bodyLayout(new QVBoxLayout(m_body)) {
    // Each child gets a name made from a prefix and the key, so a section with key "files" has
    // "section:files", "header:files", "arrow:files" and "body:files", and its items "item:" plus
    // their keys, findable with findChild.
    setObjectName(QStringLiteral("section:") + key);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header->setObjectName(QStringLiteral("header:") + key);
    m_header->setText(title);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setIconSize(QSize(32, 32));
    m_header->setCursor(Qt::PointingHandCursor);
    // The fold mark sits inside the header, at its right end; clicks go to the header.
    auto* headerLayout = new QHBoxLayout(m_header);
    // The stretch pushes the arrow to the right end, and the 8-pixel right margin keeps it off the
    // header's edge.
    headerLayout->setContentsMargins(0, 0, 8, 0);
    headerLayout->addStretch(1);
    m_arrow = new QLabel(m_header);
    m_arrow->setObjectName(QStringLiteral("arrow:") + key);
    // Presses on the arrow pass through to the header button, so clicking the arrow also folds the
    // section.
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    headerLayout->addWidget(m_arrow);
    layout->addWidget(m_header);
    connect(m_header, &QToolButton::clicked, this, [this] {
        // The toggle comes before headerClicked, so a receiver that reads isExpanded already sees
        // the new state.
        setExpanded(!m_expanded);
        emit headerClicked();
    });

    m_body->setObjectName(QStringLiteral("body:") + key);
    m_body->setAutoFillBackground(true);
    // m_dark must be set before styleBody and styleHeader read it; at this point the palette is
    // the one inherited from the parent passed in.
    m_dark = palette().color(QPalette::Window).lightness() < 128;
    styleBody();
    m_bodyLayout->setContentsMargins(10, 4, 6, 6);
    m_bodyLayout->setSpacing(0);
    layout->addWidget(m_body);
    // styleHeader also styles m_arrow, which is null until it is created above, so it must run
    // after that.
    styleHeader();
    // m_expanded starts true, and setExpanded returns early on an unchanged value, so this call is
    // what first sets the arrow and the body's visibility.
    updateHeaderArrow();
}

QString ExplorerBarSection::title() const {
    return m_header->text();
}

void ExplorerBarSection::setTitle(const QString& title) {
    m_header->setText(title);
}

QIcon ExplorerBarSection::picture() const {
    return m_header->icon();
}

void ExplorerBarSection::setPicture(const QIcon& picture) {
    m_header->setIcon(picture);
}

QString ExplorerBarSection::headerToolTip() const {
    return m_header->toolTip();
}

void ExplorerBarSection::setHeaderToolTip(const QString& text) {
    m_header->setToolTip(text);
}

void ExplorerBarSection::setSpecial(bool special) {
    m_special = special;
    styleHeader();
}

void ExplorerBarSection::styleHeader() {
    // Special wins over dark, and dark over light, so a special header looks the same on any
    // palette.
    const char* header = m_special ? kSpecialHeaderStyle : m_dark ? kDarkHeaderStyle : kHeaderStyle;
    m_header->setStyleSheet(QString::fromLatin1(header));
    m_arrow->setStyleSheet(m_special || m_dark
                               ? QStringLiteral("color: #ffffff; background: transparent;")
                               : QStringLiteral("color: #1c3f94; background: transparent;"));
}

void ExplorerBarSection::styleBody() {
    QPalette palette = m_body->palette();
    palette.setColor(QPalette::Window, m_dark ? kDarkBodyColour : kBodyColour);
    m_body->setPalette(palette);
    // Buttons already added are restyled here; addItem gives new buttons the current choice.
    for (QToolButton* button : m_buttons)
        button->setStyleSheet(QString::fromLatin1(m_dark ? kDarkItemStyle : kItemStyle));
}

void ExplorerBarSection::changeEvent(QEvent* event) {
    // A dark palette (the desktop's, when followed) turns the bar dark too;
    // the styles set here bring no change of the section's own palette.
    if (event->type() == QEvent::PaletteChange) {
        const bool dark = palette().color(QPalette::Window).lightness() < 128;
        // Only a flip between light and dark restyles; palette changes that keep the shade cost
        // nothing.
        if (dark != m_dark) {
            m_dark = dark;
            styleHeader();
            styleBody();
        }
    }
    QWidget::changeEvent(event);
}

void ExplorerBarSection::setExpanded(bool expanded) {
    // An unchanged value returns without emitting, so expandedChanged fires only on a real change.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_body->setVisible(expanded);
    updateHeaderArrow();
    emit expandedChanged(expanded);
}

void ExplorerBarSection::updateHeaderArrow() {
    m_header->setAccessibleDescription(m_expanded ? QStringLiteral("expanded")
                                                  : QStringLiteral("collapsed"));
    // An up-pointing triangle while expanded, a down-pointing one while collapsed.
    m_arrow->setText(m_expanded ? QStringLiteral("\u25B4") : QStringLiteral("\u25BE"));
    // Setting visibility here too lets the constructor's call bring the body in line with
    // m_expanded.
    m_body->setVisible(m_expanded);
}

int ExplorerBarSection::indexOfKey(const QString& key) const {
    // Linear search for the first match; addItem does not reject a repeated key, so with
    // duplicates only the first is found and removed.
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).key == key)
            return i;
    return -1;
}

void ExplorerBarSection::addItem(const ExplorerBarItem& item) {
    auto* button = new QToolButton(m_body);
    button->setObjectName(QStringLiteral("item:") + item.key);
    button->setText(item.text);
    button->setIcon(item.icon);
    button->setToolTip(item.toolTip);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setIconSize(QSize(16, 16));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setStyleSheet(QString::fromLatin1(m_dark ? kDarkItemStyle : kItemStyle));
    // With a custom policy the button emits customContextMenuRequested with a local position,
    // which the lambda maps to screen coordinates.
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    // The section filters each button's events, seeing its key presses and double clicks before
    // the button does.
    button->installEventFilter(this);
    // The key is copied into the lambdas, so signals always report the key the item was added
    // with.
    const QString key = item.key;
    connect(button, &QToolButton::clicked, this, [this, key] { emit itemClicked(key); });
    connect(button, &QWidget::customContextMenuRequested, this, [this, key, button](QPoint pos) {
        emit itemContextMenuRequested(key, button->mapToGlobal(pos));
    });
    m_bodyLayout->addWidget(button);
    m_items.append(item);
    m_buttons.append(button);
}

bool ExplorerBarSection::removeItem(const QString& key) {
    const int index = indexOfKey(key);
    if (index < 0)
        return false;
    m_items.removeAt(index);
    // takeAt removes the button at the same index as the item, keeping both lists aligned; the
    // button is hidden now and deleted after pending events.
    QToolButton* button = m_buttons.takeAt(index);
    button->hide();
    button->deleteLater();
    return true;
}

void ExplorerBarSection::setItemText(int index, const QString& text) {
    // The stored item and its button change together, so item(index) and what the button shows
    // agree.
    m_items[index].text = text;
    m_buttons.at(index)->setText(text);
}

void ExplorerBarSection::setItemIcon(int index, const QIcon& icon) {
    m_items[index].icon = icon;
    m_buttons.at(index)->setIcon(icon);
}

bool ExplorerBarSection::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Enter on a focused item opens it, as a click does (Space does too).
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* button = static_cast<QToolButton*>(watched);
        // Enter or Return clicks the button, which emits clicked and so itemClicked, and true
        // stops the key there; other keys return false and reach the button, so Space works
        // through its own handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_buttons.contains(button)) {
            button->click();
            return true;
        }
        return false;
    }
    // A double click arrives as press, release, double click, release; the first click already
    // emitted itemClicked, and swallowing the double-click event keeps the button from seeing a
    // second press, so one itemClicked is followed by one itemDoubleClicked.
    if (event->type() == QEvent::MouseButtonDblClick) {
        const int index = m_buttons.indexOf(static_cast<QToolButton*>(watched));
        if (index >= 0)
            emit itemDoubleClicked(m_items.at(index).key);
        return true;
    }
    // Events other than key presses and double clicks go to the base class.
    return QWidget::eventFilter(watched, event);
}

} // namespace NX_ExplorerBar
