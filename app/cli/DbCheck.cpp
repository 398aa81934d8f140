// db check [--repair]: whether the catalogue is sound. Each check prints one
// line with OK, FAILED (with what was found) or SKIPPED; the exit status is 0
// when nothing failed and 2 otherwise. --repair recounts the kept totals of
// the media that differ from their rows, and the kept set of checksums held
// more than once when it differs from a count.

#include "CliErrors.h"
#include "CliSession.h"
#include "DbCommands.h"
#include "Output.h"

#include "catalogue/CatalogueCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace QuorvaneCli {

using namespace QuorvaneSDK;

int dbCheck(const ParsedArgs& a) {
    CliSession session(false);
    Database& db = session.db();
    const QList<CatalogueCheckResult> checks =
        CatalogueCheck(db, a.has(QStringLiteral("repair"))).run();
    const bool sound = CatalogueCheck::sound(checks);
    if (a.has(QStringLiteral("json"))) {
        QJsonArray list;
        for (const CatalogueCheckResult& c : checks)
            list.append(QJsonObject{{QStringLiteral("Name"), c.name},
                                    {QStringLiteral("Status"), c.statusText()},
                                    {QStringLiteral("Detail"), c.detail}});
        printJson(QJsonDocument(QJsonObject{{QStringLiteral("Catalogue"), describeCatalogue(db)},
                                            {QStringLiteral("Checks"), list},
                                            {QStringLiteral("Ok"), sound}}));
    } else {
        QString text = QStringLiteral("catalogue: %1\n").arg(describeCatalogue(db));
        for (const CatalogueCheckResult& c : checks)
            text += c.detail.isEmpty() ? QStringLiteral("%1: %2\n").arg(c.name, c.statusText())
                                       : QStringLiteral("%1: %2 (%3)\n")
                                             .arg(c.name, c.statusText(), c.detail.simplified());
        printOut(text);
    }
    if (!sound)
        throw WorkError(QStringLiteral("the catalogue is not sound (see the FAILED checks)"));
    return ExitOk;
}

} // namespace QuorvaneCli
