/*
 * Turns command-line text into a medium key. A positive number that is the ID of an existing
 * medium wins; otherwise the trimmed text is looked up as a label. So a medium labelled "42" is
 * found by that label only while no medium has ID 42.
 */
#include "MediumArgument.h"

#include "CliErrors.h"

namespace QuorvaneCli {

qint32 mediumByArgument(CliSession& session, const QString& text) {
    const QString given = text.trimmed();
    if (given.isEmpty())
        throw UsageError(QStringLiteral("a medium must be named by its ID or label"));
    bool number = false;
    const qint32 id = given.toInt(&number);
    if (number && id > 0) {
        const QuorvaneSDK::Media m = session.main().get_Media(QString(), QString(), id, false);
        if (m.id == id)
            return id;
    }
    const QuorvaneSDK::Media byLabel = session.main().get_Media(QString(), given, 0, false);
    if (byLabel.id > 0)
        return byLabel.id;
    throw WorkError(QStringLiteral("no medium with ID or label \"%1\"").arg(given));
}

} // namespace QuorvaneCli
