// What an SQLite file holds, told without changing it: the catalogue is
// never set up in another program's database unasked.
#include "TestEnvironment.h"

#include "engine/Database.h"
#include "engine/SchemaUpgrade.h"
#include "engine/SqliteFileContents.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace QuorvaneSDK;

namespace {

// Each test gets its own m_folder, made when the fixture is constructed, so files from one test
// never meet another's.
class SqliteFileContentsTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(m_folder).filePath(name); }

    // An SQLite file made by "another program" with these statements.
    QString sqliteFile(const QString& name, const QStringList& statements) {
        // The QSqlDatabase handle lives in its own block so that it is destroyed before
        // removeDatabase; Qt warns when a connection is removed while still in use. The file name
        // doubles as the connection name, so each call within a test needs a different name.
        const QString file = path(name);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            for (const QString& sql : statements)
                EXPECT_TRUE(QSqlQuery(db).exec(sql)) << sql.toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return file;
    }
    // This writes raw bytes with no SQLite header. The QFile closes when it goes out of scope,
    // after fileName() has given back the path.
    QString plainFile(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // A SHA-256 of the whole file lets a test compare its content before and after a call.
    static QByteArray digest(const QString& file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    QString m_folder = QuorvaneTest::makeTempFolder(QStringLiteral("qv-sqlite-kind"));
};

TEST_F(SqliteFileContentsTest, TellsEachKindOfFile) {
    // made.sqlite is created but never upgraded, which the cases below expect to read as Empty.
    Database::createCatalogueFile(path(QStringLiteral("made.sqlite")));
    const QString upgraded = path(QStringLiteral("catalogue.sqlite"));
    Database::createCatalogueFile(upgraded);
    {
        Database db;
        // On SQLite the host path is the catalogue file itself, and run() applies the shipped
        // scripts to it.
        db.set_DBPredefinito(SqlSyntax::Access2000);
        db.set_HostPath(upgraded);
        ASSERT_TRUE(SchemaUpgrade(db).run().ok());
    }
    // Beyond the plain cases, a folder counts as Missing, a zero-byte file as Empty, and 4096 'x'
    // bytes as Unreadable. A file holding only a T3 table already counts as Catalogue, while a
    // file with only a view counts as Empty.
    const struct {
        QString file;
        SqliteFileContents expected;
    } cases[] = {
        {path(QStringLiteral("missing.sqlite")), SqliteFileContents::Missing},
        {m_folder, SqliteFileContents::Missing}, // a folder is no file
        {plainFile(QStringLiteral("junk.sqlite"), QByteArray(4096, 'x')),
         SqliteFileContents::Unreadable},
        {plainFile(QStringLiteral("zero.sqlite"), QByteArray()), SqliteFileContents::Empty},
        {path(QStringLiteral("made.sqlite")), SqliteFileContents::Empty},
        {upgraded, SqliteFileContents::Catalogue},
        {sqliteFile(QStringLiteral("started.sqlite"), {QStringLiteral("CREATE TABLE T3 (ID int)")}),
         SqliteFileContents::Catalogue},
        {sqliteFile(QStringLiteral("contacts.sqlite"),
                    {QStringLiteral("CREATE TABLE contacts (name text)"),
                     QStringLiteral("INSERT INTO contacts VALUES ('Ann')")}),
         SqliteFileContents::OtherData},
        {sqliteFile(QStringLiteral("viewonly.sqlite"),
                    {QStringLiteral("CREATE VIEW v AS SELECT 1 AS one")}),
         SqliteFileContents::Empty},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sqliteFileContents(c.file), c.expected) << c.file.toStdString();
}

TEST_F(SqliteFileContentsTest, LookingChangesNothing) {
    const QString file = sqliteFile(QStringLiteral("contacts.sqlite"),
                                    {QStringLiteral("CREATE TABLE contacts (name text)")});
    // Besides an unchanged digest, the folder must still hold contacts.sqlite alone, so looking at
    // the file leaves no side file behind in that folder.
    const QByteArray before = digest(file);
    EXPECT_EQ(sqliteFileContents(file), SqliteFileContents::OtherData);
    EXPECT_EQ(digest(file), before);
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files),
              QStringList{QStringLiteral("contacts.sqlite")});
}

} // namespace
