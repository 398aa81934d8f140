/*
 * Keeps the media list as rows built from one background read and then patched in place. reload
 * posts read to the catalogue worker, and its result reaches take, which resets every row and
 * reapplies the connection and incomplete marks kept across loads. addMedium, removeMedium,
 * setLabel, setConnected and setIncomplete each edit single rows, with the matching insert, remove
 * or dataChanged notifications. Tooltip counts are fetched lazily per medium by countFiles; the
 * row's counted flag stops a second request until the first one fails or forgetCounts clears the
 * flag.
 */
#include "common/MediaListModel.h"

#include "common/Icons.h"

#include "CatalogueWorker.h"
#include "catalogue/Main.h"
#include "catalogue/MediumIdentityStore.h"
#include "catalogue/MediumScanStore.h"

#include <QLocale>
#include <algorithm>

namespace QuorvaneGui {

using QuorvaneSDK::Media;

namespace {

// Every reload posts under this kind, which is distinct from the "mediumCounts:<id>" kinds that
// countFiles uses.
const QString kLoadKind = QStringLiteral("mediaList");

// Group names match regardless of letter case, so "Music" and "music" count as one group.
bool sameGroup(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

MediaListModel::MediaListModel(QuorvaneApp::CatalogueWorker& worker, QObject* parent)
    : QAbstractListModel(parent), m_worker(worker) {
}

MediaListModel::Content MediaListModel::read(QuorvaneSDK::Main& main) {
    Content c;
    c.groups = main.get_MediaGroups();
    // Without statistics: counting every medium's files would keep a large
    // catalogue's list from showing for seconds. A tooltip counts its
    // medium's files when it is asked for (countFiles).
    c.media = main.get_Medias(false).items();
    // The stable sort orders groups without regard to case but keeps the catalogue's order inside
    // each group: media B1, a1, B2 become a1, B1, B2.
    std::stable_sort(c.media.begin(), c.media.end(), [](const Media& a, const Media& b) {
        return a.Group.compare(b.Group, Qt::CaseInsensitive) < 0;
    });
    c.locations = QuorvaneSDK::MediumIdentityStore(main.database()).locations();
    c.incomplete = QuorvaneSDK::MediumScanStore(main.database()).incompleteMedia();
    return c;
}

void MediaListModel::reload() {
    // Loading is set before the job is posted, and the rows stay untouched until the result
    // arrives.
    setState(State::Loading);
    m_worker.post(
        kLoadKind, [](QuorvaneApp::JobContext& job) { return read(job.main()); }, this,
        [this](const QuorvaneApp::JobResult<Content>& r) {
            // A stopped job returns without touching either the rows or the state.
            if (r.stopped)
                return;
            if (r.failed()) {
                // The rows read before stay; the views say the list could not be read.
                setState(State::Failed, r.error);
                return;
            }
            take(r.value);
        });
}

void MediaListModel::take(Content content) {
    // Each row is rebuilt, so views must read everything again after the reset.
    beginResetModel();
    m_groups = std::move(content.groups);
    m_locations = std::move(content.locations);
    // An absent incomplete set leaves the previous one in place, so a read that fails does not
    // clear the marks.
    if (content.incomplete)
        m_incomplete = *content.incomplete;
    m_rows.clear();
    m_rows.reserve(content.media.size());
    for (const Media& media : content.media) {
        Row row;
        row.media = media;
        // Connection and incomplete marks come from the sets kept across loads rather than from
        // the read, and counted starts false, so tooltip counts are read again.
        row.connection = m_connected.value(media.id);
        row.incomplete = m_incomplete.contains(media.id);
        m_rows.append(row);
    }
    endResetModel();
    // The flag is set before setState emits, so a stateChanged handler already sees hasLoaded as
    // true.
    m_loaded = true;
    setState(State::Ready);
    emit loaded();
}

void MediaListModel::setState(State state, const QString& error) {
    // Emits only on a real change; Failed with a different error message still counts as one.
    if (m_state == state && m_error == error)
        return;
    m_state = state;
    m_error = error;
    emit stateChanged();
}

int MediaListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so any valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MediaListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return row.media.Label;
    case Qt::DecorationRole:
        return mediaTypeIcon(row.media.Type);
    // For an incomplete, connected medium the tooltip has three lines: the incomplete notice, the
    // counts and the mount line.
    case Qt::ToolTipRole: {
        QStringList lines;
        if (row.incomplete)
            lines << kIncompleteTip;
        lines << countsText(row.media);
        const QString connected = connectedText(row.connection.mountPoint, row.connection.folder);
        if (!connected.isEmpty())
            lines << connected;
        return lines.join(QLatin1Char('\n'));
    }
    case IdRole:
        return row.media.id;
    case GroupRole:
        return row.media.Group;
    case TypeRole:
        return int(row.media.Type);
    case CountedRole:
        return row.counted;
    case MountPointRole:
        return row.connection.mountPoint;
    case MediumFolderRole:
        return row.connection.folder;
    case IncompleteRole:
        return row.incomplete;
    case CountsToolTipRole:
        return countsText(row.media);
    default:
        return {};
    }
}

int MediaListModel::rowOf(qint32 mediaId) const {
    // Ids of zero or below never match and give -1.
    for (int r = 0; mediaId > 0 && r < m_rows.size(); ++r)
        if (m_rows.at(r).media.id == mediaId)
            return r;
    return -1;
}

qint32 MediaListModel::idAt(int row) const {
    // Returns 0 for a row outside the list.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).media.id : 0;
}

QList<qint32> MediaListModel::ids() const {
    QList<qint32> ids;
    ids.reserve(m_rows.size());
    for (const Row& row : m_rows)
        ids.append(row.media.id);
    return ids;
}

// With row groups A, A, C: group B gives 2 (before C), "a" gives 2 (after the last A), and D gives
// 3 (the end).
int MediaListModel::insertionRow(const QString& group) const {
    // After the last medium of its group, else before the first group
    // whose name comes after it.
    int r = int(m_rows.size());
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        const QString& g = m_rows.at(i).media.Group;
        if (sameGroup(g, group))
            return i + 1;
        if (g.compare(group, Qt::CaseInsensitive) > 0)
            r = i;
    }
    return r;
}

void MediaListModel::addMedium(const Media& media) {
    // Non-positive ids and ids already listed are ignored, so adding the same medium twice leaves
    // one row.
    if (media.id <= 0 || rowOf(media.id) >= 0)
        return;
    if (!m_groups.contains(media.Group, Qt::CaseInsensitive))
        m_groups.append(media.Group);
    // The position is found before beginInsertRows, because views must be told the exact row that
    // is coming.
    const int at = insertionRow(media.Group);
    Row row;
    row.media = media;
    row.connection = m_connected.value(media.id);
    row.incomplete = m_incomplete.contains(media.id);
    beginInsertRows(QModelIndex(), at, at);
    m_rows.insert(at, row);
    endInsertRows();
}

void MediaListModel::removeMedium(qint32 mediaId) {
    const int r = rowOf(mediaId);
    if (r < 0)
        return;
    // The medium's group stays in groups() even when this was its last row.
    beginRemoveRows(QModelIndex(), r, r);
    m_rows.removeAt(r);
    endRemoveRows();
}

void MediaListModel::changed(int row) {
    emit dataChanged(index(row), index(row));
}

void MediaListModel::setLabel(qint32 mediaId, const QString& label) {
    const int r = rowOf(mediaId);
    if (r < 0 || m_rows.at(r).media.Label == label)
        return;
    m_rows[r].media.Label = label;
    changed(r);
}

void MediaListModel::setConnected(const QHash<qint32, Connection>& connected) {
    // The whole map is stored so that rows added or loaded later pick up their connection; only
    // rows whose mount point or folder changed emit dataChanged.
    m_connected = connected;
    for (int r = 0; r < m_rows.size(); ++r) {
        Row& row = m_rows[r];
        const Connection now = connected.value(row.media.id);
        if (row.connection.mountPoint == now.mountPoint && row.connection.folder == now.folder)
            continue;
        row.connection = now;
        changed(r);
    }
}

void MediaListModel::setIncomplete(const QSet<qint32>& media) {
    // Stored for later loads and additions; only rows whose mark flips are reported.
    m_incomplete = media;
    for (int r = 0; r < m_rows.size(); ++r) {
        Row& row = m_rows[r];
        const bool incomplete = media.contains(row.media.id);
        if (row.incomplete == incomplete)
            continue;
        row.incomplete = incomplete;
        changed(r);
    }
}

void MediaListModel::countFiles(qint32 mediaId) {
    const int r = rowOf(mediaId);
    // counted already being true means the counts are read or being read, so each medium has at
    // most one request at a time.
    if (r < 0 || m_rows.at(r).counted)
        return;
    // Set before posting, so repeated hovers while the job runs post nothing more.
    m_rows[r].counted = true;
    // One kind per medium: pointing at another item does not drop this read.
    m_worker.post(
        QStringLiteral("mediumCounts:%1").arg(mediaId),
        [mediaId](QuorvaneApp::JobContext& job) {
            // The last argument is true here, whereas read passes false to get the list without
            // statistics.
            return job.main().get_Media(QString(), QString(), mediaId, true);
        },
        this,
        [this, mediaId](const QuorvaneApp::JobResult<Media>& r) {
            // The row is looked up again by id because rows may have been added, removed or reset
            // while the job ran; a medium that is gone meanwhile is ignored.
            const int row = rowOf(mediaId);
            if (row < 0)
                return;
            // A result that names another medium is treated like a failure.
            if (r.failed() || r.stopped || r.value.id != mediaId) {
                // Asked again the next time the pointer rests on it.
                m_rows[row].counted = false;
                return;
            }
            // Only Statistics is copied, so a label changed meanwhile is kept.
            m_rows[row].media.Statistics = r.value.Statistics;
            changed(row);
        });
}

void MediaListModel::forgetCounts(qint32 mediaId) {
    // Only clears the flag; the old counts stay shown until the next countFiles replaces them.
    if (const int r = rowOf(mediaId); r >= 0)
        m_rows[r].counted = false;
}

QString MediaListModel::thousands(qint64 value) {
    // Zero gives an empty string, so a medium with no counted files reads "the  file(s) contained
    // in  dir(s)".
    if (value == 0)
        return QString();
    QLocale locale;
    // The C locale leaves the separators out unless asked.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    // 1234567 becomes "1,234,567" in an English locale.
    return locale.toString(value);
}

QString MediaListModel::countsText(const Media& media) {
    return QStringLiteral("click here to see the %1 file(s) contained in %2 dir(s)")
        .arg(thousands(static_cast<qint64>(media.Statistics.NumberOfFiles)),
             thousands(static_cast<qint64>(media.Statistics.NumberOfDirectories)));
}

QString MediaListModel::connectedText(const QString& mountPoint, const QString& folder) {
    // An empty mount point means not connected, so data() leaves this line out of the tooltip.
    if (mountPoint.isEmpty())
        return QString();
    QString text = QStringLiteral("Connected, mounted at %1").arg(mountPoint);
    // Mount "/media/usb" with folder "/media/usb/disk1" gives "Connected, mounted at /media/usb
    // (the medium is /media/usb/disk1)".
    if (!folder.isEmpty() && folder != mountPoint)
        text += QStringLiteral(" (the medium is %1)").arg(folder);
    return text;
}

} // namespace QuorvaneGui
