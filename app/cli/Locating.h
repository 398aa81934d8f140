#pragma once
// What locate and open share: a catalogued file or archive entry found on
// its medium, its JSON form, and the end of the command when it was not.

#include "CliSession.h"

#include "FileLocation.h"

#include <QJsonObject>

namespace QuorvaneCli {

struct LocatedTarget {
    bool contained = false;
    QuorvaneSDK::FileQuorvaneCompressed entry; // contained: the entry's row
    // The file, or for an entry its archive.
    QuorvaneApp::FileLocation location;
};

LocatedTarget locateTarget(CliSession& session, qint32 id, bool contained);

QJsonObject locationJson(const LocatedTarget& target);

// Throws unless the file was found: NoAnswer (exit 3) when its medium is
// not connected or the file is not there any more, WorkError (exit 2) when
// it is not catalogued or its name is refused. Otherwise prints on stderr
// how the medium was found when it was not by its identity, and that the
// file changed since it was catalogued.
void requireFound(const LocatedTarget& target);

} // namespace QuorvaneCli
