// Every file the SDK keeps beside the catalogue (settings, the registry
// stand-in, the logs) is created readable by its owner only, whatever the
// umask lets through: they hold connection data, paths and SQL.

#include "engine/Database.h"
#include "foundation/DatabaseConnection.h"
#include "foundation/ErrorReport.h"
#include "foundation/FirstStart.h"
#include "foundation/Impostazioni.h"
#include "foundation/Registry.h"

#include "FreshHome.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace QuorvaneSDK;

namespace {

// The usual umask of a desktop session for the life of the object.
class UsualUmask {
public:
    UsualUmask() : previous_(::umask(022)) {}
    ~UsualUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

struct MadeFile {
    const char* name;
    std::function<void(const FreshHome&)> make;
};

TEST(PrivateFiles, AreCreatedOwnerOnlyUnderTheUsualUmask) {
    const MadeFile cases[] = {
        {"Database.ini", [](const FreshHome&) { DatabaseConnection().get_DBPredefinito(); }},
        {"Quorvane.ini",
         [](const FreshHome&) {
             QuorvaneSDK::SetUp values = Impostazioni::defaults();
             ASSERT_TRUE(Impostazioni().set_Values(values, true));
         }},
        {"Registry.ini", [](const FreshHome&) { Registry().SaveSetting("Window", "Left", "10"); }},
        {"QuorvaneSDK.log",
         [](const FreshHome&) {
             ErrorReportData data;
             data.className = "QuorvaneSDK";
             data.routine = "test";
             data.number = 5;
             data.description = "written to the log";
             ShowErrorReport(data);
         }},
        {"QuorvaneSDK.debug.log",
         [](const FreshHome& home) {
             const QString file = home.file("debug.sqlite");
             ASSERT_TRUE(Database::createCatalogueFile(file));
             DatabaseConnection c;
             c.set_DBPredefinito(SqlSyntax::Access2000);
             c.set_DBAccessHost(file);
             c.set_ModalitaDebug(true);
             Database db;
             c.set_DBParameters(db);
             db.execute_Sql("CREATE TABLE t (x INTEGER)", "test");
             db.closeConnection();
         }},
    };
    for (const MadeFile& c : cases) {
        SCOPED_TRACE(c.name);
        FreshHome home;
        UsualUmask umask;
        c.make(home);
        ASSERT_TRUE(QFile::exists(home.file(c.name)));
        EXPECT_EQ(fileMode(home.file(c.name)), 0600);
    }
}

// A settings file left readable by others is tightened at its next write.
TEST(PrivateFiles, OpenSettingsFilesAreTightenedOnWrite) {
    FreshHome home;
    UsualUmask umask;
    for (const char* name : {"Quorvane.ini", "Registry.ini"})
        putFile(home.file(name), "[Window]\nTop=1\n");
    QuorvaneSDK::SetUp values = Impostazioni::defaults();
    ASSERT_TRUE(Impostazioni().set_Values(values, true));
    Registry().SaveSetting("Window", "Left", "10");
    EXPECT_EQ(fileMode(home.file("Quorvane.ini")), 0600);
    EXPECT_EQ(fileMode(home.file("Registry.ini")), 0600);
    EXPECT_EQ(Registry().GetSetting("Window", "Top"), "1"); // the rest kept
}

// A catalogue lists everything its owner has: the file, the folders made
// for it, its journal and the file compaction puts in its place are all
// owner-only, whichever way the catalogue comes to be.
TEST(PrivateFiles, CatalogueFileItsFoldersAndItsJournalAreOwnerOnly) {
    { Database startUpFirst; } // the one-time start-up runs in the program's own home
    FreshHome home;
    UsualUmask umask;

    Database first;
    first.set_DBPredefinito(SqlSyntax::Access2000);
    const QString defaultPath = home.file("Database/Dati.sqlite");
    ASSERT_EQ(first.get_DBHostPath(), defaultPath);
    ASSERT_TRUE(createDefaultCatalogueIfMissing(first));
    EXPECT_EQ(fileMode(defaultPath), 0600);
    EXPECT_EQ(fileMode(home.file("Database")), 0700);

    const QString chosen = home.file("made/for/it/Mine.sqlite");
    ASSERT_TRUE(Database::createCatalogueFile(chosen));
    EXPECT_EQ(fileMode(chosen), 0600);
    for (const char* folder : {"made", "made/for", "made/for/it"})
        EXPECT_EQ(fileMode(home.file(folder)), 0700) << folder;

    {
        QSqlDatabase conn = QSqlDatabase::addDatabase("QSQLITE", "journal-mode-check");
        conn.setDatabaseName(chosen);
        ASSERT_TRUE(conn.open());
        QSqlQuery q(conn);
        ASSERT_TRUE(q.exec("BEGIN"));
        ASSERT_TRUE(q.exec("CREATE TABLE t (x INTEGER)"));
        ASSERT_TRUE(q.exec("INSERT INTO t VALUES (1)"));
        EXPECT_EQ(fileMode(chosen + "-journal"), 0600);
        ASSERT_TRUE(q.exec("COMMIT"));
        q.finish();
        conn.close();
    }
    QSqlDatabase::removeDatabase("journal-mode-check");

    // Compaction writes a new file: it keeps the catalogue's mode, owner-only
    // or one its owner chose.
    Database compacted;
    compacted.set_DBPredefinito(SqlSyntax::Access2000);
    compacted.set_HostPath(chosen);
    ASSERT_TRUE(compacted.CompactRepairDatabase());
    EXPECT_EQ(fileMode(chosen), 0600);
    ASSERT_EQ(::chmod(QFile::encodeName(chosen).constData(), 0640), 0);
    ASSERT_TRUE(compacted.CompactRepairDatabase());
    EXPECT_EQ(fileMode(chosen), 0640);
}

// A catalogue file is never made through whatever stands at its path.
TEST(PrivateFiles, CatalogueFileIsNotCreatedThroughALink) {
    FreshHome home;
    const QString target = home.file("elsewhere.sqlite");
    const QString link = home.file("Link.sqlite");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
              0);
    EXPECT_FALSE(Database::createCatalogueFile(link));
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
