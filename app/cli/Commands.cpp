/*
 * Holds the table of subcommands, each with its name, one-line summary and entry function, and the
 * help printer the commands share. Each entry's function takes the arguments after the command
 * name and returns the exit status, or throws a CliError.
 */
#include "Commands.h"

#include "Output.h"

namespace QuorvaneCli {

const QList<Command>& commands() {
    // A function-local static, so the table is built once, on the first call, and every later call
    // returns the same list in this order.
    static const QList<Command> list{
        {"scan", "catalogue a folder tree as a medium, or again into one", runScan},
        {"search", "find catalogued files by name, folder, words, medium, date, size, tags",
         runSearch},
        {"media", "list, show, rename, regroup or delete catalogued media", runMedia},
        {"groups", "the groups of the media", runGroups},
        {"ls", "the folders and files of a medium's folder", runLs},
        {"show", "everything the catalogue holds about one file", runShow},
        {"locate", "where a catalogued file is now, when its medium is connected", runLocate},
        {"open", "open a catalogued file (or archive entry) with the desktop's application",
         runOpen},
        {"stats", "kinds of file, largest files and folders of a medium or the catalogue",
         runStats},
        {"checksums", "read the content checksums of a connected medium's files", runChecksums},
        {"duplicates", "files held more than once across the media", runDuplicates},
        {"unique", "the files of a medium that no other medium holds", runUnique},
        {"compare", "two media, or a medium and a folder: only in one, changed, moved", runCompare},
        {"verify", "a connected medium against its catalogue (changed, missing, new, corrupted)",
         runVerify},
        {"export", "the files of a medium as CSV or JSON", runExport},
        {"db", "the catalogue database: info, check, upgrade, compact, purge-previews, use", runDb},
        {"settings", "show or change the application settings", runSettings},
    };
    return list;
}

int printHelp(const char* text) {
    // Returns 0 (ExitOk) so that a command can end with "return printHelp(kHelp)" and exit
    // successfully.
    printOut(QString::fromUtf8(text));
    return 0;
}

} // namespace QuorvaneCli
