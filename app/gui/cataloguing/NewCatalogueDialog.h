#pragma once
// The new-catalogue dialog ("Add new disk"): the start folder picked in a
// folder browser, the two walk switches (bound to the settings in memory,
// so they outlive the dialog and, written back at exit, the program), the
// medium's group, label and description. Start hands everything to the
// scanning window; in update mode the medium keeps its stored label, group
// and description, shown in disabled boxes.

#include "CataloguingLinks.h"

#include "ScanJob.h"

#include "catalogue/MediumScanStore.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QCheckBox;

namespace QuorvaneGui {

class FolderBrowser;
class GroupPicker;
class ExcludeBox;

class NewCatalogueDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewCatalogueDialog(CataloguingContext context, QWidget* parent = nullptr);

    // True: update `MediaSelected` (refused with a warning when its id is 0).
    void set_MediaUpdate(bool value, const QuorvaneSDK::Media& MediaSelected);
    bool updating() const { return m_update; }
    const QuorvaneSDK::Media& selectedMedium() const { return m_selected; }

    // The volume label of a path (default: the volume information control).
    using LabelSource = std::function<QString(const QString& path)>;
    void setVolumeLabelSource(LabelSource source) { m_labelSource = std::move(source); }

    // The routine every selection of the folder browser runs.
    void folderChosen(const QString& path);
    // Start: the run's request goes out with startRequested. Whoever
    // starts the run closes the dialog; while another run goes on it stays
    // open with what the user typed.
    void start();
    // The run the dialog's controls describe now (settings not filled in:
    // the scanning window takes the program's when the run starts).
    QuorvaneApp::ScanRequest request() const;

    FolderBrowser* folderBrowser() const { return m_browser; }
    // An update writes only what changed, after showing it (checked by
    // default); unchecked it asks whether to clean or append.
    bool updateByChanges() const;
    // The rules the run follows and stores with the medium; nothing while
    // an update's stored rules are still being read (the run then follows
    // those stored).
    std::optional<QuorvaneSDK::MediumExcludes> excludes() const;
    ExcludeBox* excludeBox() const { return m_excludeBox; }
    // Whether the checksums of the medium's files are read after its scan
    // (proposed from the control panel's setting; this run only).
    bool computeChecksums() const;

signals:
    void startRequested(const QuorvaneApp::ScanRequest& request);

private:
    void buildLayout();
    QToolButton* makeSwitch(const char* name, const QString& text, const QString& tip);
    void drawSwitches();
    void toggle(bool QuorvaneSDK::SetUp::*field);
    void readStoredExcludes(qint32 IDMedia);

    CataloguingContext m_context;
    LabelSource m_labelSource;
    // The folder whose label was proposed last: choosing it again (the
    // folder view reports a selection again after a moment without one
    // while it lists in the background) keeps a label typed meanwhile.
    QString m_labelFolder;
    bool m_update = false;
    QuorvaneSDK::Media m_selected;
    QuorvaneSDK::SetUp m_ownSettings; // when the program gave none
    FolderBrowser* m_browser = nullptr;
    QLineEdit* m_startPath = nullptr;
    QToolButton* m_subFolders = nullptr;
    QToolButton* m_onlyFolders = nullptr;
    QCheckBox* m_changesOnly = nullptr;
    QToolButton* m_checksums = nullptr;
    QLineEdit* m_group = nullptr;
    GroupPicker* m_picker = nullptr;
    QLineEdit* m_label = nullptr;
    QPlainTextEdit* m_description = nullptr;
    ExcludeBox* m_excludeBox = nullptr;
    bool m_excludesKnown = true;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_ledGreen = nullptr;
    QLabel* m_ledRed = nullptr;
};

// A lamp picture: green when on, red when off.
QPixmap lampPicture(bool on, int size = 12);

} // namespace QuorvaneGui
