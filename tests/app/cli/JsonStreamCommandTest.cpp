// --json listings are written row by row: the text is exactly the indented
// document of the same rows (no row, one row, and more rows than one piece
// of output holds), for search and for a folder of ls, on both engines.

#include "CliFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace QuorvaneTest;

namespace {

class JsonStreamCommand : public CliTest {
protected:
    // What the program printed, read and written again as one document.
    static QByteArray asDocument(const CliResult& r) {
        return QJsonDocument::fromJson(r.out.toUtf8()).toJson(QJsonDocument::Indented);
    }
};

TEST_P(JsonStreamCommand, RowsAreWrittenAsTheDocumentWouldBe) {
    // 400 rows of about 500 bytes: several pieces of output.
    sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "400) INSERT INTO Files (IDMedia, FolderName, FileName, FileExtension, "
                       "FileSize, FileDescription) SELECT %1, '/many/', 'many ' || i || '.txt', "
                       "'txt', i, 'a \"quoted\" description' FROM n")
            .arg(m_alpha));
    const struct {
        QStringList args;
        int rows;
    } cases[] = {
        {{"search", "no-such-name", "--json"}, 0},
        {{"search", "one.txt", "--json"}, 1},
        {{"search", "many", "--max", "0", "--json"}, 400},
    };
    for (const auto& c : cases) {
        const CliResult r = cli(c.args);
        ASSERT_EQ(r.exitCode, 0) << c.args.join(' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(r.json().array().size(), c.rows) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.out.toUtf8(), asDocument(r)) << c.args.join(' ').toStdString();
    }
    for (const char* folder : {"/many/", "/a/", "/c/"}) {
        const CliResult r = cli({"ls", QString::number(m_alpha), folder, "--json"});
        ASSERT_EQ(r.exitCode, 0) << folder << r.err.toStdString();
        EXPECT_TRUE(r.json().object().value("Files").isArray()) << folder;
        EXPECT_EQ(r.out.toUtf8(), asDocument(r)) << folder;
    }
    EXPECT_EQ(cli({"ls", QString::number(m_alpha), "/many/", "--json"})
                  .json()
                  .object()
                  .value("Files")
                  .toArray()
                  .size(),
              400);
}

INSTANTIATE_TEST_SUITE_P(Engines, JsonStreamCommand,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

} // namespace
