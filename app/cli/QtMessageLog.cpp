/*
 * Sends Qt's messages into QuorvaneSDK.log below the base folder once keepQtMessagesInTheLog has
 * installed toLog. Debug messages are dropped, other messages are appended as one timestamped
 * line, and fatal messages go back to Qt's default output.
 */
#include "QtMessageLog.h"

#include "foundation/BaseFolder.h"

#include <QDateTime>
#include <QFile>

namespace QuorvaneCli {
namespace {

void toLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        // The default handler is restored first, so the fatal message reaches qt_message_output
        // without coming back here.
        qInstallMessageHandler(nullptr);
        qt_message_output(type, context, message);
        return;
    }
    if (type == QtDebugMsg)
        return;
    QFile file(QuorvaneSDK::baseFolder() + QStringLiteral("/QuorvaneSDK.log"));
    // The same log as the error reports, and as private.
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    const QString line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
        QStringLiteral("  Qt: ") + message.simplified() + QStringLiteral("\r\n");
    file.write(line.toUtf8());
}

} // namespace

void keepQtMessagesInTheLog() {
    qInstallMessageHandler(toLog);
}

} // namespace QuorvaneCli
