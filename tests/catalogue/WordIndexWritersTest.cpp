// PostgreSQL: a call outside a batch that adds words meets another writer
// in the middle of its batch, which holds one of those words new (not yet
// committed) and then adds another of them. One waits for the other and
// both end well (two writers that each wait for the other's new words would
// deadlock, and the server would fail one of them); each word is one row.
//
// The other writer is this test program started again with a filter that
// runs only WordWriters.ChildHoldsNewWordsInABatch and the environment
// below; the child is skipped in an ordinary run.

#include "WordIndexFixture.h"

#include "engine/BatchScope.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

using namespace QuorvaneSDK;
using namespace QuorvaneTest;

namespace {

const char* const kDbVar = "QUORVANE_WORDS_WRITER_DB";
const char* const kOwnerVar = "QUORVANE_WORDS_WRITER_OWNER";
const char* const kReadyVar = "QUORVANE_WORDS_WRITER_READY"; // file the child makes

TEST(WordWriters, ChildHoldsNewWordsInABatch) {
    const QString dbName = qEnvironmentVariable(kDbVar);
    if (dbName.isEmpty())
        GTEST_SKIP() << "runs only as the writer started by "
                        "WordIndexWritersTest.ACallOutsideABatchMeetsAWriterInItsBatch";
    ASSERT_TRUE(pgServer().available);
    Database db;
    useTestServer(db, dbName);
    ASSERT_TRUE(db.test_Connection());
    Main main(db);
    const qint32 owner = qEnvironmentVariableIntValue(kOwnerVar);

    BatchScope batch(db);
    ASSERT_TRUE(batch.isActive());
    main.set_Words({"beta"}, owner);
    QFile ready(qEnvironmentVariable(kReadyVar));
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    // Goes on once the other writer waits for this batch (or after a while,
    // so that a writer that never waits is not held up for ever).
    const bool otherWaits = waitUntil(
        [&db] {
            const std::optional<Recordset> rs = db.get_Recordset(
                QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                               "current_database() AND wait_event_type = 'Lock'"),
                QStringLiteral("test"));
            return rs && rs->RecordCount() > 0 && rs->value(0).toLongLong() > 0;
        },
        30000);
    EXPECT_TRUE(otherWaits);
    main.set_Words({"alpha"}, owner);
    ASSERT_TRUE(batch.commit());
    db.closeConnection();
}

class WordIndexWritersTest : public WordIndexTest {};

TEST_P(WordIndexWritersTest, ACallOutsideABatchMeetsAWriterInItsBatch) {
    const qint32 other = addFile(media, QStringLiteral("/d/"), QStringLiteral("b.txt"));
    const QString ready = makeTempFolder(QStringLiteral("qv-words-writer")) + "/ready";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kDbVar), engineDatabase().pgDatabase());
    env.insert(QString::fromLatin1(kOwnerVar), QString::number(other));
    env.insert(QString::fromLatin1(kReadyVar), ready);
    env.remove(QStringLiteral("QUORVANE_HOME")); // the child gets its own
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=WordWriters.ChildHoldsNewWordsInABatch")});
    const bool childReady = waitUntil([&ready] { return QFile::exists(ready); }, 60000);

    if (childReady) {
        EXPECT_NO_THROW(main().set_Words({"alpha", "beta"}, file));
    }
    // The child may have ended already: waitUntil lets its events run, and
    // waitForFinished of a process already seen to end says false.
    EXPECT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    ASSERT_TRUE(childReady) << output.toStdString();

    EXPECT_EQ(rows(QStringLiteral("select Word from Words order by Word")),
              (QStringList{"alpha", "beta"}));
    EXPECT_EQ(wordsOf(file), (QStringList{"alpha", "beta"}));
    EXPECT_EQ(wordsOf(other), (QStringList{"beta", "alpha"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, WordIndexWritersTest, ::testing::Values(Engine::PostgreSQL),
                         engineName);

} // namespace
