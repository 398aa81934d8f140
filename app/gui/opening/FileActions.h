#pragma once
// "Open", "Show in folder" and "Copy path" for a catalogued row: the row's
// medium is looked for among the connected ones (PresenceMonitor), the
// stored names become the real path after the safety checks, and the
// desktop does the rest. An entry of an archive is extracted (confined, off
// the user-interface thread) and the copy opened.
//
// A medium that is not connected gives one notice, "Connect <label>
// (<identity>) to open this file", in the corner of the window that asked;
// while it stands the request waits, and is done by itself when the medium
// appears. A file that changed since it was catalogued is opened only
// after the user says so.

#include "FileLocation.h"

#include "foundation/Records.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

class QMenu;
class QThread;
class QWidget;

namespace QuorvaneApp {
class CatalogueWorker;
class PresenceMonitor;
} // namespace QuorvaneApp

namespace QuorvaneGui {

class DesktopLauncher;
class NoticeStack;
class PopUpNotice;

// A row of a grid: a file or folder, or an entry of the archive `file`.
struct FileTarget {
    QuorvaneSDK::FileQuorvane file;
    std::optional<QuorvaneSDK::FileQuorvaneCompressed> entry;

    static FileTarget of(const QuorvaneSDK::FileQuorvane& file) { return {file, std::nullopt}; }
    // The entry's ParentFile is its archive (with its folder, name, size and date).
    static FileTarget of(const QuorvaneSDK::FileQuorvaneCompressed& entry) {
        return {entry.ParentFile, entry};
    }
};

enum class FileAction { Open, ShowInFolder, CopyPath };

class FileActions : public QObject {
    Q_OBJECT
public:
    // A Yes/No question (the window's asker).
    using Ask = std::function<bool(QWidget* parent, const QString& title, const QString& text)>;

    // worker: where a medium the monitor does not know yet is read.
    FileActions(QuorvaneApp::CatalogueWorker& worker, QuorvaneApp::PresenceMonitor& presence,
                DesktopLauncher& launcher, Ask ask, QObject* parent = nullptr);
    ~FileActions() override;

    // Does `action` for the row; notices go to the corner of `window`.
    void request(const FileTarget& target, FileAction action, QWidget* window);
    // "Open", "Show in folder" and "Copy path" in `menu` for a file or
    // folder row (disabled without one).
    void addActions(QMenu* menu, const std::optional<FileTarget>& target, QWidget* window);
    // "Open" and "Show the archive in its folder" for an archive's entry.
    void addEntryActions(QMenu* menu, const std::optional<FileTarget>& entry, QWidget* window);

    // The notice of the medium awaited (nullptr when none is awaited).
    PopUpNotice* waitNotice() const;
    // Drops the request that waits, and its notice.
    void cancelWaiting();

    // "Connect <label> (<identity>) to open this file".
    static QString connectText(const QuorvaneSDK::MediumLocation& medium, const FileTarget& target,
                               FileAction action);

signals:
    // The action was handed to the desktop (tests and the status bar).
    void done(QuorvaneGui::FileAction action, const QString& path);

private:
    struct Request {
        FileTarget target;
        FileAction action = FileAction::Open;
        QPointer<QWidget> window;
    };
    // With the medium as the monitor follows it; read on the worker first
    // when the monitor does not know it yet.
    void resolve(const Request& r);
    void resolveOn(const Request& r, const QuorvaneSDK::MediumLocation& medium);
    void wait(const Request& r, const QString& notice);
    // Closes the notice without taking it for the user's cancel.
    void dropNotice();
    void act(const Request& r, const QuorvaneApp::FileLocation& location);
    void openEntry(const Request& r, const QString& archivePath);
    void onPlacesChanged();
    void addAction(QMenu* menu, const QString& text, const std::optional<FileTarget>& target,
                   FileAction action, QWidget* window);

    QuorvaneApp::CatalogueWorker& m_worker;
    quint64 m_requests = 0; // requests made so far (a read for an older one is dropped)
    QuorvaneApp::PresenceMonitor& m_presence;
    DesktopLauncher& m_launcher;
    Ask m_ask;
    std::optional<Request> m_waiting;
    QPointer<PopUpNotice> m_waitNotice;
    NoticeStack* m_ownNotices = nullptr; // for a window without notices of its own
    QTimer m_recheck;
    QList<QThread*> m_extractions;
};

} // namespace QuorvaneGui
