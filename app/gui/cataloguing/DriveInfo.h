#pragma once
// The drive information window ("Drive info"): one catalogued medium, its
// label, EAN13 code, type, group and description to edit on the "General"
// tab, its statistics and two circles of used and free space on the
// second. OK (or Enter in a one-line box, Ctrl+Enter in the description)
// saves what changed and closes, telling the saved record (mediumSaved),
// by which the main window's media bar shows the medium in its group with
// its label. The medium is read and saved on the catalogue
// worker: until it is read the boxes wait, while it is saved the buttons
// do, and a read or a save that failed is said in the window (which stays
// open after a failed save). A new window is made for each request and
// deleted when it closes.

#include "CataloguingLinks.h"

#include "catalogue/MediumScanStore.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace NX_ProgressBar {
class NX_ProgressCircle_;
}

namespace QuorvaneGui {

class GroupPicker;

class DriveInfo : public QDialog {
    Q_OBJECT
public:
    explicit DriveInfo(CataloguingContext context, QWidget* parent = nullptr);

    // Reads the medium (with its statistics) on the worker; the window shows
    // it when it comes.
    void set_LocalDrive(qint32 IDMedia);
    // The Scan tab: whether the medium's last scan finished and its rules,
    // read on the worker (the window's thread runs no statement for them).
    void readScanState(qint32 IDMedia);
    const QuorvaneSDK::Media& medium() const { return m_media; }

    // Writes the kept record into the controls and fills the type list.
    void showValues();
    // OK: saves what changed on the worker (nothing when nothing did), then
    // closes; a failed save leaves the window open with the reason.
    void save();
    // The medium has been read, and a save is running.
    bool isRead() const { return m_read; }
    bool isSaving() const { return m_saving; }
    // What the window says of its read or save ("" when all is well).
    QString statusText() const;

    // The type list's keys, in order.
    static QStringList typeKeys();

    QTabWidget* tabs() const { return m_tabs; }
    QComboBox* typeList() const { return m_types; }
    NX_ProgressBar::NX_ProgressCircle_* usedCircle() const { return m_used; }
    NX_ProgressBar::NX_ProgressCircle_* freeCircle() const { return m_free; }

signals:
    // A save stored this record (the window closes next).
    void mediumSaved(const QuorvaneSDK::Media& record);
    // "Space map and kinds of file...": the statistics window of the medium.
    void statisticsWanted(qint32 IDMedia);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A group name that stands for every medium, never stored as one.
    static inline const QString kAllMedia = QStringLiteral("** All Media **");

    QWidget* buildGeneral();
    QWidget* buildStatistics();
    QWidget* buildScan();
    void showScanState();
    void fillTypeList();
    void showStatistics();
    void showTypePicture();
    // Whether a box holds text the user typed and has not saved.
    bool hasEdits() const;
    // The record the boxes describe, and whether it differs from the kept one.
    QuorvaneSDK::Media editedRecord(bool* changed) const;
    void saved(const QuorvaneSDK::Media& record);
    // The boxes and buttons take input only once the medium is read and
    // while no save runs; the status line says why they wait.
    void updateState();
    void showStatus(const QString& text, bool failure);

    CataloguingContext m_context;
    QuorvaneSDK::Media m_media;
    // Whether its last scan finished, and its exclude rules.
    bool m_incomplete = false;
    bool m_scanKnown = false;
    QuorvaneSDK::MediumExcludes m_excludes;
    bool m_shown = false;
    bool m_read = false;
    bool m_saving = false;
    QLabel* m_status = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_ean = nullptr;
    QComboBox* m_types = nullptr;
    QLabel* m_typePicture = nullptr;
    QLineEdit* m_group = nullptr;
    GroupPicker* m_picker = nullptr;
    QLineEdit* m_fileSystem = nullptr;
    QLineEdit* m_serial = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLineEdit* m_id = nullptr;
    QLabel* m_stats[6] = {};
    NX_ProgressBar::NX_ProgressCircle_* m_used = nullptr;
    NX_ProgressBar::NX_ProgressCircle_* m_free = nullptr;
    QLabel* m_scanState = nullptr;
    QPlainTextEdit* m_rules = nullptr;
};

} // namespace QuorvaneGui
