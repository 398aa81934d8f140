/*
 * Member wrappers over SDK services. Constructing a Misc runs the one-time start-up, and pop-ups,
 * event pumping and junk cleaning are forwarded to namespace functions or to the Database. The
 * version check compares only the major and minor numbers.
 */
#include "foundation/Misc.h"

#include "engine/Database.h"
#include "foundation/ErrorReport.h"
#include "foundation/Messages.h"
#include "foundation/Reporting.h"
#include "foundation/Startup.h"

#include <QStringList>
#include <time.h>

#ifndef QUORVANE_SDK_VERSION
// SDK_Version uses this when the build defines no version.
#define QUORVANE_SDK_VERSION "0.0.0"
#endif

namespace QuorvaneSDK {

namespace {

// The first two dot-separated parts as numbers; a missing or unreadable
// part is 0.
std::pair<qint64, qint64> majorMinor(const QString& version) {
    const QStringList parts = version.split(u'.');
    const auto number = [&](int i) -> qint64 {
        if (i >= parts.size())
            return 0;
        bool ok = false;
        // Each part is trimmed before it is read, so " 3 . 4" gives (3, 4), while "2.x" gives (2,
        // 0).
        const qint64 n = parts[i].trimmed().toLongLong(&ok);
        return ok ? n : 0;
    };
    return {number(0), number(1)};
}

} // namespace

Misc::Misc() {
    ensureSdkStarted();
}

void Misc::ShowPopUpMessage(const QString& Message) {
    // Every notice shown through this member gets 10 as its seconds value and normal priority.
    qint16 secs = 10;
    MessageType kind = MessageType::Normal;
    QuorvaneSDK::ShowPopUpMessage(Message, secs, kind);
}

void Misc::WaitAndDoEventsMill(int MillSecondsToWait) {
    Database::WaitAndDoEventsMill(MillSecondsToWait);
}

QString Misc::Credits() const {
    return QStringLiteral("For everyone who ever searched a shelf of discs for one file.");
}

Messages& Misc::get_MessagesHandle() {
    return Messages::shared();
}

void Misc::get_MessagesTestMessage(const QString& Message, MessageType Priority) {
    raiseMessage(Message, Priority);
}

QString Misc::SDK_Version() {
    return QStringLiteral("SDK version: ") + QStringLiteral(QUORVANE_SDK_VERSION);
}

bool Misc::IsReleaseNew(const QString& VersionToCompare, const QString& VersiontoReferrer) {
    const auto [major, minor] = majorMinor(VersionToCompare);
    const auto [refMajor, refMinor] = majorMinor(VersiontoReferrer);
    // "1.9" against "1.10" gives (1, 9) < (1, 10), so the result is true; "2.0" against "1.9"
    // gives false because the major number decides first.
    return major < refMajor || (major == refMajor && minor < refMinor);
}

void Misc::clean_EmptyFiles() {
    clean_EmptyFiles(Database::current());
}

void Misc::clean_EmptyFiles(Database& db) {
    const QString routine = QStringLiteral("QuorvaneSDK.clean_EmptyFiles");
    // Rows of FilesContained are deleted before those of Files, and both statements report under
    // the same routine name.
    db.execute_Sql(QStringLiteral("DELETE FROM FilesContained WHERE FileName = ''"), routine, false,
                   60);
    db.execute_Sql(QStringLiteral("DELETE FROM Files WHERE FileName = ''"), routine, false, 60);
}

qint64 Misc::get_TickCount() {
    timespec ts{};
    // Uses time since boot where CLOCK_BOOTTIME works, else the monotonic clock; gives 0 when both
    // fail.
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0 && clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
        return 0;
    // tv_sec 5 and tv_nsec 250,000,000 give 5,250 ms.
    return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace QuorvaneSDK
