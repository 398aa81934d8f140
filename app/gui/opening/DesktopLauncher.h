#pragma once
// What the desktop does with a real file: opens it with its default
// application, shows it in the file manager, puts its path on the
// clipboard. Nothing waits: failures come back through failed(). Tests
// put a recording launcher in its place.

#include <QObject>
#include <QString>

namespace QuorvaneGui {

class DesktopLauncher : public QObject {
    Q_OBJECT
public:
    explicit DesktopLauncher(QObject* parent = nullptr);
    ~DesktopLauncher() override;

    // The default application (xdg-open, else gio); a file is opened, a
    // folder is shown.
    virtual void open(const QString& path);
    // The file manager showing the folder that holds `path`, `path`
    // selected (org.freedesktop.FileManager1 on the session bus); where no
    // file manager answers there, the folder opened.
    virtual void showInFolder(const QString& path);
    virtual void copyPath(const QString& path);

signals:
    // One line for the user: what could not be done and why.
    void failed(const QString& message);

private:
    void watchOpener(qint64 pid, const QString& program, const QString& path);
};

} // namespace QuorvaneGui
