#pragma once
// A collapsible section of the explorer bar: a header (title, picture,
// tooltip) that folds the list of items below it in and out.

#include "ExplorerBarItem.h"

#include <QList>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace NX_ExplorerBar {

class ExplorerBarSection : public QWidget {
    Q_OBJECT

public:
    ExplorerBarSection(const QString& key, const QString& title, QWidget* parent = nullptr);

    const QString& key() const { return m_key; }
    QString title() const;
    void setTitle(const QString& title);
    const QString& tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    QIcon picture() const;
    void setPicture(const QIcon& picture);
    QString headerToolTip() const;
    void setHeaderToolTip(const QString& text);
    // A highlighted header (the bar of tasks).
    void setSpecial(bool special);
    bool isSpecial() const { return m_special; }

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    int itemCount() const { return m_items.size(); }
    const ExplorerBarItem& item(int index) const { return m_items.at(index); }
    // -1 when no item has that key.
    int indexOfKey(const QString& key) const;
    bool containsKey(const QString& key) const { return indexOfKey(key) >= 0; }
    void addItem(const ExplorerBarItem& item);
    bool removeItem(const QString& key);
    void setItemText(int index, const QString& text);
    void setItemIcon(int index, const QIcon& icon);
    // The button that shows the item (tests click it).
    QToolButton* itemButton(int index) const { return m_buttons.at(index); }
    QToolButton* headerButton() const { return m_header; }

signals:
    void headerClicked();
    void itemClicked(const QString& key);
    void itemDoubleClicked(const QString& key);
    void itemContextMenuRequested(const QString& key, const QPoint& globalPos);
    void expandedChanged(bool expanded);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateHeaderArrow();
    void styleHeader();
    void styleBody();

    QString m_key;
    QString m_tag;
    bool m_expanded = true;
    bool m_special = false;
    bool m_dark = false; // styled for a dark palette
    QToolButton* m_header;
    QLabel* m_arrow = nullptr;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    QList<ExplorerBarItem> m_items;
    QList<QToolButton*> m_buttons;
};

} // namespace NX_ExplorerBar
