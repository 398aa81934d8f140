// Which upgrade scripts run and in what order, and how a script is cut into
// statements: over real temporary folders, no database needed.
#include "engine/UpgradeScripts.h"
#include "engine/ShippedScripts.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace QuorvaneSDK;

namespace {

// Writes the given bytes to a new file; the default "SELECT 1" gives every collected file a body.
// ASSERT_TRUE inside this void helper returns only from the helper, so a failed open is recorded
// but the calling test keeps running.
void touch(const QString& path, const QByteArray& content = "SELECT 1") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// A test name from a case's description: its words joined, letters and
// digits only.
std::string caseName(const char* what) {
    // Builds a name that GoogleTest accepts as a test name by keeping only ASCII letters and
    // digits and capitalising the lowercase letter after each gap. For example, "02 and 03 never
    // run" becomes "02And03NeverRun". Digits and capitals pass unchanged. Two descriptions that
    // reduce to the same string would clash as test names.
    std::string name;
    bool upper = true;
    for (const char* p = what; *p; ++p) {
        const char c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            // Only a lowercase letter that starts a word is raised; a letter already in capitals,
            // or one inside a word, is kept as written.
            name += upper && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

// One folder scenario. files are created empty of meaning, toRun is the expected run order,
// slot1000 is the name expected in the last slot, and outOfRange lists the names expected to be
// reported. The last two default to empty so most cases can leave them out.
struct CollectCase {
    const char* what;
    QStringList files;
    QStringList toRun;
    QString slot1000 = {};
    QStringList outOfRange = {};
};

// GoogleTest calls this to print a failing parameter, so the failure shows the description rather
// than a byte dump of the struct.
void PrintTo(const CollectCase& c, std::ostream* os) {
    *os << c.what;
}

class CollectUpgradeScripts : public ::testing::TestWithParam<CollectCase> {};

// Each case gets its own temporary folder, so files from one case never reach another.
TEST_P(CollectUpgradeScripts, OverAFolder) {
    const CollectCase& c = GetParam();
    const QString folder = QuorvaneTest::makeTempFolder("qv-collect");
    for (const QString& name : c.files)
        touch(folder + "/" + name);
    const UpgradeScriptSet set = collectUpgradeScriptsInFolder(folder);
    EXPECT_EQ(set.toRun(), c.toRun) << c.what;
    // The name in slot 1000 is checked apart from toRun: the "upgrade1000" case expects it to be
    // collected there yet missing from the run list.
    EXPECT_EQ(set.slotNames.at(UpgradeScriptSet::LastSlot), c.slot1000) << c.what;
    EXPECT_EQ(set.outOfRange, c.outOfRange) << c.what;
}

// The cases pin these rules. Both 02 and 03 are dropped in any letter case. Names whose lowercase
// "upgrade" prefix is not removed fall into slot 0, which runs first. Order is by number, not
// text. When several names share a slot, the last in sorted order wins: upgrade004.sql,
// upgrade04.sql and upgrade4b.sql all map to 4, and upgrade4b.sql sorts last. Numbers above 1000,
// including one too long for any integer, are reported rather than run.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollectUpgradeScripts,
    ::testing::Values(
        CollectCase{"02 and 03 never run",
                    {"upgrade10.sql", "upgrade03.sql", "upgrade01.sql", "upgrade02.sql"},
                    {"upgrade01.sql", "upgrade10.sql"}},
        CollectCase{"02 and 03 skipped in any letter case",
                    {"UPGRADE02.SQL", "Upgrade03.sql", "upgrade04.sql"},
                    {"upgrade04.sql"}},
        CollectCase{"readme.sql lands in slot 0 and runs first",
                    {"upgrade04.sql", "readme.sql"},
                    {"readme.sql", "upgrade04.sql"}},
        CollectCase{"a capital U is not removed: slot 0",
                    {"upgrade01.sql", "Upgrade05.sql"},
                    {"Upgrade05.sql", "upgrade01.sql"}},
        CollectCase{"slot 0 taken by the later name in sorted order",
                    {"readme.sql", "Upgrade05.sql"},
                    {"readme.sql"}},
        CollectCase{"numeric order, not name order",
                    {"upgrade100.sql", "upgrade10.sql", "upgrade9.sql"},
                    {"upgrade9.sql", "upgrade10.sql", "upgrade100.sql"}},
        CollectCase{"same number: the later sorted name replaces the earlier",
                    {"upgrade4b.sql", "upgrade04.sql", "upgrade004.sql"},
                    {"upgrade4b.sql"}},
        CollectCase{"the name only has to contain .sql",
                    {"upgrade04.sql", "upgrade04.sql.bak"},
                    {"upgrade04.sql.bak"}},
        CollectCase{".SQL in capitals is a script; it is not removed before the digits",
                    {"upgrade05.SQL", "notes.txt", "upgrade06"},
                    {"upgrade05.SQL"}},
        CollectCase{"upgrade1000 is collected but not run",
                    {"upgrade999.sql", "upgrade1000.sql"},
                    {"upgrade999.sql"},
                    "upgrade1000.sql"},
        CollectCase{"numbers above 1000 are reported and skipped",
                    {"upgrade01.sql", "upgrade1001.sql", "upgrade99999999999999999999.sql"},
                    {"upgrade01.sql"},
                    {},
                    {"upgrade1001.sql", "upgrade99999999999999999999.sql"}},
        CollectCase{"dot files (editor swap files) are not scripts",
                    {"upgrade05.sql", ".upgrade05.sql.swp"},
                    {"upgrade05.sql"}}),
    [](const auto& info) { return caseName(info.param.what); });

// A folder that does not exist is not an error; it yields an empty set with nothing reported.
TEST(CollectUpgradeScriptsFolder, MissingFolderGivesNothing) {
    const UpgradeScriptSet set = collectUpgradeScriptsInFolder(
        QuorvaneTest::makeTempFolder("qv-collect") + "/no-such-folder");
    EXPECT_TRUE(set.toRun().isEmpty());
    EXPECT_TRUE(set.outOfRange.isEmpty());
}

TEST(CollectUpgradeScriptsFolder, SubFoldersAreNotScripts) {
    const QString folder = QuorvaneTest::makeTempFolder("qv-collect");
    // A directory named like a script must be ignored, so only regular files count as scripts.
    ASSERT_TRUE(QDir(folder).mkdir("upgrade07.sql"));
    touch(folder + "/upgrade08.sql");
    EXPECT_EQ(collectUpgradeScriptsInFolder(folder).toRun(), QStringList{"upgrade08.sql"});
}

// A slot of -1 means the name is never a script: it is not .sql, or it is the excluded 02. The
// value 1001 is still returned here; the 1000 limit is applied only when a folder is collected.
// The padded name expects 0, not 7, and "upgradeupgrade12.sql" expects 12, the same as a single
// prefix would give.
TEST(UpgradeScriptSlot, NumbersOfNames) {
    const struct {
        const char* name;
        int slot;
    } cases[] = {
        {"upgrade04.sql", 4},      {"upgrade0.sql", 0},       {"readme.sql", 0},
        {"upgrade1000.sql", 1000}, {"upgrade1001.sql", 1001}, {"notes.txt", -1},
        {"upgrade02.sql", -1},     {" upgrade07.sql ", 0},    {"upgradeupgrade12.sql", 12}};
    for (const auto& c : cases)
        EXPECT_EQ(upgradeScriptSlot(QString::fromUtf8(c.name)), c.slot) << c.name;
}

// The dialect defaults to Access2000, the enum value that ConnectionParameters maps to SQLite.
// Cases labelled PostgreSQL pass SqlServer, which it maps to PostgreSQL.
struct SplitCase {
    const char* what;
    QString script;
    QStringList pieces;
    SqlSyntax dialect = SqlSyntax::Access2000;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.what;
}

class SplitStatements : public ::testing::TestWithParam<SplitCase> {};

// Each expected piece is trimmed and has no closing semicolon or separator line.
TEST_P(SplitStatements, Pieces) {
    EXPECT_EQ(splitScriptStatements(GetParam().script, GetParam().dialect), GetParam().pieces)
        << GetParam().what;
}

// A piece ends at a ";;" line, at a GO line, or at a semicolon outside quotes, comments, trigger
// bodies, BEGIN ATOMIC blocks and dollar quotes. A comment before a statement stays attached to
// the piece that follows it. Dollar quotes, E'' escapes and nesting comments are expected only
// with SqlServer. In 'a\' without the E prefix, the backslash is plain text and the quote closes
// the string.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitStatements,
    ::testing::Values(
        SplitCase{"one statement, no separator",
                  "CREATE TABLE a (x INTEGER)\n",
                  {"CREATE TABLE a (x INTEGER)"}},
        SplitCase{"separator lines",
                  "CREATE TABLE a (x INTEGER)\n;;\nCREATE TABLE b (y TEXT)\n",
                  {"CREATE TABLE a (x INTEGER)", "CREATE TABLE b (y TEXT)"}},
        SplitCase{"GO in any case, blanks around, CR LF line ends",
                  "SELECT 1\r\n  go  \r\nSELECT 2\r\nGO\r\n",
                  {"SELECT 1", "SELECT 2"}},
        SplitCase{
            "statements ended by semicolons, several on a line",
            "CREATE TABLE a (x INTEGER);\nINSERT INTO a VALUES (1); INSERT INTO a VALUES "
            "(2);\n",
            {"CREATE TABLE a (x INTEGER)", "INSERT INTO a VALUES (1)", "INSERT INTO a VALUES (2)"}},
        SplitCase{"semicolons in texts, quoted names and doubled quotes",
                  "INSERT INTO \"odd;name\" VALUES ('a;b', 'it''s; here');SELECT ';;' AS x;;\n",
                  {"INSERT INTO \"odd;name\" VALUES ('a;b', 'it''s; here')", "SELECT ';;' AS x"}},
        SplitCase{"semicolons in comments",
                  "SELECT 1; -- one; two\nSELECT /* a; b */ 2;\n/* only; a comment */\n",
                  {"SELECT 1", "-- one; two\nSELECT /* a; b */ 2"}},
        SplitCase{"comment-only and empty pieces are dropped",
                  "-- header\n\n;;\n;;\nSELECT 1\n;;\n  -- trailing note\n;;\n/* block */\n",
                  {"SELECT 1"}},
        SplitCase{
            "trigger body stays whole, with or without a separator line",
            "CREATE TRIGGER t AFTER INSERT ON a BEGIN\n  UPDATE b SET y = 1;\n  UPDATE b SET y "
            "= CASE WHEN new.x > 0 THEN 2 ELSE 3 END;\nEND;\nSELECT 1;\nCREATE TEMP TRIGGER u "
            "AFTER DELETE ON a BEGIN DELETE FROM b; END\n;;\nSELECT 2\n",
            {"CREATE TRIGGER t AFTER INSERT ON a BEGIN\n  UPDATE b SET y = 1;\n  UPDATE b SET y "
             "= CASE WHEN new.x > 0 THEN 2 ELSE 3 END;\nEND",
             "SELECT 1", "CREATE TEMP TRIGGER u AFTER DELETE ON a BEGIN DELETE FROM b; END",
             "SELECT 2"}},
        SplitCase{"dollar-quoted bodies, with and without a tag",
                  "CREATE FUNCTION f() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql;\n"
                  "CREATE FUNCTION g() RETURNS int AS $fn$ BEGIN RETURN 1; END; $fn$ LANGUAGE "
                  "plpgsql;\nSELECT $1;\n",
                  {"CREATE FUNCTION f() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql",
                   "CREATE FUNCTION g() RETURNS int AS $fn$ BEGIN RETURN 1; END; $fn$ LANGUAGE "
                   "plpgsql",
                   "SELECT $1"},
                  SqlSyntax::SqlServer},
        SplitCase{"a BEGIN ATOMIC body",
                  "CREATE PROCEDURE p() LANGUAGE sql BEGIN ATOMIC INSERT INTO a VALUES (1); "
                  "INSERT INTO a VALUES (2); END;\nCALL p();\n",
                  {"CREATE PROCEDURE p() LANGUAGE sql BEGIN ATOMIC INSERT INTO a VALUES (1); "
                   "INSERT INTO a VALUES (2); END",
                   "CALL p()"},
                  SqlSyntax::SqlServer},
        SplitCase{"backslash escapes in E'' texts",
                  "SELECT E'it\\'s; fine';SELECT 'a\\';\n",
                  {"SELECT E'it\\'s; fine'", "SELECT 'a\\'"},
                  SqlSyntax::SqlServer},
        SplitCase{"nested block comments on PostgreSQL",
                  "SELECT 1 /* a /* b; */ c; */;\n",
                  {"SELECT 1 /* a /* b; */ c; */"},
                  SqlSyntax::SqlServer},
        SplitCase{"block comments do not nest on SQLite",
                  "SELECT 1 /* a /* b */; SELECT 2;\n",
                  {"SELECT 1 /* a /* b */", "SELECT 2"}},
        SplitCase{"byte-order mark removed", QString(QChar(0xFEFF)) + "SELECT 1", {"SELECT 1"}},
        SplitCase{"a line GOTO is not a separator", "SELECT 1\nGOTO\n", {"SELECT 1\nGOTO"}}),
    [](const auto& info) { return caseName(info.param.what); });

// BEGIN, COMMIT and END count as transaction statements even after a leading comment. ROLLBACK,
// SAVEPOINT and RELEASE are refused, which means they get a non-empty message. The other rows show
// that neither test matches a keyword inside a trigger body, inside a string, or as the start of a
// longer word such as START_DATE.
TEST(ScriptStatements, TransactionStatementsOfTheScriptsOwn) {
    const struct {
        const char* piece;
        bool transaction;
        bool refused;
    } cases[] = {
        {"BEGIN", true, false},
        {"begin transaction", true, false},
        {"BEGIN IMMEDIATE", true, false},
        {"START TRANSACTION", true, false},
        {"COMMIT", true, false},
        {"-- done\nEND", true, false},
        {"COMMIT PREPARED 'x'", false, false},
        {"ROLLBACK", false, true},
        {"SAVEPOINT s", false, true},
        {"RELEASE s", false, true},
        {"CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE b SET y = 1; END", false, false},
        {"INSERT INTO a VALUES ('BEGIN')", false, false},
        {"START_DATE", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isTransactionStatement(QString::fromUtf8(c.piece)), c.transaction) << c.piece;
        EXPECT_EQ(!statementRefusal(QString::fromUtf8(c.piece)).isEmpty(), c.refused) << c.piece;
    }
}

// Checks every .sql file shipped for each dialect. Splitting only at separator lines must give as
// many statements as the full splitter, which also cuts at semicolons.
TEST(ShippedScripts, EveryShippedScriptSplitsAtItsSeparatorLines) {
    const struct {
        const char* dialect;
        SqlSyntax syntax;
    } dialects[] = {{"Access", SqlSyntax::Access2000}, {"SqlServer", SqlSyntax::SqlServer}};
    for (const auto& d : dialects) {
        const QStringList names = shippedScriptNames(d.dialect);
        // Both dialect folders are expected to ship upgrade01.sql.
        EXPECT_TRUE(names.contains("upgrade01.sql")) << d.dialect;
        for (const QString& name : names) {
            // Other shipped files, such as the README.md checked below, are not scripts.
            if (!name.endsWith(".sql"))
                continue;
            QFile f(shippedScriptsRoot() + "/" + d.dialect + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            const QString text = QString::fromUtf8(f.readAll());
            // Written with a separator line after every statement: cutting at
            // semicolons as well must give the same pieces.
            qsizetype statements = 0;
            // Splits at a newline followed by ";;", optional blanks or tabs, then a newline or the
            // end of the text. The lookahead leaves the next newline in the following chunk.
            for (const QString& chunk : text.split(QRegularExpression("\\n;;[ \\t]*(?=\\n|$)"))) {
                QStringList code;
                for (const QString& line : chunk.split('\n'))
                    if (!line.trimmed().startsWith("--") && !line.trimmed().isEmpty())
                        code << line;
                // A chunk made only of blank lines and "--" lines adds nothing, which matches the
                // splitter dropping comment-only pieces.
                statements += code.isEmpty() ? 0 : 1;
            }
            const QStringList pieces = splitScriptStatements(text, d.syntax);
            EXPECT_EQ(pieces.size(), statements) << d.dialect << "/" << name.toStdString();
            for (const QString& piece : pieces)
                EXPECT_FALSE(piece.endsWith(';')) << piece.toStdString();
        }
    }
}

// Copies the shipped scripts under base/dati/<dialect>. An empty result is expected from both
// calls. A second call leaves a hand-edited script untouched and only restores a script that was
// deleted.
TEST(ShippedScripts, CopiedWhenMissingAndNeverOverwritten) {
    const QString base = QuorvaneTest::makeTempFolder("qv-base");
    EXPECT_TRUE(installShippedScripts(base).isEmpty());
    for (const char* dialect : {"Access", "SqlServer"}) {
        const QString script = base + "/dati/" + dialect + "/upgrade01.sql";
        ASSERT_TRUE(QFileInfo::exists(script)) << script.toStdString();
        // The copies must be writable so they can be edited in place.
        EXPECT_TRUE(QFileInfo(script).isWritable());
        EXPECT_TRUE(QFileInfo::exists(base + "/dati/" + dialect + "/README.md"));
    }
    const QString edited = base + "/dati/Access/upgrade01.sql";
    ASSERT_TRUE(QFile::remove(edited));
    touch(edited, "-- edited by hand");
    // The SqlServer copy is deleted so the second install has exactly one missing file to restore.
    QFile::remove(base + "/dati/SqlServer/upgrade01.sql");
    EXPECT_TRUE(installShippedScripts(base).isEmpty());
    QFile f(edited);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("-- edited by hand"));
    EXPECT_TRUE(QFileInfo::exists(base + "/dati/SqlServer/upgrade01.sql"));
}

} // namespace
