// Feeds every file of the committed fuzz corpus, and every seed made by
// code, to the entry function of its fuzz target: what a fuzz run once
// found (and what was fixed) stays fixed in the normal test command.
//
// To refresh the committed seeds after changing FuzzSeeds.cpp:
//   build/tests/fuzz/test_fuzz_replay --gtest_also_run_disabled_tests
//       --gtest_filter='*DISABLED_WriteSeeds*'   (one command line)

#include "FuzzSeeds.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>

#define QUORVANE_FUZZ_ENTRY(name) extern "C" int name##_entry(const uint8_t*, size_t);
#include "FuzzEntries.inc"
#undef QUORVANE_FUZZ_ENTRY

namespace {

using QuorvaneFuzzTest::Seed;

struct FuzzTarget {
    const char* name;
    int (*entry)(const uint8_t*, size_t);
};

#define QUORVANE_FUZZ_ENTRY(name) FuzzTarget{#name, &name##_entry},
const FuzzTarget kTargets[] = {
#include "FuzzEntries.inc"
};
#undef QUORVANE_FUZZ_ENTRY

QString corpusFolder(const char* target) {
    return QString::fromUtf8(QUORVANE_FUZZ_CORPUS) + u'/' + QLatin1String(target);
}

int feed(const FuzzTarget& t, const QByteArray& bytes) {
    return t.entry(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

class FuzzReplay : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzReplay, EveryCommittedCorpusFileIsReadWithoutFault) {
    const QDir dir(corpusFolder(GetParam().name));
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "no corpus in " << dir.path().toStdString();
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(feed(GetParam(), file.readAll()), 0);
    }
}

TEST_P(FuzzReplay, EverySeedMadeByCodeIsReadWithoutFault) {
    const QList<Seed> seeds = QuorvaneFuzzTest::seedsFor(QLatin1String(GetParam().name));
    ASSERT_FALSE(seeds.isEmpty());
    for (const Seed& s : seeds) {
        SCOPED_TRACE(s.name.toStdString());
        EXPECT_FALSE(s.bytes.isEmpty());
        EXPECT_EQ(feed(GetParam(), s.bytes), 0);
        // Every truncation of a seed is a damaged file of the same kind.
        for (qsizetype cut : {qsizetype(1), s.bytes.size() / 2, s.bytes.size() - 1}) {
            if (cut > 0 && cut < s.bytes.size()) {
                EXPECT_EQ(feed(GetParam(), s.bytes.left(cut)), 0);
            }
        }
    }
}

// Writes the seeds into the corpus folders (run by hand, see the top).
TEST_P(FuzzReplay, DISABLED_WriteSeeds) {
    QDir().mkpath(corpusFolder(GetParam().name));
    for (const Seed& s : QuorvaneFuzzTest::seedsFor(QLatin1String(GetParam().name))) {
        QFile file(corpusFolder(GetParam().name) + u'/' + s.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(s.bytes), s.bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
