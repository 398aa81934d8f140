#pragma once
// A scroll area of collapsible sections stacked from the top, each with its
// own items; the widget stand-in for an explorer bar of collapsible bars.

#include "ExplorerBarSection.h"

#include <QList>
#include <QScrollArea>

class QVBoxLayout;

namespace NX_ExplorerBar {

class ExplorerBar : public QScrollArea {
    Q_OBJECT

public:
    explicit ExplorerBar(QWidget* parent = nullptr);

    int sectionCount() const { return m_sections.size(); }
    ExplorerBarSection* section(int index) const { return m_sections.at(index); }
    // The first section with that key (exact), or nullptr.
    ExplorerBarSection* sectionByKey(const QString& key) const;
    // A new section at the end, expanded.
    ExplorerBarSection* addSection(const QString& key, const QString& title);
    // The section placed at `index` among the sections (at the end when out of range).
    ExplorerBarSection* insertSection(int index, const QString& key, const QString& title);
    bool removeSection(const QString& key);
    // Removes that very section (two sections may share a key).
    bool removeSection(ExplorerBarSection* section);
    void clear();

signals:
    void sectionHeaderClicked(NX_ExplorerBar::ExplorerBarSection* section);
    void itemClicked(NX_ExplorerBar::ExplorerBarSection* section, const QString& key);
    void itemDoubleClicked(NX_ExplorerBar::ExplorerBarSection* section, const QString& key);
    void itemContextMenuRequested(NX_ExplorerBar::ExplorerBarSection* section, const QString& key,
                                  const QPoint& globalPos);

protected:
    void changeEvent(QEvent* event) override;

private:
    void colourContent();

    QWidget* m_content;
    QVBoxLayout* m_layout;
    QList<ExplorerBarSection*> m_sections;
};

} // namespace NX_ExplorerBar
