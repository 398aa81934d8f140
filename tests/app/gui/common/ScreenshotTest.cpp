// Pictures of the shared widgets for a person to look at: saved only when
// QUORVANE_GUI_SHOTS names a folder.
#include "GridSamples.h"
#include "common/FieldsChooser.h"
#include "common/GroupPicker.h"
#include "common/GuiPresenter.h"
#include "common/ReportGrid.h"
#include "common/WindowStyle.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace QuorvaneGui;

namespace {

// Returns an empty string when the variable is unset, and then the fixture skips every test.
QString shotsFolder() {
    return qEnvironmentVariable("QUORVANE_GUI_SHOTS");
}

void save(QWidget* widget, const QString& name) {
    // Lets pending layout and paint events run, so the grab shows the widget as it is laid out.
    QCoreApplication::processEvents();
    const QString path = QDir(shotsFolder()).filePath(name);
    // The path goes into the failure message, so a folder that cannot be written is easy to spot.
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

class Screenshots : public ::testing::Test {
protected:
    // An unset folder skips the test rather than failing it, so normal runs pass. mkpath also
    // creates any missing parent folders and does no harm when the folder already exists.
    void SetUp() override {
        if (shotsFolder().isEmpty())
            GTEST_SKIP() << "QUORVANE_GUI_SHOTS is not set";
        QDir().mkpath(shotsFolder());
    }
};

// The main window's two tabs with the grids, styled as the program does.
struct GridWindow {
    QMainWindow window;
    // These raw pointers need no delete: addTab and setCentralWidget reparent them into the
    // window, which deletes them with itself.
    QTabWidget* tabs = new QTabWidget;
    ReportGrid* files = new ReportGrid(GridKind::Files);
    ReportGrid* contained = new ReportGrid(GridKind::ContainedFiles);
    GridWindow() {
        window.setObjectName(QStringLiteral("Main"));
        files->setObjectName(QStringLiteral("ReportControl_Files"));
        contained->setObjectName(QStringLiteral("ReportControl_FilesCompressed"));
        tabs->addTab(files, QStringLiteral("Files"));
        tabs->addTab(contained, QStringLiteral("Compressed files"));
        window.setCentralWidget(tabs);
        window.resize(900, 360);
        applyWindowStyle(&window);
        files->setFiles(GridSamples::someFiles());
        contained->setContainedFiles({GridSamples::entry(1, QStringLiteral("setup.exe"), 734003),
                                      GridSamples::entry(2, QStringLiteral("readme.txt"), 2100),
                                      GridSamples::entry(3, QStringLiteral("data.cab"), 9)});
        window.show();
    }
};

} // namespace

TEST_F(Screenshots, FileGrid) {
    GridWindow w;
    // Columns 16 and 20 are switched on, and the rows are sorted descending on column 17, the size
    // column, with row 1 selected. The picture then shows extra columns, a sort in force and a
    // selection.
    w.files->setColumnShown(16, true);
    w.files->setColumnShown(20, true);
    w.files->sortByColumn(17, Qt::DescendingOrder);
    w.files->selectRow(1);
    save(&w.window, QStringLiteral("grid-files.png"));
    // The second tab is grabbed through the same window after switching to it.
    w.tabs->setCurrentIndex(1);
    save(&w.window, QStringLiteral("grid-contained.png"));
}

TEST_F(Screenshots, ColumnChooser) {
    GridWindow w;
    // The chooser is moved to the window's top-right corner, so the two do not cover each other in
    // the picture.
    FieldsChooser* chooser = FieldsChooser::showFor(w.files);
    chooser->move(w.window.geometry().topRight());
    save(chooser, QStringLiteral("column-chooser.png"));
    chooser->close();
}

TEST_F(Screenshots, Notices) {
    GridWindow w;
    GuiPresenter presenter;
    presenter.setMainWindow(&w.window);
    // Three notices of the Normal, Warning and Error kinds are shown with the same long duration,
    // so all of them are still up when the window is grabbed.
    presenter.showPopUp(QStringLiteral("Quorvane is going to be closed :-("), 60000,
                        QuorvaneSDK::MessageType::Normal, QString(), false);
    presenter.showPopUp(QStringLiteral("Please select at least one drive!"), 60000,
                        QuorvaneSDK::MessageType::Warning, QString(), false);
    presenter.showPopUp(QStringLiteral("Please paste the error to https://quorvane.org/forum"),
                        60000, QuorvaneSDK::MessageType::Error, QString(), true);
    save(&w.window, QStringLiteral("notices.png"));
}

TEST_F(Screenshots, GroupPicker) {
    QWidget dialog;
    dialog.setObjectName(QStringLiteral("NewCatalog"));
    auto* form = new QFormLayout(&dialog);
    auto* row = new QHBoxLayout;
    auto* group = new QLineEdit(QStringLiteral("Games"));
    auto* picker = new GroupPicker;
    picker->setGroupSource([] {
        return QStringList{"Games", "**not yet grouped**", " Music ", "Backup of games"};
    });
    // Picking a group in the picker's menu writes it into the group text box through the click
    // signal.
    QObject::connect(picker, &GroupPicker::click, group, &QLineEdit::setText);
    row->addWidget(group);
    row->addWidget(picker);
    form->addRow(QStringLiteral("Group:"), row);
    form->addRow(QStringLiteral("Label:"), new QLineEdit(QStringLiteral("Holidays 2009")));
    dialog.resize(360, 90);
    applyWindowStyle(&dialog);
    dialog.show();
    save(&dialog, QStringLiteral("group-picker.png"));
    // The menu is filled and popped up just below the button. The 50 ms wait lets it appear before
    // it is grabbed, and it is closed afterwards.
    picker->fillMenu();
    picker->menu()->popup(picker->mapToGlobal(QPoint(0, picker->height())));
    QTest::qWait(50);
    save(picker->menu(), QStringLiteral("group-picker-menu.png"));
    picker->menu()->close();
}
