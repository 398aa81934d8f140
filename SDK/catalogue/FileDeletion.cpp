/*
 * Builds the statements that list a medium's file keys and delete files by key or a medium by key,
 * and runs them on the shared Database. Keys are written into the text as numbers. A failed key
 * read throws, while each delete hands back the ErrorObject from execute_Sql.
 */
#include "catalogue/FileDeletion.h"

#include "catalogue/CatalogueError.h"
#include "engine/Database.h"
#include "engine/RowValues.h"
#include "foundation/Errors.h"

#include <QStringList>

namespace QuorvaneSDK {

namespace Sql {

// Ordering by key lets the caller cut the list into slices that advance steadily through the
// table.
QString keysOfMedium(qint32 id) {
    return QStringLiteral("SELECT IDFile FROM Files WHERE IDMedia = ") + QString::number(id) +
           QStringLiteral(" ORDER BY IDFile");
}

// Keys are numbers: written into the statement, never text.
QString deleteKeys(const QList<qint32>& keys) {
    QStringList list;
    list.reserve(keys.size());
    for (qint32 key : keys)
        list << QString::number(key);
    return QStringLiteral("DELETE FROM Files WHERE IDFile IN (") + list.join(u',') +
           QLatin1Char(')');
}

QString deleteMedium(qint32 id) {
    return QStringLiteral("DELETE FROM Media WHERE IDMedia = ") + QString::number(id);
}

} // namespace Sql

FileDeletion::FileDeletion(Database& db) : m_db(db) {
}

QList<qint32> FileDeletion::fileKeysOfMedium(qint32 IDMedia) {
    const QString routine = QStringLiteral("QuorvaneSDK.fileKeysOfMedium");
    QList<qint32> keys;
    // On a failed read the routine's name and the last error from Errors::shared are wrapped in
    // the thrown CatalogueError.
    if (!m_db.readRows(Sql::keysOfMedium(IDMedia), routine, [&keys](const RowValues& row) {
            keys << static_cast<qint32>(row.integer(0));
        }))
        throw CatalogueError(Errors::shared().get_LastError(), routine);
    return keys;
}

ErrorObject FileDeletion::deleteFiles(const QList<qint32>& keys) {
    // An IN list with no items is not valid SQL, so an empty slice returns a default ErrorObject
    // without touching the database.
    if (keys.isEmpty())
        return ErrorObject();
    return m_db.execute_Sql(Sql::deleteKeys(keys), QStringLiteral("QuorvaneSDK.deleteFiles"), true,
                            120);
}

ErrorObject FileDeletion::deleteMedium(qint32 IDMedia) {
    return m_db.execute_Sql(Sql::deleteMedium(IDMedia), QStringLiteral("QuorvaneSDK.deleteMedium"),
                            true, 120);
}

} // namespace QuorvaneSDK
