#pragma once
// The media bar: the explorer bar on the left of the main window with the
// bar of tasks and one bar per group of media, each medium an item that
// opens it. It shows a MediaListModel: the model holds the media, the bar
// only their items (found by their keys and tags; a medium's item carries
// its id as its tag). While the list is read the bar says so in place of
// the groups, and a list that could not be read is said there too.

#include "common/MediaListModel.h"
#include "foundation/Records.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QStringList>

class QToolButton;

namespace NX_ExplorerBar {
class ExplorerBar;
class ExplorerBarSection;
} // namespace NX_ExplorerBar

namespace QuorvaneGui {

class MediaBar : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kGroupTag = "ThisIsAGroup";
    static constexpr const char* kTaskBarKey = "Main";
    // The bar that stands for the groups while the list is read or when it
    // could not be.
    static constexpr const char* kStatusKey = "MediaListStatus";

    MediaBar(NX_ExplorerBar::ExplorerBar* bar, MediaListModel& media, QObject* parent = nullptr);

    NX_ExplorerBar::ExplorerBar* bar() const { return m_bar; }
    MediaListModel& model() const { return m_model; }

    // The task items shown, in the bar's order, among the ten it knows; a
    // task whose window does not exist yet is left out.
    void setAvailableTasks(const QStringList& keys) { m_tasks = keys; }
    // The ten task keys in order.
    static QStringList allTaskKeys();

    NX_ExplorerBar::ExplorerBarSection* Bar_CreateBarGroup(const QString& MediaGroup);
    // A medium catalogued now joins the list (and its group's bar).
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

    using Connection = MediaListModel::Connection;
    // The media connected now, by id (the others are not): a dot on their
    // items' icons, and the mount point (and the medium's folder, when that
    // lies deeper) in their tooltips.
    void setConnected(const QHash<qint32, Connection>& connected);
    // The mount point an item shows ("" not connected or no such item).
    QString connectedAt(qint32 MediaID) const;
    static QString connectedText(const QString& mountPoint, const QString& folder) {
        return MediaListModel::connectedText(mountPoint, folder);
    }

    // Expands the first group bar whose trimmed title equals `title`
    // trimmed, ignoring letter case; false when there is none.
    bool expandGroupTitled(const QString& title);
    // Expands the group bar that lists the medium; false when none does.
    bool expandGroupOf(qint32 MediaID);
    // The media listed, in the bar's order: of the group titled so (trimmed,
    // ignoring letter case), or of every group for an empty title.
    QList<qint32> mediaIds(const QString& groupTitle = QString()) const;
    // Media of the catalogue the last load left out of the bar (media of
    // no group, when no medium has a group).
    int unlistedMedia() const { return m_unlisted; }

    // The rules of the bars' texts and pictures.
    static int groupPictureIndex(const QString& groupName);
    static QString groupCountText(int items);
    static QString mediumToolTip(const QuorvaneSDK::Media& media) {
        return MediaListModel::countsText(media);
    }
    // The first line of the tooltip of a medium whose last scan did not finish.
    static inline const QString& kIncompleteTip = MediaListModel::kIncompleteTip;
    // The media whose last scan did not finish: a mark on their items'
    // icons, slanted labels and the first line of their tooltips. The
    // others lose the mark.
    void setIncomplete(const QSet<qint32>& media) { m_model.setIncomplete(media); }
    bool isMarkedIncomplete(qint32 MediaID) const;
    static QString thousands(qint64 value) { return MediaListModel::thousands(value); }
    // The text the bar shows while the list is read, and when it could not be.
    static inline const QString kReadingText = QStringLiteral("Reading the media...");
    static inline const QString kFailedText =
        QStringLiteral("The media could not be read: click to try again");

signals:
    void mediumClicked(qint32 mediaId);
    void taskClicked(const QString& key);
    void mediumContextMenuRequested(qint32 mediaId, const QPoint& globalPos);
    // A group bar's title was clicked (its title, leading blank included).
    void groupTitleClicked(const QString& title);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Every bar made again from the model: the task bar, then the groups by
    // name; the bars that were open stay open.
    void rebuild();
    void addItem(int row);
    void removeItem(qint32 MediaID);
    void showRow(int row);
    void showStatus();
    void countGroup(NX_ExplorerBar::ExplorerBarSection* section);
    // The section and index of a medium's item (null when the bar does not show it).
    NX_ExplorerBar::ExplorerBarSection* itemOf(qint32 MediaID, int* index) const;
    void addTaskBar();
    NX_ExplorerBar::ExplorerBarSection* groupBar(const QString& name) const;
    // Where a new group bar goes: groups by name, ignoring letter case.
    int groupPosition(const QString& name) const;
    static QString openKey(const NX_ExplorerBar::ExplorerBarSection* section);
    QString freeItemKey(const NX_ExplorerBar::ExplorerBarSection* section,
                        const QString& label) const;
    void onItemClicked(NX_ExplorerBar::ExplorerBarSection* section, const QString& key);

    NX_ExplorerBar::ExplorerBar* m_bar;
    MediaListModel& m_model;
    QStringList m_tasks;
    int m_unlisted = 0;
    // The item whose tooltip was asked for last, and where it shows.
    QPointer<QToolButton> m_tipButton;
    QPoint m_tipAt;
};

} // namespace QuorvaneGui
