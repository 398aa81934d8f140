/*
 * Builds a fixed-size properties dialog that deletes itself on close, with five tabs, and fills it
 * once from a FileDetails. The build functions create the labels kept in the members, and fill()
 * then writes the texts, icon, MP3 tags, archive contents, picture and stored text into them. The
 * legend button calls a viewer held in a function-local static, which setLegendViewer replaces for
 * every dialog.
 */
#include "properties/FileProperty.h"

#include "common/CellText.h"
#include "common/FileTypeIcons.h"
#include "common/Icons.h"
#include "common/WindowStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace QuorvaneGui {

using QuorvaneApp::FileDetails;

namespace {

// Indexed like m_values: 0 to 7 go on General, and 8 and 9 go on Contents.
const char* const kPropertyCaptions[] = {
    "Type of file:", "Location:",   "Size:",  "Created on:", "Modified on:",
    "Accessed on:",  "Attributes:", "Media:", "Contained:",  "Compressed size:"};

// Sixteen captions that match m_mp3 and, by position, the pairs of FileDetails::mp3.
const char* const kMp3Captions[] = {
    "Song title:",   "Artist:",    "Album:",    "Year:",        "Comments:", "Genre:",
    "MPEG Version:", "Layer:",     "Bit rate:", "Sample rate:", "Padding:",  "Channel m.:",
    "Mode ext:",     "Copyright:", "Original:", "PlayTime:"};

void informationBox(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
}

// One viewer for the whole program, set on first use; an empty viewer given to setLegendViewer
// brings back the message box.
FileProperty::LegendViewer& legendViewer() {
    static FileProperty::LegendViewer viewer = informationBox;
    return viewer;
}

// A value label: "." until the window is filled, its text selectable.
QLabel* valueLabel(const QString& name) {
    // The "." stays on any label fill() leaves alone, such as the MP3 values after the first when
    // a file has no tags, or the compressed size of a file that is not an archive.
    auto* label = new QLabel(QStringLiteral("."));
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// "Not an MP3 file!" and "Not a compressed files!" stand out.
void showWarning(QLabel* label, const QString& text) {
    label->setText(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    // WindowText is the role QLabel draws its text with.
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
}

// Rows of caption and value labels, in a page that keeps them at the top.
QGridLayout* captionGrid(QWidget* page) {
    auto* grid = new QGridLayout(page);
    // The value column takes the spare width, and captions keep their own.
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(12);
    return grid;
}

QPixmap logoOf(const FileDetails& d) {
    // An entry inside an archive uses the entry's icon and extension; any other row uses the
    // file's.
    const QImage& icon =
        d.contained ? d.entry.ExtensionInfo.SmallIcon : d.file.ExtensionInfo.SmallIcon;
    if (!icon.isNull())
        return QPixmap::fromImage(icon);
    // Details read on a worker thread carry no icon: the type's own, drawn here.
    const QString extension = d.contained ? d.entry.Extension : d.file.Extension;
    // The order is: stored icon, then the icon for the extension, then the theme's generic icon
    // with 16FILES as fallback, all at 32 pixels inside the 36-pixel label.
    if (!extension.isEmpty())
        return fileTypeIcon(extension).pixmap(32, 32);
    return QIcon::fromTheme(QStringLiteral("text-x-generic"),
                            quorvaneIcon(QStringLiteral("16FILES")))
        .pixmap(32, 32);
}

} // namespace

FileProperty::FileProperty(const FileDetails& details, QWidget* parent)
    : QDialog(parent), m_tabs(new QTabWidget) {
    setObjectName(QStringLiteral("FileProperty"));
    // Callers must not keep the pointer from showDetails past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Title and close button only, with no minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    m_tabs->setObjectName(QStringLiteral("SmartTab1"));
    m_tabs->addTab(buildGeneral(), QStringLiteral("General"));
    m_tabs->addTab(buildContents(), QStringLiteral("Contents"));
    m_tabs->addTab(buildMp3(), QStringLiteral("MP3"));
    m_tabs->addTab(buildImage(), QStringLiteral("Picture"));
    m_tabs->addTab(buildText(), QStringLiteral("Text"));

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("Command_OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    // Must come after the build calls, because it writes into the labels they create.
    fill(details);
    applyWindowStyle(this);
    // Each side takes the larger of the two, e.g. a size hint of 480 by 560 gives 520 by 560,
    // fixed from then on.
    setFixedSize(QSize(520, 500).expandedTo(sizeHint()));
}

FileProperty* FileProperty::showDetails(const FileDetails& details, QWidget* parent) {
    auto* window = new FileProperty(details, parent);
    window->show();
    return window;
}

void FileProperty::setLegendViewer(LegendViewer viewer) {
    // An empty viewer restores the message box, so showLegend always has something to call.
    legendViewer() = viewer ? viewer : informationBox;
}

QWidget* FileProperty::buildGeneral() {
    auto* page = new QWidget;
    auto* grid = captionGrid(page);
    m_logo = new QLabel;
    m_logo->setObjectName(QStringLiteral("Image_Logo"));
    m_logo->setFixedSize(36, 36);
    m_logo->setAlignment(Qt::AlignCenter);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("Text_name"));
    m_name->setAccessibleName(QStringLiteral("File name"));
    m_name->setReadOnly(true);
    grid->addWidget(m_logo, 0, 0);
    grid->addWidget(m_name, 0, 1);
    // Row 1 is a 10-pixel gap under the name, so the captions sit on rows 2 to 9.
    grid->setRowMinimumHeight(1, 10);
    for (int i = 0; i < 8; ++i) {
        grid->addWidget(new QLabel(QLatin1String(kPropertyCaptions[i])), i + 2, 0);
        m_values[i] = valueLabel(QStringLiteral("Label_Properties(%1)").arg(i));
        grid->addWidget(m_values[i], i + 2, 1);
    }
    auto* legend = new QPushButton(QStringLiteral("Legenda"));
    legend->setObjectName(QStringLiteral("Command_Legenda"));
    // Not auto-default, so Enter goes to OK, the dialog's default button.
    legend->setAutoDefault(false);
    connect(legend, &QPushButton::clicked, this, &FileProperty::showLegend);
    // Row 10 stays empty above the button; row 12 stretches and keeps the rows at the top.
    grid->addWidget(legend, 11, 0, Qt::AlignLeft);
    grid->setRowStretch(12, 1);
    return page;
}

QWidget* FileProperty::buildContents() {
    auto* page = new QWidget;
    auto* grid = captionGrid(page);
    // Indices 8 and 9 land on rows 0 and 1, and their object names keep the index, e.g.
    // Label_Properties(8).
    for (int i = 8; i < 10; ++i) {
        grid->addWidget(new QLabel(QLatin1String(kPropertyCaptions[i])), i - 8, 0);
        m_values[i] = valueLabel(QStringLiteral("Label_Properties(%1)").arg(i));
        grid->addWidget(m_values[i], i - 8, 1);
    }
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("List_Contained"));
    // Its own name: the label before it in the layout is the size beside it.
    m_list->setAccessibleName(QStringLiteral("Files in the archive"));
    m_list->setUniformItemSizes(true);
    grid->addWidget(m_list, 2, 0, 1, 2);
    grid->setRowStretch(2, 1);
    return page;
}

QWidget* FileProperty::buildMp3() {
    auto* page = new QWidget;
    auto* grid = captionGrid(page);
    for (int i = 0; i < 16; ++i) {
        grid->addWidget(new QLabel(QLatin1String(kMp3Captions[i])), i, 0);
        m_mp3[i] = valueLabel(QStringLiteral("Label_MP3_Tags(%1)").arg(i));
        grid->addWidget(m_mp3[i], i, 1);
    }
    grid->setRowStretch(16, 1);
    return page;
}

QWidget* FileProperty::buildImage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_image = new QLabel;
    m_image->setObjectName(QStringLiteral("Image_Preview"));
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setMinimumSize(320, 320);
    layout->addWidget(m_image);
    return page;
}

QWidget* FileProperty::buildText() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("Text_PreviewText"));
    m_text->setAccessibleName(QStringLiteral("Stored text"));
    m_text->setReadOnly(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_text);
    return page;
}

void FileProperty::fill(const FileDetails& d) {
    setWindowTitle(d.name + QStringLiteral(" Properties"));
    m_name->setText(d.name);
    m_logo->setPixmap(logoOf(d));

    if (d.hasMp3) {
        // Fewer than 16 pairs leave the rest at "." and extra pairs are ignored; only each pair's
        // second half is shown.
        for (int i = 0; i < 16 && i < d.mp3.size(); ++i)
            m_mp3[i]->setText(d.mp3[i].second);
    } else {
        showWarning(m_mp3[0], QStringLiteral("Not an MP3 file!"));
    }

    using QuorvaneApp::propertiesDateText;
    m_values[0]->setText(QuorvaneApp::cutTo45(d.typeOfFile));
    m_values[1]->setText(QuorvaneApp::cutTo45(d.location));
    m_values[2]->setText(sizeText(d.size));
    m_values[3]->setText(propertiesDateText(d.created));
    m_values[4]->setText(propertiesDateText(d.modified));
    m_values[5]->setText(propertiesDateText(d.accessed));
    m_values[6]->setText(d.attributes);
    m_values[7]->setText(d.media);
    // The whole text stays at hand where it was cut.
    m_values[0]->setToolTip(d.typeOfFile);
    m_values[1]->setToolTip(d.location);

    fillContents(d);

    if (!d.image.isNull())
        m_image->setPixmap(QPixmap::fromImage(d.image));
    m_text->setPlainText(d.previewText);
}

void FileProperty::fillContents(const FileDetails& d) {
    // An entry inside an archive, or a file with no contained entries, gets the warning; the
    // compressed size keeps its "." and the list stays empty.
    if (d.contained || d.containedCount == 0) {
        showWarning(m_values[8], QStringLiteral("Not a compressed files!"));
        return;
    }
    m_values[8]->setText(QuorvaneApp::containedCountText(d.containedCount));
    // Uses a fixed text when the compressed size is not known, rather than a number.
    m_values[9]->setText(QuorvaneApp::compressedSizeKnown(d)
                             ? sizeText(double(d.containedCompressedSize))
                             : QuorvaneApp::unknownCompressedSizeText());
    m_list->clear();
    QStringList names;
    names.reserve(d.entries.size());
    // Blank names are skipped, so the list can hold fewer rows than the count above.
    for (const QuorvaneSDK::FileQuorvaneCompressed& entry : d.entries)
        if (!entry.Name.trimmed().isEmpty())
            names << entry.Name;
    m_list->addItems(names);
}

void FileProperty::showLegend() {
    // Goes through the static viewer: a message box unless setLegendViewer changed it.
    legendViewer()(this, QStringLiteral("Legenda"), QuorvaneApp::attributeLegend());
}

} // namespace QuorvaneGui
