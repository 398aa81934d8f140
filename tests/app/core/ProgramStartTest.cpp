// The program's start without windows: one instance, the catalogue opened
// and brought up to date, the settings read once with the program's
// version and written back at exit, the junk and work-folder clean-ups.

#include "AppCoreFixture.h"

#include "ProgramStart.h"
#include "WorkFolder.h"

#include "catalogue/Main.h"
#include "engine/Database.h"
#include "foundation/ErrorReport.h"
#include "foundation/Helpers.h"
#include "foundation/Impostazioni.h"
#include "foundation/OleDate.h"

#include <QDir>
#include <unistd.h>

using namespace QuorvaneApp;
using namespace QuorvaneSDK;
using QuorvaneTest::AppCoreTest;

namespace {

// The version every ProgramStart here is built with. The tests look for it again in the in-memory
// settings, in the shared Impostazioni record and in the text of an error report.
const QString kVersion = QStringLiteral("9.8.7");

class ProgramStartTest : public AppCoreTest {
protected:
    void SetUp() override {
        AppCoreTest::SetUp();
        if (IsSkipped())
            return;
        // Each test starts from stored settings that open the engine's catalogue. Tests that store
        // brokenSettings() put these back with the same call before they start again.
        engineSettings().store();
    }
    // Quorvane.ini's record as a fresh reader sees it.
    static QuorvaneSDK::SetUp storedSettings() { return Impostazioni().get_Values(true); }
    // Reads the record fresh, changes only CleanJunk and writes it back, so the next start reads
    // this date as the last clean-up.
    static void storeCleanJunk(const Date& date) {
        QuorvaneSDK::SetUp values = Impostazioni().get_Values(true);
        values.CleanJunk = date;
        Impostazioni().set_Values(values, true);
    }
};

} // namespace

TEST_P(ProgramStartTest, StartsOnTheStoredCatalogueWithTheProgramsVersion) {
    ProgramStart program(kVersion);
    ASSERT_TRUE(program.start()) << program.failure().message().toStdString();
    EXPECT_TRUE(program.session().isOpen());
    EXPECT_TRUE(program.session().settings().sameCatalogue(engineSettings()));
    // The test catalogue is fresh, so it holds no media yet.
    EXPECT_TRUE(program.session().main().get_Medias(false).isEmpty());
    EXPECT_EQ(program.settings().values().VersioneQuorvane, kVersion);
    // The record is the SDK's shared one: error reports carry the version.
    EXPECT_EQ(Impostazioni().get_Values().VersioneQuorvane, kVersion);
}

// Both starts run in this one process, so the holder the lock reports is this test's own pid. That
// pid must appear in the message too.
TEST_P(ProgramStartTest, ASecondStartIsRefusedAndToldWhichProcessRuns) {
    ProgramStart first(kVersion);
    ASSERT_TRUE(first.start());
    ProgramStart second(kVersion);
    EXPECT_FALSE(second.start());
    EXPECT_EQ(second.failure().stage, Stage::Instance);
    EXPECT_EQ(second.failure().holderPid, qint64(getpid()));
    EXPECT_TRUE(second.failure().message().contains(QString::number(getpid())));
    // Once the first instance finishes, the same refused object can start, so a refused start
    // leaves it reusable.
    first.finish();
    EXPECT_TRUE(second.start());
}

TEST_P(ProgramStartTest, ABrokenCatalogueEndsTheStartAndReleasesTheLock) {
    brokenSettings().store();
    ProgramStart program(kVersion);
    EXPECT_FALSE(program.start());
    EXPECT_EQ(program.failure().stage, Stage::Connect);
    EXPECT_FALSE(program.failure().reason.isEmpty());
    engineSettings().store();
    // The same object starts once good settings are stored. A lock kept from the failed connect
    // would make this fail at the Instance stage.
    EXPECT_TRUE(program.start()) << program.failure().message().toStdString();
}

// A lock file that cannot be made (here a folder stands in its place, as
// a read-only home would refuse it) is not another instance running.
TEST_P(ProgramStartTest, ALockFileThatCannotBeMadeIsToldWithItsPlace) {
    const QString lockFile = home.file(QStringLiteral("Quorvane.lock"));
    ASSERT_TRUE(QDir().mkpath(lockFile));
    ProgramStart program(kVersion);
    EXPECT_FALSE(program.start());
    EXPECT_EQ(program.failure().stage, Stage::Lock);
    const QString message = program.failure().message();
    EXPECT_TRUE(message.contains(lockFile)) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("already running"))) << message.toStdString();
    // With the folder gone, the same object starts, so a failure at the Lock stage holds nothing.
    ASSERT_TRUE(QDir(lockFile).removeRecursively());
    EXPECT_TRUE(program.start()) << program.failure().message().toStdString();
}

// The error report of a catalogue that fails at start names the program's
// version, as every later report does.
TEST_P(ProgramStartTest, AReportOfAFailedStartNamesTheProgramsVersion) {
    QuorvaneSDK::SetUp values = Impostazioni().get_Values(true);
    // The version is cleared first, so a version in the report can only come from this start, set
    // before its connect fails.
    values.VersioneQuorvane.clear();
    Impostazioni().set_Values(values, false);
    brokenSettings().store();
    ProgramStart program(kVersion);
    EXPECT_FALSE(program.start());
    EXPECT_TRUE(buildErrorReport(ErrorReportData{})
                    .contains(QStringLiteral("Quorvane.version: ") + kVersion));
}

TEST_P(ProgramStartTest, TheSettingsChangedInMemoryAreWrittenBackAtExit) {
    {
        ProgramStart program(kVersion);
        ASSERT_TRUE(program.start());
        program.settings().values().LastGroupSelected = QStringLiteral("Music");
        program.settings().values().ScanCompressedFiles = true;
        // Nothing reaches the file before the exit.
        EXPECT_NE(storedSettings().LastGroupSelected, QStringLiteral("Music"));
    } // the destructor finishes
    // Read after the inner block ends, so this sees what the destructor wrote.
    const QuorvaneSDK::SetUp stored = storedSettings();
    EXPECT_EQ(stored.LastGroupSelected, QStringLiteral("Music"));
    EXPECT_TRUE(stored.ScanCompressedFiles);
}

TEST_P(ProgramStartTest, JunkIsCleanedWhenTheLastCleanUpIsOlderThanSixtyDays) {
    // Date values count days, so subtracting 61 puts the last clean-up 61 days back, past the
    // sixty-day limit.
    storeCleanJunk(Date(Date::now().toDouble() - 61));
    ProgramStart program(kVersion);
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(program.cleanedJunk());
    // A clean-up moves CleanJunk to the present moment. A gap under one day shows it is now and
    // not the old date.
    EXPECT_LT(Date::now().toDouble() - program.settings().values().CleanJunk.toDouble(), 1.0);
    program.finish();
    // finish() writes the new date to the file as well.
    EXPECT_LT(Date::now().toDouble() - storedSettings().CleanJunk.toDouble(), 1.0);
}

TEST_P(ProgramStartTest, ARecentCleanUpIsNotRepeated) {
    // Three days back is well inside the limit. Only the day is compared, because nothing should
    // have touched the date.
    const Date recent(Date::today().toDouble() - 3);
    storeCleanJunk(recent);
    ProgramStart program(kVersion);
    ASSERT_TRUE(program.start());
    EXPECT_FALSE(program.cleanedJunk());
    EXPECT_EQ(program.settings().values().CleanJunk.date(), recent.date());
}

TEST_P(ProgramStartTest, LeftoversOfTheWorkFolderGoButARunningScansFolderStays) {
    const QDir work(get_AppFolder(AppFolder::Uncompress));
    work.mkpath(QStringLiteral("."));
    putFile(work.filePath(QStringLiteral("left.txt")), "x");
    // A run that crashed: its lock file is there, nobody holds it.
    work.mkpath(QStringLiteral("scan-crashed/entries"));
    putFile(work.filePath(QStringLiteral("scan-crashed/.lock")), "");
    putFile(work.filePath(QStringLiteral("scan-crashed/entries/a.bin")), "z");
    // A run being set up (no lock file yet, made just now).
    work.mkpath(QStringLiteral("scan-young"));
    // A live WorkFolder holds its lock through the start, so its folder and file must survive the
    // clean-up.
    QuorvaneCataloguing::WorkFolder running; // holds its lock
    ASSERT_TRUE(running.isValid());
    putFile(QDir(running.path()).filePath(QStringLiteral("entry.bin")), "y");

    ProgramStart program(kVersion);
    ASSERT_TRUE(program.start());
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("left.txt"))));
    EXPECT_FALSE(work.exists(QStringLiteral("scan-crashed")));
    EXPECT_TRUE(work.exists(QStringLiteral("scan-young")));
    EXPECT_TRUE(QFile::exists(QDir(running.path()).filePath(QStringLiteral("entry.bin"))));
}

QUORVANE_ENGINE_TEST_SUITE(ProgramStartTest);

TEST(JunkCleanUpRuleTest, ZeroBecomesTodayAndNothingIsCleaned) {
    QuorvaneSDK::SetUp values;
    int cleaned = 0;
    const Date now = Date::fromParts(2026, 12, 13, 15, 30);
    // A fresh SetUp has a zero CleanJunk. It becomes the day of `now` with the 15:30 dropped, and
    // the callback is not called.
    EXPECT_FALSE(applyJunkCleanUp(values, now, [&] { ++cleaned; }));
    EXPECT_EQ(cleaned, 0);
    EXPECT_EQ(values.CleanJunk, Date::fromParts(2026, 12, 13));
}

struct JunkCase {
    double daysAgo;
    bool cleans;
};

class JunkCleanUpAgeTest : public ::testing::TestWithParam<JunkCase> {};

TEST_P(JunkCleanUpAgeTest, CleansOnlyAfterSixtyDays) {
    const Date now = Date::fromParts(2026, 12, 13, 15, 30);
    const Date last(now.toDouble() - GetParam().daysAgo);
    QuorvaneSDK::SetUp values;
    values.CleanJunk = last;
    int cleaned = 0;
    EXPECT_EQ(applyJunkCleanUp(values, now, [&] { ++cleaned; }), GetParam().cleans);
    EXPECT_EQ(cleaned, GetParam().cleans ? 1 : 0);
    // A clean-up stores `now` with its time, unlike the zero case, which keeps only the day.
    EXPECT_EQ(values.CleanJunk, GetParam().cleans ? now : last);
}

// 60.5 cleans but exactly 60 does not, so only an age strictly above sixty days triggers the
// callback.
INSTANTIATE_TEST_SUITE_P(Ages, JunkCleanUpAgeTest,
                         ::testing::Values(JunkCase{61, true}, JunkCase{60.5, true},
                                           JunkCase{60, false}, JunkCase{1, false},
                                           JunkCase{0, false}));

TEST(SetupSwitchTest, FoundAnywhereInAnyLetterCase) {
    // Surrounding spaces and upper case still match, and the switch may sit after any other
    // argument.
    EXPECT_TRUE(isSetupOnly({QStringLiteral("quorvane"), QStringLiteral("  -SETUP ")}));
    EXPECT_TRUE(
        isSetupOnly({QStringLiteral("quorvane"), QStringLiteral("x"), QStringLiteral("-Setup")}));
    // Without its leading dash the word is not the switch.
    EXPECT_FALSE(isSetupOnly({QStringLiteral("quorvane"), QStringLiteral("setup")}));
}
