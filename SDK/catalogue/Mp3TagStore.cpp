/*
 * Moves MP3 tag and frame-header data between the cMP3Info reader and two tables that differ only
 * in name and key column, picked by Targets. Reading a file goes through tagsOf, which cleans
 * every text with cleanTag. get_MP3Details then stamps the record with whatever key lastIdFile
 * gives at that moment, so it belongs after the file's own row was appended. set_Mp3Tags appends
 * the record through a HotStatements appender kept per target. The two lookups build literal SQL
 * and choose the table by which of their two keys is at least 1.
 */
#include "catalogue/Mp3TagStore.h"

#include "analysis/cMP3Info.h"
#include "catalogue/CatalogueSql.h"

namespace QuorvaneSDK {

using namespace CatalogueSql;

namespace {

// Every statement of the MP3 tag store; the two tables differ only in
// their name and key column.
namespace Sql {

// After the key, set_Mp3Tags fills the columns in exactly this order, twenty values in all; append
// splits this text on ", ", so the separator must stay as it is.
const QString columns = QStringLiteral(
    "Title, Artist, Album, Year, Comment, Genre, MPEGVersion, Layer, BitRate, SampleRate, "
    "Padding, ChannelMode, ModeExtension, Copyright, Original, Emphasis, FrameLength, "
    "TotalFrames, PlayTime");

// Every target other than File maps to the contained table.
QString table(Targets target) {
    return target == Targets::File ? QStringLiteral("Mp3TagsFile")
                                   : QStringLiteral("Mp3TagsFileContained");
}

QString key(Targets target) {
    return target == Targets::File ? QStringLiteral("IDFile") : QStringLiteral("IDFileContained");
}

// The row of one file's tags: its key, then the columns above.
HotStatements::AppendTarget append(Targets target) {
    // The key comes first, matching the first setInt of set_Mp3Tags.
    QStringList names{key(target)};
    for (const QString& column : columns.split(QStringLiteral(", ")))
        names << column;
    return {table(target), QStringLiteral("IDMP3Tag"), names,
            QStringLiteral("QuorvaneSDK.set_Mp3Tags")};
}

// The first row by key order is the first one stored.
QString select(Targets target, qint32 id) {
    // The id is formatted into the text as a number rather than bound.
    return QStringLiteral("select * from ") + table(target) + QStringLiteral(" where ") +
           key(target) + QStringLiteral(" = ") + QString::number(id) +
           QStringLiteral(" ORDER BY IDMP3Tag");
}

QString count(Targets target, qint32 id) {
    return QStringLiteral("select count(IDMP3Tag) as Tot from ") + table(target) +
           QStringLiteral(" where ") + key(target) + QStringLiteral(" = ") + QString::number(id);
}

} // namespace Sql

void fillFromRow(MP3Tags& tags, const Recordset& rs) {
    auto text = [&rs](const char* column, QString& field) {
        const QString name = QLatin1String(column);
        if (!rs.isNull(name))
            field = rs.text(name);
    };
    text("Title", tags.Title);
    text("Artist", tags.Artist);
    text("Album", tags.Album);
    text("Year", tags.Year);
    text("Comment", tags.Comment);
    text("Genre", tags.Genre);
    text("MPEGVersion", tags.MPEGVersion);
    text("Layer", tags.Layer);
    text("BitRate", tags.BitRate);
    text("SampleRate", tags.SampleRate);
    text("ChannelMode", tags.ChannelMode);
    text("ModeExtension", tags.ModeExtension);
    text("Emphasis", tags.Emphasis);
    const auto present = [&rs](const char* column) { return !rs.isNull(QLatin1String(column)); };
    if (present("Padding"))
        tags.Padding = static_cast<qint16>(rs.toLong(QStringLiteral("Padding")));
    if (present("Copyright"))
        tags.Copyright = rs.toBool(QStringLiteral("Copyright"));
    if (present("Original"))
        tags.Original = rs.toBool(QStringLiteral("Original"));
    if (present("FrameLength"))
        tags.FrameLength = static_cast<qint16>(rs.toLong(QStringLiteral("FrameLength")));
    if (present("TotalFrames"))
        tags.TotalFrames = rs.toLong(QStringLiteral("TotalFrames"));
    if (present("PlayTime"))
        tags.PlayTime = static_cast<float>(rs.toDouble(QStringLiteral("PlayTime")));
}

} // namespace

Mp3TagStore::Mp3TagStore(Database& db, std::function<qint32()> lastIdFile)
    : m_db(db), m_lastIdFile(std::move(lastIdFile)) {
}

// Codes 0 and 1 go first so they cannot shield blanks from trimmed(): "Title" followed by a blank
// and two NUL codes becomes "Title". Then "  A  B " trims to "A  B" and loses the pair, giving
// "AB"; three blanks keep one, so "A   B" gives "A B".
QString Mp3TagStore::cleanTag(const QString& text) {
    QString cleaned = text;
    cleaned.remove(QChar(0));
    cleaned.remove(QChar(1));
    cleaned = cleaned.trimmed();
    // Each pair is deleted, not reduced to one blank.
    cleaned.remove(QStringLiteral("  "));
    return cleaned;
}

MP3Tags Mp3TagStore::get_MP3Details(const QString& MP3FileName) {
    cMP3Info reader;
    reader.setFullName(MP3FileName);
    reader.ReadMP3Info();
    MP3Tags tags = tagsOf(reader);
    tags.IDFile = m_lastIdFile();
    return tags;
}

MP3Tags Mp3TagStore::readTags(int fd) {
    cMP3Info reader;
    reader.ReadMP3InfoFromDescriptor(fd);
    return tagsOf(reader);
}

// Only texts are cleaned. Padding arrives as text and goes through toInt, so a non-numeric value
// becomes 0, while the flags and counts are taken as the reader gives them.
MP3Tags Mp3TagStore::tagsOf(const cMP3Info& reader) {
    MP3Tags tags;
    tags.Title = cleanTag(reader.Title());
    tags.Artist = cleanTag(reader.Artist());
    tags.Album = cleanTag(reader.Album());
    tags.Year = cleanTag(reader.Year());
    tags.Comment = cleanTag(reader.Comment());
    tags.Genre = cleanTag(reader.Genre());
    tags.MPEGVersion = cleanTag(reader.MPEGVersion());
    tags.Layer = cleanTag(reader.Layer());
    tags.BitRate = cleanTag(reader.BitRate());
    tags.SampleRate = cleanTag(reader.SampleRate());
    tags.Padding = static_cast<qint16>(reader.Padding().toInt());
    tags.ChannelMode = cleanTag(reader.ChannelMode());
    tags.ModeExtension = cleanTag(reader.ModeExtension());
    tags.Copyright = reader.Copyright();
    tags.Original = reader.Original();
    tags.Emphasis = cleanTag(reader.Emphasis());
    tags.FrameLength = reader.FrameLength();
    tags.TotalFrames = reader.TotalFrames();
    tags.PlayTime = static_cast<float>(reader.PlayTime());
    return tags;
}

// The appender is looked up by the target's number, so the two tables keep separate ones.
void Mp3TagStore::set_Mp3Tags(MP3Tags& NewFileMp3, Targets Target) {
    const MP3Tags& t = NewFileMp3;
    if (t.IDFile < 1)
        return;
    // Appended: a server takes the tags of a group of files in one stream.
    RowAppender& row = m_statements.appender(m_db, static_cast<int>(Target), Sql::append(Target));
    // i is the column position; every setter advances it, so positions follow Sql::columns.
    int i = 0;
    // A text the file did not give stays NULL, as a bound one does.
    const auto text = [&row, &i](const QString& value) {
        // A null QString becomes SQL NULL, while an empty but non-null one is stored as empty
        // text.
        if (value.isNull())
            row.setNull(i++);
        else
            row.setText(i++, value);
    };
    row.setInt(i++, t.IDFile);
    for (const QString* value : {&t.Title, &t.Artist, &t.Album, &t.Year, &t.Comment, &t.Genre,
                                 &t.MPEGVersion, &t.Layer, &t.BitRate, &t.SampleRate})
        text(*value);
    row.setInt(i++, t.Padding);
    text(t.ChannelMode);
    text(t.ModeExtension);
    row.setInt(i++, t.Copyright ? 1 : 0);
    row.setInt(i++, t.Original ? 1 : 0);
    text(t.Emphasis);
    row.setInt(i++, t.FrameLength);
    row.setInt(i++, t.TotalFrames);
    row.setDouble(i++, static_cast<double>(t.PlayTime));
    // A failure is reported by the database layer; nothing else to do.
    row.append();
}

// An IDFile of 1 or more reads Mp3TagsFile. Otherwise an IDFileCompressed of 1 or more reads
// Mp3TagsFileContained, so (0, 42) gives the row with IDFileContained 42 and a record whose IDFile
// is 42. With both keys below 1 the default record comes back; with no matching row, a default
// record carrying only the key.
MP3Tags Mp3TagStore::get_FileMP3Info(qint32 IDFile, qint32 IDFileCompressed) {
    MP3Tags tags;
    Targets target = Targets::File;
    qint32 id = IDFile;
    if (IDFile < 1) {
        if (IDFileCompressed < 1)
            return tags;
        target = Targets::FileContained;
        id = IDFileCompressed;
    }
    tags.IDFile = id;
    const Recordset rs =
        query(m_db, Sql::select(target, id), QStringLiteral("QuorvaneSDK.get_FileMP3Info"));
    if (rs.RecordCount() > 0)
        fillFromRow(tags, rs);
    return tags;
}

// Same choice of table as get_FileMP3Info; false when both keys are below 1 or no row matches.
bool Mp3TagStore::get_FileHasMP3Info(qint32 IDFile, qint32 IDFileCompressed) {
    Targets target = Targets::File;
    qint32 id = IDFile;
    if (IDFile < 1) {
        if (IDFileCompressed < 1)
            return false;
        target = Targets::FileContained;
        id = IDFileCompressed;
    }
    return firstValue(m_db, Sql::count(target, id),
                      QStringLiteral("QuorvaneSDK.get_FileHasMP3Info"), QStringLiteral("Tot")) > 0;
}

} // namespace QuorvaneSDK
