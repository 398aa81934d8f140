#pragma once
// Media of the catalogue (table Media): register or update, look up, list,
// statistics and deletion. Operations without handling of their own throw
// CatalogueError when their query fails (after the database layer reported
// it); the statistics return 0 for a failed figure.

#include "catalogue/MediaList.h"
#include "foundation/Records.h"

#include <QStringList>
#include <optional>

namespace QuorvaneSDK {

class Database;

class MediaStore {
public:
    // Every statement goes to db, which outlives the store.
    explicit MediaStore(Database& db);

    static QString notGroupedText() { return QStringLiteral("**not yet grouped**"); }
    static QString noSerialNumber() { return QStringLiteral("[noserialnumber]"); }

    bool set_Media(Media& MediaToUpdate);
    bool exists_Media(const Media& NewMedia);
    Media get_Media(const QString& SerialNumber, const QString& Label, qint32 id,
                    bool getStatistics);
    Media get_MediaByID(qint32 IDMedia, bool getStatistics);
    MediaList get_Medias(bool getStatistics);
    QStringList get_MediaGroups();
    qint32 get_MediasLabel(QStringList& MediaLabels);
    FormattedSize get_QuorvaneTotalCapacity();
    void delete_Media(qint32 IDMedia);
    // The one medium holding this 13-digit code; 0 when none or several.
    qint32 mediumIdWithCode(const QString& ean13);
    void delete_MediaFiles(const QString& MediaSerialNumber);

    MediaStatistics get_MediaStatistics(qint32 IDMedia);
    double get_MediaFilesCount(qint32 IDMedia);
    double get_MediaFilesSize_MByte(qint32 IDMedia);
    double get_MediaFilesAverage(qint32 IDMedia);

    // The label or the group of one medium, changed by its key: saving the
    // whole record finds the medium by serial number or, without one, by
    // the new label, and could add a second medium instead. The text passes
    // CleanSqlText. False when the statement failed (reported).
    bool rename_Media(qint32 IDMedia, const QString& NewLabel);
    bool set_MediaGroup(qint32 IDMedia, const QString& NewGroup);

private:
    std::optional<double> filesSizeMByte(qint32 IDMedia);

    Database& m_db;
};

} // namespace QuorvaneSDK
