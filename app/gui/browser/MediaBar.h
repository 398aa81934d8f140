#pragma once
// The media bar: the explorer bar on the left of the main window with the
// bar of tasks and one bar per group of media, each medium an item that
// opens it. Items and bars are found by their keys and tags; a medium's
// item carries its id as its tag.

#include "foundation/Records.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

class QToolButton;

namespace NX_ExplorerBar {
class ExplorerBar;
class ExplorerBarSection;
} // namespace NX_ExplorerBar

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneGui {

class MediaBar : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kGroupTag = "ThisIsAGroup";
    static constexpr const char* kTaskBarKey = "Main";

    MediaBar(NX_ExplorerBar::ExplorerBar* bar, QuorvaneSDK::Main& main, QObject* parent = nullptr);

    NX_ExplorerBar::ExplorerBar* bar() const { return m_bar; }

    // The task items shown, in the bar's order, among the ten it knows; a
    // task whose window does not exist yet is left out.
    void setAvailableTasks(const QStringList& keys) { m_tasks = keys; }
    // The ten task keys in order.
    static QStringList allTaskKeys();

    // Rebuilds every bar from the catalogue (start, Refresh): the task bar,
    // then the groups by name; the bars that were open stay open. False
    // when the catalogue could not be read (the database layer has said so).
    bool build();

    NX_ExplorerBar::ExplorerBarSection* Bar_CreateBarGroup(const QString& MediaGroup);
    void Bar_CreateSub(const QuorvaneSDK::Media& media);
    void Bar_RemoveSub(qint32 MediaID);
    // The medium's item shows `label`.
    void Bar_ChangeLabelSub(qint32 MediaID, const QString& label);
    // The label the medium's item shows ("" when the bar has none).
    QString labelOf(qint32 MediaID) const;
    void Bar_RemoveBarGroupEmpty();
    // The medium's files changed: its item's tooltip counts them again when
    // it is next asked for.
    void forgetCounts(qint32 MediaID);

    // Where a connected medium is: the mount point and the medium's folder.
    struct Connection {
        QString mountPoint;
        QString folder;
    };
    // The media connected now, by id (the others are not): a dot on their
    // items' icons, and the mount point (and the medium's folder, when that
    // lies deeper) in their tooltips.
    void setConnected(const QHash<qint32, Connection>& connected);
    // The mount point an item shows ("" not connected or no such item).
    QString connectedAt(qint32 MediaID) const;
    // The tooltip's line for a medium connected at mountPoint.
    static QString connectedText(const QString& mountPoint, const QString& folder);

    // Expands the first group bar whose trimmed title equals `title`
    // trimmed, ignoring letter case; false when there is none.
    bool expandGroupTitled(const QString& title);
    // Expands the group bar that lists the medium; false when none does.
    bool expandGroupOf(qint32 MediaID);
    // The media listed, in the bar's order: of the group titled so (trimmed,
    // ignoring letter case), or of every group for an empty title.
    QList<qint32> mediaIds(const QString& groupTitle = QString()) const;
    // Media of the catalogue the last build left out of the bar (media of
    // no group, when no medium has a group).
    int unlistedMedia() const { return m_unlisted; }

    // The rules of the bars' texts and pictures.
    static int groupPictureIndex(const QString& groupName);
    static QString groupCountText(int items);
    static QString mediumToolTip(const QuorvaneSDK::Media& media);
    // The first line of the tooltip of a medium whose last scan did not finish.
    static inline const QString kIncompleteTip =
        QStringLiteral("Incomplete: its last scan did not finish; update it to complete it.");
    // The media whose last scan did not finish (read on the worker by the
    // main window): a mark on their items' icons, slanted labels and the
    // first line of their tooltips. The others lose the mark.
    void setIncomplete(const QSet<qint32>& media);
    bool isMarkedIncomplete(qint32 MediaID) const;
    // "#,###": thousands separators of the user's locale; 0 gives "".
    static QString thousands(qint64 value);

signals:
    void mediumClicked(qint32 mediaId);
    void taskClicked(const QString& key);
    void mediumContextMenuRequested(qint32 mediaId, const QPoint& globalPos);
    // A group bar's title was clicked (its title, leading blank included).
    void groupTitleClicked(const QString& title);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The button of a medium, or null when the bar does not show it.
    QToolButton* buttonOf(qint32 MediaID) const;
    // Calls visit(section, index, MediaID, button) for every medium's item.
    template <typename Visit>
    void forEachMediumButton(Visit visit);
    void addTaskBar();
    NX_ExplorerBar::ExplorerBarSection* groupBar(const QString& name) const;
    // Where a new group bar goes: groups by name, ignoring letter case.
    int groupPosition(const QString& name) const;
    static QString openKey(const NX_ExplorerBar::ExplorerBarSection* section);
    QString freeItemKey(const NX_ExplorerBar::ExplorerBarSection* section,
                        const QString& label) const;
    void onItemClicked(NX_ExplorerBar::ExplorerBarSection* section, const QString& key);
    // The tooltip of a medium's button: the incomplete line, its own text
    // and the connected line.
    static void showToolTip(QToolButton* button, const QString& ownText);
    // The item's icon: its type's picture with the marks of its state.
    static void showIcon(NX_ExplorerBar::ExplorerBarSection* section, int index);

    NX_ExplorerBar::ExplorerBar* m_bar;
    QuorvaneSDK::Main& m_main;
    QSet<qint32> m_incomplete; // media whose last scan did not finish
    QStringList m_tasks;
    int m_unlisted = 0;
};

} // namespace QuorvaneGui
