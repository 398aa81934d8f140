/*
 * Shows one medium's record in a three-tab dialog and lets the user edit its name, EAN13, group
 * and description. The widgets are built once in the constructor. showValues copies the record
 * m_media into them, but only after it has been read. It runs again on first show and whenever the
 * window is activated without unsaved edits, which hasEdits decides by comparing the editable
 * boxes with the record. OK, Enter in a one-line box and Ctrl+Enter in the description all call
 * save; the statistics tab shows counts, sizes and two percentage gauges.
 */
#include "DriveInfo.h"

#include "NX_ProgressCircle_.h"
#include "catalogue/Formatting.h"
#include "common/GroupPicker.h"
#include "common/Icons.h"
#include "common/WindowStyle.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace QuorvaneGui {

using QuorvaneSDK::Media;
using QuorvaneSDK::MediaType;

namespace {

const QString kNotGrouped = QStringLiteral("** Not yet grupped **");
// The captions match m_stats by index: 0 files, 1 sum, 2 average, 3 capacity, 4 used and 5 free,
// as showStatistics fills them.
const char* const kStatCaptions[6] = {"N° of files:", "Files size sum:",   "Files average size:",
                                      "Media Size:",  "Media Used Space:", "Media Free Space:"};

// Boxes are told apart by the index in their object name. The numbers passed below are 0, 1, 3, 5,
// 6 and 7; the description editor takes 4 without this helper.
QLineEdit* propertyBox(QWidget* parent, int index, bool editable) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("TextProperty(%1)").arg(index));
    box->setReadOnly(!editable);
    return box;
}

QIcon typePicture(const QString& key) {
    // The "lt" key has a program icon of its own; every other key goes through its media type.
    if (key == QLatin1String("lt"))
        return quorvaneIcon(key);
    return mediaTypeIcon(QuorvaneSDK::Formatting::get_MediaTypeENUM(key));
}

// Bytes as the exact count, with the readable size beside large ones.
QString sizeText(double bytes) {
    using QuorvaneSDK::Formatting::FormatSize;
    const QuorvaneSDK::FormattedSize exact = FormatSize(bytes, true);
    QString text = QString::number(exact.Size, 'f', 0) + exact.Unity;
    // Below 1024 bytes the exact count is enough; from 1024 up, the readable size follows in
    // brackets.
    if (bytes >= 1024)
        text += QStringLiteral(" (") + FormatSize(bytes, false).Formatted + QLatin1Char(')');
    return text;
}

} // namespace

DriveInfo::DriveInfo(CataloguingContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)) {
    setObjectName(QStringLiteral("DriveInfo"));
    setWindowTitle(QStringLiteral("Drive info"));
    // Closing through Cancel or the title bar deletes the dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SmartTab1"));
    m_tabs->addTab(buildGeneral(), QStringLiteral("General"));
    m_tabs->addTab(buildStatistics(), QStringLiteral("Statistics"));
    m_tabs->addTab(buildScan(), QStringLiteral("Scan"));
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("Command_OK"));
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("Command_Cancel"));
    // OK calls save rather than accept.
    connect(m_ok, &QPushButton::clicked, this, &DriveInfo::save);
    connect(m_cancel, &QPushButton::clicked, this, &DriveInfo::close);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Label_Status"));
    m_status->setWordWrap(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(bottom);
    applyWindowStyle(this);
    setFixedSize(440, 460);
    updateState();
}

QWidget* DriveInfo::buildGeneral() {
    auto* page = new QWidget(m_tabs);
    // Name, EAN13 and group are editable; file system, serial and id are read-only and filled from
    // the record.
    m_name = propertyBox(page, 0, true);
    m_ean = propertyBox(page, 1, true);
    m_types = new QComboBox(page);
    m_types->setObjectName(QStringLiteral("ImageCombo_Media"));
    m_typePicture = new QLabel(page);
    m_typePicture->setObjectName(QStringLiteral("Image_MediaType"));
    m_typePicture->setFixedSize(24, 24);
    m_group = propertyBox(page, 3, true);
    m_picker = new GroupPicker(page);
    m_picker->setObjectName(QStringLiteral("UserControl_Gruppi1"));
    m_picker->setToolTip(QStringLiteral("Select an existing group or type a new one"));
    // The picker lists the groups the main window already read, or none when there is no media
    // list.
    m_picker->setGroupSource(catalogueGroups(m_context));
    m_fileSystem = propertyBox(page, 5, false);
    m_serial = propertyBox(page, 7, false);
    m_description = new QPlainTextEdit(page);
    m_description->setObjectName(QStringLiteral("TextProperty(4)"));
    m_id = propertyBox(page, 6, false);
    m_id->setAlignment(Qt::AlignRight);

    auto* type = new QHBoxLayout;
    type->addWidget(m_typePicture);
    type->addWidget(m_types, 1);
    auto* group = new QHBoxLayout;
    group->addWidget(m_group, 1);
    group->addWidget(m_picker);
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("EAN13"), m_ean);
    form->addRow(QStringLiteral("Type"), type);
    form->addRow(QStringLiteral("Group"), group);
    form->addRow(QStringLiteral("File system"), m_fileSystem);
    form->addRow(QStringLiteral("Serial Number"), m_serial);
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(QStringLiteral("ID"), m_id);

    connect(m_types, &QComboBox::currentIndexChanged, this, &DriveInfo::showTypePicture);
    connect(m_picker, &GroupPicker::click, this, [this](const QString& picked) {
        // kNotGrouped and kAllMedia are ignored; any other pick replaces the group text.
        if (picked != kNotGrouped && picked != kAllMedia)
            m_group->setText(picked);
    });
    // Enter in any one-line box saves, read-only ones included; the description handles Enter
    // through eventFilter instead.
    for (QLineEdit* box : {m_name, m_ean, m_group, m_fileSystem, m_serial, m_id})
        connect(box, &QLineEdit::returnPressed, this, &DriveInfo::save);
    m_description->installEventFilter(this);
    return page;
}

QWidget* DriveInfo::buildStatistics() {
    auto* page = new QWidget(m_tabs);
    auto* form = new QFormLayout;
    // Six rows, one per caption, with each label named LabelStatistic(i).
    for (int i = 0; i < 6; ++i) {
        m_stats[i] = new QLabel(page);
        m_stats[i]->setObjectName(QStringLiteral("LabelStatistic(%1)").arg(i));
        form->addRow(QString::fromUtf8(kStatCaptions[i]), m_stats[i]);
    }
    const auto circle = [page](const char* name, const QString& caption,
                               NX_ProgressBar::NX_ProgressCircle_*& gauge) {
        auto* box = new QVBoxLayout;
        gauge = new NX_ProgressBar::NX_ProgressCircle_(page);
        gauge->setObjectName(QLatin1String(name));
        gauge->setToolTip(QStringLiteral("Usage"));
        gauge->setFixedSize(120, 120);
        gauge->setErrorHandler([](const QString&) {}); // a drawing that fails leaves the disc
        gauge->set_Value(0); // empty until a medium with a capacity is shown
        auto* label = new QLabel(caption, page);
        label->setAlignment(Qt::AlignCenter);
        box->addWidget(gauge, 0, Qt::AlignHCenter);
        box->addWidget(label);
        return box;
    };
    auto* circles = new QHBoxLayout;
    circles->addLayout(circle("NX_ProgressCircle_Used", QStringLiteral("Usage Space"), m_used));
    circles->addLayout(circle("NX_ProgressCircle_Free", QStringLiteral("Free Space"), m_free));
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addLayout(circles);
    layout->addStretch();
    auto* more = new QPushButton(QStringLiteral("Space map and kinds of file..."), page);
    more->setObjectName(QStringLiteral("Command_Statistics"));
    more->setToolTip(QStringLiteral("Where the space of this medium goes"));
    connect(more, &QPushButton::clicked, this, [this] {
        // Nothing is emitted until a medium with a positive id is shown.
        if (m_media.id > 0)
            emit statisticsWanted(m_media.id);
    });
    layout->addWidget(more, 0, Qt::AlignRight);
    return page;
}

QStringList DriveInfo::typeKeys() {
    // The order here is the order of the type list.
    return {QStringLiteral("Unknow"),     QStringLiteral("AudioCD"), QStringLiteral("Removable"),
            QStringLiteral("FloppyDisk"), QStringLiteral("FixedHD"), QStringLiteral("NETWORK"),
            QStringLiteral("PCMCIA"),     QStringLiteral("CDRom"),   QStringLiteral("lt")};
}

void DriveInfo::fillTypeList() {
    // Keys already listed are skipped, so repeated calls add nothing.
    for (const QString& key : typeKeys())
        if (m_types->findText(key) < 0)
            m_types->addItem(typePicture(key), key, key);
}

void DriveInfo::showValues() {
    // Nothing to show until the medium is read.
    if (!m_read)
        return;
    fillTypeList();
    m_name->setText(m_media.Label);
    m_ean->setText(m_media.EAN13);
    // The record's type as the text that the list uses as its key.
    const QString type = QuorvaneSDK::Formatting::get_MediaTypeSTR(m_media.Type);
    // A type without a picture of its own is listed too, so OK keeps it.
    if (m_types->findText(type) < 0)
        m_types->addItem(mediaTypeIcon(m_media.Type), type, type);
    m_types->setCurrentIndex(m_types->findText(type));
    // Sets the picture for the selected type whether or not the index changed.
    showTypePicture();
    m_group->setText(m_media.Group);
    m_picker->setGruppo(m_media.Group);
    m_fileSystem->setText(m_media.PartitionType);
    m_serial->setText(m_media.SerialNumber);
    m_description->setPlainText(m_media.Description);
    m_id->setText(QString::number(m_media.id));
    showStatistics();
    // From here on hasEdits compares the boxes with the record, and showEvent no longer refreshes.
    m_shown = true;
}

void DriveInfo::showStatistics() {
    const QuorvaneSDK::MediaStatistics& s = m_media.Statistics;
    // Whole files, with no decimals.
    m_stats[0]->setText(QString::number(s.NumberOfFiles, 'f', 0));
    // The sum is kept in units of 1,024,000 bytes.
    m_stats[1]->setText(sizeText(s.FilesSize * 1024000.0));
    m_stats[2]->setText(sizeText(s.FilesSizeAverage));
    m_stats[3]->setText(sizeText(m_media.Space_Capacity));
    m_stats[4]->setText(sizeText(m_media.Space_Used));
    m_stats[5]->setText(sizeText(m_media.Space_Free));
    // Without a capacity the percentages would divide by zero, so the gauges keep their last
    // value, which is 0 on a new window.
    if (m_media.Space_Capacity > 0) {
        // Rounded, not cut: 92.7% free shows 93%.
        const auto percent = [&](double part) {
            // Example: 30 GB used of 40 GB gives 75.
            return static_cast<short>(std::lround(part / m_media.Space_Capacity * 100.0));
        };
        m_used->set_Value(percent(m_media.Space_Used));
        m_free->set_Value(percent(m_media.Space_Free));
    }
}

void DriveInfo::showTypePicture() {
    const QString key = m_types->currentText();
    m_typePicture->setPixmap(typePicture(key).pixmap(24, 24));
}

bool DriveInfo::hasEdits() const {
    if (!m_shown)
        return false;
    // Compares the name, EAN13, group and description with the record.
    return m_name->text() != m_media.Label || m_ean->text() != m_media.EAN13 ||
           m_group->text() != m_media.Group || m_description->toPlainText() != m_media.Description;
}

void DriveInfo::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Coming back to the window shows the record again, but never throws
    // away what the user typed and has not saved.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !hasEdits())
        showValues();
}

void DriveInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shown without becoming active (another window keeps the focus): the
    // values are there all the same.
    if (!m_shown)
        showValues();
}

bool DriveInfo::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the description is a new line, as in any text of several
    // lines; Ctrl+Enter saves from there as Enter does from the other boxes.
    if (watched == m_description && event->type() == QEvent::KeyPress) {
        const auto* press = static_cast<QKeyEvent*>(event);
        // Both the main Return key and the keypad's Enter count.
        if ((press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter) &&
            press->modifiers().testFlag(Qt::ControlModifier)) {
            save();
            // Returning true swallows the key, so no line break is inserted after saving.
            return true;
        }
    }
    // Every other event, plain Enter included, goes on to the editor as usual.
    return QDialog::eventFilter(watched, event);
}

} // namespace QuorvaneGui
