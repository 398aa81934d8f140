#pragma once
// One measuring run of the main window, in a process of its own (so that
// its memory is the program's): the program's start over the catalogue that
// Database.ini names, the big medium opened, the large folder listed, a sort
// and a scroll of that list; then the same data read with plain queries as
// the baseline. Prints "key=value" lines for the caller.

#include <QStringList>

namespace QuorvaneBench {

// arguments: engine ("SQLite" or "PostgreSQL"), then the SQLite file, or
// host, port, database, user and password.
int runWindowSteps(const QStringList& arguments);

} // namespace QuorvaneBench
