/*
 * Holds the explorer bar's sections in a borderless area that scrolls only vertically. One content
 * widget with a vertical layout carries every section above a trailing stretch, and m_sections
 * keeps the same order for lookups by index or key. Each inserted section has its four signals
 * relayed as the bar's own, with the sending section added as the first argument. Removed sections
 * leave the layout and the list at once, but the event loop deletes them later. The content's
 * background follows the bar's palette and is recoloured on each palette change.
 */
#include "ExplorerBar.h"

#include <QEvent>
#include <QVBoxLayout>

namespace NX_ExplorerBar {

ExplorerBar::ExplorerBar(QWidget* parent)
    : QScrollArea(parent), m_content(new QWidget(this)), m_layout(new QVBoxLayout(m_content)) {
    // A resizable widget is stretched to the viewport's width, so sections fill the bar across and
    // a horizontal scroll bar is never needed.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // The headers and items take the focus; the area scrolls to the focused one.
    setFocusPolicy(Qt::NoFocus);
    m_content->setObjectName(QStringLiteral("explorerBarContent"));
    // Without an auto-filled background the Window colour set by colourContent would not be
    // painted behind the sections.
    m_content->setAutoFillBackground(true);
    colourContent();
    m_layout->setContentsMargins(10, 10, 10, 10);
    m_layout->setSpacing(12);
    m_layout->addStretch(1);
    setWidget(m_content);
}

void ExplorerBar::colourContent() {
    // Blue behind the sections; on a dark palette (the desktop's, when
    // followed) a shade of it, which turns the sections dark too.
    const QColor window = palette().color(QPalette::Window);
    QPalette colours = m_content->palette();
    colours.setColor(QPalette::Window,
                     window.lightness() < 128 ? window.darker(125) : QColor(0x7b, 0xa2, 0xe7));
    m_content->setPalette(colours);
}

void ExplorerBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange)
        colourContent();
    QScrollArea::changeEvent(event);
}

ExplorerBarSection* ExplorerBar::sectionByKey(const QString& key) const {
    for (ExplorerBarSection* s : m_sections)
        if (s->key() == key)
            return s;
    return nullptr;
}

ExplorerBarSection* ExplorerBar::addSection(const QString& key, const QString& title) {
    return insertSection(static_cast<int>(m_sections.size()), key, title);
}

ExplorerBarSection* ExplorerBar::insertSection(int index, const QString& key,
                                               const QString& title) {
    // Negative or too-large indexes append: with three sections, index 7 or -1 becomes 3.
    if (index < 0 || index > m_sections.size())
        index = static_cast<int>(m_sections.size());
    auto* s = new ExplorerBarSection(key, title, m_content);
    // Each lambda captures its section, so receivers learn which section sent the signal; with
    // this as context, the connections end when the bar is destroyed.
    connect(s, &ExplorerBarSection::headerClicked, this,
            [this, s] { emit sectionHeaderClicked(s); });
    connect(s, &ExplorerBarSection::itemClicked, this,
            [this, s](const QString& k) { emit itemClicked(s, k); });
    connect(s, &ExplorerBarSection::itemDoubleClicked, this,
            [this, s](const QString& k) { emit itemDoubleClicked(s, k); });
    connect(
        s, &ExplorerBarSection::itemContextMenuRequested, this,
        [this, s](const QString& k, const QPoint& p) { emit itemContextMenuRequested(s, k, p); });
    // The layout holds the sections in order, then the stretch that keeps
    // them at the top.
    m_layout->insertWidget(index, s);
    // Inserting at the same index as in the layout keeps m_sections in step with the on-screen
    // order.
    m_sections.insert(index, s);
    return s;
}

bool ExplorerBar::removeSection(const QString& key) {
    return removeSection(sectionByKey(key));
}

bool ExplorerBar::removeSection(ExplorerBarSection* s) {
    // A null pointer, which sectionByKey returns for an unknown key, or a section that is not in
    // this bar returns false and is left untouched.
    if (!s || !m_sections.contains(s))
        return false;
    m_sections.removeOne(s);
    m_layout->removeWidget(s);
    s->hide();
    // Hiding first makes the section vanish at once, and deleteLater lets pending events finish,
    // including a click whose handler asked for this removal.
    s->deleteLater();
    return true;
}

void ExplorerBar::clear() {
    for (ExplorerBarSection* s : m_sections) {
        m_layout->removeWidget(s);
        s->hide();
        s->deleteLater();
    }
    // The list is emptied only after the loop that walks it; the stretch stays in the layout, so
    // sections added afterwards still stack from the top.
    m_sections.clear();
}

} // namespace NX_ExplorerBar
