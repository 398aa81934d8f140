// Two scans of different media into one PostgreSQL catalogue at the same
// time give the same rows as the same two scans one after the other: files,
// archive entries, MP3 tags, previews and words each keyed to the right
// file. Both trees hold the same words in opposite orders, so that their
// writers meet on every new word.

#include "CliFixture.h"
#include "ScanTree.h"

#include "TestEnvironment.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace QuorvaneTest {
namespace {

// Words of letters only (the word splitter drops digits).
QStringList sharedWords() {
    QStringList words;
    for (char a = 'a'; a <= 'c'; ++a)
        for (char b = 'a'; b <= 'z'; ++b)
            words << QStringLiteral("shared%1%2").arg(QLatin1Char(a)).arg(QLatin1Char(b));
    return words;
}

void writeWordTree(const QString& root, bool reversed) {
    writeScanTree(root);
    QStringList words = sharedWords();
    if (reversed)
        std::reverse(words.begin(), words.end());
    const QByteArray text = words.join(QLatin1Char(' ')).toUtf8() + "\n";
    for (int folder = 0; folder < 3; ++folder)
        for (int i = 0; i < 12; ++i)
            writeTreeFile(QStringLiteral("%1/texts%2/t%3.txt").arg(root).arg(folder).arg(i),
                          text + QByteArray::number(i));
}

class ConcurrentScan : public CliTest {
protected:
    ConcurrentScan() { m_seed = false; }
    QStringList scanArgs(const QString& root, const QString& label) const {
        return {"scan", root, "--label", label, "--archives", "--words", "--text-previews"};
    }
    qint32 mediumNamed(const QString& label) {
        return qint32(
            scalar(QStringLiteral("SELECT IDMedia FROM Media WHERE MediaName = '%1'").arg(label)));
    }
};

TEST_P(ConcurrentScan, SameRowsAsOneAfterTheOther) {
    const QString first = makeTempFolder(QStringLiteral("qv-concurrent-a"));
    const QString second = makeTempFolder(QStringLiteral("qv-concurrent-b"));
    writeWordTree(first, false);
    writeWordTree(second, true);

    {
        CliProcess a(m_home, scanArgs(first, "A"));
        CliProcess b(m_home, scanArgs(second, "B"));
        const CliResult ra = a.finish(60000);
        const CliResult rb = b.finish(60000);
        EXPECT_EQ(ra.exitCode, 0) << ra.err.toStdString();
        EXPECT_EQ(rb.exitCode, 0) << rb.err.toStdString();
        EXPECT_EQ(ra.err + rb.err, "");
    }
    for (const auto& [root, label] : {std::pair{first, "A2"}, std::pair{second, "B2"}}) {
        const CliResult r = cli(scanArgs(root, label));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }

    for (const auto& [together, alone] : {std::pair{"A", "A2"}, std::pair{"B", "B2"}}) {
        SCOPED_TRACE(together);
        const QStringList rowsTogether = mediumRows(mediumNamed(together));
        EXPECT_GT(rowsTogether.filter(QStringLiteral("word:")).size(), 36 * 78);
        EXPECT_EQ(rowsTogether, mediumRows(mediumNamed(alone)));
    }
    // One row per word, shared by both media.
    EXPECT_EQ(scalar("SELECT count(*) FROM Words WHERE Word LIKE 'shared%'"), 78);
}

// Two runs that find the same identity (label, or the volume's serial
// number) free at the same moment each store a medium row with it; each
// must then write into its own. The table lock holds both at their insert
// until both have looked.
TEST_P(ConcurrentScan, RunsThatSettleTheSameIdentityAtOnceKeepTheirOwnMedia) {
    const QString first = makeTempFolder(QStringLiteral("qv-same-a"));
    const QString second = makeTempFolder(QStringLiteral("qv-same-b"));
    writeScanTree(first);
    writeScanTree(second);
    const QString connection = QStringLiteral("qv-media-lock");
    {
        QSqlDatabase db = addPgConnection(connection, m_pgDatabase);
        ASSERT_TRUE(db.open());
        QSqlQuery lock(db);
        ASSERT_TRUE(lock.exec("BEGIN"));
        ASSERT_TRUE(lock.exec("LOCK TABLE Media IN SHARE MODE"));
        CliProcess a(m_home, {"scan", first, "--label", "Same"});
        CliProcess b(m_home, {"scan", second, "--label", "Same"});
        const bool bothWait = waitUntil(
            [&] {
                return scalar("SELECT count(*) FROM pg_locks WHERE NOT granted AND "
                              "relation = to_regclass('media')") == 2;
            },
            4000);
        lock.exec("ROLLBACK");
        EXPECT_TRUE(bothWait);
        const CliResult ra = a.finish();
        const CliResult rb = b.finish();
        EXPECT_EQ(ra.exitCode, 0) << ra.err.toStdString();
        EXPECT_EQ(rb.exitCode, 0) << rb.err.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    const QStringList media = rows("SELECT IDMedia FROM Media ORDER BY IDMedia");
    ASSERT_EQ(media.size(), 2);
    for (const QString& id : media)
        EXPECT_EQ(scalar("SELECT count(*) FROM Files WHERE FileName <> '##nullfile##' AND "
                         "IDMedia = " +
                         id),
                  6)
            << "medium " << id.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentScan, ::testing::Values(Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace QuorvaneTest
