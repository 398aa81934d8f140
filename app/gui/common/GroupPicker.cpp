/*
 * Builds the picker from one tool button holding a menu, which is refilled from the group source
 * each time it is about to show. Choosing an entry emits click with the entry's stored name, then
 * empties the menu on a later turn of the event loop.
 */
#include "common/GroupPicker.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMetaObject>
#include <QToolButton>

namespace QuorvaneGui {

QStringList pickableGroups(const QStringList& groups) {
    QStringList result;
    for (const QString& group : groups) {
        const QString name = group.trimmed();
        // Names are compared after trimming and ignoring case, so " **Not Yet Grouped** " is
        // dropped like the exact default name.
        if (name.isEmpty() ||
            name.compare(QLatin1String("**not yet grouped**"), Qt::CaseInsensitive) == 0)
            continue;
        result << name;
    }
    return result;
}

GroupPicker::GroupPicker(QWidget* parent)
    : QWidget(parent), m_button(new QToolButton(this)), m_menu(new QMenu(this)) {
    setObjectName(QStringLiteral("UserControl_Gruppi"));
    m_button->setObjectName(QStringLiteral("CommandShow_Gruppi"));
    m_button->setToolTip(QStringLiteral("Groups"));
    m_button->setArrowType(Qt::DownArrow);
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setMenu(m_menu);
    // The menu's own indicator is hidden, leaving the down arrow as the only mark.
    m_button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_menu->setObjectName(QStringLiteral("GroupMenu"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);

    connect(m_menu, &QMenu::aboutToShow, this, &GroupPicker::fillMenu);
    connect(m_menu, &QMenu::triggered, this,
            [this](QAction* action) { pick(action->data().toString()); });
}

void GroupPicker::setGroupSource(GroupSource source) {
    m_source = std::move(source);
}

void GroupPicker::setGruppo(const QString& group) {
    // An equal value emits nothing, so a listener that writes the value back cannot loop.
    if (group == m_gruppo)
        return;
    m_gruppo = group;
    emit gruppoChanged(group);
}

void GroupPicker::fillMenu() {
    m_menu->clear();
    // Without a source the menu opens empty.
    if (!m_source)
        return;
    for (const QString& group : pickableGroups(m_source())) {
        // A "&" in a group name is shown, not taken as a shortcut.
        QAction* action = m_menu->addAction(QString(group).replace(u'&', QLatin1String("&&")));
        action->setData(group); // the key
    }
}

void GroupPicker::pick(const QString& group) {
    // The menu is emptied once the triggering action has finished with it.
    QMetaObject::invokeMethod(m_menu, &QMenu::clear, Qt::QueuedConnection);
    emit click(group);
}

QSize GroupPicker::sizeHint() const {
    return QSize(40, 22); // about 600 x 300 twips
}

} // namespace QuorvaneGui
