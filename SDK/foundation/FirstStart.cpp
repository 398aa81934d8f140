/*
 * Creates the empty catalogue file only on a fresh install, after checking in order that the
 * default syntax is the SQLite one, that the configured path equals the default once both are made
 * absolute and cleaned, and that nothing is at that path.
 */
#include "foundation/FirstStart.h"

#include "engine/CatalogueFile.h"
#include "engine/Database.h"

#include <QDir>
#include <QFileInfo>

namespace QuorvaneSDK {
namespace {

QString normalised(const QString& path) {
    // Both sides are made absolute and cleaned, so "Database/../Database/x" matches "Database/x".
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

bool createDefaultCatalogueIfMissing(Database& database) {
    if (database.get_DBPredefinito() != SqlSyntax::Access2000)
        return false;
    const QString path = database.get_DBHostPath();
    const QString defaultPath = database.get_defaultDBHostPath(SqlSyntax::Access2000);
    if (path.isEmpty() || normalised(path) != normalised(defaultPath))
        return false;
    // A dangling link counts as present: never write through it.
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        return false;
    const StatementResult made = makeCatalogueFile(path);
    if (!made.ok)
        keepFailure(database, made);
    return made.ok;
}

} // namespace QuorvaneSDK
