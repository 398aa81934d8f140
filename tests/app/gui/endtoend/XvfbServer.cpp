/*
 * Runs a private Xvfb for as long as the object lives. The constructor starts it with -displayfd 1
 * and reads the display number it prints on standard output. On any failure it leaves display()
 * empty and puts the reason in error(). The destructor stops the server.
 */
#include "XvfbServer.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

namespace QuorvaneTest {

bool XvfbServer::available() {
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

XvfbServer::XvfbServer(const QString& screen) {
    // Xvfb accepts no TCP connections, only local ones.
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                            QStringLiteral("-screen"), QStringLiteral("0"), screen,
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(30000)) {
        m_error = QStringLiteral("Xvfb does not start: ") + m_server.errorString();
        return;
    }
    // The display number comes on stdout, with a line end, once it listens.
    QByteArray said;
    const QDeadlineTimer deadline(60000);
    // Reading stops at the first line end, after 60 seconds, or when Xvfb exits.
    while (!said.contains('\n') && !deadline.hasExpired() &&
           m_server.state() == QProcess::Running) {
        // Each wait lasts at least 1 ms, even when almost no time is left.
        m_server.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        said += m_server.readAllStandardOutput();
    }
    const QByteArray number = said.trimmed();
    if (!said.contains('\n') || number.isEmpty()) {
        m_error = QStringLiteral("Xvfb gave no display: ") +
                  QString::fromLocal8Bit(m_server.readAllStandardError());
        return;
    }
    // For example, "5\n" becomes ":5".
    m_display = QLatin1Char(':') + QString::fromLatin1(number);
}

XvfbServer::~XvfbServer() {
    if (m_server.state() == QProcess::NotRunning)
        return;
    // The server is asked to end first. It is killed only if it has not ended after 10 seconds.
    m_server.terminate();
    if (!m_server.waitForFinished(10000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

} // namespace QuorvaneTest
