/*
 * Turns SDK records into QJsonObject values keyed by the records' own field names, for the
 * machine-readable output. Each builder reads its record and keeps no state. Every date goes
 * through dateText, so a null date becomes an empty string. Enum codes are written as plain
 * integers. A file's medium is cut down to its id and Label. An archive entry also carries the
 * compressor's name, looked up from its code.
 */
#include "RecordJson.h"

#include "catalogue/Costants.h"

#include <QDateTime>

namespace QuorvaneApp {

using namespace QuorvaneSDK;

QString dateText(const Date& date) {
    // A null date yields an empty string rather than a formatted epoch, so a consumer can test for
    // "" to spot a missing date.
    if (date.isNull())
        return QString();
    // The pattern puts a literal T between date and time and has no zone suffix and no fractional
    // seconds, so the text is local time to the second.
    return date.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QJsonObject mediaJson(const Media& m, bool withStatistics) {
    // Type is cast to qint32, so the JSON holds the enum's integer code, not a name.
    QJsonObject o{{QStringLiteral("id"), m.id},
                  {QStringLiteral("Label"), m.Label},
                  {QStringLiteral("Letter"), m.Letter},
                  {QStringLiteral("SerialNumber"), m.SerialNumber},
                  {QStringLiteral("IsNetworkDrive"), m.IsNetworkDrive},
                  {QStringLiteral("EAN13"), m.EAN13},
                  {QStringLiteral("Space_Capacity"), m.Space_Capacity},
                  {QStringLiteral("Space_Used"), m.Space_Used},
                  {QStringLiteral("Space_Free"), m.Space_Free},
                  {QStringLiteral("Type"), static_cast<qint32>(m.Type)},
                  {QStringLiteral("PartitionType"), m.PartitionType},
                  {QStringLiteral("Description"), m.Description},
                  {QStringLiteral("Group"), m.Group}};
    // Without withStatistics the object has no "Statistics" key at all, rather than an empty
    // object.
    if (withStatistics) {
        const MediaStatistics& s = m.Statistics;
        o.insert(QStringLiteral("Statistics"),
                 QJsonObject{{QStringLiteral("NumberOfFiles"), s.NumberOfFiles},
                             {QStringLiteral("NumberOfDirectories"), s.NumberOfDirectories},
                             {QStringLiteral("FilesSize"), s.FilesSize},
                             {QStringLiteral("FilesSizeAverage"), s.FilesSizeAverage}});
    }
    return o;
}

QJsonObject fileJson(const FileQuorvane& f) {
    // The medium is nested with only its id and Label, not the full mediaJson object, so per-file
    // output stays independent of media statistics.
    return QJsonObject{
        {QStringLiteral("id"), f.id},
        {QStringLiteral("Name"), f.Name},
        {QStringLiteral("FolderName"), f.FolderName},
        {QStringLiteral("Extension"), f.Extension},
        {QStringLiteral("Size"), f.Size},
        {QStringLiteral("DateCreated"), dateText(f.DateCreated)},
        {QStringLiteral("DateLastAccessed"), dateText(f.DateLastAccessed)},
        {QStringLiteral("DateModified"), dateText(f.DateModified)},
        {QStringLiteral("Properties"), f.Properties},
        {QStringLiteral("Description"), f.Description},
        {QStringLiteral("OptionalDescription"), f.OptionalDescription},
        {QStringLiteral("Media"), QJsonObject{{QStringLiteral("id"), f.Media.id},
                                              {QStringLiteral("Label"), f.Media.Label}}}};
}

QJsonObject containedJson(const FileQuorvaneCompressed& e) {
    // The format's name beside its code, as the grids show it.
    const QString format = Costants().lookUp_CompressorType(e.CompressionType);
    // Both forms of the format are written: CompressionType as its integer code and CompressorType
    // as the looked-up name.
    return QJsonObject{{QStringLiteral("id"), e.id},
                       {QStringLiteral("Name"), e.Name},
                       {QStringLiteral("FolderName"), e.FolderName},
                       {QStringLiteral("Extension"), e.Extension},
                       {QStringLiteral("Size"), e.Size},
                       {QStringLiteral("FileCompressedSize"), e.FileCompressedSize},
                       {QStringLiteral("FileCompressionRatio"), e.FileCompressionRatio},
                       {QStringLiteral("DateCreated"), dateText(e.DateCreated)},
                       {QStringLiteral("DateLastAccessed"), dateText(e.DateLastAccessed)},
                       {QStringLiteral("DateModified"), dateText(e.DateModified)},
                       {QStringLiteral("Properties"), e.Properties},
                       {QStringLiteral("Comment"), e.Comment},
                       {QStringLiteral("IDParentFile"), e.IDParentFile},
                       {QStringLiteral("CompressionType"), static_cast<qint32>(e.CompressionType)},
                       {QStringLiteral("CompressorType"), format},
                       {QStringLiteral("OptionalDescription"), e.OptionalDescription}};
}

} // namespace QuorvaneApp
