#pragma once
// The quiet clean-up of <base>/Uncompress at start: loose files go, and so
// do the private work folders of runs that ended without removing theirs
// (a crash, a kill). A folder whose run still holds its lock is left alone,
// so a command-line scan running beside the program loses nothing. Errors
// are ignored. Returns the number of entries removed.

namespace QuorvaneApp {

int cleanWorkFolders();

} // namespace QuorvaneApp
