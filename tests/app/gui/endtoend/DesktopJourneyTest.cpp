// The desktop program end to end: the real program, started under a private
// Xvfb on an empty catalogue in a home of its own (an SQLite file, and a
// database of the PostgreSQL test server when one was started), is driven like a user by
// the journey plugin (driver/) that Qt loads into it; afterwards the
// command-line program checks what it left: the catalogue holds exactly
// what a command-line scan of the same tree gives, the settings file holds
// the settings changed in the control panel, and the PDF printed is there.

#include "CatalogueSnapshot.h"
#include "JourneyTree.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

namespace QuorvaneTest {
namespace {

const QString kGroup = QStringLiteral("Journeys");
const QString kLabel = QStringLiteral("Trip disk");
const QString kDescription = QStringLiteral("Catalogued through the new-catalogue dialog");

// The catalogue the program works on: the SQLite file it makes on first
// use, or a database of the PostgreSQL test server chosen beforehand with
// the command-line program (skipped when no server was started).
enum class Catalogue { SQLite, PostgreSQL };

std::string catalogueName(const ::testing::TestParamInfo<Catalogue>& info) {
    return info.param == Catalogue::SQLite ? "SQLite" : "PostgreSQL";
}

class DesktopJourneyTest : public ::testing::TestWithParam<Catalogue> {
protected:
    void SetUp() override {
        if (!XvfbServer::available())
            GTEST_SKIP() << "Xvfb is missing (scripts/setup test installs it)";
        if (GetParam() == Catalogue::PostgreSQL) {
            QUORVANE_REQUIRE_PG();
        }
        ASSERT_TRUE(m_work.isValid());
        m_home = m_work.filePath(QStringLiteral("home"));
        m_quorvaneHome = m_work.filePath(QStringLiteral("quorvane"));
        m_tree = m_home + QStringLiteral("/Trip 2024");
        m_pdf = m_work.filePath(QStringLiteral("printed/medium.pdf"));
        m_log = m_work.filePath(QStringLiteral("journey.log"));
        ASSERT_TRUE(QDir().mkpath(m_quorvaneHome));
        ASSERT_TRUE(QDir().mkpath(m_work.filePath(QStringLiteral("printed"))));
        writeJourneyTree(m_tree);
        if (GetParam() == Catalogue::PostgreSQL) {
            ASSERT_NO_FATAL_FAILURE(usePostgresql());
        }
    }

    void usePostgresql() {
        QString error;
        m_pgDatabase = createScratchPgDatabase(QStringLiteral("journey"), &error);
        ASSERT_FALSE(m_pgDatabase.isEmpty()) << error.toStdString();
        const PgServer pg = pgServer();
        const CommandRun use = cli().run(
            {QStringLiteral("db"), QStringLiteral("use"), QStringLiteral("postgresql"),
             pg.hostWithPort(), m_pgDatabase, pg.user, QStringLiteral("--password-stdin")},
            pg.password.toUtf8() + '\n');
        ASSERT_EQ(use.exitCode, 0) << use.err.toStdString();
    }

    // The media the test's database on the PostgreSQL server holds.
    int mediaOnTheServer() const {
        int count = -1;
        const QString name = QStringLiteral("journey-check");
        {
            QSqlDatabase db = addPgConnection(name, m_pgDatabase);
            if (db.open()) {
                QSqlQuery query(QStringLiteral("SELECT COUNT(*) FROM Media"), db);
                if (query.next())
                    count = query.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return count;
    }

    void TearDown() override {
        dropPgDatabase(m_pgDatabase);
        // What the journey left stays for a look when it went wrong.
        if (HasFailure() && m_work.isValid()) {
            m_work.setAutoRemove(false);
            std::cerr << "the journey's files stay in " << m_work.path().toStdString() << '\n';
        }
    }

    CommandLine cli() const {
        return CommandLine(QStringLiteral(QUORVANE_CLI_PATH), m_quorvaneHome, m_home);
    }

    QString writeItinerary() const {
        const QJsonObject way{
            {QStringLiteral("log"), m_log},
            {QStringLiteral("screenshot"), m_work.filePath(QStringLiteral("failure.png"))},
            {QStringLiteral("tree"), m_tree},
            {QStringLiteral("group"), kGroup},
            {QStringLiteral("label"), kLabel},
            {QStringLiteral("description"), kDescription},
            {QStringLiteral("folder"), QStringLiteral("letters")},
            {QStringLiteral("file"), QStringLiteral("report.txt")},
            {QStringLiteral("fileText"), QStringLiteral("quarterly numbers")},
            {QStringLiteral("word"), QStringLiteral("zebra")},
            {QStringLiteral("wordFile"), QStringLiteral("note.txt")},
            {QStringLiteral("pdf"), m_pdf},
            {QStringLiteral("limitSeconds"), 420}};
        const QString path = m_work.filePath(QStringLiteral("itinerary.json"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(way).toJson());
        return path;
    }

    QProcessEnvironment programEnvironment(const QString& display) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Nothing of the user's desktop: the home, the display and the
        // folders below the home are the test's own.
        for (const char* name :
             {"WAYLAND_DISPLAY", "XAUTHORITY", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
              "XDG_STATE_HOME", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
              "QUORVANE_SCREENSHOTS"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), m_home);
        env.insert(QStringLiteral("QUORVANE_HOME"), m_quorvaneHome);
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(QUORVANE_JOURNEY_PLUGINS));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"),
                   QStringLiteral("quorvane-journey:") + writeItinerary());
        return env;
    }

    QString journeyLog() const {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The program from its start to its end, driven by the journey.
    void runProgram() {
        XvfbServer x;
        ASSERT_FALSE(x.display().isEmpty()) << x.error().toStdString();
        QProcess program;
        program.setProcessEnvironment(programEnvironment(x.display()));
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(QUORVANE_GUI_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
        const bool ended = program.waitForFinished(480000);
        if (!ended) {
            program.kill();
            program.waitForFinished(10000);
        }
        const std::string output = QString::fromLocal8Bit(program.readAll()).toStdString();
        ASSERT_TRUE(ended) << "the program did not end\n" << output;
        ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
        ASSERT_EQ(program.exitCode(), 0) << output;
        ASSERT_TRUE(journeyLog().contains(QLatin1String("journey complete"))) << output;
    }

    // The one medium the program catalogued.
    qint32 desktopMedium() {
        const CommandRun media = cli().run({QStringLiteral("media"), QStringLiteral("--json")});
        EXPECT_EQ(media.exitCode, 0) << media.err.toStdString();
        const QJsonArray all = media.json().array();
        EXPECT_EQ(all.size(), 1) << media.out.toStdString();
        const QJsonObject medium = all.first().toObject();
        EXPECT_EQ(medium.value(QLatin1String("Label")).toString(), kLabel);
        EXPECT_EQ(medium.value(QLatin1String("Group")).toString(), kGroup);
        EXPECT_EQ(medium.value(QLatin1String("Description")).toString(), kDescription);
        return medium.value(QLatin1String("id")).toInt();
    }

    // The same tree scanned by the command-line program, with the settings
    // the desktop scan had: the image previews were switched off after it.
    qint32 commandLineMedium() {
        const CommandRun scan =
            cli().run({QStringLiteral("scan"), m_tree, QStringLiteral("--label"),
                       QStringLiteral("Command-line scan"), QStringLiteral("--group"), kGroup,
                       QStringLiteral("--description"), kDescription,
                       QStringLiteral("--image-previews"), QStringLiteral("--json")});
        EXPECT_EQ(scan.exitCode, 0) << scan.err.toStdString();
        return scan.json()
            .object()
            .value(QLatin1String("Media"))
            .toObject()
            .value(QLatin1String("id"))
            .toInt();
    }

    QTemporaryDir m_work{QDir::tempPath() + QStringLiteral("/qv-journey-XXXXXX")};
    QString m_home, m_quorvaneHome, m_tree, m_pdf, m_log;
    QString m_pgDatabase;
};

// The value of a key of the settings file, whatever its section.
QString settingOf(const QString& ini, const QString& key) {
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(key),
                                  QRegularExpression::MultilineOption);
    return line.match(ini).captured(1).trimmed();
}

bool holds(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

TEST_P(DesktopJourneyTest, AUserCataloguesBrowsesFindsPrintsChangesASettingAndLeaves) {
    ASSERT_NO_FATAL_FAILURE(runProgram());
    std::cerr << journeyLog().toStdString();

    // Printed: a PDF of the medium's files.
    QFile pdf(m_pdf);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    const QString pdfToText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!pdfToText.isEmpty()) {
        QProcess text;
        text.start(pdfToText, {m_pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(printed.contains(kLabel)) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QLatin1String("report.txt"))) << printed.toStdString();
    }

    // The settings file holds what the control panel changed.
    QFile ini(QDir(m_quorvaneHome).filePath(QStringLiteral("Quorvane.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString settings = QString::fromUtf8(ini.readAll());
    EXPECT_EQ(settingOf(settings, QStringLiteral("WordIndex")), QLatin1String("True"));
    EXPECT_EQ(settingOf(settings, QStringLiteral("ScanCompressedFiles")), QLatin1String("True"));
    EXPECT_EQ(settingOf(settings, QStringLiteral("ImportPreviewImage")), QLatin1String("False"));

    // The program worked on the catalogue chosen for it.
    if (GetParam() == Catalogue::PostgreSQL) {
        EXPECT_EQ(mediaOnTheServer(), 1);
    }

    // The catalogue holds exactly what a command-line scan of the tree gives.
    const qint32 desktop = desktopMedium();
    const qint32 commandLine = commandLineMedium();
    ASSERT_GT(desktop, 0);
    ASSERT_GT(commandLine, 0);
    const QStringList words = journeyTreeWords();
    const std::vector<std::string> seen = mediumSnapshot(cli(), desktop, words);
    EXPECT_EQ(seen, mediumSnapshot(cli(), commandLine, words));
    // Not two empty catalogues alike: the files, the archive's entry, the
    // picture's preview and the word index are there.
    EXPECT_TRUE(holds(seen, "\"Name\":\"song.mp3\""));
    EXPECT_TRUE(holds(seen, "\"Name\":\"inner.txt\""));
    EXPECT_TRUE(holds(seen, "\"HasImagePreview\":true"));
    EXPECT_TRUE(holds(seen, "word zebra: " + m_tree.toStdString() + "/letters/old/note.txt"));
}

INSTANTIATE_TEST_SUITE_P(Catalogues, DesktopJourneyTest,
                         ::testing::Values(Catalogue::SQLite, Catalogue::PostgreSQL),
                         catalogueName);

} // namespace
} // namespace QuorvaneTest
