#pragma once
// Where a catalogued file is now. The medium's place (MediaPresence) turns
// the stored folder and name into a path, after checks: a stored name with
// "..", "/" or NUL, or a link on the medium, never leads outside the
// medium's scanned folder; and the size and modification time are compared
// with the catalogue's. Nothing is written anywhere.

#include "MediaPresence.h"

#include "catalogue/MediumIdentity.h"
#include "foundation/Records.h"

#include <optional>

namespace QuorvaneSDK {
class Main;
}

namespace QuorvaneApp {

struct FileLocation {
    enum class Status {
        Found,        // path is the file now
        NotConnected, // its medium is not connected
        Missing,      // the medium is connected; the file is not where it was catalogued
        Refused,      // its stored name or a link would lead outside the medium's folder
        Unknown,      // no such file or entry in the catalogue
    };
    Status status = Status::Unknown;
    QString path;    // Found and Missing: the file's path now
    QString message; // not Found: one line for the user
    // Found: its size or modification time differ from the catalogue's.
    bool changed = false;
    QString changeText;    // "the file changed since it was catalogued (...)"
    bool isFolder = false; // a folder row: path is the folder

    QuorvaneSDK::MediumLocation medium;
    MediumPlace place;
    QString identity; // describeIdentity(medium)
};

// "medium <label> is not connected (<identity>)".
QString notConnectedText(const QuorvaneSDK::MediumLocation& medium);

// The path now of the row (folderName, name) of `medium`, given its place;
// size and modified are the catalogue's values. A folder row
// ("##nullfile##") gives its folder.
FileLocation locateCatalogued(const QuorvaneSDK::MediumLocation& medium, const MediumPlace& place,
                              const QString& folderName, const QString& name, double size,
                              const QuorvaneSDK::Date& modified);

// The same for catalogued rows read through `main`: a file by its key, an
// archive entry by its key (the location is then its archive's, `entry`
// gets the entry's row). Presence is computed for that one medium, from
// the mount table as it is now. Throws CatalogueError when a query fails.
FileLocation locateFile(QuorvaneSDK::Main& main, qint32 IDFile);
FileLocation locateEntry(QuorvaneSDK::Main& main, qint32 IDFileContained,
                         QuorvaneSDK::FileQuorvaneCompressed* entry = nullptr);

} // namespace QuorvaneApp
