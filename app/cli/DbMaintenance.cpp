// db upgrade, db compact, db purge-previews.

#include "CatalogueSession.h"
#include "CliErrors.h"
#include "DbCommands.h"
#include "Output.h"

#include "foundation/SchemaUpgrade.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace QuorvaneCli {

using namespace QuorvaneSDK;

namespace {

qint64 count(Database& db, const QString& table, qint32 type) {
    std::optional<Recordset> rs = db.get_Recordset(
        QStringLiteral("SELECT count(*) AS N FROM %1 WHERE Type = %2").arg(table).arg(type),
        QStringLiteral("quorvane-cli.purge_Previews"));
    if (!rs || rs->RecordCount() == 0)
        throw WorkError(withSdkReason(QStringLiteral("cannot count the previews")));
    rs->MoveFirst();
    return rs->toLongLong(QStringLiteral("N"));
}

} // namespace

int dbUpgrade(const ParsedArgs&) {
    CatalogueSession session(false);
    const SchemaUpgrade::Outcome outcome = SchemaUpgrade(session.db()).run();
    warnFailedUserScripts(outcome);
    for (const QString& s : outcome.applied)
        printOut(QStringLiteral("applied %1").arg(s));
    if (!outcome.ok())
        throw WorkError(QStringLiteral("upgrade %1 failed: %2")
                            .arg(outcome.failedScript, outcome.error.simplified()));
    if (outcome.applied.isEmpty())
        printMessage(QStringLiteral("the catalogue is up to date"));
    return ExitOk;
}

int dbCompact(const ParsedArgs&) {
    CatalogueSession session(false);
    clearSdkError();
    if (!session.db().CompactRepairDatabase())
        throw WorkError(withSdkReason(QStringLiteral("cannot compact the catalogue")));
    printMessage(QStringLiteral("compacted %1").arg(describeCatalogue(session.db())));
    return ExitOk;
}

int dbPurgePreviews(const ParsedArgs& a) {
    const bool text = a.has(QStringLiteral("text"));
    const bool images = a.has(QStringLiteral("images"));
    QList<qint32> types;
    if (text || !images)
        types.append(static_cast<qint32>(Preview::Text));
    if (images || !text)
        types.append(static_cast<qint32>(Preview::Image));
    CatalogueSession session;
    Database& db = session.db();
    qint64 removed = 0;
    for (const QString& table :
         {QStringLiteral("PreviewFile"), QStringLiteral("PreviewFileContained")}) {
        for (qint32 type : types) {
            const qint64 n = count(db, table, type);
            clearSdkError();
            if (db.execute_Sql(
                      QStringLiteral("DELETE FROM %1 WHERE Type = %2").arg(table).arg(type),
                      QStringLiteral("quorvane-cli.purge_Previews"))
                    .Number != 0)
                throw WorkError(withSdkReason(QStringLiteral("cannot delete the previews")));
            removed += n;
        }
    }
    printOut(QStringLiteral("%1 previews deleted").arg(removed));
    return ExitOk;
}

} // namespace QuorvaneCli
