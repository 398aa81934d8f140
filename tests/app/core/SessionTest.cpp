// Opening a catalogue: each failure names its stage and carries the SDK's
// reason; a connection check stores nothing; choosing a catalogue never
// replaces a working setting with a broken one.

#include "AppCoreFixture.h"

#include "CatalogueSession.h"
#include "ConnectionSetup.h"

#include "catalogue/Main.h"
#include "engine/Database.h"
#include "foundation/DatabaseConnection.h"

#include <QDir>

using namespace QuorvaneApp;
using namespace QuorvaneSDK;
using QuorvaneTest::AppCoreTest;

namespace {

class SessionTest : public AppCoreTest {
protected:
    // The raw bytes let a test prove that a call left Database.ini exactly as it was.
    QByteArray databaseIni() { return fileBytes(DatabaseConnection::settingsFile()); }
    // A catalogue that works, stored in Database.ini.
    QuorvaneSDK::ConnectionParameters storeWorking() {
        // useConnection stores the candidate only after it works, so this leaves a working
        // catalogue in Database.ini.
        const QuorvaneSDK::ConnectionParameters working = engineSettings();
        EXPECT_FALSE(useConnection(working).failed());
        return working;
    }
};

} // namespace

TEST_P(SessionTest, OpensAndUpgradesTheCatalogueItIsGiven) {
    CatalogueSession session;
    ASSERT_TRUE(session.open(engineSettings())) << session.failure().message().toStdString();
    // After a successful open, the failure record keeps the stage None.
    EXPECT_EQ(session.failure().stage, Stage::None);
    EXPECT_TRUE(session.main().get_Medias(false).isEmpty());
    EXPECT_TRUE(session.db().IsDatabaseReadyFor(QStringLiteral("SELECT count(*) FROM Media")));
}

TEST_P(SessionTest, OpensTheCatalogueDatabaseIniSelects) {
    // Writes the settings to Database.ini so that open() without arguments must pick them up from
    // there.
    engineSettings().store();
    CatalogueSession session;
    ASSERT_TRUE(session.open()) << session.failure().message().toStdString();
    EXPECT_TRUE(session.settings().sameCatalogue(engineSettings()));
}

TEST_P(SessionTest, AnUnreachableCatalogueFailsAtConnectWithTheReason) {
    CatalogueSession session;
    EXPECT_FALSE(session.open(brokenSettings()));
    EXPECT_FALSE(session.isOpen());
    EXPECT_EQ(session.failure().stage, Stage::Connect);
    EXPECT_FALSE(session.failure().reason.isEmpty());
    // The failure names the catalogue by its database name on PostgreSQL and by its file path
    // otherwise.
    EXPECT_TRUE(session.failure().catalogue.contains(isPostgres() ? brokenSettings().databaseName
                                                                  : brokenSettings().hostPath));
    EXPECT_TRUE(session.failure().message().startsWith(QStringLiteral("cannot open")));
}

TEST_P(SessionTest, AFailingUserScriptIsAWarningThatNamesItAndIsRetried) {
    // Upgrades come from <base>/dati/<engine folder>/, shipped scripts first.
    CatalogueSession first;
    ASSERT_TRUE(first.open(engineSettings()));
    const QString folder =
        home.file(isPostgres() ? QStringLiteral("dati/SqlServer") : QStringLiteral("dati/Access"));
    ASSERT_TRUE(QDir(folder).exists());
    // Not valid SQL, so this upgrade script fails each time it is run.
    putFile(folder + QStringLiteral("/upgrade900.sql"), "THIS IS NOT SQL;\n");
    // A script of the user's that fails does not lock the catalogue: the
    // session opens and says which script failed, at every open until mended.
    for (int attempt = 0; attempt < 2; ++attempt) {
        CatalogueSession session;
        ASSERT_TRUE(session.open(engineSettings())) << session.failure().message().toStdString();
        EXPECT_EQ(session.failure().stage, Stage::None);
        ASSERT_EQ(session.failure().warnings.size(), 1);
        EXPECT_TRUE(session.failure().warnings.first().contains(QStringLiteral("upgrade900.sql")));
    }
}

TEST_P(SessionTest, SettingsWithoutAKnownEngineFailAtSettings) {
    QuorvaneSDK::ConnectionParameters s = engineSettings();
    s.engine = QuorvaneSDK::DatabaseEngine::Unknown;
    CatalogueSession session;
    EXPECT_FALSE(session.open(s));
    EXPECT_EQ(session.failure().stage, Stage::Settings);
    // The check fails at the same Settings stage as the open.
    EXPECT_EQ(checkConnection(s).stage, Stage::Settings);
}

TEST_P(SessionTest, AFailedConnectionCheckStoresNothingAndReportsTheReason) {
    // Sets a working baseline, so the comparison below shows that the failed check wrote nothing.
    storeWorking();
    const QByteArray before = databaseIni();
    const Failure f = checkConnection(brokenSettings());
    EXPECT_EQ(f.stage, Stage::Connect);
    EXPECT_FALSE(f.reason.isEmpty());
    EXPECT_EQ(databaseIni(), before);
    CatalogueSession session;
    // The stored working setting still opens.
    EXPECT_TRUE(session.open()) << session.failure().message().toStdString();
}

TEST_P(SessionTest, AConnectionCheckThatSucceedsStoresNothingEither) {
    CatalogueSession upgraded;
    ASSERT_TRUE(upgraded.open(engineSettings()));
    // Calling stored() first writes the defaults, so the snapshot already holds them and only the
    // check's own effect is measured.
    QuorvaneSDK::ConnectionParameters::stored(); // the defaults written
    const QByteArray before = databaseIni();
    EXPECT_FALSE(checkConnection(engineSettings()).failed());
    EXPECT_EQ(databaseIni(), before);
}

TEST_P(SessionTest, ADatabaseWithoutACatalogueYetFailsTheCheckAtTest) {
    // No session has been opened in this test, so the database has no catalogue tables yet and the
    // check gets past Connect but fails at Test.
    const Failure f = checkConnection(engineSettings());
    EXPECT_EQ(f.stage, Stage::Test);
    EXPECT_FALSE(
        engineDatabase().db().IsDatabaseReadyFor(QStringLiteral("SELECT count(*) FROM Media")));
}

TEST_P(SessionTest, ABrokenCandidateNeverReplacesTheWorkingSetting) {
    const QuorvaneSDK::ConnectionParameters working = storeWorking();
    const QByteArray before = databaseIni();
    const Failure f = useConnection(brokenSettings());
    EXPECT_EQ(f.stage, Stage::Connect);
    EXPECT_EQ(databaseIni(), before);
    // Database.ini still selects the catalogue stored before the broken candidate was tried.
    EXPECT_TRUE(QuorvaneSDK::ConnectionParameters::stored().sameCatalogue(working));
}

TEST_P(SessionTest, ACandidateIsUpgradedBeforeItIsStored) {
    const QuorvaneSDK::ConnectionParameters candidate = engineSettings();
    ASSERT_FALSE(useConnection(candidate).failed());
    EXPECT_TRUE(QuorvaneSDK::ConnectionParameters::stored().sameCatalogue(candidate));
    // The Files table exists afterwards, so useConnection upgraded the catalogue as well as
    // storing it.
    EXPECT_TRUE(
        engineDatabase().db().IsDatabaseReadyFor(QStringLiteral("SELECT count(*) FROM Files")));
}

QUORVANE_ENGINE_TEST_SUITE(SessionTest);

TEST(ConnectionSetupTest, ANewSqliteFileIsMadeOnlyWhenAsked) {
    FreshHome home;
    const QuorvaneSDK::ConnectionParameters candidate = QuorvaneSDK::ConnectionParameters::sqlite(
        home.file(QStringLiteral("new/Catalogue.sqlite")));
    QuorvaneSDK::ConnectionParameters::stored(); // the defaults written
    const QByteArray before = fileBytes(DatabaseConnection::settingsFile());
    // Without createMissingFile, a SQLite file that does not exist fails at Connect, is not
    // created and is not stored.
    EXPECT_EQ(useConnection(candidate).stage, Stage::Connect);
    EXPECT_FALSE(QFile::exists(candidate.hostPath));
    EXPECT_EQ(fileBytes(DatabaseConnection::settingsFile()), before);

    // The same candidate with createMissingFile set creates the file and stores it, engine
    // included.
    UseOptions create;
    create.createMissingFile = true;
    ASSERT_FALSE(useConnection(candidate, create).failed());
    EXPECT_TRUE(QFile::exists(candidate.hostPath));
    EXPECT_EQ(QuorvaneSDK::ConnectionParameters::stored().hostPath, candidate.hostPath);
    EXPECT_EQ(QuorvaneSDK::ConnectionParameters::stored().engine,
              QuorvaneSDK::DatabaseEngine::Sqlite);
}

// With no stored setting, open() makes the default SQLite catalogue under the home folder.
TEST(ConnectionSetupTest, TheDefaultCatalogueIsMadeOnAFreshInstallation) {
    FreshHome home;
    CatalogueSession session;
    ASSERT_TRUE(session.open()) << session.failure().message().toStdString();
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("Database/Dati.sqlite"))));
}
