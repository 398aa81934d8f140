#pragma once
// Seed inputs for the fuzz targets, made by code: small valid files of each
// format and the hostile shapes the readers must survive. The committed
// corpus (tests/fuzz-corpus/<target>/) starts from these; the replay test
// also feeds them fresh, so a change to a writer is replayed at once.

#include <QByteArray>
#include <QList>
#include <QString>

namespace QuorvaneFuzzTest {

struct Seed {
    QString name; // file name in the corpus folder
    QByteArray bytes;
};

// The seeds of one target ("fuzz_zip_listing"...); empty for an unknown one.
QList<Seed> seedsFor(const QString& target);

} // namespace QuorvaneFuzzTest
