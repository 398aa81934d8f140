// Arguments the program refuses or explains, before any catalogue is used.

#include "CliRunner.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace QuorvaneTest;

namespace {

// One invocation to refuse or explain: its arguments, the expected exit status, and a fragment
// that the single stderr line must contain.
struct UsageCase {
    QStringList args;
    int exitCode;
    const char* stderrHas; // "" when stderr must be empty
};

class CliUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliUsage, ExitStatusAndOneLineMessage) {
    const UsageCase& c = GetParam();
    // Each case gets its own temporary home, so no run sees files another case made.
    const QString home = makeTempFolder(QStringLiteral("qv-cli-usage"));
    const CliResult r = runCli(home, c.args);
    // The message shows the arguments and stderr, so the failing instantiation is identifiable.
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n"
                                      << r.err.toStdString();
    // A non-empty fragment marks an error case: exactly one stderr line, prefixed with the program
    // name, and nothing on stdout. An empty one marks a success (help, version) that writes
    // nothing to stderr.
    if (*c.stderrHas) {
        ASSERT_EQ(r.errLines().size(), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("quorvane-cli: "))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.stderrHas))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    } else {
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
    // Bad usage of a catalogue command never makes a catalogue (reading the
    // settings starts the SDK, whose first start may make the default one).
    if (c.exitCode == 1 && c.args.value(0) != "settings") {
        // The path checked is the default SQLite catalogue under the home.
        EXPECT_FALSE(QFile::exists(home + QStringLiteral("/Database/Dati.sqlite")));
    }
}

// Usage errors exit 1, and --help and --version exit 0; e.g. "media show 0" is refused like "abc",
// so an ID must be above zero.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CliUsage,
    ::testing::Values(
        UsageCase{{}, 1, "missing command"},
        UsageCase{{"frobnicate"}, 1, "unknown command \"frobnicate\""},
        UsageCase{{"media", "show"}, 1, "wrong number of arguments"},
        UsageCase{{"media", "show", "abc"}, 1, "ID must be a whole number"},
        UsageCase{{"media", "show", "0"}, 1, "ID must be a whole number"},
        UsageCase{{"media", "explode"}, 1, "unknown media action"},
        UsageCase{{"media", "list", "--colour"}, 1, "unknown option --colour"},
        UsageCase{{"media", "rename", "1", "   "}, 1, "label must not be empty"},
        UsageCase{{"ls"}, 1, "needs a medium ID"},
        UsageCase{{"export", "1", "--format", "xml"}, 1, "unknown export format"},
        UsageCase{{"export", "1", "--format"}, 1, "--format needs a value"},
        UsageCase{{"show", "1", "--json=yes"}, 1, "takes no value"},
        UsageCase{{"db"}, 1, "db needs an action"},
        UsageCase{{"db", "vacuum"}, 1, "unknown db action"},
        UsageCase{{"db", "info", "--create"}, 1, "does not take --create"},
        UsageCase{{"db", "use", "oracle", "x"}, 1, "sqlite or postgresql"},
        UsageCase{{"db", "use", "postgresql", "h"}, 1, "needs HOST[:PORT] DATABASE USER"},
        UsageCase{{"settings", "NoSuchKey"}, 1, "unknown setting"},
        UsageCase{{"settings", "ScanOnlyFolders", "maybe"}, 1, "takes true or false"},
        UsageCase{{"settings", "PreviewMaxSize", "99999"}, 1, "whole number from 0 to 32767"},
        UsageCase{{"settings", "CleanJunk", "yesterday"}, 1, "takes a date"},
        UsageCase{{"--help"}, 0, ""}, UsageCase{{"--version"}, 0, ""}));

// Every command the top help lists explains itself with --help, on stdout,
// exit 0; the list is read from the help itself, so a name run into its
// summary ("duplicatesfiles ...") is caught.
TEST(CliHelp, EveryCommandHasHelp) {
    const QString home = makeTempFolder(QStringLiteral("qv-cli-help"));
    const CliResult top = runCli(home, {QStringLiteral("--help")});
    ASSERT_EQ(top.exitCode, 0);
    // Keeps only the text after "Commands:\n" up to the first blank line, that is the command
    // table itself.
    const QString list =
        top.out.section(QStringLiteral("Commands:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    QStringList commands;
    // A row is two spaces, a name, at least two spaces, then a summary; a name followed by a
    // single space fails to match, and the ASSERT stops the test on that line.
    static const QRegularExpression row(QStringLiteral("^  (\\S+)  +\\S"));
    for (const QString& line : list.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = row.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        commands << m.captured(1);
    }
    // Guards against a parse that comes up short: each command named here must be among the parsed
    // names.
    for (const char* command :
         {"media", "groups", "ls", "show", "export", "db", "settings", "duplicates", "checksums"})
        EXPECT_TRUE(commands.contains(QString::fromLatin1(command))) << command;
    for (const QString& command : commands) {
        const CliResult r = runCli(home, {command, QStringLiteral("--help")});
        EXPECT_EQ(r.exitCode, 0) << command.toStdString();
        // Help must open with the usage line of that very command, so a command that falls back to
        // the top help fails.
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("Usage: quorvane-cli ") + command))
            << r.out.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
    // Neither the top help nor any command's help creates the default catalogue.
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("/Database/Dati.sqlite")));
}

// A catalogue that is not there: one clear line, exit 2, nothing made in
// its place, the full report left to the log.
TEST(CliErrors, MissingCatalogueFileFailsWithOneLine) {
    const QString home = makeTempFolder(QStringLiteral("qv-cli-missing"));
    QFile ini(home + QStringLiteral("/Database.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    const QString gone = home + QStringLiteral("/elsewhere/Gone.sqlite");
    // The ini selects SQLite and points its file into a folder that does not exist, so the open
    // must fail.
    ini.write(QStringLiteral("[SetUp]\nDBPredefinito=SQLite\n[Access]\nDBAccessHost=%1\n")
                  .arg(gone)
                  .toUtf8());
    ini.close();
    // Three commands, each of which opens the catalogue: media, groups and db check.
    for (const QStringList& args :
         {QStringList{"media"}, QStringList{"groups"}, QStringList{"db", "check"}}) {
        const CliResult r = runCli(home, args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        const QStringList lines = r.errLines();
        ASSERT_EQ(lines.size(), 1) << r.err.toStdString();
        EXPECT_TRUE(
            lines.last().startsWith(QStringLiteral("quorvane-cli: cannot open the catalogue")))
            << r.err.toStdString();
        EXPECT_TRUE(lines.last().contains(gone)) << r.err.toStdString();
        // No stack report reaches stderr; only the one line does.
        EXPECT_FALSE(r.err.contains(QStringLiteral("Stack"))) << r.err.toStdString();
    }
    // The failed opens left no file at the configured path.
    EXPECT_FALSE(QFile::exists(gone));
    QFile log(home + QStringLiteral("/QuorvaneSDK.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The detailed error stack goes to the SDK log in the home.
    EXPECT_TRUE(log.readAll().contains("Errors stack:"));
}

} // namespace
