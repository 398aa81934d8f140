// The main window's first moments: the medium shown at start (the one the
// user had open last, else the first of the first group), the welcome where
// the file list stands while the catalogue has no media, and the medium
// remembered at exit.

#include "MainWindow.h"

#include "FolderTree.h"
#include "MediaBar.h"

#include "common/ReportGrid.h"
#include "foundation/Registry.h"

#include <QEvent>
#include <QLabel>

namespace QuorvaneGui {

namespace {

const QString kSection = QStringLiteral("Browser");
const QString kLastMedium = QStringLiteral("LastMedium");

// A note over a widget's whole area that follows its size.
class WelcomeNote : public QLabel {
public:
    explicit WelcomeNote(QWidget* over) : QLabel(over) {
        setObjectName(QStringLiteral("Label_Welcome"));
        setText(
            QStringLiteral("No media yet: New (Ctrl+N) catalogues a disc, a drive or a folder"));
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setMargin(24);
        QFont larger = font();
        larger.setPointSizeF(larger.pointSizeF() * 1.25);
        setFont(larger);
        // Clicks go on to the list below (its context menu offers "Add new disk").
        setAttribute(Qt::WA_TransparentForMouseEvents);
        over->installEventFilter(this);
        setGeometry(over->rect());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QLabel::eventFilter(watched, event);
    }
};

} // namespace

void MainWindow::showMediumAtStart() {
    // The medium open at the last exit, when it is still catalogued.
    const qint32 last = QuorvaneSDK::Registry().GetSetting(kSection, kLastMedium).toInt();
    qint32 shown = m_mediaBar->mediaIds().contains(last) ? last : 0;
    // Else the first medium of the group the user chose last, or of the first group.
    if (shown == 0)
        shown = m_mediaBar->mediaIds(m_state.settings.LastGroupSelected).value(0);
    if (shown == 0)
        shown = m_mediaBar->mediaIds().value(0);
    if (shown == 0)
        return;
    m_mediaBar->expandGroupOf(shown);
    // As a click on its item opens it.
    openMedium(shown);
}

void MainWindow::rememberShownMedium() {
    QuorvaneSDK::Registry().SaveSetting(kSection, kLastMedium, QString::number(m_current.id));
}

void MainWindow::updateWelcome() {
    // Only a list read says there are no media.
    const bool welcome = m_current.id == 0 && m_mediaListShown &&
                         m_mediaBar->mediaIds().isEmpty() && m_mediaBar->unlistedMedia() == 0;
    if (welcome && !m_welcome)
        m_welcome = new WelcomeNote(m_fileGrid->viewport());
    if (m_welcome)
        m_welcome->setVisible(welcome);
}

} // namespace QuorvaneGui
