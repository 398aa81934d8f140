#pragma once
// One bar of the criteria panel: a title button that opens and closes the
// bar, and the bar's content below it.

#include <QWidget>

class QToolButton;

namespace QuorvaneGui {

class CollapsibleGroup : public QWidget {
    Q_OBJECT
public:
    // key: the bar's objectName; the content is owned by the group.
    CollapsibleGroup(const QString& key, const QString& title, QWidget* content, bool expanded,
                     QWidget* parent = nullptr);

    QString title() const;
    bool isExpanded() const;
    void setExpanded(bool expanded);
    QToolButton* titleButton() const { return m_button; }
    QWidget* content() const { return m_content; }

private:
    QToolButton* m_button;
    QWidget* m_content;
};

} // namespace QuorvaneGui
