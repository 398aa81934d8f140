/*
 * Builds one collapsible bar: a checkable, bold title button with the content widget beneath it,
 * both in a margin-free vertical layout. The button's toggled signal drives setExpanded, which
 * keeps the checked state, the arrow direction and the content's visibility in step. The content
 * is given a filled background of its own so it stands apart from the window.
 */
#include "find/CollapsibleGroup.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace QuorvaneGui {

CollapsibleGroup::CollapsibleGroup(const QString& key, const QString& title, QWidget* content,
                                   bool expanded, QWidget* parent)
    : QWidget(parent), m_button(new QToolButton), m_content(content) {
    setObjectName(key);
    m_button->setText(title);
    m_button->setCheckable(true);
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont bold = m_button->font();
    bold.setBold(true);
    m_button->setFont(bold);
    m_button->setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding: 3px; "
                                           "background: #dfe8f8; border: 1px solid #6f8fcf; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_button);
    // Without auto-fill the Window colour set in the palette below would not be painted behind the
    // content.
    content->setAutoFillBackground(true);
    QPalette face = content->palette();
    face.setColor(QPalette::Window, QColor(0xf3, 0xf6, 0xfd));
    content->setPalette(face);
    layout->addWidget(content);
    // The connection is made before the first setExpanded, so the initial state also passes
    // through the same path as a click.
    connect(m_button, &QToolButton::toggled, this, &CollapsibleGroup::setExpanded);
    setExpanded(expanded);
}

QString CollapsibleGroup::title() const {
    return m_button->text();
}

bool CollapsibleGroup::isExpanded() const {
    return m_button->isChecked();
}

void CollapsibleGroup::setExpanded(bool expanded) {
    // When reached from the toggled signal, the button already has this state, so setChecked emits
    // nothing further and the round trip stops after one pass.
    m_button->setChecked(expanded);
    m_button->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_content->setVisible(expanded);
}

} // namespace QuorvaneGui
