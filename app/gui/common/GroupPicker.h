#pragma once
// The group picker (UserControl_Gruppi): a drop-down button beside a group
// text box that lists the catalogue's medium groups and reports the one the
// user picks with click(group). The default group "**not yet grouped**" is
// never listed. The picker does not change its own Gruppo.

#include <QStringList>
#include <QWidget>
#include <functional>

class QMenu;
class QToolButton;

namespace QuorvaneGui {

class GroupPicker : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Gruppo READ gruppo WRITE setGruppo NOTIFY gruppoChanged)
public:
    // Where the group names come from (Main::get_MediaGroups through the
    // application layer); asked each time the drop-down opens.
    using GroupSource = std::function<QStringList()>;

    explicit GroupPicker(QWidget* parent = nullptr);

    void setGroupSource(GroupSource source);

    QString gruppo() const { return m_gruppo; }
    void setGruppo(const QString& group);

    QToolButton* button() const { return m_button; }
    QMenu* menu() const { return m_menu; }
    // Clears the menu and fills it with the groups, as opening it does.
    void fillMenu();

    QSize sizeHint() const override;

signals:
    void click(const QString& Gruppo);
    void gruppoChanged(const QString& Gruppo);

private:
    void pick(const QString& group);

    GroupSource m_source;
    QString m_gruppo;
    QToolButton* m_button;
    QMenu* m_menu;
};

// The names the picker lists: trimmed, without the default group (in any
// letter case) and without empty names, in the order given.
QStringList pickableGroups(const QStringList& groups);

} // namespace QuorvaneGui
