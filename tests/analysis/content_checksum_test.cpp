// XXH3-128 of bytes and of files: known vectors (as `xxhsum -H2` prints
// them), files read across several blocks, a stop inside a file and a
// file that cannot be read.

#include "analysis/ContentChecksum.h"

#include "FreshHome.h"
#include "TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace QuorvaneSDK;

namespace {

// i % 251 for each byte: no block of the file repeats another.
QByteArray pattern(qint64 size) {
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

struct Vector {
    const char* what;
    QByteArray bytes;
    const char* checksum;
};

const Vector kVectors[] = {
    {"empty", QByteArray(), "99aa06d3014798d86001c324468d497f"},
    {"abc", QByteArray("abc"), "06b05ab6733a618578af5f94892f3950"},
    {"1000 zero bytes", QByteArray(1000, '\0'), "3fb94aea6d09b97224c1ea6074dd588c"},
    {"10 MiB + 7 bytes of pattern", pattern(10 * 1024 * 1024 + 7),
     "aa61c528d4acad044d378ff66bd3c49b"},
};

QString writeTemp(const QByteArray& bytes) {
    const QString path =
        QuorvaneTest::makeTempFolder(QStringLiteral("qv-checksum")) + QStringLiteral("/file");
    putFile(path, bytes);
    return path;
}

} // namespace

TEST(ContentChecksum, KnownVectorsOfBytesAndOfFiles) {
    ContentChecksum reader;
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.what);
        EXPECT_EQ(ContentChecksum::ofBytes(v.bytes), QLatin1String(v.checksum));
        qint64 told = 0;
        const ChecksumResult r =
            reader.ofFile(writeTemp(v.bytes), nullptr, [&](qint64 bytes) { told += bytes; });
        ASSERT_TRUE(r.done()) << r.error.toStdString();
        EXPECT_EQ(r.checksum, QLatin1String(v.checksum));
        EXPECT_EQ(r.bytes, v.bytes.size());
        EXPECT_EQ(told, v.bytes.size());
    }
}

TEST(ContentChecksum, AStopInsideAFileGivesNoChecksum) {
    const QString path = writeTemp(pattern(ContentChecksum::kBlockSize * 3));
    std::atomic<bool> stop{false};
    ContentChecksum reader;
    int blocks = 0;
    const ChecksumResult r = reader.ofFile(path, &stop, [&](qint64) {
        if (++blocks == 1)
            stop.store(true);
    });
    EXPECT_EQ(r.status, ChecksumResult::Status::Stopped);
    EXPECT_TRUE(r.checksum.isEmpty());
    EXPECT_EQ(blocks, 1);
    // The same object reads the next file whole.
    EXPECT_EQ(reader.ofFile(path).checksum,
              ContentChecksum::ofBytes(pattern(ContentChecksum::kBlockSize * 3)));
}

TEST(ContentChecksum, AFileThatCannotBeReadFailsWithTheReason) {
    const QString folder = QuorvaneTest::makeTempFolder(QStringLiteral("qv-checksum"));
    ContentChecksum reader;
    const ChecksumResult missing = reader.ofFile(folder + QStringLiteral("/none"));
    EXPECT_EQ(missing.status, ChecksumResult::Status::Failed);
    EXPECT_FALSE(missing.error.isEmpty());
    // A folder opens but cannot be read.
    const ChecksumResult directory = reader.ofFile(folder);
    EXPECT_EQ(directory.status, ChecksumResult::Status::Failed);
    EXPECT_FALSE(directory.error.isEmpty());
}
