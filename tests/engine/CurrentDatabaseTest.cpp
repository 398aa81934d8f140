// The current database is kept per thread: the newest living object of the
// calling thread, the previous one again when it dies, never an object of
// another thread. Objects given a Database explicitly keep working on it
// whatever becomes current later.
#include "SdkTestSupport.h"

#include "engine/SchemaUpgrade.h"
#include "foundation/DatabaseConnection.h"
#include "foundation/Istanza.h"
#include "foundation/Misc.h"

#include <QSemaphore>
#include <QThread>
#include <memory>

using namespace QuorvaneSDK;

namespace {

// Runs work on a thread of its own and waits for it.
void onWorker(const std::function<void()>& work) {
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    ASSERT_TRUE(thread->wait(60000));
}

TEST(CurrentDatabase, NewestDiesPreviousReturns) {
    Database first;
    EXPECT_EQ(&Database::current(), &first);
    {
        Database second;
        EXPECT_EQ(&Database::current(), &second);
        {
            Database third;
            EXPECT_EQ(&Database::current(), &third);
        }
        EXPECT_EQ(&Database::current(), &second);
    }
    EXPECT_EQ(&Database::current(), &first);
}

TEST(CurrentDatabase, ObjectsMayDieInAnyOrder) {
    Database base;
    auto older = std::make_unique<Database>();
    auto middle = std::make_unique<Database>();
    auto newest = std::make_unique<Database>();
    middle.reset(); // not the newest: nothing changes
    EXPECT_EQ(&Database::current(), newest.get());
    newest.reset(); // its previous one is dead already: the one before it
    EXPECT_EQ(&Database::current(), older.get());
    older.reset();
    EXPECT_EQ(&Database::current(), &base);
}

TEST(CurrentDatabase, IsKeptPerThread) {
    Database mine;
    QSemaphore workerMade, mainChecked;
    const Database* workerCurrent = nullptr;
    bool workerHadOneBefore = true;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        workerHadOneBefore = Database::hasCurrent();
        Database own;
        workerCurrent = &Database::current();
        workerMade.release();
        // Keep `own` alive until the main thread has looked.
        mainChecked.tryAcquire(1, 60000);
    }));
    worker->start();
    ASSERT_TRUE(workerMade.tryAcquire(1, 60000));
    // The worker's object is living, and newer: still not the main thread's.
    EXPECT_EQ(&Database::current(), &mine);
    mainChecked.release();
    ASSERT_TRUE(worker->wait(60000));
    EXPECT_FALSE(workerHadOneBefore);
    EXPECT_NE(workerCurrent, &mine);
    EXPECT_EQ(&Database::current(), &mine);
}

TEST(CurrentDatabase, AThreadWithoutObjectsGetsOneOfItsOwn) {
    Database mine;
    const Database* made = nullptr;
    const Database* again = nullptr;
    onWorker([&] {
        made = &Database::current();
        again = &Database::current();
    });
    EXPECT_NE(made, &mine);
    EXPECT_EQ(made, again); // created once for that thread, then kept
    EXPECT_EQ(&Database::current(), &mine);
}

TEST(CurrentDatabase, DialectFormsAnswerForTheGivenDialect) {
    Database sqlite; // current, SQLite
    sqlite.set_DBPredefinito(SqlSyntax::Access2000);
    EXPECT_EQ(Database::get_DataBaseStatementTranslation_Day(SqlSyntax::SqlServer), "day");
    EXPECT_EQ(Database::get_DataBaseStatementTranslation_Day(), "'day'");
    EXPECT_EQ(Database::get_DataBaseStatementTranslation_Second(SqlSyntax::SqlServer), "second");
    EXPECT_EQ(Database::get_DataBaseStatementTranslation_Date(SqlSyntax::SqlServer),
              "localtimestamp");
    EXPECT_EQ(Database::get_DataBaseStatementTranslation_Date(SqlSyntax::Access2000),
              "datetime('now','localtime')");
    EXPECT_EQ(Database::convert_BooleanToDataBase(true, SqlSyntax::SqlServer), "1");
    EXPECT_EQ(Database::convert_BooleanToDataBase(false, SqlSyntax::Access2000), "0");
    EXPECT_EQ(Database::convert_BooleanToDataBase(true, SqlSyntax::nondefinito), "");
    EXPECT_EQ(Database::get_DataBaseStatementTranslation_Day(SqlSyntax::nondefinito), "");
}

TEST(CurrentDatabase, ConnectionSettingsTakeTheDefaultsOfTheGivenDatabase) {
    Database target;
    target.set_DBDefaultAccessPath(QStringLiteral("/nowhere/target.sqlite"));
    Database newer; // current, with other defaults
    newer.set_DBDefaultAccessPath(QStringLiteral("/nowhere/newer.sqlite"));
    DatabaseConnection settings;
    settings.set_DBPredefinito(SqlSyntax::Access2000);
    settings.set_DBAccessHost(QString()); // missing: the default is written back
    settings.set_DBParameters(target);
    EXPECT_EQ(target.get_DBHostPath(), "/nowhere/target.sqlite");

    settings.set_DBAccessHost(QString());
    EXPECT_EQ(DatabaseConnection(target).get_DBAccessHost(), "/nowhere/target.sqlite");
    settings.set_DBAccessHost(QString());
    EXPECT_EQ(DatabaseConnection().get_DBAccessHost(), "/nowhere/newer.sqlite");
}

class GivenDatabaseTest : public QuorvaneTest::EngineTest {
protected:
    qint64 count(Database& on, const QString& sql) {
        std::optional<Recordset> rs = on.get_Recordset(sql, QStringLiteral("test.count"));
        return rs && rs->RecordCount() > 0 ? rs->value(0).toLongLong() : -1;
    }
};

// Istanza and the junk clean-up given a Database work on it while a newer
// object (a connection check) is current.
TEST_P(GivenDatabaseTest, SmallServicesWorkOnTheirDatabase) {
    ASSERT_TRUE(SchemaUpgrade(db()).run().ok());
    QuorvaneTest::EngineDatabase other(QuorvaneTest::Engine::SQLite);
    ASSERT_TRUE(other.ready()) << other.error().toStdString();
    ASSERT_TRUE(SchemaUpgrade(other.db()).run().ok());
    const QString insertMedia = QStringLiteral(
        "INSERT INTO Media (MediaName, MediaSerialNumber, MediaEan13) VALUES ('m', 'S', '1')");
    ASSERT_EQ(db().execute_Sql(insertMedia, QStringLiteral("test.media")).Number, 0);
    ASSERT_EQ(other.db().execute_Sql(insertMedia, QStringLiteral("test.media")).Number, 0);
    const QString insertEmpty = QStringLiteral(
        "INSERT INTO Files (IDMedia, FolderName, FileName) SELECT IDMedia, '/', '' FROM Media");
    ASSERT_EQ(db().execute_Sql(insertEmpty, QStringLiteral("test.file")).Number, 0);
    ASSERT_EQ(other.db().execute_Sql(insertEmpty, QStringLiteral("test.file")).Number, 0);
    const QString insertIstanza = QStringLiteral("INSERT INTO Istanze (Identita) VALUES ('here')");
    ASSERT_EQ(db().execute_Sql(insertIstanza, QStringLiteral("test.istanza")).Number, 0);

    ASSERT_EQ(&Database::current(), &other.db()); // made later: current
    Misc().clean_EmptyFiles(db());
    EXPECT_EQ(count(db(), QStringLiteral("SELECT Count(*) FROM Files")), 0);
    EXPECT_EQ(count(other.db(), QStringLiteral("SELECT Count(*) FROM Files")), 1);
    Istanza onMine(db());
    EXPECT_TRUE(onMine.exist(QStringLiteral("here")));
    EXPECT_FALSE(Istanza().exist(QStringLiteral("here"))); // the current one has none
}

QUORVANE_ENGINE_TEST_SUITE(GivenDatabaseTest);

} // namespace
