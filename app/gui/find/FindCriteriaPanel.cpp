/*
 * Builds the find window's criteria as a scroll area holding a column of collapsible groups, each
 * group's content made by one panel method that creates its controls and keeps them in members.
 * The constructor creates m_lookIn before titlePanel places it in a layout. It calls
 * updateEnabling last, because that method reads both button groups, which datePanel and sizePanel
 * create. The radio buttons' ids carry meaning: the date ids are the DateOption values in order,
 * and the size ids are 0 and 4. form() reads every control as it stands into a FindForm, the input
 * buildFindRequest takes.
 */
#include "find/FindCriteriaPanel.h"

#include "common/CellText.h"
#include "find/CollapsibleGroup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace QuorvaneGui {

namespace {

// The edit is made without a parent; the layout it is later added to reparents it to the panel,
// which then owns it.
QLineEdit* lineEdit(const QString& name, const QString& text = QString()) {
    auto* edit = new QLineEdit(text);
    edit->setObjectName(name);
    return edit;
}

// Adding items to an empty combo box makes the first item current, so each list starts on its
// first entry.
QComboBox* list(const QString& name, const QStringList& items) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->addItems(items);
    return box;
}

// Disabled boxes take the button face, enabled ones the window background
// of text boxes.
void faceWhenDisabled(QWidget* widget) {
    // Only the Disabled Base colour changes, taking the Active Button colour; enabled boxes keep
    // their usual Base.
    QPalette p = widget->palette();
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Active, QPalette::Button));
    widget->setPalette(p);
}

QRadioButton* option(QButtonGroup* group, const QString& name, int id, const QString& text) {
    auto* button = new QRadioButton(text);
    // The object name joins the group name and the id, so the buttons of one group are told apart
    // by it, for example "optModified(2)".
    button->setObjectName(name + QLatin1Char('(') + QString::number(id) + QLatin1Char(')'));
    // The id given to the group is what checkedId() returns later, and form() and updateEnabling
    // depend on it.
    group->addButton(button, id);
    return button;
}

// The date a box is read as, beside it: what is typed in the locale's own
// order ("1/3/2020") is easy to misread, the long form is not.
QLabel* understoodLine(QLineEdit* box, const QString& name, bool upper) {
    auto* line = new QLabel;
    line->setObjectName(name);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    // The line is drawn at 90% of the label's default point size, so it reads as a note under the
    // box.
    QFont small = line->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    line->setFont(small);
    // The line is rebuilt on every text change, including changes made in code. It starts empty,
    // matching the empty box, because an empty text gives an empty line. The label is the
    // connection's context, so the connection ends when the label is destroyed.
    QObject::connect(box, &QLineEdit::textChanged, line, [line, upper](const QString& text) {
        line->setText(understoodDate(text, upper));
    });
    return line;
}

} // namespace

FindCriteriaPanel::FindCriteriaPanel(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("barSearch"));
    // The criteria take the focus; the area scrolls to the focused one.
    setFocusPolicy(Qt::NoFocus);
    // Created before the groups, because titlePanel adds this combo to its layout.
    m_lookIn = new LookInCombo;
    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(8);
    // Only the title group starts open; the other four start collapsed.
    addGroup(layout, QStringLiteral("TITLE"), QStringLiteral("Search for Files and Folders"),
             titlePanel(), true);
    addGroup(layout, QStringLiteral("MODIFIED"), QStringLiteral("Date"), datePanel(), false);
    addGroup(layout, QStringLiteral("SIZE"), QStringLiteral("Size"), sizePanel(), false);
    addGroup(layout, QStringLiteral("ADVANCED"), QStringLiteral("Advanced options"),
             advancedPanel(), false);
    addGroup(layout, QStringLiteral("MP3Options"), QStringLiteral("MP3 options"), mp3Panel(),
             false);
    // The stretch keeps the groups at the top of the area when they are collapsed and take little
    // height.
    layout->addStretch(1);
    setWidget(inner);
    // A resizable widget follows the viewport's width; with the horizontal bar always off,
    // wrapping lines such as the understood-date labels wrap to that width.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With autofill off on both the inner widget and the viewport, neither paints a background of
    // its own.
    inner->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Run once at the end, when "Doesn't matter" is checked in both groups, so the date and size
    // controls start disabled.
    updateEnabling();
}

void FindCriteriaPanel::addGroup(QVBoxLayout* layout, const QString& key, const QString& title,
                                 QWidget* content, bool expanded) {
    auto* group = new CollapsibleGroup(key, title, content, expanded);
    // m_groups keeps the groups in the order they were created, which is the order groups()
    // returns.
    m_groups << group;
    layout->addWidget(group);
}

QWidget* FindCriteriaPanel::titlePanel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    m_fileName = lineEdit(QStringLiteral("txtFileName"));
    m_contains = lineEdit(QStringLiteral("txtContains"));
    m_contains->setToolTip(QStringLiteral("Type here words, separated by space, that are "
                                          "contained into the documents you are looking for"));
    m_search = new QPushButton(QStringLiteral("&Search now"));
    m_search->setObjectName(QStringLiteral("CommandButton_Search"));
    m_search->setDefault(true);
    layout->addWidget(new QLabel(QStringLiteral("Search for files or folders named:")));
    layout->addWidget(m_fileName);
    layout->addWidget(new QLabel(QStringLiteral("Containing text:")));
    layout->addWidget(m_contains);
    layout->addWidget(new QLabel(QStringLiteral("Look in:")));
    layout->addWidget(m_lookIn);
    layout->addWidget(m_search, 0, Qt::AlignRight);
    return panel;
}

QWidget* FindCriteriaPanel::datePanel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    // The group is parented to the panel, so it is destroyed with the panel.
    m_dateOptions = new QButtonGroup(panel);
    const QStringList texts{QStringLiteral("Doesn't matter"),
                            QStringLiteral("Within the last week"), QStringLiteral("Past month"),
                            QStringLiteral("Within the last year"),
                            QStringLiteral("Specify Dates")};
    // The ids run from 0 to 4 in the order of DateOption, so form() can cast checkedId() directly;
    // the texts must stay in that order.
    for (int id = 0; id < texts.size(); ++id)
        layout->addWidget(option(m_dateOptions, QStringLiteral("optModified"), id, texts[id]));
    m_dateOptions->button(0)->setChecked(true);
    m_dateType = list(QStringLiteral("cboDateType"),
                      {QStringLiteral("Modified Date"), QStringLiteral("Accessed Date"),
                       QStringLiteral("Created Date")});
    m_dateType->setAccessibleName(QStringLiteral("Date type"));
    m_from = lineEdit(QStringLiteral("txtFrom"));
    m_to = lineEdit(QStringLiteral("txtTo"));
    // How this locale writes a date, as an example.
    const QLocale locale;
    // The placeholder is computed once, when the panel is built, from that day's date.
    const QString example =
        QStringLiteral("e.g. ") + locale.toString(QDate::currentDate(), shortDateFormat(locale));
    m_from->setPlaceholderText(example);
    m_to->setPlaceholderText(example);
    layout->addWidget(m_dateType);
    auto* range = new QFormLayout;
    range->addRow(QStringLiteral("From:"), m_from);
    // From is a lower bound (start of the day) and To an upper bound (the whole day), matching the
    // flag dateBound uses.
    range->addRow(QString(), understoodLine(m_from, QStringLiteral("Label_FromUnderstood"), false));
    range->addRow(QStringLiteral("To:"), m_to);
    range->addRow(QString(), understoodLine(m_to, QStringLiteral("Label_ToUnderstood"), true));
    layout->addLayout(range);
    // The casts give the brace list one element type, QWidget*, so the range-for can deduce it.
    for (QWidget* w : {static_cast<QWidget*>(m_dateType), static_cast<QWidget*>(m_from),
                       static_cast<QWidget*>(m_to)})
        faceWhenDisabled(w);
    // idToggled fires for the button that was unchecked and for the one that was checked, so
    // updateEnabling may run twice. Each run reads checkedId() afresh, so the outcome is the same.
    connect(m_dateOptions, &QButtonGroup::idToggled, this, [this] { updateEnabling(); });
    return panel;
}

QWidget* FindCriteriaPanel::sizePanel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    m_sizeOptions = new QButtonGroup(panel);
    layout->addWidget(
        option(m_sizeOptions, QStringLiteral("optSize"), 0, QStringLiteral("Doesn't matter")));
    // The id is 4 so that updateEnabling tests both groups with the same "== 4". SizeOption has
    // only two values, so form() maps this group explicitly instead of casting.
    layout->addWidget(option(m_sizeOptions, QStringLiteral("optSize"), 4,
                             QStringLiteral("Specify size (in KB)")));
    m_sizeOptions->button(0)->setChecked(true);
    m_sizeBound =
        list(QStringLiteral("cboSize"), {QStringLiteral("at least"), QStringLiteral("at most")});
    // "0", like "200" for Max records below, matches FindForm's own defaults.
    m_size = lineEdit(QStringLiteral("txtSize"), QStringLiteral("0"));
    // No label stands beside these two: their names say what they are.
    m_sizeBound->setAccessibleName(QStringLiteral("Size bound"));
    m_size->setAccessibleName(QStringLiteral("Size (in KB)"));
    auto* row = new QHBoxLayout;
    row->addWidget(m_sizeBound);
    row->addWidget(m_size);
    layout->addLayout(row);
    faceWhenDisabled(m_sizeBound);
    faceWhenDisabled(m_size);
    connect(m_sizeOptions, &QButtonGroup::idToggled, this, [this] { updateEnabling(); });
    return panel;
}

QWidget* FindCriteriaPanel::advancedPanel() {
    auto* panel = new QWidget;
    auto* layout = new QFormLayout(panel);
    m_maxRows = lineEdit(QStringLiteral("Text_MaxRows"), QStringLiteral("200"));
    m_maxRows->setAlignment(Qt::AlignRight);
    m_maxRows->setToolTip(QStringLiteral("Max number of results got"));
    m_compressed = new QCheckBox(QStringLiteral("Compressed file"));
    m_compressed->setObjectName(QStringLiteral("Check_searchCompressedFile"));
    m_compressed->setToolTip(
        QStringLiteral("Use this option for searching also into compressed files"));
    layout->addRow(QStringLiteral("Max records"), m_maxRows);
    layout->addRow(m_compressed);
    return panel;
}

QWidget* FindCriteriaPanel::mp3Panel() {
    auto* panel = new QWidget;
    auto* layout = new QFormLayout(panel);
    m_mp3Title = lineEdit(QStringLiteral("Text_MP3_Title"));
    m_mp3Artist = lineEdit(QStringLiteral("Text_MP3_Artist"));
    m_mp3Album = lineEdit(QStringLiteral("Text_MP3_Album"));
    layout->addRow(QStringLiteral("Title"), m_mp3Title);
    layout->addRow(QStringLiteral("Artist"), m_mp3Artist);
    layout->addRow(QStringLiteral("Album"), m_mp3Album);
    return panel;
}

void FindCriteriaPanel::updateEnabling() {
    // Id 4 is "Specify Dates" in the date group and "Specify size" in the size group; any other
    // choice disables the related controls.
    const bool dates = m_dateOptions->checkedId() == 4;
    m_dateType->setEnabled(dates);
    m_from->setEnabled(dates);
    m_to->setEnabled(dates);
    const bool size = m_sizeOptions->checkedId() == 4;
    m_sizeBound->setEnabled(size);
    m_size->setEnabled(size);
}

FindForm FindCriteriaPanel::form() const {
    FindForm f;
    f.fileName = m_fileName->text();
    f.contains = m_contains->text();
    f.lookIn = m_lookIn->currentText();
    // checkedId() is -1 when no button is checked; max clamps that to 0, which is DoesntMatter.
    f.dateOption = static_cast<DateOption>(std::max(0, m_dateOptions->checkedId()));
    f.dateType = m_dateType->currentText();
    f.from = m_from->text();
    f.to = m_to->text();
    f.sizeOption =
        m_sizeOptions->checkedId() == 4 ? SizeOption::SpecifySize : SizeOption::DoesntMatter;
    // The bound, size and date texts are read even while disabled, so the form carries them
    // whatever option is chosen.
    f.sizeBound = m_sizeBound->currentText();
    f.size = m_size->text();
    f.maxRows = m_maxRows->text();
    f.compressed = m_compressed->isChecked();
    f.mp3Title = m_mp3Title->text();
    f.mp3Artist = m_mp3Artist->text();
    f.mp3Album = m_mp3Album->text();
    return f;
}

} // namespace QuorvaneGui
