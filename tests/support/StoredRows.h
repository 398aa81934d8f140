#pragma once

// Rows of a catalogue read back for comparison in tests.

#include "engine/Database.h"

#include <QString>
#include <QStringList>

namespace QuorvaneTest {

// Every row of `query`, its columns joined by "|".
QStringList queryRows(QuorvaneSDK::Database& db, const QString& query);

// What a scan stored for one medium (folders, files, archive entries, words,
// MP3 tags, previews), one sorted line per row, without keys: two scans of
// one tree compare equal.
QStringList storedMediumRows(QuorvaneSDK::Database& db, qint32 media);

} // namespace QuorvaneTest
