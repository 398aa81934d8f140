/*
 * Builds the SQL for the Media table, runs it on the shared Database and turns the rows into Media
 * records, lists and labels. Saving first asks exists_Media whether to insert or update. That
 * check matches on the serial number, or on the label for media carrying the no-serial sentinel.
 * Lookups by serial or label resolve to a key, then read the full row again by that key.
 * Statistics come from the kept totals when they are stored, otherwise they are counted from
 * Files, and each figure falls back to 0 on a failed or empty query.
 */
#include "catalogue/MediaStore.h"

#include "catalogue/CatalogueSql.h"
#include "catalogue/Formatting.h"
#include "catalogue/KeptTotals.h"
#include "engine/PreparedStatement.h"
#include "foundation/Helpers.h"

#include <cmath>

namespace QuorvaneSDK {

using namespace CatalogueSql;

namespace {

// Every statement of the media store. Sizes are whole byte counts: a
// fraction would not fit the 64-bit integer columns.
namespace Sql {

QString size(double bytes) {
    // Non-finite sizes (NaN, infinity) are stored as 0, and the others are rounded to the nearest
    // whole byte, so 1234.6 becomes 1235.
    return quotedNumber(std::isfinite(bytes) ? std::round(bytes) : 0.0);
}

// Values are spliced into the text through quoted, boolean and size rather than bound. The eleven
// columns and the eleven values must stay in the same order, and the type enum is written as its
// integer.
QString insertMedia(const Media& m, SqlSyntax dialect) {
    return QStringLiteral("INSERT INTO Media(MediaName, MediaSerialNumber, MediaisNetwork, "
                          "MediaEan13, MediaSize, MediaUsedSpace, MediaFreeSpace, "
                          "MediaType,MediaPartitionType, MediaDescription, MediaGroup)VALUES (") +
           quoted(m.Label) + QLatin1Char(',') + quoted(m.SerialNumber) + QLatin1Char(',') +
           boolean(m.IsNetworkDrive, dialect) + QLatin1Char(',') + quoted(m.EAN13) +
           QLatin1Char(',') + size(m.Space_Capacity) + QLatin1Char(',') + size(m.Space_Used) +
           QLatin1Char(',') + size(m.Space_Free) + QLatin1Char(',') +
           QString::number(static_cast<qint32>(m.Type)) + QLatin1Char(',') +
           quoted(m.PartitionType) + QLatin1Char(',') + quoted(m.Description) + QLatin1Char(',') +
           quoted(m.Group) + QLatin1Char(')');
}

// Sets the same columns as the insert on the row whose key is m.id, so the record must carry the
// existing row's key for the update to reach it.
QString updateMedia(const Media& m, SqlSyntax dialect) {
    return QStringLiteral("Update Media SET MediaName = ") + quoted(m.Label) +
           QStringLiteral(",MediaSerialNumber = ") + quoted(m.SerialNumber) +
           QStringLiteral(",MediaisNetwork = ") + boolean(m.IsNetworkDrive, dialect) +
           QStringLiteral(",MediaEan13 = ") + quoted(m.EAN13) + QStringLiteral(",MediaSize = ") +
           size(m.Space_Capacity) + QStringLiteral(",MediaUsedSpace = ") + size(m.Space_Used) +
           QStringLiteral(",MediaFreeSpace = ") + size(m.Space_Free) +
           QStringLiteral(",MediaType = ") + QString::number(static_cast<qint32>(m.Type)) +
           QStringLiteral(",MediaPartitionType = ") + quoted(m.PartitionType) +
           QStringLiteral(",MediaDescription = ") + quoted(m.Description) +
           QStringLiteral(",MediaGroup = ") + quoted(m.Group) + QStringLiteral("WHERE IDMedia = ") +
           QString::number(m.id);
}

QString idBySerial(const QString& serial) {
    return QStringLiteral("select IDMedia from Media WHERE MediaSerialNumber = ") + quoted(serial);
}

QString idByName(const QString& label) {
    return QStringLiteral("select IDMedia from Media WHERE MediaName = ") + quoted(label);
}

// Can match several rows, and mediumIdWithCode treats that case as no match.
QString idByCode(const QString& ean13) {
    return QStringLiteral("select IDMedia from Media WHERE MediaEan13 = ") + quoted(ean13);
}

QString mediaById(qint32 id) {
    return QStringLiteral("select * from Media WHERE IDMedia = ") + QString::number(id);
}

// One query for the whole list (the key breaks ties between equal names).
QString allMedia() {
    return QStringLiteral("SELECT * From Media ORDER BY MediaName, IDMedia");
}

// Blank and whitespace-only groups are left out, so media shown with the not-grouped placeholder
// add no group of their own.
QString groups() {
    return QStringLiteral(
        "SELECT DISTINCT MediaGroup FROM Media WHERE trim(MediaGroup) <> '' ORDER BY MediaGroup");
}

// DISTINCT collapses media that share a label, so get_MediasLabel can return fewer labels than
// there are media.
QString labels() {
    return QStringLiteral("select Distinct MediaName from Media order by MediaName");
}

// Counting FileSize skips rows whose size is NULL.
QString filesCount(qint32 id) {
    return QStringLiteral("SELECT Count(FileSize) AS Tot FROM Files WHERE IDMedia = ") +
           QString::number(id);
}

// Units of 1,024,000 bytes; floating division, so small files still count.
QString filesSizeMByte(qint32 id) {
    const QString sum = QStringLiteral("SELECT Sum(FileSize)/1024000.0 AS Tot FROM Files");
    // An id of 0 or less drops the WHERE clause and sums the whole catalogue, which
    // get_QuorvaneTotalCapacity relies on with -1. A medium holding 2,048,000 bytes gives 2.0.
    return id > 0 ? sum + QStringLiteral(" WHERE IDMedia = ") + QString::number(id) : sum;
}

// Dividing by 1024.0 forces floating division before averaging, and multiplying back returns
// bytes: sizes 100 and 201 give 150.5.
QString filesAverage(qint32 id) {
    return QStringLiteral("SELECT Avg(FileSize/1024.0)*1024 AS Tot FROM Files WHERE IDMedia = ") +
           QString::number(id);
}

// The inner DISTINCT reduces all the files of a folder to one name, so the outer count is the
// number of distinct folder names the medium has rows for.
QString folderCount(qint32 id) {
    return QStringLiteral("select count (FolderName) as Conto FROM (SELECT DISTINCT FolderName "
                          "FROM Files WHERE IDMedia = ") +
           QString::number(id) + QStringLiteral(") as tmp");
}

QString deleteMedia(qint32 id) {
    return QStringLiteral("delete from Media where IDMedia = ") + QString::number(id);
}

// Removes only the file rows, and the Media row stays.
QString deleteMediaFiles(qint32 id) {
    return QStringLiteral("delete from Files where IDMedia = ") + QString::number(id);
}

} // namespace Sql

// A figure of the statistics: 0 when the query fails (already reported)
// or gives no row or NULL.
double figure(Database& db, const QString& sql, const QString& routine, const QString& column) {
    // A failed query gives no recordset, while an empty result gives one with no rows, and both
    // end in 0.
    const std::optional<Recordset> rs = db.get_Recordset(sql, routine);
    if (!rs || rs->RecordCount() == 0 || rs->isNull(column))
        return 0;
    // Reads the first row only, since each statistic query returns a single aggregate row.
    return rs->toDouble(column);
}

// Copies the row at the recordset's current position, so callers step with MoveNext and call this
// once per row.
Media mediaFromRow(const Recordset& rs) {
    Media m;
    m.id = rs.toLong(QStringLiteral("IDMedia"));
    m.Label = rs.text(QStringLiteral("MediaName"));
    m.SerialNumber = rs.text(QStringLiteral("MediaSerialNumber"));
    m.IsNetworkDrive = rs.toBool(QStringLiteral("MediaisNetwork"));
    m.EAN13 = rs.text(QStringLiteral("MediaEan13"));
    m.Space_Capacity = rs.toDouble(QStringLiteral("MediaSize"));
    m.Space_Used = rs.toDouble(QStringLiteral("MediaUsedSpace"));
    m.Space_Free = rs.toDouble(QStringLiteral("MediaFreeSpace"));
    // The stored integer is cast straight back to MediaType, so it must hold a value the enum
    // defines.
    m.Type = static_cast<MediaType>(rs.toLong(QStringLiteral("MediaType")));
    m.PartitionType = rs.text(QStringLiteral("MediaPartitionType"));
    m.Description = rs.text(QStringLiteral("MediaDescription"));
    m.Group = rs.text(QStringLiteral("MediaGroup"));
    // A blank group reads as the notGroupedText placeholder, so callers never see an empty group.
    if (m.Group.trimmed().isEmpty())
        m.Group = MediaStore::notGroupedText();
    return m;
}

} // namespace

MediaStore::MediaStore(Database& db) : m_db(db) {
}

bool MediaStore::set_Media(Media& MediaToUpdate) {
    // Returns false before any query when the serial number is empty or only whitespace.
    if (MediaToUpdate.SerialNumber.trimmed().isEmpty())
        return false;
    // A medium that already exists is updated through its id field, and any other is inserted.
    const QString sql = exists_Media(MediaToUpdate)
                            ? Sql::updateMedia(MediaToUpdate, dialect(m_db))
                            : Sql::insertMedia(MediaToUpdate, dialect(m_db));
    // True only when the statement reports error number 0.
    return m_db.execute_Sql(sql, QStringLiteral("QuorvaneSDK.Main.set_Media"), true, 60).Number ==
           0;
}

bool MediaStore::exists_Media(const Media& NewMedia) {
    // Every medium without a serial shares the sentinel, so such media are told apart by label
    // instead.
    const QString sql = NewMedia.SerialNumber != noSerialNumber()
                            ? Sql::idBySerial(NewMedia.SerialNumber)
                            : Sql::idByName(NewMedia.Label);
    // Any number of matching rows counts as existing.
    return query(m_db, sql, QStringLiteral("QuorvaneSDK.exists_Media")).RecordCount() > 0;
}

Media MediaStore::get_Media(const QString& SerialNumber, const QString& Label, qint32 id,
                            bool getStatistics) {
    // A positive id is used as given. Otherwise a non-blank label is looked up, and failing that
    // the serial number.
    if (id < 1) {
        const QString sql =
            Label.trimmed().isEmpty() ? Sql::idBySerial(SerialNumber) : Sql::idByName(Label);
        const Recordset rs = query(m_db, sql, QStringLiteral("QuorvaneSDK.get_Media"));
        // When nothing matches, id keeps the value passed in and goes to get_MediaByID unchanged.
        if (rs.RecordCount() > 0)
            id = rs.toLong(QStringLiteral("IDMedia"));
    }
    return get_MediaByID(id, getStatistics);
}

Media MediaStore::get_MediaByID(qint32 IDMedia, bool getStatistics) {
    const Recordset rs =
        query(m_db, Sql::mediaById(IDMedia), QStringLiteral("QuorvaneSDK.get_MediaByID"));
    // An unknown key gives a default-constructed Media, not an error.
    if (rs.RecordCount() == 0)
        return Media{};
    Media m = mediaFromRow(rs);
    // The statistics queries run only on request.
    if (getStatistics)
        m.Statistics = get_MediaStatistics(IDMedia);
    return m;
}

MediaList MediaStore::get_Medias(bool getStatistics) {
    Recordset rs = query(m_db, Sql::allMedia(), QStringLiteral("QuorvaneSDK.get_Medias"));
    // The kept totals of every medium in one read.
    std::optional<QMap<qint32, KeptTotal>> kept;
    // One read of all kept totals replaces a lookup per medium. Media missing from that map, or
    // every medium when the read gives nothing, fall back to get_MediaStatistics one at a time.
    if (getStatistics)
        kept = KeptTotals(m_db).all(true);
    MediaList list;
    // Rows arrive ordered by name, then key, and the list keeps that order.
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        Media m = mediaFromRow(rs);
        if (getStatistics)
            m.Statistics = kept && kept->contains(m.id) ? kept->value(m.id).statistics()
                                                        : get_MediaStatistics(m.id);
        list.append(m);
    }
    return list;
}

QStringList MediaStore::get_MediaGroups() {
    Recordset rs = query(m_db, Sql::groups(), QStringLiteral("QuorvaneSDK.get_MediaGroups"));
    QStringList groups;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        groups.append(rs.text(QStringLiteral("MediaGroup")));
    return groups;
}

// Fills MediaLabels with the distinct labels in name order and returns how many there are.
qint32 MediaStore::get_MediasLabel(QStringList& MediaLabels) {
    Recordset rs = query(m_db, Sql::labels(), QStringLiteral("QuorvaneSDK.get_MediasLabel"));
    // With no rows the list is returned as the caller passed it, not cleared.
    if (rs.RecordCount() == 0)
        return 0;
    MediaLabels.clear();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        MediaLabels.append(rs.text(QStringLiteral("MediaName")));
    return static_cast<qint32>(rs.RecordCount());
}

// Uses the kept byte total of the catalogue when one exists, otherwise sums every row of Files.
FormattedSize MediaStore::get_QuorvaneTotalCapacity() {
    if (const std::optional<qint64> bytes = KeptTotals(m_db).catalogueBytes())
        return Formatting::FormatSize(static_cast<double>(*bytes), false);
    // A failed total shows as -1 rather than as an empty catalogue.
    const std::optional<double> total = filesSizeMByte(-1);
    if (!total)
        return Formatting::FormatSize(-1, true);
    // The sum is in units of 1,024,000 bytes, and 1000 × 1024 turns it back into bytes: 3.5
    // becomes 3,584,000.
    return Formatting::FormatSize(*total * 1000 * 1024, false);
}

void MediaStore::delete_Media(qint32 IDMedia) {
    // The schema's cascades remove the medium's files and everything on them.
    m_db.execute_Sql(Sql::deleteMedia(IDMedia), QStringLiteral("QuorvaneSDK.delete_Media"), true,
                     60);
}

void MediaStore::delete_MediaFiles(const QString& MediaSerialNumber) {
    // Looks the medium up by serial only (empty label, key 0), then deletes the file rows with the
    // key found.
    const Media m = get_Media(MediaSerialNumber, QString(), 0, false);
    m_db.execute_Sql(Sql::deleteMediaFiles(m.id), QStringLiteral("QuorvaneSDK.delete_MediaFiles"),
                     true, 60);
}

MediaStatistics MediaStore::get_MediaStatistics(qint32 IDMedia) {
    // Stored kept totals answer all four figures at once.
    if (const std::optional<KeptTotal> kept = KeptTotals(m_db).ofMedium(IDMedia, true))
        return kept->statistics();
    // A medium without kept totals (none stored yet) is counted.
    MediaStatistics s;
    // Each of these three helpers checks the kept totals again before counting.
    s.NumberOfFiles = get_MediaFilesCount(IDMedia);
    s.FilesSize = get_MediaFilesSize_MByte(IDMedia);
    s.FilesSizeAverage = get_MediaFilesAverage(IDMedia);
    // The folder count has no kept-total shortcut of its own here and is counted from Files.
    s.NumberOfDirectories =
        figure(m_db, Sql::folderCount(IDMedia), QStringLiteral("QuorvaneSDK.get_MediaStatistics"),
               QStringLiteral("Conto"));
    return s;
}

double MediaStore::get_MediaFilesCount(qint32 IDMedia) {
    if (const std::optional<KeptTotal> kept = KeptTotals(m_db).ofMedium(IDMedia, true))
        return kept->statistics().NumberOfFiles;
    // 0 when the count fails.
    return figure(m_db, Sql::filesCount(IDMedia), QStringLiteral("QuorvaneSDK.get_MediaFilesCount"),
                  QStringLiteral("Tot"));
}

double MediaStore::get_MediaFilesSize_MByte(qint32 IDMedia) {
    if (const std::optional<KeptTotal> kept = KeptTotals(m_db).ofMedium(IDMedia, true))
        return kept->statistics().FilesSize;
    // A failed sum reads as 0 here, whereas get_QuorvaneTotalCapacity tells failure apart.
    return filesSizeMByte(IDMedia).value_or(0);
}

double MediaStore::get_MediaFilesAverage(qint32 IDMedia) {
    if (const std::optional<KeptTotal> kept = KeptTotals(m_db).ofMedium(IDMedia, true))
        return kept->statistics().FilesSizeAverage;
    return figure(m_db, Sql::filesAverage(IDMedia),
                  QStringLiteral("QuorvaneSDK.get_MediaFilesAverage"), QStringLiteral("Tot"));
}

// Has three outcomes: nullopt when the query failed, 0.0 when no files match (SUM yields NULL),
// otherwise the sum in units of 1,024,000 bytes.
std::optional<double> MediaStore::filesSizeMByte(qint32 IDMedia) {
    const std::optional<Recordset> rs = m_db.get_Recordset(
        Sql::filesSizeMByte(IDMedia), QStringLiteral("QuorvaneSDK.get_MediaFilesSize_MByte"));
    if (!rs)
        return std::nullopt;
    if (rs->RecordCount() == 0 || rs->isNull(QStringLiteral("Tot")))
        return 0.0;
    return rs->toDouble(QStringLiteral("Tot"));
}

qint32 MediaStore::mediumIdWithCode(const QString& ean13) {
    // A blank code returns 0 without a query, so media with empty EAN fields never match.
    if (ean13.trimmed().isEmpty())
        return 0;
    const std::optional<Recordset> rs =
        m_db.get_Recordset(Sql::idByCode(ean13), QStringLiteral("QuorvaneSDK.mediumIdWithCode"));
    // Exactly one match is required, so a code shared by two media counts as no match.
    if (!rs || rs->RecordCount() != 1)
        return 0;
    return rs->toLong(QStringLiteral("IDMedia"));
}

namespace {

// One text column of one medium, by key, the value bound.
bool updateMediaColumn(Database& database, qint32 id, const QString& column, const QString& value,
                       const QString& routine) {
    // Only the column name is spliced into the text, and callers pass fixed names. The value and
    // the key are bound as parameters.
    PreparedStatement update = database.prepare(
        QStringLiteral("UPDATE Media SET %1 = ? WHERE IDMedia = ?").arg(column), routine);
    update.bind(0, CleanSqlText(value));
    update.bind(1, QVariant(id));
    return update.exec().Number == 0;
}

} // namespace

// Changes only MediaName of the row with this key.
bool MediaStore::rename_Media(qint32 IDMedia, const QString& NewLabel) {
    return updateMediaColumn(m_db, IDMedia, QStringLiteral("MediaName"), NewLabel,
                             QStringLiteral("QuorvaneSDK.rename_Media"));
}

// Changes only MediaGroup of the row with this key.
bool MediaStore::set_MediaGroup(qint32 IDMedia, const QString& NewGroup) {
    return updateMediaColumn(m_db, IDMedia, QStringLiteral("MediaGroup"), NewGroup,
                             QStringLiteral("QuorvaneSDK.set_MediaGroup"));
}

} // namespace QuorvaneSDK
