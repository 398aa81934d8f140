#pragma once
// A catalogued file as the duplicate, unique, compare and verify queries
// see it: where it is, its size and modification time, and its content
// checksum when one was read ("" otherwise).

#include "foundation/OleDate.h"

#include <QList>
#include <QString>

#include <cmath>

namespace QuorvaneSDK {

// A date as whole seconds: dates read back from either engine and dates
// made from a file's time compare equal when they name the same second.
inline qint64 wholeSeconds(const Date& date) {
    return std::llround(date.toDouble() * 86400.0);
}

struct CopyRow {
    qint32 IDFile = 0;
    qint32 IDMedia = 0;
    QString FolderName;
    QString FileName;
    qint64 Size = 0;
    Date Modified;
    QString Checksum;

    bool hasChecksum() const { return !Checksum.isEmpty(); }
};

enum class DuplicateConfidence {
    SameContent,         // equal checksums
    SameNameSizeAndDate, // equal name, size and modification time
    SameNameAndSize,     // equal name and size, other modification times
};

// "same content", "same name, size and date", "same name and size".
QString confidenceText(DuplicateConfidence confidence);

struct DuplicateGroup {
    DuplicateConfidence Confidence = DuplicateConfidence::SameContent;
    qint64 Size = 0;       // of each copy
    QList<CopyRow> Copies; // by medium, folder and name
    // What the copies beyond the first occupy.
    qint64 wasted() const { return Size * (Copies.size() - 1); }
};

struct DuplicateFilter {
    QList<qint32> Media;   // empty: every medium
    qint64 MinSize = 1;    // empty files are never duplicates
    bool ByContent = true; // groups of equal checksums
    bool ByName = true;    // groups of equal names and sizes
};

struct UniqueFiles {
    qint64 FilesConsidered = 0, BytesConsidered = 0; // the medium's files (not empty)
    QList<CopyRow> Unique;                           // by folder and name
    qint64 uniqueBytes() const {
        qint64 total = 0;
        for (const CopyRow& f : Unique)
            total += f.Size;
        return total;
    }
};

} // namespace QuorvaneSDK
