/*
 * Builds the "Add new disk" dialog: a folder browser on the left, and on the right the walk
 * switches, group, label, description, exclusion rules and buttons. Each selection in the browser
 * runs folderChosen, which fills the start path, roots the exclusion rules, proposes a label once
 * per folder and enables Start. The two walk switches edit the settings the context points at, and
 * drawSwitches redraws them from those settings. set_MediaUpdate turns on update mode, fills and
 * disables the medium's boxes and reads its stored rules on the worker. start then emits the
 * request built from the controls.
 */
#include "NewCatalogueDialog.h"

#include "ExcludeBox.h"
#include "FolderBrowser.h"
#include "Notify.h"

#include "CatalogueWorker.h"
#include "ChecksumSettings.h"
#include "NX_DiskFileInfo_.h"
#include "ScanJob.h"
#include "catalogue/Main.h"
#include "common/GroupPicker.h"
#include "common/WindowStyle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace QuorvaneGui {

using QuorvaneSDK::Media;
using QuorvaneSDK::MessageType;
using QuorvaneSDK::SetUp;

// Paints a shaded disc on a transparent square. The gradient's focus sits at 35% of the size, so
// the highlight falls top-left: size 12 puts it at (4.2, 4.2) with radius 7.2. Insetting the
// rectangle by half a pixel keeps the 1-pixel outline inside the picture.
QPixmap lampPicture(bool on, int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = on ? QColor(0x20, 0xc0, 0x30) : QColor(0xd0, 0x20, 0x20);
    QRadialGradient shine(size * 0.35, size * 0.35, size * 0.6);
    shine.setColorAt(0, colour.lighter(170));
    shine.setColorAt(1, colour);
    p.setBrush(shine);
    p.setPen(QPen(colour.darker(160), 1));
    p.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    return picture;
}

NewCatalogueDialog::NewCatalogueDialog(CataloguingContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_context(std::move(context)) {
    setObjectName(QStringLiteral("NewCatalog"));
    setWindowTitle(QStringLiteral("Add new disk"));
    setModal(false);
    // Without settings from the program the switches edit m_ownSettings, so toggle and
    // drawSwitches can always dereference the pointer.
    if (!m_context.settings)
        m_context.settings = &m_ownSettings;
    // This is the default source; setVolumeLabelSource can replace it before any folder is chosen.
    m_labelSource = [](const QString& path) {
        return NX_DiskFileInfo::NX_DiskFileInfo_().GetUnityInfo(path).UnityLabel;
    };
    // The widgets only exist after buildLayout, and every line below touches them.
    buildLayout();
    applyWindowStyle(this);
    m_group->setText(QStringLiteral("**not yet grouped**"));
    drawSwitches();
    // Start stays off until folderChosen receives a non-empty path, and Cancel is the default
    // button until then.
    m_start->setEnabled(false);
    m_cancel->setDefault(true);
}

// The switch's lamp icon is set later, either by drawSwitches or by the checksums handler.
QToolButton* NewCatalogueDialog::makeSwitch(const char* name, const QString& text,
                                            const QString& tip) {
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(tip);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setMinimumWidth(120);
    return button;
}

void NewCatalogueDialog::buildLayout() {
    m_browser = new FolderBrowser(this);
    m_startPath = new QLineEdit(this);
    m_startPath->setObjectName(QStringLiteral("Text_startPath"));
    m_startPath->setToolTip(QStringLiteral("Start from here"));
    // The path box cannot be typed in: only folderChosen fills it, and start and request read it
    // back trimmed.
    m_startPath->setEnabled(false);
    m_subFolders = makeSwitch("ButtonPlus_SubFolders", QStringLiteral("Subfolders"),
                              QStringLiteral("Scans in subfolders"));
    m_onlyFolders =
        makeSwitch("ButtonPlus_OnlyFolders", QStringLiteral("Only folders"),
                   QStringLiteral("If active scans only folders and ignore files contained"));
    m_changesOnly = new QCheckBox(QStringLiteral("Only what changed"), this);
    m_changesOnly->setObjectName(QStringLiteral("Check_OnlyChanges"));
    m_changesOnly->setToolTip(
        QStringLiteral("Compares the folder with what is catalogued, shows what was added, "
                       "changed, removed and moved, and writes only that"));
    m_changesOnly->setChecked(true);
    // Only set_MediaUpdate shows it, in update mode; outside that mode updateByChanges ignores its
    // state.
    m_changesOnly->setVisible(false);
    m_checksums = makeSwitch("ButtonPlus_Checksums", QStringLiteral("Checksums"),
                             QStringLiteral("Computes the content checksum of every file after "
                                            "the scan (reads every byte)"));
    // Unlike the walk switches, this one is not bound to the settings. It starts from the
    // program's setting and only affects this run, with its lamp following through toggled.
    m_checksums->setChecked(QuorvaneApp::checksumsAtScan());
    m_checksums->setIcon(QIcon(lampPicture(m_checksums->isChecked())));
    connect(m_checksums, &QToolButton::toggled, this,
            [this](bool on) { m_checksums->setIcon(QIcon(lampPicture(on))); });
    m_group = new QLineEdit(this);
    m_group->setObjectName(QStringLiteral("Text_DiskGroup"));
    m_group->setToolTip(QStringLiteral(
        "Type or select from the list, the group that this media should be part of."));
    m_picker = new GroupPicker(this);
    m_picker->setObjectName(QStringLiteral("UserControl_Gruppi1"));
    m_picker->setToolTip(QStringLiteral("Select an existing group or type a new one"));
    m_picker->setGroupSource(catalogueGroups(m_context));
    m_label = new QLineEdit(this);
    m_label->setObjectName(QStringLiteral("Text_DiskLabel"));
    m_label->setToolTip(QStringLiteral("You can use default label or type a new one"));
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("Text_DiskDescritpion"));
    m_description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_excludeBox = new ExcludeBox(this);
    m_start = new QPushButton(QStringLiteral("&Start"), this);
    m_start->setObjectName(QStringLiteral("Command_Start"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Command_cancel"));
    m_ledGreen = new QLabel(this);
    m_ledGreen->setObjectName(QStringLiteral("Image_LedVerde"));
    m_ledGreen->setPixmap(lampPicture(true));
    m_ledGreen->hide();
    m_ledRed = new QLabel(this);
    m_ledRed->setObjectName(QStringLiteral("Image_LedRosso"));
    m_ledRed->setPixmap(lampPicture(false));
    m_ledRed->hide();

    // The rows are: 0 path, 1 switches, 2 group, 3 label, 4 description, 5 exclusion box, 6
    // buttons. Rows 4 and 5 share spare height in a 1:2 ratio.
    auto* form = new QGridLayout;
    form->addWidget(m_startPath, 0, 0, 1, 3);
    auto* switches = new QHBoxLayout;
    switches->addWidget(m_subFolders);
    switches->addWidget(m_onlyFolders);
    switches->addWidget(m_checksums);
    switches->addStretch();
    form->addLayout(switches, 1, 0, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Group"), this), 2, 0);
    form->addWidget(m_group, 2, 1);
    form->addWidget(m_picker, 2, 2);
    form->addWidget(new QLabel(QStringLiteral("Label"), this), 3, 0);
    form->addWidget(m_label, 3, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Description"), this), 4, 0, Qt::AlignTop);
    form->addWidget(m_description, 4, 1, 1, 2);
    form->setRowStretch(4, 1);
    form->addWidget(m_excludeBox, 5, 0, 1, 3);
    form->setRowStretch(5, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_changesOnly);
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_cancel);
    form->addLayout(buttons, 6, 0, 1, 3);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_browser, 1);
    layout->addLayout(form, 1);
    setFixedSize(760, 580);

    connect(m_browser, &FolderBrowser::folderSelected, this, &NewCatalogueDialog::folderChosen);
    // These connect to clicked, not toggled. clicked fires only for the user, while drawSwitches'
    // setChecked fires only toggled, so each click flips the settings field exactly once.
    connect(m_subFolders, &QToolButton::clicked, this, [this] { toggle(&SetUp::ScanSubFolders); });
    connect(m_onlyFolders, &QToolButton::clicked, this,
            [this] { toggle(&SetUp::ScanOnlyFolders); });
    connect(m_picker, &GroupPicker::click, this, [this](const QString& group) {
        m_group->setText(group);
        m_label->setFocus();
    });
    connect(m_start, &QPushButton::clicked, this, &NewCatalogueDialog::start);
    connect(m_cancel, &QPushButton::clicked, this, &NewCatalogueDialog::close);
}

void NewCatalogueDialog::drawSwitches() {
    // The buttons show what the settings hold, not their own clicked state.
    const SetUp& s = *m_context.settings;
    const auto draw = [](QToolButton* button, bool on) {
        button->setChecked(on);
        button->setIcon(QIcon(lampPicture(on)));
    };
    draw(m_subFolders, s.ScanSubFolders);
    draw(m_onlyFolders, s.ScanOnlyFolders);
}

// The member pointer picks which bool of SetUp flips. For example, with &SetUp::ScanSubFolders
// true it becomes false, and both switches are redrawn.
void NewCatalogueDialog::toggle(bool SetUp::*field) {
    SetUp& s = *m_context.settings;
    s.*field = !(s.*field);
    drawSwitches();
}

void NewCatalogueDialog::set_MediaUpdate(bool value, const Media& MediaSelected) {
    // An update needs a stored medium: id 0 with value true warns for 10 seconds and leaves
    // everything as it was. Going back to a new medium is accepted whatever the id.
    if (MediaSelected.id == 0 && value) {
        notify(QStringLiteral("Please select a catalog before updating"), 10, MessageType::Warning);
        return;
    }
    // From an update back to a new medium: the medium's rules are not the new one's.
    if (m_update && !value) {
        // Marking the empty rules as known makes excludes() return them instead of nothing.
        m_excludeBox->setExcludes(QuorvaneSDK::MediumExcludes{});
        m_excludesKnown = true;
    }
    m_selected = MediaSelected;
    m_update = value;
    m_changesOnly->setVisible(value);
    // Group, picker, label and description are locked in update mode and unlocked when leaving it.
    // The medium's texts stay in them.
    for (QWidget* box : {static_cast<QWidget*>(m_group), static_cast<QWidget*>(m_picker),
                         static_cast<QWidget*>(m_label), static_cast<QWidget*>(m_description)})
        box->setEnabled(!value);
    if (value) {
        m_group->setText(MediaSelected.Group);
        m_picker->setGruppo(MediaSelected.Group);
        m_label->setText(MediaSelected.Label);
        m_description->setPlainText(MediaSelected.Description);
        readStoredExcludes(MediaSelected.id);
    }
}

// An update shows the rules stored with the medium, read on the worker.
void NewCatalogueDialog::readStoredExcludes(qint32 IDMedia) {
    // Without a worker nothing is read, and m_excludesKnown keeps its previous value.
    if (!m_context.worker)
        return;
    // Until the answer arrives, excludes() returns nothing and the box cannot be edited, so no
    // typed rule is overwritten by the stored ones.
    m_excludesKnown = false;
    m_excludeBox->setEnabled(false);
    m_context.worker->post(
        QStringLiteral("storedExcludes%1").arg(quintptr(this)),
        [IDMedia](QuorvaneApp::JobContext& job) {
            // This runs on the worker's thread against its database; it captures only the id, not
            // the dialog.
            return QuorvaneSDK::MediumScanStore(job.database()).excludes(IDMedia);
        },
        this,
        [this](const QuorvaneApp::JobResult<std::optional<QuorvaneSDK::MediumExcludes>>& r) {
            // The box is re-enabled whatever the outcome, including a failure or a stop.
            m_excludeBox->setEnabled(true);
            if (r.failed() || r.stopped)
                return; // unknown: the run follows what is stored
            // A medium with no stored rules shows an empty set, which still counts as known.
            m_excludeBox->setExcludes(r.value.value_or(QuorvaneSDK::MediumExcludes{}));
            m_excludesKnown = true;
        });
}

std::optional<QuorvaneSDK::MediumExcludes> NewCatalogueDialog::excludes() const {
    if (!m_excludesKnown)
        return std::nullopt;
    return m_excludeBox->excludes();
}

void NewCatalogueDialog::folderChosen(const QString& path) {
    // No folder proposes no label, and the same folder not twice: the one
    // shown (maybe typed) stays.
    if (!m_update && !path.isEmpty() && path != m_labelFolder) {
        m_labelFolder = path;
        QString volume;
        try {
            // Having no source gives an empty string, which labelOrDefault treats like a volume
            // without a label.
            volume = m_labelSource ? m_labelSource(path) : QString();
        } catch (const std::exception&) {
            // A label that cannot be read proposes a numbered one, as none does.
            volume.clear();
        }
        m_label->setText(QuorvaneApp::ScanJob::labelOrDefault(volume));
    }
    // An empty path (a place that is no folder) keeps the last start path and exclusion root. It
    // does disable Start and make Cancel the default, so Enter cannot start from the old path.
    const bool hasPath = !path.isEmpty();
    if (hasPath) {
        m_startPath->setText(path);
        // The exclusion box takes the chosen folder as the root of its rules.
        m_excludeBox->setRoot(path);
    }
    m_start->setEnabled(hasPath);
    m_start->setDefault(hasPath);
    m_cancel->setDefault(!hasPath);
}

bool NewCatalogueDialog::updateByChanges() const {
    return m_update && m_changesOnly->isChecked();
}

bool NewCatalogueDialog::computeChecksums() const {
    return m_checksums->isChecked();
}

void NewCatalogueDialog::start() {
    const QString path = m_startPath->text().trimmed();
    // A path of only spaces trims to empty and gets the same warning.
    if (path.isEmpty()) {
        notify(QStringLiteral("Disk collecting can't start because you have to select a valid "
                              "path!"),
               10, MessageType::Warning);
        return;
    }
    // The dialog does not close itself here; whoever receives the request decides that.
    emit startRequested(request());
}

QuorvaneApp::ScanRequest NewCatalogueDialog::request() const {
    QuorvaneApp::ScanRequest r;
    r.path = m_startPath->text().trimmed();
    r.label = m_label->text();
    r.group = m_group->text();
    r.description = m_description->toPlainText();
    // 0 means a new medium; otherwise this is the id of the medium being updated.
    r.updateId = m_update ? m_selected.id : 0;
    r.byChanges = updateByChanges();
    // This is nothing while an update's stored rules are still being read.
    r.excludes = excludes();
    // Files the run opens get their checksums as they are analysed; the
    // pass after the run reads the others.
    r.checksums = computeChecksums();
    return r;
}

} // namespace QuorvaneGui
