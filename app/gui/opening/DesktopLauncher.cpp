#include "opening/DesktopLauncher.h"

#include "FileOpening.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace QuorvaneGui {

namespace {
// How long an opener may take to say whether it managed; a slower one is
// left to go on by itself.
constexpr int kOpenerWaitMs = 10000;
constexpr int kOpenerPollMs = 100;
// A file manager that does not answer within this is taken as none.
constexpr int kFileManagerWaitMs = 5000;
} // namespace

DesktopLauncher::DesktopLauncher(QObject* parent) : QObject(parent) {
}

DesktopLauncher::~DesktopLauncher() = default;

void DesktopLauncher::open(const QString& path) {
    QString error;
    const std::optional<QuorvaneApp::DesktopOpener> opener =
        QuorvaneApp::startDesktopOpener(path, &error);
    if (!opener) {
        emit failed(error);
        return;
    }
    watchOpener(opener->pid, opener->program, opener->path);
}

void DesktopLauncher::watchOpener(qint64 pid, const QString& program, const QString& path) {
    // Asked now and then, never waited for: the window stays free.
    auto* timer = new QTimer(this);
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    const QuorvaneApp::DesktopOpener opener{pid, program, path};
    connect(timer, &QTimer::timeout, this, [this, timer, elapsed, opener] {
        QString error;
        const std::optional<bool> ended = QuorvaneApp::desktopOpenerEnded(opener, &error);
        if (!ended && elapsed->elapsed() < kOpenerWaitMs)
            return;
        timer->deleteLater();
        if (ended && !*ended)
            emit failed(error);
    });
    timer->start(kOpenerPollMs);
}

void DesktopLauncher::showInFolder(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        open(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // A URI as file managers read it: spaces and the like percent-encoded.
    call << QStringList{QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded())} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kFileManagerWaitMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, folder] {
        watcher->deleteLater();
        if (watcher->isError())
            open(folder);
    });
}

void DesktopLauncher::copyPath(const QString& path) {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(path);
}

} // namespace QuorvaneGui
