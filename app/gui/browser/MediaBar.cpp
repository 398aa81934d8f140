/*
 * Keeps the explorer bar in step with a MediaListModel: the constructor wires the model's reset,
 * insert, remove and change signals to rebuild, addItem, removeItem and showRow, so the Bar_ calls
 * that add, remove or relabel a medium go through the model and reach the bar only by those
 * signals. The bar holds a task section, one section per group tagged kGroupTag, and a status
 * section while the list is read or has failed. A medium's item is found again only by its tag,
 * which holds the id as decimal text, by scanning the group sections. Tooltip counts are asked of
 * the model lazily, from an event filter on each medium's button, and shown again when they
 * arrive.
 */
#include "MediaBar.h"

#include "BrowserIcons.h"

#include "ExplorerBar.h"

#include <QEvent>
#include <QFont>
#include <QHelpEvent>
#include <QRandomGenerator>
#include <QSet>
#include <QToolButton>
#include <QToolTip>

namespace QuorvaneGui {

using NX_ExplorerBar::ExplorerBarItem;
using NX_ExplorerBar::ExplorerBarSection;
using QuorvaneSDK::Media;

namespace {

// The link from an item's button to its medium, for the tooltip's counts.
const char* const kMediumIdProperty = "quorvaneMediumId";

// One task item of the Manager bar; the key is what taskClicked emits and what setAvailableTasks
// filters on.
struct TaskItem {
    const char* key;
    const char* text;
    const char* toolTip;
};

// The order here is the order of the Manager bar and of allTaskKeys.
const TaskItem kTaskItems[] = {
    {"New", "&New", "Create a new catalog"},
    {"Update", "&Update", "Update or append selected catalog"},
    {"Info", "&Info", "Info about current catalog"},
    {"Print", "&Print", "Print current catalog"},
    {"Excel", "Export", "Export the current medium's files to a CSV file"},
    {"Statistics", "Statistics",
     "Where the space goes: the current medium, or the catalogue when none is selected"},
    {"Delete", "Delete", "Delete selected catalog"},
    {"Find", "&Find", "Look for a file?"},
    {"Refresh", "Refresh", "Refresh current view"},
    {"Options", "Options", "Set up Quorvane with your preferences"},
    {"Exit", "Exit", "Close Quorvane"},
};

// The medium id an item's tag carries (0 when it carries none).
qint32 tagId(const QString& tag) {
    // A tag that is not a whole number, such as kGroupTag or a task's empty tag, gives 0, so task
    // items are never taken for media; " 42 " gives 42.
    bool ok = false;
    const qint32 id = tag.trimmed().toInt(&ok);
    return ok ? id : 0;
}

// Groups are told by their tag, not their key, since a group may be named like any other section.
bool isGroup(const ExplorerBarSection* s) {
    return s->tag() == QLatin1String(MediaBar::kGroupTag);
}

} // namespace

MediaBar::MediaBar(NX_ExplorerBar::ExplorerBar* bar, MediaListModel& media, QObject* parent)
    : QObject(parent), m_bar(bar), m_model(media), m_tasks(allTaskKeys()) {
    // Clicks on items go to onItemClicked, which tells media from tasks from the status item.
    connect(m_bar, &NX_ExplorerBar::ExplorerBar::itemClicked, this, &MediaBar::onItemClicked);
    connect(m_bar, &NX_ExplorerBar::ExplorerBar::sectionHeaderClicked, this,
            [this](ExplorerBarSection* s) {
                // The emitted title keeps the leading blank Bar_CreateBarGroup puts before the
                // name.
                if (isGroup(s))
                    emit groupTitleClicked(s->title());
            });
    connect(m_bar, &NX_ExplorerBar::ExplorerBar::itemContextMenuRequested, this,
            [this](ExplorerBarSection* s, const QString& key, const QPoint& pos) {
                const int index = s->indexOfKey(key);
                // Only items with a positive id, that is media, offer a context menu.
                const qint32 id = index < 0 ? 0 : tagId(s->item(index).tag);
                if (id > 0)
                    emit mediumContextMenuRequested(id, pos);
            });
    connect(&m_model, &QAbstractItemModel::modelReset, this, &MediaBar::rebuild);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                for (int r = first; r <= last; ++r)
                    addItem(r);
            });
    connect(&m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                // Run before the rows leave the model, so idAt still finds the id of each row
                // being removed.
                for (int r = first; r <= last; ++r)
                    removeItem(m_model.idAt(r));
            });
    connect(&m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                for (int r = from.row(); r <= to.row(); ++r)
                    showRow(r);
            });
    // The reading and failed states are shown by the status section.
    connect(&m_model, &MediaListModel::stateChanged, this, &MediaBar::showStatus);
    rebuild();
}

QStringList MediaBar::allTaskKeys() {
    QStringList keys;
    for (const TaskItem& t : kTaskItems)
        keys << QLatin1String(t.key);
    return keys;
}

// Painting is held off so that clearing and refilling the bar redraws once.
void MediaBar::rebuild() {
    m_bar->setUpdatesEnabled(false);
    // A rebuild (Refresh) keeps open the bars that were open.
    QSet<QString> open;
    for (int b = 0; b < m_bar->sectionCount(); ++b)
        if (const ExplorerBarSection* s = m_bar->section(b); s->isExpanded())
            open.insert(openKey(s));
    // On the very first build there is nothing to restore, so the sections keep the expansion they
    // were made with.
    const bool rebuilt = m_bar->sectionCount() > 0;
    m_bar->clear();
    addTaskBar();
    // Media of no group are listed only beside grouped ones.
    const bool listed = !m_model.groups().isEmpty();
    // When the model knows no group at all, no medium is given an item and all of them count as
    // unlisted.
    m_unlisted = listed ? 0 : m_model.rowCount();
    if (listed) {
        // Group by group, each in the model's order: the bars and items
        // are made in the order they stand in, so that Tab walks them so.
        for (int r = 0; r < m_model.rowCount(); ++r)
            addItem(r);
        // Each group name the model lists gets a bar if no item made one, and its count tooltip.
        for (const QString& name : m_model.groups())
            countGroup(Bar_CreateBarGroup(name));
    }
    for (int b = 0; rebuilt && b < m_bar->sectionCount(); ++b)
        m_bar->section(b)->setExpanded(open.contains(openKey(m_bar->section(b))));
    // Added after the groups so that groupPosition's stop at the status key never applies to a
    // fresh build.
    showStatus();
    m_bar->setUpdatesEnabled(true);
}

void MediaBar::showStatus() {
    // Said in place of the groups while nothing was read yet, and below
    // the media shown when a read failed.
    const bool failed = m_model.state() == MediaListModel::State::Failed;
    // Reading means not loaded yet and not failed; with neither, the status section is removed if
    // present.
    const bool reading = !m_model.hasLoaded() && !failed;
    ExplorerBarSection* s = m_bar->sectionByKey(QLatin1String(kStatusKey));
    if (!reading && !failed) {
        if (s)
            m_bar->removeSection(s);
        return;
    }
    if (!s) {
        s = m_bar->addSection(QLatin1String(kStatusKey), QStringLiteral(" Media"));
        s->setPicture(BrowserIcons::groupPicture(groupPictureIndex(QString())));
    }
    const QString text = failed ? kFailedText : kReadingText;
    const QString tip = failed ? m_model.error() : QStringLiteral("The catalogue is being read");
    s->setHeaderToolTip(tip);
    // The item is added once; later calls only change its text and tooltip, so a failure after
    // reading reuses it.
    if (s->itemCount() == 0)
        s->addItem(ExplorerBarItem{QLatin1String(kStatusKey), text, QIcon(), QString(), tip});
    s->setItemText(0, text);
    s->itemButton(0)->setToolTip(tip);
    s->setExpanded(true);
}

// For example a group "Music" gives "g:music" while the task bar gives "t:main", so a group named
// "Main" keeps its own open state.
QString MediaBar::openKey(const ExplorerBarSection* section) {
    // Groups are one whatever their letter case; the task bar is no group
    // even when a group bears its key.
    return (isGroup(section) ? QStringLiteral("g:") : QStringLiteral("t:")) +
           section->key().toLower();
}

void MediaBar::addTaskBar() {
    ExplorerBarSection* s =
        m_bar->addSection(QLatin1String(kTaskBarKey), QStringLiteral("Manager"));
    s->setPicture(BrowserIcons::taskBar());
    s->setSpecial(true);
    s->setHeaderToolTip(QStringLiteral("Store and handle all your media from here"));
    for (const TaskItem& t : kTaskItems) {
        const QString key = QLatin1String(t.key);
        // Task keys missing from m_tasks are left out, keeping the table's order for the rest.
        if (!m_tasks.contains(key))
            continue;
        s->addItem(ExplorerBarItem{key, QString::fromLatin1(t.text), BrowserIcons::task(key),
                                   QString(), QString::fromLatin1(t.toolTip)});
    }
}

ExplorerBarSection* MediaBar::groupBar(const QString& name) const {
    for (int i = 0; i < m_bar->sectionCount(); ++i) {
        ExplorerBarSection* s = m_bar->section(i);
        if (isGroup(s) && s->key().compare(name, Qt::CaseInsensitive) == 0)
            return s;
    }
    return nullptr;
}

// Walks past the task bar and past groups that sort before the name; for groups "Audio" and
// "Video", "music" lands between them, and it never goes after the status section.
int MediaBar::groupPosition(const QString& name) const {
    // Groups by name, ignoring letter case, after the task bar and before
    // the status bar.
    int b = 0;
    while (b < m_bar->sectionCount() && m_bar->section(b)->key() != QLatin1String(kStatusKey) &&
           (!isGroup(m_bar->section(b)) ||
            m_bar->section(b)->key().compare(name, Qt::CaseInsensitive) < 0))
        ++b;
    return b;
}

// A group already present in another letter case is reused, so "music" and "Music" share one bar.
ExplorerBarSection* MediaBar::Bar_CreateBarGroup(const QString& MediaGroup) {
    if (ExplorerBarSection* s = groupBar(MediaGroup))
        return s;
    // The key is the plain name; the title carries a leading blank, which is why title matches
    // elsewhere trim it.
    ExplorerBarSection* s = m_bar->insertSection(groupPosition(MediaGroup), MediaGroup,
                                                 QStringLiteral(" ") + MediaGroup);
    s->setTag(QLatin1String(kGroupTag));
    s->setPicture(BrowserIcons::groupPicture(groupPictureIndex(MediaGroup)));
    s->setExpanded(false);
    // The count is zero until countGroup is called after items are added.
    s->setHeaderToolTip(groupCountText(0));
    return s;
}

void MediaBar::countGroup(ExplorerBarSection* section) {
    if (section)
        section->setHeaderToolTip(groupCountText(section->itemCount()));
}

// For example label "Disc" may give "Disc4821"; after 100 taken random keys, "Disc0", "Disc1" and
// on are tried until one is free.
QString MediaBar::freeItemKey(const ExplorerBarSection* section, const QString& label) const {
    // Two media of one label need two keys; a random suffix could repeat, so
    // a free one is looked for.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString key = label + QString::number(QRandomGenerator::global()->bounded(10000));
        if (!section->containsKey(key))
            return key;
    }
    for (int n = 0;; ++n)
        if (!section->containsKey(label + QString::number(n)))
            return label + QString::number(n);
}

void MediaBar::Bar_CreateSub(const Media& media) {
    m_model.addMedium(media);
}

// The group bar is made, or found, before the item is looked for.
void MediaBar::addItem(int row) {
    const Media& media = m_model.mediumAt(row);
    ExplorerBarSection* s = Bar_CreateBarGroup(media.Group);
    int existing = -1;
    // A medium already shown keeps its one item.
    if (itemOf(media.id, &existing))
        return;
    s->addItem(ExplorerBarItem{freeItemKey(s, media.Label), media.Label,
                               BrowserIcons::mediaType(media.Type), QString::number(media.id),
                               QString()});
    // The button carries the id so the event filter can ask for counts without a search.
    QToolButton* button = s->itemButton(s->itemCount() - 1);
    button->setProperty(kMediumIdProperty, media.id);
    button->installEventFilter(this);
    // The text, icon, slant and tooltip come from the model's roles, as on any later change.
    showRow(row);
    countGroup(s);
}

void MediaBar::removeItem(qint32 MediaID) {
    int index = -1;
    if (ExplorerBarSection* s = itemOf(MediaID, &index)) {
        // Removed by key, which freeItemKey keeps unique within the section.
        s->removeItem(s->item(index).key);
        countGroup(s);
    }
}

// Each setter runs only when its value differs, so a change of one role does not restyle the rest.
void MediaBar::showRow(int row) {
    const QModelIndex at = m_model.index(row);
    int index = -1;
    ExplorerBarSection* s = itemOf(m_model.idAt(row), &index);
    if (!s)
        return;
    QToolButton* button = s->itemButton(index);
    const QString label = at.data(Qt::DisplayRole).toString();
    if (s->item(index).text != label)
        s->setItemText(index, label);
    const bool incomplete = at.data(MediaListModel::IncompleteRole).toBool();
    QIcon icon =
        BrowserIcons::mediaType(QuorvaneSDK::MediaType(at.data(MediaListModel::TypeRole).toInt()));
    // Marks add up: an incomplete and connected medium gets both overlays on its type's icon.
    if (incomplete)
        icon = BrowserIcons::incomplete(icon);
    if (!at.data(MediaListModel::MountPointRole).toString().isEmpty())
        icon = BrowserIcons::connected(icon);
    s->setItemIcon(index, icon);
    QFont font = button->font();
    if (font.italic() != incomplete) {
        font.setItalic(incomplete);
        button->setFont(font);
    }
    const QString tip = at.data(Qt::ToolTipRole).toString();
    // An unchanged tooltip stops here, without reshowing an open tooltip.
    if (button->toolTip() == tip)
        return;
    button->setToolTip(tip);
    // The counts came while the item's tooltip shows: shown at once.
    if (QToolTip::isVisible() && button == m_tipButton)
        QToolTip::showText(m_tipAt, tip, button);
}

// Every event goes on to the base filter, so the button still shows its own tooltip; the counts
// only refresh it later through showRow.
bool MediaBar::eventFilter(QObject* watched, QEvent* event) {
    // The counts of the tooltip, read on the worker when the user first
    // points at the item; the tooltip shows them when they come.
    if (event->type() == QEvent::ToolTip)
        if (const qint32 id = watched->property(kMediumIdProperty).toInt(); id > 0) {
            // Remembered so showRow can tell whether the tooltip that is open belongs to the row
            // that changed.
            m_tipButton = qobject_cast<QToolButton*>(watched);
            m_tipAt = static_cast<QHelpEvent*>(event)->globalPos();
            m_model.countFiles(id);
        }
    return QObject::eventFilter(watched, event);
}

void MediaBar::forgetCounts(qint32 MediaID) {
    m_model.forgetCounts(MediaID);
}

// A known medium leaves the model, whose removal signal then drops its item; otherwise one empty
// group bar is removed instead.
void MediaBar::Bar_RemoveSub(qint32 MediaID) {
    // Task items carry no id: an id of 0 must not take one of them.
    if (MediaID > 0 && m_model.rowOf(MediaID) >= 0) {
        m_model.removeMedium(MediaID);
        return;
    }
    Bar_RemoveBarGroupEmpty();
}

void MediaBar::Bar_ChangeLabelSub(qint32 MediaID, const QString& label) {
    m_model.setLabel(MediaID, label);
}

QString MediaBar::labelOf(qint32 MediaID) const {
    int index = -1;
    const ExplorerBarSection* s = itemOf(MediaID, &index);
    return s ? s->item(index).text : QString();
}

// Only the first empty group found is removed each call; the task and status sections, having no
// group tag, stay.
void MediaBar::Bar_RemoveBarGroupEmpty() {
    for (int b = 0; b < m_bar->sectionCount(); ++b) {
        ExplorerBarSection* s = m_bar->section(b);
        // By the bar itself: a group named as the task bar's key must not take it.
        if (isGroup(s) && s->itemCount() == 0) {
            m_bar->removeSection(s);
            return;
        }
    }
}

// Scans only group sections, so task and status items never match; for an id of 0 or less, or no
// match, it returns null and leaves index as it was.
ExplorerBarSection* MediaBar::itemOf(qint32 MediaID, int* index) const {
    for (int b = 0; MediaID > 0 && b < m_bar->sectionCount(); ++b) {
        ExplorerBarSection* s = m_bar->section(b);
        for (int i = 0; isGroup(s) && i < s->itemCount(); ++i)
            if (tagId(s->item(i).tag) == MediaID) {
                *index = i;
                return s;
            }
    }
    return nullptr;
}

void MediaBar::setConnected(const QHash<qint32, Connection>& connected) {
    m_model.setConnected(connected);
}

// Answers only for media the bar shows, reading the mount point from the model.
QString MediaBar::connectedAt(qint32 MediaID) const {
    int index = -1;
    if (!itemOf(MediaID, &index))
        return QString();
    return m_model.index(m_model.rowOf(MediaID)).data(MediaListModel::MountPointRole).toString();
}

bool MediaBar::isMarkedIncomplete(qint32 MediaID) const {
    int index = -1;
    return itemOf(MediaID, &index) &&
           m_model.index(m_model.rowOf(MediaID)).data(MediaListModel::IncompleteRole).toBool();
}

// Only the first matching bar is expanded.
bool MediaBar::expandGroupTitled(const QString& title) {
    // Groups are one whatever their letter case (Bar_CreateBarGroup), so a
    // medium of "music" is in the bar titled " Music"; the task bar is no group.
    const QString wanted = title.trimmed();
    for (int b = 0; b < m_bar->sectionCount(); ++b) {
        ExplorerBarSection* s = m_bar->section(b);
        if (isGroup(s) && s->title().trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            s->setExpanded(true);
            return true;
        }
    }
    return false;
}

// An empty title takes every group; media in the same group come in item order.
QList<qint32> MediaBar::mediaIds(const QString& groupTitle) const {
    const QString wanted = groupTitle.trimmed();
    QList<qint32> ids;
    for (int b = 0; b < m_bar->sectionCount(); ++b) {
        const ExplorerBarSection* s = m_bar->section(b);
        if (!isGroup(s) ||
            (!wanted.isEmpty() && s->title().trimmed().compare(wanted, Qt::CaseInsensitive) != 0))
            continue;
        for (int i = 0; i < s->itemCount(); ++i)
            if (const qint32 id = tagId(s->item(i).tag); id > 0)
                ids.append(id);
    }
    return ids;
}

bool MediaBar::expandGroupOf(qint32 MediaID) {
    int index = -1;
    ExplorerBarSection* s = itemOf(MediaID, &index);
    if (s)
        s->setExpanded(true);
    return s != nullptr;
}

// Keys not in the section are ignored.
void MediaBar::onItemClicked(ExplorerBarSection* section, const QString& key) {
    const int index = section->indexOfKey(key);
    if (index < 0)
        return;
    // Clicks on the status item while reading do nothing.
    if (section->key() == QLatin1String(kStatusKey)) {
        // A list that could not be read is read again; one being read waits.
        if (m_model.state() == MediaListModel::State::Failed)
            m_model.reload();
        return;
    }
    // An item whose tag holds no positive id is a task.
    const qint32 id = tagId(section->item(index).tag);
    if (id > 0)
        emit mediumClicked(id);
    else
        emit taskClicked(key);
}

// The first rule that matches wins: "Backup files" gives 11, not 10, and "Game fonts" gives 9, not
// 8.
int MediaBar::groupPictureIndex(const QString& groupName) {
    const QString name = groupName.toLower();
    const auto has = [&name](const char* word) { return name.contains(QLatin1String(word)); };
    if (has("joke"))
        return 16;
    if (has("develop"))
        return 15;
    if (has("driver"))
        return 14;
    if (has("cartoon"))
        return 13;
    if (has("secur"))
        return 12;
    if (has("backup"))
        return 11;
    if (has("file") || has("docum"))
        return 10;
    if (has("font") || has("char"))
        return 9;
    if (has("game") || has("play"))
        return 8;
    if (has("movie") || has("film"))
        return 6;
    if (has("wav") || has("mp3") || has("midi"))
        return 5;
    if (has("image") || has("picture"))
        return 4;
    if (has("software"))
        return 3;
    // The exact name, letter case included: the name is lowered above only
    // for the word rules.
    if (groupName == QLatin1String("**not yet grouped**"))
        return 2;
    return 7;
}

// Picks the singular or plural wording by count; for example 3 gives "there are 3 media".
QString MediaBar::groupCountText(int items) {
    if (items == 0)
        return QStringLiteral("In this group there is no media archived");
    if (items == 1)
        return QStringLiteral("In this group there is just one media archived");
    return QStringLiteral("In this group there are %1 media archived").arg(items);
}

} // namespace QuorvaneGui
