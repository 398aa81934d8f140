/*
 * Turns a menu action on a catalogued row into a desktop call, and waits for the row's medium when
 * it is not connected. request() replaces any waiting request and calls resolve(). resolve() takes
 * the medium from PresenceMonitor or else reads it on the worker. resolveOn() then locates the
 * file and either waits with a notice, warns, or calls act(). While a request waits, placesChanged
 * re-enters resolve() and m_recheck asks the monitor to look again. Archive entries are extracted
 * on threads that the destructor waits for.
 */
#include "opening/FileActions.h"

#include "opening/DesktopLauncher.h"

#include "CatalogueWorker.h"
#include "FileOpening.h"
#include "PresenceMonitor.h"
#include "catalogue/FolderRow.h"
#include "common/NoticeStack.h"
#include "common/PopUpNotice.h"
#include "foundation/Presenter.h"

#include <QMenu>
#include <QThread>

namespace QuorvaneGui {

using QuorvaneApp::FileLocation;
using QuorvaneSDK::MediumLocation;
using QuorvaneSDK::MessageType;

namespace {

// The notice of an awaited medium stands this long (a click closes it).
constexpr int kWaitNoticeMs = 10 * 60 * 1000;
// While it stands, folders that come without a mount are looked for this often.
constexpr int kRecheckMs = 2000;
// Passed to showPopUp as kNoticeSeconds * 1000.
constexpr int kNoticeSeconds = 10;

// A folder row is a plain record with no entry whose Name is the SDK's folder-row marker;
// connectText uses this to say "folder" instead of "file".
bool isFolderRow(const FileTarget& t) {
    return !t.entry && t.file.Name == QuorvaneSDK::folderRowName();
}

// When no presenter is set, the warning is dropped.
void tell(const QString& text) {
    if (QuorvaneSDK::Presenter* p = QuorvaneSDK::presenter())
        p->showPopUp(text, kNoticeSeconds * 1000, MessageType::Warning, QString(), false);
}

// Only the first character changes, e.g. "file not found" becomes "File not found"; an empty text
// is returned as it is.
QString upperFirst(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

FileActions::FileActions(QuorvaneApp::CatalogueWorker& worker,
                         QuorvaneApp::PresenceMonitor& presence, DesktopLauncher& launcher, Ask ask,
                         QObject* parent)
    : QObject(parent), m_worker(worker), m_presence(presence), m_launcher(launcher),
      m_ask(std::move(ask)) {
    m_recheck.setInterval(kRecheckMs);
    // Each tick makes the monitor look again; its answer comes back through placesChanged to
    // onPlacesChanged.
    connect(&m_recheck, &QTimer::timeout, &m_presence, &QuorvaneApp::PresenceMonitor::recheck);
    connect(&m_presence, &QuorvaneApp::PresenceMonitor::placesChanged, this,
            &FileActions::onPlacesChanged);
    connect(&m_launcher, &DesktopLauncher::failed, this,
            [](const QString& message) { tell(upperFirst(message) + QLatin1Char('.')); });
}

FileActions::~FileActions() {
    cancelWaiting();
    // An extraction still at work writes into a folder of its own; it is
    // let finish rather than cut off half-written.
    for (QThread* t : std::as_const(m_extractions)) {
        // Blocks until each extraction ends. Threads still listed are deleted here, because their
        // finished handlers, whose context is this object, will not run any more.
        t->wait();
        delete t;
    }
}

// The noun comes from the row kind and the purpose from the action, e.g. a folder row with
// ShowInFolder gives "to show this folder".
QString FileActions::connectText(const MediumLocation& medium, const FileTarget& target,
                                 FileAction action) {
    const QString what = isFolderRow(target) ? QStringLiteral("folder") : QStringLiteral("file");
    QString purpose;
    switch (action) {
    case FileAction::Open:
        purpose = QStringLiteral("to open this ") + what;
        break;
    case FileAction::ShowInFolder:
        purpose = QStringLiteral("to show this ") + what;
        break;
    case FileAction::CopyPath:
        purpose = QStringLiteral("to copy this %1's path").arg(what);
        break;
    }
    return QStringLiteral("Connect %1 (%2) %3")
        .arg(medium.Label, QuorvaneApp::describeIdentity(medium), purpose);
}

void FileActions::request(const FileTarget& target, FileAction action, QWidget* window) {
    // One request waits at a time: a new one replaces it.
    cancelWaiting();
    // resolve() reads this counter as a serial. A medium read that finishes after a newer request
    // sees a different value and is ignored.
    ++m_requests;
    resolve(Request{target, action, window});
}

void FileActions::resolve(const Request& r) {
    const qint32 mediaId = r.target.file.Media.id;
    if (const MediumLocation* medium = m_presence.medium(mediaId)) {
        resolveOn(r, *medium);
        return;
    }
    // A medium catalogued since the monitor was given the list: read on
    // the worker, then the request goes on unless a newer one came.
    const quint64 serial = m_requests;
    m_worker.post(
        QString(),
        [mediaId](QuorvaneApp::JobContext& job) {
            return QuorvaneApp::readMediumLocation(job.main(), mediaId);
        },
        this,
        [this, r, serial,
         mediaId](const QuorvaneApp::JobResult<std::optional<MediumLocation>>& read) {
            // A newer request, or a job the worker stopped, makes this result moot; nothing is
            // shown for either.
            if (serial != m_requests || read.stopped)
                return;
            if (read.failed()) {
                tell(QStringLiteral("The medium of %1 could not be read: %2")
                         .arg(r.target.file.Name, read.error.simplified()));
                return;
            }
            if (!read.value) {
                tell(QStringLiteral("The medium of %1 is not in the catalogue any more.")
                         .arg(r.target.file.Name));
                return;
            }
            // The medium is given to the monitor and then looked up from it, so resolveOn uses the
            // monitor's copy. If the monitor still has none, the request ends without a word.
            m_presence.addMedium(*read.value);
            if (const MediumLocation* medium = m_presence.medium(mediaId))
                resolveOn(r, *medium);
        });
}

void FileActions::resolveOn(const Request& r, const MediumLocation& medium) {
    const QuorvaneApp::MediumPlace* place = m_presence.place(medium.IDMedia);
    // The request is stored without a notice or timer; the monitor's next placesChanged resolves
    // it again.
    if (!place) {
        // Not looked for yet: the monitor's next places answer.
        m_waiting = r;
        return;
    }
    const FileLocation location =
        QuorvaneApp::locateCatalogued(medium, *place, r.target.file.FolderName, r.target.file.Name,
                                      r.target.file.Size, r.target.file.DateModified);
    if (location.status == FileLocation::Status::NotConnected) {
        wait(r, connectText(medium, r.target, r.action));
        return;
    }
    // Every other status ends the wait, a found file included, so the notice closes before the
    // desktop acts.
    cancelWaiting();
    if (location.status != FileLocation::Status::Found) {
        tell(upperFirst(location.message) + QLatin1Char('.'));
        return;
    }
    act(r, location);
}

void FileActions::wait(const Request& r, const QString& notice) {
    // True only when no request waited before this call; only then is the recheck asked for at
    // once.
    const bool first = !m_waiting;
    // A notice with the same text is kept, so repeated placesChanged calls while the medium is
    // absent do not replace it.
    if (!m_waitNotice || m_waitNotice->text() != notice) {
        dropNotice();
        QWidget* host = r.window ? r.window->window() : nullptr;
        NoticeStack* stack = NoticeStack::of(host);
        // A window without a NoticeStack uses this object's own stack, made once and moved to the
        // current host.
        if (!stack) {
            if (!m_ownNotices)
                m_ownNotices = new NoticeStack(this);
            m_ownNotices->setHost(host);
            stack = m_ownNotices;
        }
        PopUpNotice* shown = stack->show(notice, kWaitNoticeMs, MessageType::Normal);
        shown->setObjectName(QStringLiteral("WaitForMediumNotice"));
        m_waitNotice = shown;
        // Closed by a click or its time, or gone with its window: the
        // request no longer waits.
        const auto gone = [this, shown] {
            // A notice that was already replaced cannot cancel the newer request; a null pointer
            // means the stored notice was destroyed.
            if (m_waitNotice == shown || m_waitNotice.isNull()) {
                m_waitNotice = nullptr;
                m_waiting.reset();
                m_recheck.stop();
            }
        };
        connect(shown, &PopUpNotice::closed, this, gone);
        connect(shown, &QObject::destroyed, this, gone);
    }
    // Stored even when the notice was kept, so the newest request is the one that goes on.
    m_waiting = r;
    // A folder medium may come back without any mount: looked for at once
    // (the places known may be older than the folder) and now and then.
    if (first)
        m_presence.recheck();
    if (!m_recheck.isActive())
        m_recheck.start();
}

PopUpNotice* FileActions::waitNotice() const {
    return m_waitNotice.data();
}

void FileActions::dropNotice() {
    if (PopUpNotice* notice = m_waitNotice) {
        // Disconnected first: closing it is not the user's cancel.
        disconnect(notice, nullptr, this, nullptr);
        m_waitNotice = nullptr;
        notice->close();
    }
}

// With nothing waiting each step does nothing, so it can be called at any time.
void FileActions::cancelWaiting() {
    m_waiting.reset();
    m_recheck.stop();
    dropNotice();
}

void FileActions::onPlacesChanged() {
    if (!m_waiting)
        return;
    // A copy, because resolve may reach cancelWaiting or wait, which reset or overwrite m_waiting.
    const Request r = *m_waiting;
    resolve(r);
}

void FileActions::act(const Request& r, const FileLocation& location) {
    // Only Open asks about a changed file; copy and show go ahead as they are.
    if (r.action == FileAction::CopyPath) {
        m_launcher.copyPath(location.path);
        emit done(r.action, location.path);
        return;
    }
    if (r.action == FileAction::ShowInFolder) {
        m_launcher.showInFolder(location.path);
        emit done(r.action, location.path);
        return;
    }
    // If the user answers No, the request ends without done().
    if (location.changed && !m_ask(r.window, QStringLiteral("Quorvane"),
                                   QStringLiteral("%1\n\n%2.\n\nOpen it anyway?")
                                       .arg(location.path, upperFirst(location.changeText))))
        return;
    // For an entry, location.path is its archive, because FileTarget::of took the entry's
    // ParentFile; the entry is extracted before it is opened.
    if (r.target.entry) {
        openEntry(r, location.path);
        return;
    }
    m_launcher.open(location.path);
    emit done(r.action, location.path);
}

void FileActions::openEntry(const Request& r, const QString& archivePath) {
    // Reading a large archive takes a while: off the user-interface thread.
    auto written = std::make_shared<QString>();
    // Shared so that both the thread and the finished handler hold them; the handler reads them
    // only after the thread's work has returned.
    auto error = std::make_shared<QString>();
    const QuorvaneSDK::FileQuorvaneCompressed entry = *r.target.entry;
    QThread* thread = QThread::create([archivePath, entry, written, error] {
        *written = QuorvaneApp::extractForOpening(archivePath, entry, error.get());
    });
    // Listed so the destructor can wait for it; the finished handler takes it off the list.
    m_extractions.append(thread);
    connect(thread, &QThread::finished, this, [this, thread, written, error, r] {
        m_extractions.removeOne(thread);
        thread->deleteLater();
        // An empty path means the extraction failed, and error holds the reason.
        if (written->isEmpty()) {
            tell(upperFirst(*error) + QLatin1Char('.'));
            return;
        }
        m_launcher.open(*written);
        emit done(r.action, *written);
    });
    thread->start();
}

void FileActions::addAction(QMenu* menu, const QString& text,
                            const std::optional<FileTarget>& target, FileAction action,
                            QWidget* window) {
    // A QPointer, so an item triggered after the window has closed passes null and not a dangling
    // widget.
    const QPointer<QWidget> from = window;
    QAction* a = menu->addAction(text, this, [this, target, action, from] {
        if (target)
            request(*target, action, from);
    });
    // Without a target the item is still shown, but disabled.
    a->setEnabled(target.has_value());
}

void FileActions::addActions(QMenu* menu, const std::optional<FileTarget>& target,
                             QWidget* window) {
    addAction(menu, QStringLiteral("Open"), target, FileAction::Open, window);
    addAction(menu, QStringLiteral("Show in folder"), target, FileAction::ShowInFolder, window);
    addAction(menu, QStringLiteral("Copy path"), target, FileAction::CopyPath, window);
}

// Entries get no Copy path item. Show in folder acts on the archive path that the request locates.
void FileActions::addEntryActions(QMenu* menu, const std::optional<FileTarget>& entry,
                                  QWidget* window) {
    addAction(menu, QStringLiteral("Open"), entry, FileAction::Open, window);
    addAction(menu, QStringLiteral("Show the archive in its folder"), entry,
              FileAction::ShowInFolder, window);
}

} // namespace QuorvaneGui
