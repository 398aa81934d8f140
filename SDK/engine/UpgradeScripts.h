#pragma once

#include "foundation/Enums.h"

#include <QString>
#include <QStringList>

// Collecting and reading the upgrade scripts of a dialect folder: which
// files run, in what order, and how a script is cut into statements.
// Pure functions, no database involved.
namespace QuorvaneSDK {

struct UpgradeScriptSet {
    static constexpr int LastSlot = 1000;

    // Slot number -> file name (empty when no file took the slot), 0..1000.
    QStringList slotNames = QStringList(LastSlot + 1);
    // Names whose number lies outside 0..1000, in the order met.
    QStringList outOfRange;

    // The names that run, in order: slots 0..999 holding a non-blank name.
    // Slot 1000 is collected but never run.
    QStringList toRun() const;
};

// The slot number of a script name, or -1 when it is not a script: the name
// must contain ".sql" (trimmed, any case) and must not be upgrade02.sql or
// upgrade03.sql. "upgrade" and ".sql" are removed (exact case), then the
// leading digits give the number (none: 0). Numbers too large for the
// slot table come back as LastSlot + 1 (out of range).
int upgradeScriptSlot(const QString& name);

// Fills the slots from a list of names. The names are sorted first (plain
// code-unit order) so that "a later file replaces an earlier one" does not
// depend on the order a directory happens to list them in.
UpgradeScriptSet collectUpgradeScripts(QStringList names);

// The same over the regular files of a folder (dot files excluded: they are
// editor swap and backup files on this platform). An absent folder gives an
// empty set.
UpgradeScriptSet collectUpgradeScriptsInFolder(const QString& folder);

// Cuts a script into statements as a user writing one expects: a ";" ends
// a statement unless it stands in a quoted text or name ('...', E'...' with
// backslash escapes, "..."), a comment (-- to the end of the line, /* */,
// nested on PostgreSQL), a dollar-quoted body ($$...$$, $tag$...$tag$) or
// the BEGIN ... END body of a CREATE TRIGGER, FUNCTION or PROCEDURE. A line
// holding only ";;" or only "GO" (any case, blanks around allowed) always
// ends a statement. Pieces that hold only blanks and comments are dropped;
// the pieces come back trimmed, without their ";".
QStringList splitScriptStatements(QString script, SqlSyntax dialect = SqlSyntax::Access2000);

// Transaction statements of a script's own (BEGIN, START TRANSACTION,
// COMMIT, END): a script always runs in one transaction of the runner's,
// so these are left out rather than failing the script.
bool isTransactionStatement(const QString& piece);

// Empty when the piece can run inside the runner's transaction; otherwise
// the reason to refuse it (a ROLLBACK or SAVEPOINT of the script's own).
QString statementRefusal(const QString& piece);

} // namespace QuorvaneSDK
