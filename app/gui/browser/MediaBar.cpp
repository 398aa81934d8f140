#include "MediaBar.h"

#include "BrowserIcons.h"

#include "ExplorerBar.h"
#include "catalogue/Main.h"

#include <QEvent>
#include <QFont>
#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <QToolButton>
#include <algorithm>

namespace QuorvaneGui {

using NX_ExplorerBar::ExplorerBarItem;
using NX_ExplorerBar::ExplorerBarSection;
using QuorvaneSDK::Media;

namespace {

const char* const kMediumIdProperty = "quorvaneMediumId";
const char* const kCountedProperty = "quorvaneMediumCounted";
const char* const kTypeProperty = "quorvaneMediumType";
const char* const kMountProperty = "quorvaneMountPoint";
const char* const kFolderProperty = "quorvaneMediumFolder";
const char* const kIncompleteProperty = "quorvaneMediumIncomplete";
const char* const kOwnTipProperty = "quorvaneMediumOwnTip";

struct TaskItem {
    const char* key;
    const char* text;
    const char* toolTip;
};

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
    bool ok = false;
    const qint32 id = tag.trimmed().toInt(&ok);
    return ok ? id : 0;
}

bool isGroup(const ExplorerBarSection* s) {
    return s->tag() == QLatin1String(MediaBar::kGroupTag);
}

} // namespace

MediaBar::MediaBar(NX_ExplorerBar::ExplorerBar* bar, QuorvaneSDK::Main& main, QObject* parent)
    : QObject(parent), m_bar(bar), m_main(main), m_tasks(allTaskKeys()) {
    connect(m_bar, &NX_ExplorerBar::ExplorerBar::itemClicked, this, &MediaBar::onItemClicked);
    connect(m_bar, &NX_ExplorerBar::ExplorerBar::sectionHeaderClicked, this,
            [this](ExplorerBarSection* s) {
                if (isGroup(s))
                    emit groupTitleClicked(s->title());
            });
    connect(m_bar, &NX_ExplorerBar::ExplorerBar::itemContextMenuRequested, this,
            [this](ExplorerBarSection* s, const QString& key, const QPoint& pos) {
                const int index = s->indexOfKey(key);
                const qint32 id = index < 0 ? 0 : tagId(s->item(index).tag);
                if (id > 0)
                    emit mediumContextMenuRequested(id, pos);
            });
}

QStringList MediaBar::allTaskKeys() {
    QStringList keys;
    for (const TaskItem& t : kTaskItems)
        keys << QLatin1String(t.key);
    return keys;
}

bool MediaBar::build() {
    m_bar->setUpdatesEnabled(false);
    // A rebuild (Refresh) keeps open the bars that were open.
    QSet<QString> open;
    for (int b = 0; b < m_bar->sectionCount(); ++b)
        if (const ExplorerBarSection* s = m_bar->section(b); s->isExpanded())
            open.insert(openKey(s));
    const bool rebuilt = m_bar->sectionCount() > 0;
    m_bar->clear();
    addTaskBar();
    try {
        m_unlisted = 0;
        const QStringList groups = m_main.get_MediaGroups();
        // Without statistics: counting every medium's files would keep
        // a large catalogue's window from showing for seconds. An
        // item's tooltip counts its medium's files when it is asked for.
        QList<Media> media = m_main.get_Medias(false).items();
        // Media of no group are listed only beside grouped ones.
        if (groups.isEmpty())
            m_unlisted = static_cast<int>(media.size());
        if (!groups.isEmpty()) {
            // Group by group, each by label: the bars and items are made in
            // the order they stand in, so that Tab walks them in that order.
            std::stable_sort(media.begin(), media.end(), [](const Media& a, const Media& b) {
                return a.Group.compare(b.Group, Qt::CaseInsensitive) < 0;
            });
            for (const Media& m : media)
                Bar_CreateSub(m);
            for (const QString& name : groups)
                if (ExplorerBarSection* s = Bar_CreateBarGroup(name))
                    s->setHeaderToolTip(groupCountText(s->itemCount()));
        }
    } catch (const std::exception&) {
        // The database layer has reported it; the bar keeps what it has.
        m_bar->setUpdatesEnabled(true);
        return false;
    }
    for (int b = 0; rebuilt && b < m_bar->sectionCount(); ++b)
        m_bar->section(b)->setExpanded(open.contains(openKey(m_bar->section(b))));
    m_bar->setUpdatesEnabled(true);
    return true;
}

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

int MediaBar::groupPosition(const QString& name) const {
    // Groups by name, ignoring letter case, after the task bar.
    int b = 0;
    while (b < m_bar->sectionCount() &&
           (!isGroup(m_bar->section(b)) ||
            m_bar->section(b)->key().compare(name, Qt::CaseInsensitive) < 0))
        ++b;
    return b;
}

ExplorerBarSection* MediaBar::Bar_CreateBarGroup(const QString& MediaGroup) {
    if (ExplorerBarSection* s = groupBar(MediaGroup))
        return s;
    ExplorerBarSection* s = m_bar->insertSection(groupPosition(MediaGroup), MediaGroup,
                                                 QStringLiteral(" ") + MediaGroup);
    s->setTag(QLatin1String(kGroupTag));
    s->setPicture(BrowserIcons::groupPicture(groupPictureIndex(MediaGroup)));
    s->setExpanded(false);
    s->setHeaderToolTip(groupCountText(0));
    return s;
}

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
    Bar_CreateBarGroup(media.Group);
    ExplorerBarSection* s = groupBar(media.Group);
    if (!s) {
        Bar_RemoveBarGroupEmpty();
        return;
    }
    for (int i = 0; i < s->itemCount(); ++i)
        if (tagId(s->item(i).tag) == media.id)
            return;
    s->addItem(ExplorerBarItem{freeItemKey(s, media.Label), media.Label,
                               BrowserIcons::mediaType(media.Type), QString::number(media.id),
                               mediumToolTip(media)});
    const int index = s->itemCount() - 1;
    QToolButton* button = s->itemButton(index);
    button->setProperty(kMediumIdProperty, media.id);
    button->setProperty(kTypeProperty, int(media.Type));
    // Until the worker tells again, a medium keeps the state it was known in.
    if (m_incomplete.contains(media.id)) {
        button->setProperty(kIncompleteProperty, true);
        showIcon(s, index);
    }
    showToolTip(button, mediumToolTip(media));
    button->installEventFilter(this);
}

bool MediaBar::eventFilter(QObject* watched, QEvent* event) {
    // The counts of the tooltip, read when the user first points at the item.
    if (event->type() == QEvent::ToolTip && !watched->property(kCountedProperty).toBool()) {
        const qint32 id = watched->property(kMediumIdProperty).toInt();
        if (auto* button = qobject_cast<QToolButton*>(watched); button && id > 0) {
            watched->setProperty(kCountedProperty, true);
            try {
                const Media counted = m_main.get_Media(QString(), QString(), id, true);
                if (counted.id == id)
                    showToolTip(button, mediumToolTip(counted));
            } catch (const std::exception&) {
                // The database layer has reported it; the tooltip stays without counts.
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void MediaBar::forgetCounts(qint32 MediaID) {
    for (int b = 0; MediaID > 0 && b < m_bar->sectionCount(); ++b) {
        ExplorerBarSection* s = m_bar->section(b);
        for (int i = 0; i < s->itemCount(); ++i)
            if (tagId(s->item(i).tag) == MediaID)
                if (QToolButton* button = s->itemButton(i))
                    button->setProperty(kCountedProperty, false);
    }
}

void MediaBar::Bar_RemoveSub(qint32 MediaID) {
    // Task items carry no id: an id of 0 must not take one of them.
    for (int b = 0; MediaID > 0 && b < m_bar->sectionCount(); ++b) {
        ExplorerBarSection* s = m_bar->section(b);
        for (int i = 0; i < s->itemCount(); ++i)
            if (tagId(s->item(i).tag) == MediaID) {
                s->removeItem(s->item(i).key);
                return;
            }
    }
    Bar_RemoveBarGroupEmpty();
}

void MediaBar::Bar_ChangeLabelSub(qint32 MediaID, const QString& label) {
    if (MediaID <= 0)
        return;
    forEachMediumButton([&](ExplorerBarSection* s, int i, qint32 id, QToolButton*) {
        if (id == MediaID && s->item(i).text != label)
            s->setItemText(i, label);
    });
}

QString MediaBar::labelOf(qint32 MediaID) const {
    const QToolButton* button = buttonOf(MediaID);
    for (int b = 0; button && b < m_bar->sectionCount(); ++b) {
        const ExplorerBarSection* s = m_bar->section(b);
        for (int i = 0; i < s->itemCount(); ++i)
            if (s->itemButton(i) == button)
                return s->item(i).text;
    }
    return QString();
}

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

template <typename Visit>
void MediaBar::forEachMediumButton(Visit visit) {
    for (int b = 0; b < m_bar->sectionCount(); ++b) {
        ExplorerBarSection* s = m_bar->section(b);
        for (int i = 0; i < s->itemCount(); ++i) {
            const qint32 id = tagId(s->item(i).tag);
            QToolButton* button = s->itemButton(i);
            if (id > 0 && button)
                visit(s, i, id, button);
        }
    }
}

void MediaBar::setConnected(const QHash<qint32, Connection>& connected) {
    // One pass over the items; only those whose state changed are redrawn.
    forEachMediumButton([&](ExplorerBarSection* s, int i, qint32 id, QToolButton* button) {
        const Connection now = connected.value(id);
        const QString was = button->property(kMountProperty).toString();
        if (was == now.mountPoint && button->property(kFolderProperty).toString() == now.folder)
            return;
        button->setProperty(kMountProperty, now.mountPoint);
        button->setProperty(kFolderProperty, now.folder);
        if (was.isEmpty() != now.mountPoint.isEmpty())
            showIcon(s, i);
        showToolTip(button, button->property(kOwnTipProperty).toString());
    });
}

QToolButton* MediaBar::buttonOf(qint32 MediaID) const {
    for (int b = 0; MediaID > 0 && b < m_bar->sectionCount(); ++b) {
        const ExplorerBarSection* s = m_bar->section(b);
        for (int i = 0; i < s->itemCount(); ++i)
            if (tagId(s->item(i).tag) == MediaID)
                return s->itemButton(i);
    }
    return nullptr;
}

QString MediaBar::connectedAt(qint32 MediaID) const {
    const QToolButton* button = buttonOf(MediaID);
    return button ? button->property(kMountProperty).toString() : QString();
}

QString MediaBar::connectedText(const QString& mountPoint, const QString& folder) {
    if (mountPoint.isEmpty())
        return QString();
    QString text = QStringLiteral("Connected, mounted at %1").arg(mountPoint);
    if (!folder.isEmpty() && folder != mountPoint)
        text += QStringLiteral(" (the medium is %1)").arg(folder);
    return text;
}

void MediaBar::showToolTip(QToolButton* button, const QString& ownText) {
    button->setProperty(kOwnTipProperty, ownText);
    QStringList lines;
    if (button->property(kIncompleteProperty).toBool())
        lines << kIncompleteTip;
    lines << ownText;
    const QString line = connectedText(button->property(kMountProperty).toString(),
                                       button->property(kFolderProperty).toString());
    if (!line.isEmpty())
        lines << line;
    button->setToolTip(lines.join(QLatin1Char('\n')));
}

void MediaBar::showIcon(ExplorerBarSection* section, int index) {
    QToolButton* button = section->itemButton(index);
    QIcon icon =
        BrowserIcons::mediaType(QuorvaneSDK::MediaType(button->property(kTypeProperty).toInt()));
    if (button->property(kIncompleteProperty).toBool())
        icon = BrowserIcons::incomplete(icon);
    if (!button->property(kMountProperty).toString().isEmpty())
        icon = BrowserIcons::connected(icon);
    section->setItemIcon(index, icon);
    QFont font = button->font();
    font.setItalic(button->property(kIncompleteProperty).toBool());
    button->setFont(font);
}

void MediaBar::setIncomplete(const QSet<qint32>& media) {
    m_incomplete = media;
    forEachMediumButton([&](ExplorerBarSection* s, int i, qint32 id, QToolButton* button) {
        const bool incomplete = media.contains(id);
        if (button->property(kIncompleteProperty).toBool() == incomplete)
            return;
        button->setProperty(kIncompleteProperty, incomplete);
        showIcon(s, i);
        showToolTip(button, button->property(kOwnTipProperty).toString());
    });
}

bool MediaBar::isMarkedIncomplete(qint32 MediaID) const {
    const QToolButton* button = buttonOf(MediaID);
    return button && button->property(kIncompleteProperty).toBool();
}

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
    for (int b = 0; MediaID > 0 && b < m_bar->sectionCount(); ++b) {
        ExplorerBarSection* s = m_bar->section(b);
        for (int i = 0; isGroup(s) && i < s->itemCount(); ++i)
            if (tagId(s->item(i).tag) == MediaID) {
                s->setExpanded(true);
                return true;
            }
    }
    return false;
}

void MediaBar::onItemClicked(ExplorerBarSection* section, const QString& key) {
    const int index = section->indexOfKey(key);
    if (index < 0)
        return;
    const qint32 id = tagId(section->item(index).tag);
    if (id > 0)
        emit mediumClicked(id);
    else
        emit taskClicked(key);
}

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

QString MediaBar::groupCountText(int items) {
    if (items == 0)
        return QStringLiteral("In this group there is no media archived");
    if (items == 1)
        return QStringLiteral("In this group there is just one media archived");
    return QStringLiteral("In this group there are %1 media archived").arg(items);
}

QString MediaBar::thousands(qint64 value) {
    if (value == 0)
        return QString();
    QLocale locale;
    // The C locale leaves the separators out unless asked.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

QString MediaBar::mediumToolTip(const Media& media) {
    return QStringLiteral("click here to see the %1 file(s) contained in %2 dir(s)")
        .arg(thousands(static_cast<qint64>(media.Statistics.NumberOfFiles)),
             thousands(static_cast<qint64>(media.Statistics.NumberOfDirectories)));
}

} // namespace QuorvaneGui
