/*
 * Shared helpers for the commands that report catalogued copies. MediaStates loads every medium's
 * stored location once and refreshes its presence once at construction. label, connected, describe
 * and json then answer from that snapshot, not from the live state. copyJson gives a catalogued
 * file row its JSON form, and parseSize reads sizes given on the command line.
 */
#include "CopyOutput.h"

#include "CliErrors.h"
#include "RecordJson.h"

#include "catalogue/MediumIdentityStore.h"

namespace QuorvaneCli {

using namespace QuorvaneSDK;

MediaStates::MediaStates(CliSession& session) {
    // When the locations cannot be read, no media are set, though refresh still runs. Every lookup
    // then gives label "?" and not connected.
    if (const std::optional<QList<MediumLocation>> all =
            MediumIdentityStore(session.db()).locations())
        m_presence.setMedia(*all);
    m_presence.refresh();
}

QString MediaStates::label(qint32 IDMedia) const {
    const MediumLocation* m = m_presence.medium(IDMedia);
    return m ? m->Label : QStringLiteral("?");
}

bool MediaStates::connected(qint32 IDMedia) const {
    const QuorvaneApp::MediumPlace* p = m_presence.place(IDMedia);
    return p && p->Connected;
}

QString MediaStates::describe(qint32 IDMedia) const {
    return QStringLiteral("%1 (ID %2, %3)")
        .arg(label(IDMedia))
        .arg(IDMedia)
        .arg(connected(IDMedia) ? QStringLiteral("connected") : QStringLiteral("not connected"));
}

QJsonObject MediaStates::json(qint32 IDMedia) const {
    const QuorvaneApp::MediumPlace* p = m_presence.place(IDMedia);
    return QJsonObject{{QStringLiteral("id"), IDMedia},
                       {QStringLiteral("Label"), label(IDMedia)},
                       {QStringLiteral("Connected"), connected(IDMedia)},
                       {QStringLiteral("Folder"), p && p->Connected ? p->Folder : QString()}};
}

QJsonObject copyJson(const CopyRow& row) {
    return QJsonObject{{QStringLiteral("IDFile"), row.IDFile},
                       {QStringLiteral("Folder"), row.FolderName},
                       {QStringLiteral("Name"), row.FileName},
                       {QStringLiteral("Size"), row.Size},
                       {QStringLiteral("Modified"), QuorvaneApp::dateText(row.Modified)},
                       {QStringLiteral("Checksum"), row.Checksum}};
}

qint64 parseSize(const QString& text, const QString& what) {
    QString digits = text.trimmed();
    qint64 unit = 1;
    if (!digits.isEmpty()) {
        const QChar last = digits.back().toLower();
        const qsizetype power = QStringLiteral("kmgt").indexOf(last);
        if (power >= 0) {
            // The suffix is case-insensitive because of toLower above. For example, "5M" gives
            // power 1, so the unit is 1<<20 = 1048576, "5" is left and the result is 5242880.
            unit = qint64(1) << (10 * (power + 1));
            digits.chop(1);
        }
    }
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    // The division guard rejects a number whose product with the unit would overflow qint64. An
    // empty or suffix-only text ("k") fails toLongLong, and negative values are rejected.
    if (!ok || n < 0 || n > std::numeric_limits<qint64>::max() / unit)
        throw UsageError(QStringLiteral("%1 must be a number of bytes (4096, 10k, 5M, 2G), not "
                                        "\"%2\"")
                             .arg(what, text));
    return n * unit;
}

} // namespace QuorvaneCli
