#pragma once
// A private virtual X server for one test: Xvfb picks a free display number
// itself (-displayfd), so tests started at the same time never collide.

#include <QProcess>
#include <QString>

namespace QuorvaneTest {

class XvfbServer {
public:
    // Starts the server; display() is empty when it did not come up.
    explicit XvfbServer(const QString& screen = QStringLiteral("1280x1024x24"));
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    static bool available();
    QString display() const { return m_display; }
    QString error() const { return m_error; }

private:
    QProcess m_server;
    QString m_display;
    QString m_error;
};

} // namespace QuorvaneTest
