#pragma once
// What the duplicates, unique, compare and verify commands share: the
// catalogued media with their labels and whether each is connected, the
// JSON form of a catalogued file, and sizes given on the command line.

#include "CliSession.h"

#include "MediaPresence.h"

#include "catalogue/CopyRow.h"

#include <QJsonObject>

namespace QuorvaneCli {

class MediaStates {
public:
    explicit MediaStates(CliSession& session);
    QString label(qint32 IDMedia) const;
    bool connected(qint32 IDMedia) const;
    // "Disc A (ID 3, connected)"
    QString describe(qint32 IDMedia) const;
    QJsonObject json(qint32 IDMedia) const;

private:
    QuorvaneApp::MediaPresence m_presence;
};

QJsonObject copyJson(const QuorvaneSDK::CopyRow& row);

// "4096", "10k", "5M", "2G" (powers of 1024); UsageError otherwise.
qint64 parseSize(const QString& text, const QString& what);

} // namespace QuorvaneCli
