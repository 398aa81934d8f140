#pragma once
// Two sets of files compared by their paths below each side's folder: the
// files only on one side, those changed (same path, other size, time or
// checksum) and those moved (same checksum, or same name, size and time
// where a checksum is missing, at another path). A side is a catalogued
// medium or a folder on disk; paths are relative ("sub/a.txt").

#include "catalogue/CopyRow.h"
#include "catalogue/MediumIdentity.h"

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneApp {

struct ComparedFile {
    QString path; // relative to its side's folder
    QuorvaneSDK::CopyRow row;
};

struct ChangedFile {
    QString path;
    QuorvaneSDK::CopyRow a, b;
    QString what; // "size", "modified", "checksum", joined by ", "
};

struct MovedFile {
    ComparedFile from, to;
};

struct Comparison {
    QList<ComparedFile> onlyInA, onlyInB;
    QList<ChangedFile> changed;
    QList<MovedFile> moved;
    qint64 same = 0;
    bool identical() const {
        return onlyInA.isEmpty() && onlyInB.isEmpty() && changed.isEmpty() && moved.isEmpty();
    }
};

// A side: its files and the folder name all their paths are relative to.
struct ComparedSide {
    QList<QuorvaneSDK::CopyRow> files;
    QString base; // "/" or "/photos/": cut from FolderName
};

Comparison compareSides(const ComparedSide& a, const ComparedSide& b);

// The folder a medium's names are relative to: the catalogue name of the
// folder its scan started from (from its identity, else its first folder),
// or the folder all its files share when some lie outside that one.
QString mediumBase(const QuorvaneSDK::MediumLocation& medium,
                   const QList<QuorvaneSDK::CopyRow>& files);

// The path of a row relative to base.
QString relativePath(const QuorvaneSDK::CopyRow& row, const QString& base);

// A catalogued medium as a side; nothing when it cannot be read.
std::optional<ComparedSide> mediumSide(QuorvaneSDK::Main& main, qint32 IDMedia);

} // namespace QuorvaneApp
