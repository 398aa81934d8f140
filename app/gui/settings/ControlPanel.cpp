/*
 * The control panel edits a SetUp record in place. Lamp buttons flip its boolean options, and the
 * text boxes write their numbers and extension list into it as they are typed. Closing stores the
 * record through Impostazioni and saves the exclude page. optionField maps button indexes 0, 1, 2,
 * 4 and 5 to record fields. showSettings then settles the dependent flag, sets the buttons without
 * their signals and applies the enabling rules. The colour and checksum choices skip the record
 * and are stored at once. Closing asks once to end the program when the panel was opened for
 * set-up only or through endProgram.
 */
#include "settings/ControlPanel.h"

#include "settings/GlobalExcludesPage.h"
#include "settings/LampButton.h"

#include "CatalogueWorker.h"
#include "ChecksumSettings.h"
#include "ColourSettings.h"
#include "common/WindowStyle.h"

#include "foundation/Impostazioni.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace QuorvaneGui {

namespace {

const QString kArchivesTip = QStringLiteral(
    "If Quorvane recognizes a supported archive file like ZIP,RAR and so on, by turning up this "
    "flag, Quorvane stores details about contained files");
const QString kPreviewTip = QStringLiteral(
    "If possibile, Quorvane tries to create a preview of the file under scan and depending of "
    "type, generates summary of words if text, small images if image and so on");
const QString kWordsTip = QStringLiteral(
    "Max number of words imported per file during the index creation. 0 means all words found");
const QString kPreviewKBTip = QStringLiteral(
    "Max quantity in KB of text took from text files. 0 means all entire text file!");

// "Colours:" and its choice, kept in Quorvane.ini and shown at once.
QWidget* coloursRow(QWidget* page) {
    auto* row = new QWidget(page);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QComboBox(row);
    box->setObjectName(QStringLiteral("Combo_Colours"));
    box->addItem(QStringLiteral("Quorvane blue"));
    box->addItem(QStringLiteral("follow the desktop"));
    box->setToolTip(QStringLiteral("\"follow the desktop\" takes the desktop's colours, dark "
                                   "ones included, in every window"));
    // Set before the connection below, so showing the stored choice does not store it again.
    box->setCurrentIndex(followsDesktopColours() ? 1 : 0);
    auto* label = new QLabel(QStringLiteral("Co&lours:"), row);
    label->setBuddy(box);
    layout->addWidget(label);
    layout->addWidget(box);
    layout->addStretch(1);
    // Index 1 is "follow the desktop". The choice is written and applied at once, and the handler
    // lives only as long as the box.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [](int index) {
        const bool desktop = index == 1;
        QuorvaneApp::storeColourChoice(desktop ? QuorvaneApp::ColourChoice::Desktop
                                               : QuorvaneApp::ColourChoice::QuorvaneBlue);
        setFollowDesktopColours(desktop);
    });
    return row;
}

QLabel* unitLabel(const QString& text, QWidget* page) {
    auto* label = new QLabel(text, page);
    // A minimum width keeps the unit column steady whatever unit it shows.
    label->setMinimumWidth(40);
    return label;
}

} // namespace

// The pages are built before loadFromSettings because it fills the boxes and buttons they create.
// The fixed size is at least 640 wide.
ControlPanel::ControlPanel(QuorvaneSDK::SetUp& settings, QuorvaneSDK::Database& database,
                           QWidget* parent)
    : QWidget(parent, Qt::Dialog), m_settings(settings), m_db(database), m_shower(showBoxMessage) {
    setObjectName(QStringLiteral("PannelloDiControllo"));
    setWindowTitle(QStringLiteral("Control panel"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SmartTab_Options"));
    m_tabs->addTab(featuresPage(), QStringLiteral("Features"));
    m_tabs->addTab(databasePage(), QStringLiteral("Database"));
    m_excludes = new GlobalExcludesPage(this);
    m_tabs->addTab(m_excludes, QStringLiteral("Exclude"));
    layout->addWidget(m_tabs);
    applyWindowStyle(this);
    loadFromSettings();
    fillDatabaseList();
    // The summary asks the catalogue: only when the page is looked at (in
    // set-up mode only when the user asks).
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int page) {
        // Index 1 is the Database tab only because of the order the tabs are added above.
        if (page == 1)
            showDatabasePage();
    });
    setFixedSize(sizeHint().expandedTo(QSize(640, 0)));
}

ControlPanel::~ControlPanel() = default;

void ControlPanel::set_OnlySetUp(bool onlySetUp) {
    m_onlySetUp = onlySetUp;
}

// The button is registered in m_options under its index, which is how showSettings and
// applyEnablingRules find it again. The click handler receives the button's new state.
LampButton* ControlPanel::optionButton(int index, const QString& text, const QString& tip,
                                       QWidget* page) {
    auto* button = new LampButton(text, page);
    button->setObjectName(QStringLiteral("ButtonPlus_Options_%1").arg(index));
    button->setToolTip(tip);
    connect(button, &LampButton::clicked, this,
            [this, index](bool on) { toggleOption(index, on); });
    m_options[index] = button;
    return button;
}

QLineEdit* ControlPanel::numberBox(const QString& name, const QString& tip, QWidget* page) {
    auto* box = new QLineEdit(page);
    box->setObjectName(name);
    box->setToolTip(tip);
    box->setAlignment(Qt::AlignCenter);
    box->setMaximumWidth(90);
    // The record follows the boxes at once; closing reads them once more.
    connect(box, &QLineEdit::textEdited, this, [this] { readTextBoxes(); });
    return box;
}

QWidget* ControlPanel::featuresPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(optionButton(1, QStringLiteral("S&can compressed files"), kArchivesTip, page),
                    0, 0);
    m_maxCompressedSize = numberBox(QStringLiteral("Text_MaxCompressedSize"), QString(), page);
    // No tooltip to be named by: screen readers read what the box holds.
    m_maxCompressedSize->setAccessibleName(QStringLiteral("Largest archive scanned, in KB"));
    grid->addWidget(m_maxCompressedSize, 0, 1);
    grid->addWidget(unitLabel(QStringLiteral("KB"), page), 0, 2);

    grid->addWidget(optionButton(0, QStringLiteral("Create &words index"), kArchivesTip, page), 1,
                    0);
    m_maxWords = numberBox(QStringLiteral("Text_maxWords"), kWordsTip, page);
    grid->addWidget(m_maxWords, 1, 1);
    grid->addWidget(unitLabel(QStringLiteral("words"), page), 1, 2);

    grid->addWidget(optionButton(2, QStringLiteral("Extract w&ords only from"), kArchivesTip, page),
                    2, 0);
    m_extractType = new QLineEdit(page);
    m_extractType->setObjectName(QStringLiteral("Text_ExtractType"));
    m_extractType->setToolTip(kWordsTip);
    m_extractType->setMinimumWidth(220);
    // This box is not numeric but follows the same live update as the number boxes.
    connect(m_extractType, &QLineEdit::textEdited, this, [this] { readTextBoxes(); });
    grid->addWidget(m_extractType, 2, 1, 1, 2);

    grid->addWidget(optionButton(4, QStringLiteral("Import &preview text"), kPreviewTip, page), 3,
                    0);
    m_importPreviewKB = numberBox(QStringLiteral("Text_ImportPreviewKB"), kPreviewKBTip, page);
    grid->addWidget(m_importPreviewKB, 3, 1);
    grid->addWidget(unitLabel(QStringLiteral("KB"), page), 3, 2);

    grid->addWidget(optionButton(5, QStringLiteral("Import &preview image"), kPreviewTip, page), 4,
                    0);
    grid->addWidget(checksumsButton(page), 5, 0);
    // The colours row spans all three columns. The stretch on row 7 keeps the rows packed at the
    // top of the page.
    grid->addWidget(coloursRow(page), 6, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(7, 1);
    return page;
}

LampButton* ControlPanel::checksumsButton(QWidget* page) {
    // Kept in a section of its own, written at once: the new-catalogue
    // dialog opened next proposes it.
    auto* button = new LampButton(QStringLiteral("Compute c&hecksums"), page);
    button->setObjectName(QStringLiteral("ButtonPlus_Checksums"));
    button->setToolTip(QStringLiteral("New catalogues read the content checksum of every file "
                                      "after the scan, to find duplicates and verify the medium "
                                      "later (it reads every byte)"));
    // Shown from its own stored value, not from m_settings. A click writes it straight away.
    button->setChecked(QuorvaneApp::checksumsAtScan());
    connect(button, &LampButton::clicked, this,
            [](bool on) { QuorvaneApp::setChecksumsAtScan(on); });
    return button;
}

// A reference, so toggleOption can write through it. Index 5, and any index not listed, falls to
// ImportPreviewImage.
bool& ControlPanel::optionField(int index) {
    switch (index) {
    case 0:
        return m_settings.CreateWordIndex;
    case 1:
        return m_settings.ScanCompressedFiles;
    case 2:
        return m_settings.ExtractTextOnly;
    case 4:
        return m_settings.ImportPreviewText;
    default:
        return m_settings.ImportPreviewImage;
    }
}

// Ends with showSettings, so the buttons and enabled states match the record just loaded.
void ControlPanel::loadFromSettings() {
    m_maxCompressedSize->setText(QString::number(m_settings.ScanCompressedFilesMaxSize));
    m_extractType->setText(m_settings.ExtractTextOnlyFrom.trimmed());
    m_maxWords->setText(QString::number(m_settings.CreateWordMaxWords));
    m_importPreviewKB->setText(QString::number(m_settings.ImportPreviewMaxSize));
    showSettings();
}

void ControlPanel::toggleOption(int index, bool on) {
    optionField(index) = on;
    showSettings();
}

// Runs after every toggle and on load. Turning the word index off also clears ExtractTextOnly
// before the buttons are set.
void ControlPanel::showSettings() {
    // The word index off takes the restriction of extraction with it.
    if (!m_settings.CreateWordIndex)
        m_settings.ExtractTextOnly = false;
    for (int index : {0, 1, 2, 4, 5}) {
        // Blocks the button's signals while its state is set from the record.
        const QSignalBlocker quiet(m_options[index]);
        m_options[index]->setChecked(optionField(index));
    }
    applyEnablingRules();
}

// The word limit and the "extract only" button follow the word index. The extension box follows
// ExtractTextOnly, which showSettings has already cleared when the index is off, so turning the
// index off disables both.
void ControlPanel::applyEnablingRules() {
    m_maxCompressedSize->setEnabled(m_settings.ScanCompressedFiles);
    m_maxWords->setEnabled(m_settings.CreateWordIndex);
    m_options[2]->setEnabled(m_settings.CreateWordIndex);
    m_extractType->setEnabled(m_settings.ExtractTextOnly);
    m_importPreviewKB->setEnabled(m_settings.ImportPreviewText);
}

// All four boxes are read at every edit of any one of them, so the record always matches what is
// typed.
void ControlPanel::readTextBoxes() {
    m_settings.ScanCompressedFilesMaxSize = leadingNumber16(m_maxCompressedSize->text());
    m_settings.CreateWordMaxWords = leadingNumber16(m_maxWords->text());
    m_settings.ImportPreviewMaxSize = leadingNumber16(m_importPreviewKB->text());
    m_settings.ExtractTextOnlyFrom = extensionList(m_extractType->text());
}

// The boxes are read once more before the record is stored. An exclude save failure is reported
// only when a shower is set.
void ControlPanel::closeEvent(QCloseEvent* event) {
    readTextBoxes();
    QuorvaneSDK::Impostazioni().set_Values(m_settings, true);
    if (!m_excludes->save() && m_shower)
        m_shower(this, {QMessageBox::Warning, QStringLiteral("Quorvane"),
                        QStringLiteral("The exclude rules could not be written to Quorvane.ini: "
                                       "check that its folder can be written."),
                        QString()});
    QWidget::closeEvent(event);
    // m_endRequested makes the request go out at most once, however often the panel is closed.
    if ((m_onlySetUp || m_ending) && !m_endRequested) {
        m_endRequested = true;
        emit endProgramRequested();
    }
}

void ControlPanel::showEvent(QShowEvent* event) {
    // Over the middle of the window it was opened from (alone: of the
    // screen), the first time.
    if (!m_placed) {
        QRect over;
        if (parentWidget())
            over = parentWidget()->window()->geometry();
        else if (const QScreen* shown = screen())
            over = shown->availableGeometry();
        if (over.isValid())
            move(over.center() - rect().center());
    }
    m_placed = true;
    QWidget::showEvent(event);
}

// m_ending is set before close, so closeEvent sends endProgramRequested.
void ControlPanel::endProgram() {
    m_ending = true;
    close();
}

} // namespace QuorvaneGui
