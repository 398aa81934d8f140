// The journey up to the end of the scan: on an empty catalogue, the
// control panel switches on the word index and the archives' contents,
// then a tree is catalogued through the new-catalogue dialog.

#include "Itinerary.h"
#include "JourneyParts.h"
#include "Ui.h"

#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeView>

namespace EndToEnd {

namespace {

void start(Journey& j, const SeenPtr& seen) {
    // This step also records the main window in seen->main, which every later step uses.
    j.step(QStringLiteral("the main window shows an empty catalogue"), [seen](QString& missing) {
        auto* window = qobject_cast<QMainWindow*>(shownWindow(QStringLiteral("Main")));
        if (!need(window != nullptr, missing, QStringLiteral("no main window")))
            return false;
        QStringList sections;
        // Media bar sections are the main window's children whose object names begin with
        // "section:". An empty catalogue must show only "section:Main".
        for (QWidget* s :
             window->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^section:"))))
            sections << s->objectName();
        if (!need(sections == QStringList{QStringLiteral("section:Main")}, missing,
                  QStringLiteral("media bar sections: ") + sections.join(QStringLiteral(", "))))
            return false;
        // The window is stored only after both checks hold.
        seen->main = window;
        return true;
    });
}

void switchOnWordsAndArchives(Journey& j, const SeenPtr& seen) {
    j.step(QStringLiteral("open the control panel"), taskReady(seen, QStringLiteral("Options")),
           clickTask(seen, QStringLiteral("Options")));
    j.step(
        QStringLiteral("switch on the word index and the archives' contents"),
        [](QString& missing) {
            // Switch 0 is the word index and switch 1 the archives' contents. Only switch 0 must
            // also be enabled.
            return need(panelSwitch(0) && panelSwitch(1) && panelSwitch(0)->isEnabled(), missing,
                        QStringLiteral("no control panel with its switches"));
        },
        [] {
            // A switch is clicked only when it is off, because clicking a checked switch would
            // turn it off again.
            for (int index : {0, 1})
                if (!panelSwitch(index)->isChecked())
                    click(panelSwitch(index));
        });
    j.step(
        QStringLiteral("both switches are on; close the panel"),
        [](QString& missing) {
            return need(panelSwitch(0)->isChecked() && panelSwitch(1)->isChecked(), missing,
                        QStringLiteral("a switch is off"));
        },
        [] { controlPanel()->close(); });
    // The panel's window is waited for by its own object name.
    j.step(QStringLiteral("the control panel is closed"),
           windowClosed(QStringLiteral("PannelloDiControllo")));
}

QWidget* newCatalogue() {
    return shownWindow(QStringLiteral("NewCatalog"));
}

void chooseTree(Journey& j, const SeenPtr& seen, const Itinerary& way) {
    j.step(QStringLiteral("open the new-catalogue dialog"), taskReady(seen, QStringLiteral("New")),
           clickTask(seen, QStringLiteral("New")));
    j.step(
        QStringLiteral("choose the Home place"),
        [](QString& missing) {
            // The places list must exist and show a Home entry before it is clicked.
            auto* places = part<QListView>(newCatalogue(), QStringLiteral("FolderView1_Places"));
            return need(places && cellShowing(places->model(), QStringLiteral("Home")).isValid(),
                        missing, QStringLiteral("no new-catalogue dialog with its places"));
        },
        [] {
            auto* places = part<QListView>(newCatalogue(), QStringLiteral("FolderView1_Places"));
            clickCell(places, cellShowing(places->model(), QStringLiteral("Home")));
        });
    const QString tree = way.tree;
    j.step(
        QStringLiteral("choose the tree below the home folder"),
        [tree](QString& missing) {
            auto* view = part<QTreeView>(newCatalogue(), QStringLiteral("FolderView1_Tree"));
            auto* files = view ? qobject_cast<QFileSystemModel*>(view->model()) : nullptr;
            if (!need(files != nullptr, missing, QStringLiteral("no folder tree")))
                return false;
            // The path is looked up in the dialog's QFileSystemModel. The row counts as shown only
            // when its parent is expanded and its visual rectangle is not empty.
            const QModelIndex index = files->index(tree);
            return need(index.isValid() && view->isExpanded(index.parent()) &&
                            !view->visualRect(index).isEmpty(),
                        missing, QStringLiteral("the tree is not shown below the home folder"));
        },
        [tree] {
            auto* view = part<QTreeView>(newCatalogue(), QStringLiteral("FolderView1_Tree"));
            clickCell(view, qobject_cast<QFileSystemModel*>(view->model())->index(tree));
        });
}

void describeAndStart(Journey& j, const Itinerary& way) {
    j.step(
        QStringLiteral("the start folder is the tree; type group, label and description"),
        [tree = way.tree](QString& missing) {
            auto* path = part<QLineEdit>(newCatalogue(), QStringLiteral("Text_startPath"));
            auto* start = part<QPushButton>(newCatalogue(), QStringLiteral("Command_Start"));
            // Both paths are cleaned before comparing, so ".../Trip 2024/" matches ".../Trip
            // 2024".
            return need(path && QDir::cleanPath(path->text()) == QDir::cleanPath(tree) && start &&
                            start->isEnabled(),
                        missing,
                        QStringLiteral("start folder \"%1\"").arg(path ? path->text() : QString()));
        },
        [way] {
            QWidget* dialog = newCatalogue();
            typeInto(part<QLineEdit>(dialog, QStringLiteral("Text_DiskGroup")), way.group);
            typeInto(part<QLineEdit>(dialog, QStringLiteral("Text_DiskLabel")), way.label);
            // The description box is a plain text edit, so it is filled with typeKeys rather than
            // typeInto.
            typeKeys(part<QPlainTextEdit>(dialog, QStringLiteral("Text_DiskDescritpion")),
                     way.description);
        });
    j.step(
        QStringLiteral("the medium is described; Start"),
        [way](QString& missing) {
            QWidget* dialog = newCatalogue();
            auto* group = part<QLineEdit>(dialog, QStringLiteral("Text_DiskGroup"));
            auto* label = part<QLineEdit>(dialog, QStringLiteral("Text_DiskLabel"));
            auto* text = part<QPlainTextEdit>(dialog, QStringLiteral("Text_DiskDescritpion"));
            // All three boxes must hold exactly what was typed before Start is clicked.
            return need(group && group->text() == way.group && label &&
                            label->text() == way.label && text &&
                            text->toPlainText() == way.description,
                        missing, QStringLiteral("the typed texts are not in their boxes"));
        },
        [] { click(part(newCatalogue(), QStringLiteral("Command_Start"))); });
}

void scan(Journey& j) {
    j.step(QStringLiteral("the scanning window opens"), [](QString& missing) {
        // The new-catalogue dialog must be gone and the scanning window shown.
        return need(shownWindow(QStringLiteral("Form_Scanning")) && !newCatalogue(), missing,
                    QStringLiteral("no scanning window (or the dialog is still open)"));
    });
    j.step(
        QStringLiteral("the scan ends with \"Finish at\"; OK"),
        [](QString& missing) {
            QWidget* window = shownWindow(QStringLiteral("Form_Scanning"));
            auto* title = part<QLabel>(window, QStringLiteral("Label1(1)"));
            auto* button = part<QPushButton>(window, QStringLiteral("Command_cancel"));
            // The scan counts as ended when the title begins with "Finish at" and the button's
            // text, without its & marks, reads OK. For example, "&OK" becomes "OK".
            return need(title && title->text().startsWith(QLatin1String("Finish at")) && button &&
                            button->text().remove(QLatin1Char('&')) == QLatin1String("OK"),
                        missing,
                        QStringLiteral("title \"%1\"").arg(title ? title->text() : QString()));
        },
        [&j] {
            // The file counter is noted before the button, which now reads OK, is clicked. The
            // journey is captured by reference, so it must still exist when this action runs.
            QWidget* window = shownWindow(QStringLiteral("Form_Scanning"));
            j.note(part<QLabel>(window, QStringLiteral("Label_FileCounter"))->text());
            click(part(window, QStringLiteral("Command_cancel")));
        },
        240000);
    j.step(QStringLiteral("the scanning window is closed"),
           windowClosed(QStringLiteral("Form_Scanning")));
}

} // namespace

// Each part appends its steps to the journey, in this order: start, control panel, tree choice,
// description, scan.
void planCataloguing(Journey& j, const SeenPtr& seen, const Itinerary& way) {
    start(j, seen);
    switchOnWordsAndArchives(j, seen);
    chooseTree(j, seen, way);
    describeAndStart(j, way);
    scan(j);
}

} // namespace EndToEnd
