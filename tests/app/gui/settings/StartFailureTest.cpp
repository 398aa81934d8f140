// The box of a start that failed: it names the set-up command the desktop
// entry offers, and a lock file that cannot be made is told as such.
#include "settings/StartFailure.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace QuorvaneGui;
using QuorvaneApp::Failure;
using QuorvaneApp::Stage;

namespace {

TEST(StartFailureTest, ACatalogueThatCannotBeOpenedNamesTheSetUpCommand) {
    Failure f;
    f.stage = Stage::Connect;
    f.catalogue = QStringLiteral("SQLite file /x/Dati.sqlite");
    f.reason = QStringLiteral("unable to open database file");
    const BoxMessage box = startFailureBox(f);
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.title, QStringLiteral("Database connection critical problem!"));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Database connection critical problem.\n")));
    EXPECT_TRUE(box.text.contains(QStringLiteral("quorvane -setup"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("\"Quorvane set-up\"")));
    EXPECT_FALSE(box.text.contains(QStringLiteral("icon"))) << box.text.toStdString();
    EXPECT_EQ(box.details, f.message());
}

// The box names the desktop entry's action and command as they are.
TEST(StartFailureTest, TheDesktopEntryOffersTheCommandTheBoxNames) {
    QFile entry(
        QStringLiteral(QUORVANE_SOURCE_DIR "/app/gui/desktop/org.quorvane.Quorvane.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    const QString action = text.mid(text.indexOf(QStringLiteral("[Desktop Action setup]")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nActions=setup;\n")));
    EXPECT_TRUE(action.contains(QStringLiteral("\nName=Quorvane set-up\n")));
    EXPECT_TRUE(action.contains(QStringLiteral("\nExec=") + kSetUpCommand + QLatin1Char('\n')));
}

TEST(StartFailureTest, ALockFileThatCannotBeMadeSaysWhatAndWhere) {
    Failure f;
    f.stage = Stage::Lock;
    f.reason = QStringLiteral("cannot make the lock file /ro/Quorvane.lock: Read-only file system");
    const BoxMessage box = startFailureBox(f);
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_TRUE(box.text.contains(f.reason)) << box.text.toStdString();
    EXPECT_FALSE(box.text.contains(QStringLiteral("already running")));
}

} // namespace
