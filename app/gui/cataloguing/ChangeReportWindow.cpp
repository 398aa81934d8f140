/*
 * Shows an update's ChangeReport so the user can accept or reject it before anything is written.
 * summary turns the report's counts and byte totals into one sentence. The constructor builds one
 * tab per list (added, changed, removed, moved), each a read-only table over a ChangeListModel
 * that holds its own copy of the entries, so the report need not outlive the window. Apply accepts
 * the dialog and Cancel rejects it.
 */
#include "ChangeReportWindow.h"

#include "common/WindowStyle.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace QuorvaneGui {

using QuorvaneCataloguing::ChangedEntry;
using QuorvaneCataloguing::ChangeReport;

namespace {

// One list of changed files: folder, name, size (and where a moved file was,
// or a changed file's old size).
class ChangeListModel : public QAbstractTableModel {
public:
    // Plain lists show three columns; Changed adds the size before, and Moved adds the folder the
    // file came from.
    enum class Kind { Plain, Changed, Moved };
    ChangeListModel(QList<ChangedEntry> entries, Kind kind, QObject* parent)
        : QAbstractTableModel(parent), m_entries(std::move(entries)), m_kind(kind) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // Flat table: a valid parent has no children.
        return parent.isValid() ? 0 : int(m_entries.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : (m_kind == Kind::Plain ? 3 : 4);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        const ChangedEntry& e = m_entries.at(index.row());
        switch (index.column()) {
        case 0:
            return e.folder;
        case 1:
            return e.name;
        case 2:
            // Sizes are cut to whole bytes and then go through the locale's data-size formatting.
            return QLocale().formattedDataSize(qint64(e.size));
        default:
            return m_kind == Kind::Moved ? QVariant(e.fromFolder)
                                         : QVariant(QLocale().formattedDataSize(qint64(e.oldSize)));
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char* const kNames[] = {"Folder", "Name", "Size"};
        // Columns 0 to 2 have the same names in every kind; the fourth depends on the kind.
        if (section < 3)
            return QString::fromLatin1(kNames[section]);
        return m_kind == Kind::Moved ? QStringLiteral("Moved from") : QStringLiteral("Size before");
    }

private:
    QList<ChangedEntry> m_entries;
    Kind m_kind;
};

QString sizeOf(double bytes) {
    return QLocale().formattedDataSize(qint64(bytes));
}

QTableView* listView(QWidget* parent, const QString& name, ChangeListModel* model) {
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->horizontalHeader()->setStretchLastSection(true);
    // The first two columns get fixed widths; the last column stretches to fill the view.
    view->setColumnWidth(0, 260);
    view->setColumnWidth(1, 220);
    return view;
}

} // namespace

// An empty report gives only the unchanged count. Otherwise, for example, 3 added, 1 changed, 0
// removed, 2 moved, no folder changes and 40 unchanged read "3 added (...), 1 changed (...), 0
// removed (...), 2 moved; 0 new folders, 0 folders gone; 40 unchanged.", with each bracket holding
// that list's byte total.
QString ChangeReportWindow::summary(const ChangeReport& r) {
    if (r.isEmpty())
        return QStringLiteral("Nothing changed: %1 files are as catalogued.").arg(r.unchanged);
    return QStringLiteral("%1 added (%2), %3 changed (%4), %5 removed (%6), %7 moved; %8 new "
                          "folders, %9 folders gone; %10 unchanged.")
        .arg(r.added.size())
        .arg(sizeOf(ChangeReport::bytes(r.added)))
        .arg(r.changed.size())
        .arg(sizeOf(ChangeReport::bytes(r.changed)))
        .arg(r.removed.size())
        .arg(sizeOf(ChangeReport::bytes(r.removed)))
        .arg(r.moved.size())
        .arg(r.addedFolders.size())
        .arg(r.removedFolders.size())
        .arg(r.unchanged);
}

ChangeReportWindow::ChangeReportWindow(const ChangeReport& report, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ChangeReport"));
    setWindowTitle(QStringLiteral("Changes found"));
    auto* label = new QLabel(summary(report), this);
    label->setObjectName(QStringLiteral("Label_Summary"));
    label->setWordWrap(true);
    auto* note = new QLabel(QStringLiteral("Nothing has been written yet. Apply writes only these "
                                           "changes; the other files keep what was catalogued."),
                            this);
    note->setWordWrap(true);
    m_lists = new QTabWidget(this);
    m_lists->setObjectName(QStringLiteral("Tab_Changes"));
    using Kind = ChangeListModel::Kind;
    // The tab table points into report, which is only read here; each model copies its own list.
    const struct {
        const char* name;
        const char* title;
        const QList<ChangedEntry>* entries;
        Kind kind;
    } tabs[] = {{"List_Added", "Added", &report.added, Kind::Plain},
                {"List_Changed", "Changed", &report.changed, Kind::Changed},
                {"List_Removed", "Removed", &report.removed, Kind::Plain},
                {"List_Moved", "Moved", &report.moved, Kind::Moved}};
    for (const auto& t : tabs) {
        auto* model = new ChangeListModel(*t.entries, t.kind, this);
        m_lists->addTab(
            listView(m_lists, QLatin1String(t.name), model),
            QStringLiteral("%1 (%2)").arg(QLatin1String(t.title)).arg(t.entries->size()));
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* apply = buttons->addButton(QStringLiteral("&Apply"), QDialogButtonBox::AcceptRole);
    apply->setObjectName(QStringLiteral("Command_Apply"));
    // Apply is the default button, so Enter in the window accepts.
    apply->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Command_Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(note);
    layout->addWidget(m_lists, 1);
    layout->addWidget(buttons);
    resize(760, 460);
    applyWindowStyle(this);
}

} // namespace QuorvaneGui
