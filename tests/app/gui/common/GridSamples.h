/*
 * Builds small sample records for the grid tests: one medium, files that all sit on that medium,
 * archive entries whose parent is a file with id 90, and six files of varied sizes and dates.
 * namesShown reads the first column of any model's top-level rows, so a proxy model gives them in
 * the order a view would show.
 */
#pragma once
// Small records for the grid tests.

#include "foundation/Records.h"

#include <QAbstractItemModel>
#include <QList>
#include <QStringList>

namespace GridSamples {

// Every sample file and entry shares this medium, with id 3. Its description holds a CRLF line
// break.
inline QuorvaneSDK::Media medium(const QString& label = QStringLiteral("Holidays 2009")) {
    QuorvaneSDK::Media m;
    m.id = 3;
    m.Label = label;
    m.Group = QStringLiteral("Pictures");
    m.Description = QStringLiteral("first line\r\nsecond line");
    m.Type = QuorvaneSDK::MediaType::CDRom;
    m.Space_Capacity = 700000000;
    return m;
}

// The extension is the text after the last dot, so "beach.jpg" gives "jpg" and a name with no dot
// gives the whole name. Both dates are set to the modified date.
inline QuorvaneSDK::FileQuorvane file(qint32 id, const QString& name, double size = 0,
                                      QuorvaneSDK::Date modified = {}) {
    QuorvaneSDK::FileQuorvane f;
    f.id = id;
    f.Name = name;
    f.Extension = name.section(u'.', -1);
    f.FolderName = QStringLiteral("\\Holidays 2009\\photos");
    f.Size = size;
    f.DateModified = modified;
    f.DateCreated = modified;
    f.Properties = QStringLiteral("A");
    f.Media = medium();
    return f;
}

// The compressed size is half the size, matching the ratio of 50, and IDParentFile repeats the
// parent file's id 90.
inline QuorvaneSDK::FileQuorvaneCompressed entry(qint32 id, const QString& name, double size = 0) {
    QuorvaneSDK::FileQuorvaneCompressed c;
    c.id = id;
    c.Name = name;
    c.Extension = name.section(u'.', -1);
    c.Size = size;
    c.FileCompressedSize = size / 2;
    c.FileCompressionRatio = 50;
    c.CompressionType = QuorvaneSDK::CompressorType::RAR;
    c.ParentFile = file(90, QStringLiteral("archive.rar"), 5000);
    c.IDParentFile = 90;
    c.Media = medium();
    c.Comment = QStringLiteral("a\nb");
    return c;
}

// A few files of different sizes and dates, for pictures and sorting.
inline QList<QuorvaneSDK::FileQuorvane> someFiles() {
    using QuorvaneSDK::Date;
    // Sorted by size ascending, the order is notes.txt (9), readme.txt (10), route.gpx (100),
    // Mountains.jpg, beach.jpg and video.avi. The grid tests rely on ids 3 and 6 being the first
    // two.
    return {file(1, QStringLiteral("beach.jpg"), 2345678, Date::fromParts(2009, 8, 14, 10, 5)),
            file(2, QStringLiteral("Mountains.jpg"), 1048576, Date::fromParts(2009, 8, 2, 9, 0)),
            file(3, QStringLiteral("notes.txt"), 9, Date::fromParts(2010, 1, 17, 13, 5, 9)),
            file(4, QStringLiteral("route.gpx"), 100, Date::fromParts(2008, 12, 31)),
            file(5, QStringLiteral("video.avi"), 734003200, Date::fromParts(2009, 8, 20, 18, 30)),
            file(6, QStringLiteral("readme.txt"), 10, Date::fromParts(2009, 8, 1))};
}

// The first column's text of each row, in the order a view shows them.
inline QStringList namesShown(const QAbstractItemModel& rows) {
    QStringList names;
    for (int row = 0; row < rows.rowCount(); ++row)
        names << rows.index(row, 0).data().toString();
    return names;
}

} // namespace GridSamples
