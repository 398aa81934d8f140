// The folder tree: nodes by key from the medium's folders, a node opened
// lists its files, the node already open is not read again.

#include "BrowserFixture.h"

#include "FolderSource.h"
#include "FolderTree.h"
#include "FolderTreeModel.h"
#include "StatusPanel.h"
#include "catalogue/Main.h"
#include "common/RecordTableModel.h"
#include "common/ReportGrid.h"

#include <QAbstractItemModelTester>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <thread>

using namespace QuorvaneGui;

namespace QuorvaneTest {

class FolderTreeTest : public BrowserTest {
protected:
    FolderTree& tree() { return *window().folderTree(); }
    FolderTreeModel& model() { return *tree().model(); }
    QModelIndex node(const QString& key) { return model().indexOfKey(key); }
};

TEST_P(FolderTreeTest, OpeningAMediumShowsItsRootFilesAndFirstLevel) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    window().PopulateFirstLevelDirsFiles(id);
    waitForJobs();
    EXPECT_EQ(model().keyOf(model().rootIndex()), QStringLiteral("/Disc"));
    EXPECT_EQ(model().data(model().rootIndex()).toString(), QStringLiteral("Disc"));
    // "docs" holds only a sub-folder and no file: it is a node all the same.
    EXPECT_TRUE(node(QStringLiteral("/Disc/docs")).isValid());
    EXPECT_FALSE(node(QStringLiteral("/Disc/docs/letters")).isValid());
    EXPECT_EQ(tree().currentKey(), QStringLiteral("/Disc"));
    ASSERT_EQ(window().fileModel()->rowCount(), 1);
    EXPECT_EQ(window().fileModel()->record(0).Name, QStringLiteral("a.txt"));
    EXPECT_EQ(window().tabs()->tabText(0), QStringLiteral("Files in \"/Disc\": 1"));
    EXPECT_EQ(window().panel(2)->text(), QStringLiteral("1 file(s)"));
    EXPECT_EQ(window().panel(3)->text(), QStringLiteral("Disc"));
    EXPECT_TRUE(window().panel(3)->hasPicture());
}

// A folder with sub-folders shows its expand arrow before it was opened
// (after a scan the medium opens on its root only); the arrow adds them.
TEST_P(FolderTreeTest, FoldersWithSubFoldersShowTheirArrowBeforeTheyAreOpened) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    window().PopulateFirstLevelDirsFiles(id);
    waitForJobs();
    QAbstractItemModelTester tester(&model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QModelIndex docs = node(QStringLiteral("/Disc/docs"));
    ASSERT_TRUE(docs.isValid());
    EXPECT_EQ(model().rowCount(docs), 0);
    EXPECT_TRUE(model().hasChildren(docs));
    tree().view()->expand(docs);
    const QModelIndex letters = node(QStringLiteral("/Disc/docs/letters"));
    ASSERT_TRUE(letters.isValid());
    EXPECT_FALSE(model().hasChildren(letters)); // a leaf: no arrow
    // Opened by its arrow, the folder's files are not listed.
    EXPECT_EQ(tree().currentKey(), QStringLiteral("/Disc"));
    EXPECT_EQ(window().fileModel()->rowCount(), 1);
}

TEST_P(FolderTreeTest, ANodeOpenedListsItsFilesAndTheCurrentNodeIsNotReadAgain) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    window().PopulateFirstLevelDirsFiles(id);
    waitForJobs();
    QTreeView* view = tree().view();
    window().resize(1000, 700);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    tree().openNode(node(QStringLiteral("/Disc/docs")));
    waitForJobs();
    EXPECT_TRUE(node(QStringLiteral("/Disc/docs/letters")).isValid());
    EXPECT_EQ(window().tabs()->tabText(0), QStringLiteral("No files in \"/Disc/docs\""));
    EXPECT_EQ(window().panel(2)->text(), QStringLiteral("0 file(s)"));

    const QModelIndex letters = node(QStringLiteral("/Disc/docs/letters"));
    ASSERT_TRUE(view->visualRect(letters).isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(letters).center());
    waitForJobs();
    EXPECT_EQ(tree().currentKey(), QStringLiteral("/Disc/docs/letters"));
    EXPECT_EQ(window().fileModel()->rowCount(), 2);
    EXPECT_EQ(window().tabs()->tabText(0), QStringLiteral("Files in \"/Disc/docs/letters\": 2"));
    const int searches = tree().searchesRun();

    // A file appears in the catalogue; a click on the open node reads nothing.
    addFile(id, QStringLiteral("/docs/letters/"), QStringLiteral("three.txt"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(letters).center());
    waitForJobs();
    EXPECT_EQ(tree().searchesRun(), searches);
    EXPECT_EQ(window().fileModel()->rowCount(), 2);
}

TEST_P(FolderTreeTest, WholeTreeSelectFolderAndSelectFile) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    const QuorvaneSDK::Media m = main().get_Media(QString(), QString(), id, false);
    ASSERT_TRUE(window().select_Folder(m, QStringLiteral("/Disc/docs/letters/")));
    waitForJobs();
    EXPECT_EQ(tree().currentKey(), QStringLiteral("/Disc/docs/letters"));
    EXPECT_EQ(window().fileModel()->rowCount(), 2);

    const qint32 two = window().fileModel()->record(1).id;
    ASSERT_TRUE(window().select_File(m, QStringLiteral("/Disc/docs/letters/"), two));
    waitForJobs();
    const QModelIndex current = window().fileGrid()->currentIndex();
    EXPECT_EQ(current.data(RecordTableModel::RowTagRole).toString(),
              QStringLiteral("ID:%1").arg(two));
    window().expand_all();
    EXPECT_TRUE(tree().view()->isExpanded(node(QStringLiteral("/Disc/docs"))));
}

TEST_P(FolderTreeTest, SelectMediaNeedsTheMediumsGroupBar) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    QuorvaneSDK::Media m = main().get_Media(QString(), QString(), id, false);
    m.Group = QStringLiteral("No such group");
    EXPECT_FALSE(window().select_Media(m));
    EXPECT_EQ(window().currentMedium().id, 0);
}

TEST_P(FolderTreeTest, AFolderListThatFailsIsReportedAndTheRootStillShows) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    state.folders = [](QuorvaneSDK::Main&, const QuorvaneSDK::Media&) -> QStringList {
        throw std::runtime_error("the catalogue is gone");
    };
    window().PopulateFirstLevelDirsFiles(id);
    waitForJobs();
    ASSERT_EQ(presenter.popUps.size(), 1);
    EXPECT_EQ(presenter.popUps.first().text, QStringLiteral("the catalogue is gone\nCreate Tree"));
    EXPECT_EQ(presenter.popUps.first().kind, QuorvaneSDK::MessageType::Error);
    EXPECT_TRUE(model().rootIndex().isValid());
}

TEST_P(FolderTreeTest, AnEmptyLeafFolderIsANode) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    addFolderRow(id, QStringLiteral("/docs/empty/"));
    addFolderRow(id, QStringLiteral("/spare/"));
    window().PopulateFirstLevelDirsFiles(id);
    waitForJobs();
    EXPECT_TRUE(node(QStringLiteral("/Disc/spare")).isValid());
    tree().buildWholeTree();
    EXPECT_TRUE(node(QStringLiteral("/Disc/docs/empty")).isValid());
    EXPECT_TRUE(node(QStringLiteral("/Disc/docs/letters")).isValid());
    tree().openNode(node(QStringLiteral("/Disc/docs/empty")));
    waitForJobs();
    EXPECT_EQ(window().fileModel()->rowCount(), 0);
}

TEST_P(FolderTreeTest, TheCatalogueFolderListLosesTheLabelWhateverItHolds) {
    // Quotes, a slash and a label that is also a folder's start.
    for (const QString& label :
         {QStringLiteral("O'Brien's \"CD\""), QStringLiteral("a/b"), QStringLiteral("/docs")}) {
        const qint32 id = addSampleMedium(label, QStringLiteral("G"));
        const QuorvaneSDK::Media m = main().get_Media(QString(), QString(), id, false);
        EXPECT_EQ(catalogueFolders(main(), m),
                  (QStringList{QStringLiteral("/"), QStringLiteral("/docs/"),
                               QStringLiteral("/docs/letters/")}))
            << label.toStdString();
    }
}

// A medium made of one folder: the scan stores its folders from the
// volume's root, and the tree starts at the folder the scan started from.
TEST_P(FolderTreeTest, AMediumScannedFromAFolderShowsThatFolderAsItsRoot) {
    const qint32 id = addMedia(QStringLiteral("Photos"), QString(), QStringLiteral("G"));
    addFolderRow(id, QStringLiteral("/home/ann/photos/"));
    addFile(id, QStringLiteral("/home/ann/photos/"), QStringLiteral("cover.jpg"), 10);
    addFolderRow(id, QStringLiteral("/home/ann/photos/2024/"));
    addFolderRow(id, QStringLiteral("/home/ann/photos/2024/summer/"));
    addFile(id, QStringLiteral("/home/ann/photos/2024/summer/"), QStringLiteral("sea.jpg"), 20);
    addFolderRow(id, QStringLiteral("/home/ann/photos/empty/"));

    window().PopulateFirstLevelDirsFiles(id);
    waitForJobs();
    const QModelIndex root = model().rootIndex();
    EXPECT_EQ(model().keyOf(root), QStringLiteral("/Photos"));
    EXPECT_EQ(model().rowCount(root), 2); // 2024 and empty, not "home"
    EXPECT_TRUE(node(QStringLiteral("/Photos/2024")).isValid());
    EXPECT_TRUE(node(QStringLiteral("/Photos/empty")).isValid());
    EXPECT_FALSE(node(QStringLiteral("/Photos/home")).isValid());
    ASSERT_EQ(window().fileModel()->rowCount(), 1);
    EXPECT_EQ(window().fileModel()->record(0).Name, QStringLiteral("cover.jpg"));
    EXPECT_EQ(window().tabs()->tabText(0), QStringLiteral("Files in \"/Photos\": 1"));

    // The whole tree has no level above the root either.
    tree().buildWholeTree();
    EXPECT_EQ(model().nodeCount(), 4);
    EXPECT_EQ(model().folderNameOf(node(QStringLiteral("/Photos/2024/summer"))),
              QStringLiteral("/home/ann/photos/2024/summer/"));

    // A found file names its folder as "/" + label + its stored folder; no
    // other form is guessed at.
    const QuorvaneSDK::Media m = main().get_Media(QString(), QString(), id, false);
    ASSERT_TRUE(window().select_Folder(m, QStringLiteral("/Photos/home/ann/photos/2024/summer/")));
    waitForJobs();
    EXPECT_EQ(tree().currentKey(), QStringLiteral("/Photos/2024/summer"));
    ASSERT_EQ(window().fileModel()->rowCount(), 1);
    EXPECT_EQ(window().fileModel()->record(0).Name, QStringLiteral("sea.jpg"));
    EXPECT_EQ(window().tabs()->tabText(0), QStringLiteral("Files in \"/Photos/2024/summer\": 1"));
    EXPECT_FALSE(window().select_Folder(m, QStringLiteral("/home/ann/photos/2024/summer/")));
    EXPECT_FALSE(showFolder(m, QStringLiteral("/Photos/2024/")));
    EXPECT_FALSE(showFolder(m, QStringLiteral("/Photos/home/ann/")));
    EXPECT_EQ(tree().currentKey(), QStringLiteral("/Photos")); // the root instead

    // Deleting a file reads the view again in the folder the user was in.
    ASSERT_TRUE(window().select_Folder(m, QStringLiteral("/Photos/home/ann/photos/2024/summer/")));
    waitForJobs();
    window().fileGrid()->selectRow(0);
    asker.yesNo = {true};
    window().deleteSelectedFiles();
    waitForJobs();
    EXPECT_EQ(tree().currentKey(), QStringLiteral("/Photos/2024/summer"));
    EXPECT_EQ(window().fileModel()->rowCount(), 0);
}

// The medium's start folder repeats below it ("/Music/" holds "Music"): a
// found file of the start folder opens that folder, not the deeper one.
TEST_P(FolderTreeTest, AFoundFileOpensItsOwnFolderWhereItsNameRepeatsBelow) {
    const qint32 id = addMedia(QStringLiteral("Music"), QString(), QStringLiteral("G"));
    addFolderRow(id, QStringLiteral("/Music/"));
    const qint32 top = addFile(id, QStringLiteral("/Music/"), QStringLiteral("top.mp3"), 10);
    addFolderRow(id, QStringLiteral("/Music/Music/"));
    const qint32 deep =
        addFile(id, QStringLiteral("/Music/Music/"), QStringLiteral("deep.mp3"), 10);
    const QuorvaneSDK::Media m = main().get_Media(QString(), QString(), id, false);

    ASSERT_TRUE(window().select_File(m, QStringLiteral("/Music/Music/"), top));
    waitForJobs();
    EXPECT_EQ(tree().currentFolderName(), QStringLiteral("/Music/"));
    EXPECT_EQ(window().fileGrid()->focusedId(), top);
    ASSERT_TRUE(window().select_File(m, QStringLiteral("/Music/Music/Music/"), deep));
    waitForJobs();
    EXPECT_EQ(tree().currentFolderName(), QStringLiteral("/Music/Music/"));
    EXPECT_EQ(window().fileGrid()->focusedId(), deep);
}

// A medium labelled as its first folder: after a delete the list stays in
// the folder the user was in, so a "Delete all" right after acts there.
TEST_P(FolderTreeTest, ADeleteKeepsTheFolderWhenTheLabelIsAlsoAFolderName) {
    const qint32 id = addSampleMedium(QStringLiteral("docs"), QStringLiteral("G"));
    const qint32 x = addFile(id, QStringLiteral("/docs/"), QStringLiteral("x.txt"), 10);
    addFile(id, QStringLiteral("/docs/"), QStringLiteral("y.txt"), 10);
    const QuorvaneSDK::Media m = main().get_Media(QString(), QString(), id, false);
    ASSERT_TRUE(window().select_File(m, QStringLiteral("/docs/docs/"), x));
    waitForJobs();
    EXPECT_EQ(tree().currentFolderName(), QStringLiteral("/docs/"));
    window().fileGrid()->selectRow(window().fileGrid()->rowOfId(x));
    asker.yesNo = {true, true};
    window().deleteSelectedFiles();
    waitForJobs();
    EXPECT_EQ(tree().currentFolderName(), QStringLiteral("/docs/"));
    ASSERT_EQ(window().fileModel()->rowCount(), 1);
    EXPECT_EQ(window().fileModel()->record(0).Name, QStringLiteral("y.txt"));
    window().deleteAllFiles();
    waitForJobs();
    EXPECT_EQ(fileCount(id), 3); // a.txt of the root and the two letters stay
}

struct RootFolderCase {
    QStringList folders;
    QString root;
};

class MediumRootFolderTest : public ::testing::TestWithParam<RootFolderCase> {};

TEST_P(MediumRootFolderTest, IsTheDeepestFolderHoldingAllOthers) {
    EXPECT_EQ(mediumRootFolder(GetParam().folders), GetParam().root);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MediumRootFolderTest,
    ::testing::Values(
        // A whole volume.
        RootFolderCase{{"/", "/docs/", "/docs/letters/"}, "/"},
        // One folder of a volume, its sub-folders below it.
        RootFolderCase{{"/home/ann/photos/", "/home/ann/photos/2024/"}, "/home/ann/photos/"},
        // Two scans of sibling folders into one medium meet at their parent.
        RootFolderCase{{"/data/music/", "/data/music/rock/", "/data/films/"}, "/data/"},
        // A folder whose name starts like another's is not its parent.
        RootFolderCase{{"/data/music/", "/data/musical/"}, "/data/"},
        RootFolderCase{{"/only/"}, "/only/"}, RootFolderCase{{}, "/"},
        // Names not starting at a volume's root (never stored by this
        // program's scan) keep the whole tree.
        RootFolderCase{{"music/", "films/"}, "/"}));

TEST_P(FolderTreeTest, ModelsPassTheModelTester) {
    const qint32 id = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("G"));
    QAbstractItemModelTester treeTester(window().folderTree()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester filesTester(window().fileModel(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester entriesTester(window().containedModel(),
                                           QAbstractItemModelTester::FailureReportingMode::Fatal);
    window().PopulateFirstLevelDirsFiles(id);
    waitForJobs();
    tree().buildWholeTree();
    tree().selectFolder(QStringLiteral("/docs/letters/"));
    waitForJobs();
    window().PopulateFirstLevelDirsFiles(id);
    waitForJobs();
    EXPECT_EQ(window().fileModel()->rowCount(), 1);
}

QUORVANE_ENGINE_TEST_SUITE(FolderTreeTest);

TEST(FolderTreeModel, KeysFolderNamesAndRepeatedAdds) {
    FolderTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRoot(QStringLiteral("CD 1"));
    const QModelIndex deep = model.addFolder(QStringLiteral("/a/b/"));
    model.addFolder(QStringLiteral("/a/b/"));
    model.addFolder(QStringLiteral("/a/"));
    EXPECT_EQ(model.keyOf(deep), QStringLiteral("/CD 1/a/b"));
    EXPECT_EQ(model.folderNameOf(deep), QStringLiteral("/a/b/"));
    EXPECT_EQ(model.folderNameOf(model.rootIndex()), QStringLiteral("/"));
    EXPECT_EQ(model.nodeCount(), 3);
    EXPECT_EQ(model.rowCount(model.indexOfKey(QStringLiteral("/CD 1/a"))), 1);

    // A root standing for a folder: the levels above it are not nodes.
    model.setRoot(QStringLiteral("Photos"), QStringLiteral("/home/ann/photos/"));
    const QModelIndex summer = model.addFolder(QStringLiteral("/home/ann/photos/2024/summer/"));
    EXPECT_EQ(model.addFolder(QStringLiteral("/home/ann/photos/")), model.rootIndex());
    EXPECT_EQ(model.keyOf(summer), QStringLiteral("/Photos/2024/summer"));
    EXPECT_EQ(model.folderNameOf(summer), QStringLiteral("/home/ann/photos/2024/summer/"));
    EXPECT_EQ(model.folderNameOf(model.rootIndex()), QStringLiteral("/home/ann/photos/"));
    EXPECT_EQ(model.nodeCount(), 3);
}

// Every node with its key, folder name, text and row, depth first.
QStringList nodesOf(const FolderTreeModel& model, const QModelIndex& at = {}) {
    QStringList out;
    for (int row = 0; row < model.rowCount(at); ++row) {
        const QModelIndex child = model.index(row, 0, at);
        out << QString::number(row) + QLatin1Char(' ') + model.keyOf(child) + QLatin1Char(' ') +
                   model.folderNameOf(child) + QLatin1Char(' ') + model.data(child).toString();
        EXPECT_EQ(model.parent(child), at);
        EXPECT_EQ(model.indexOfKey(model.keyOf(child)), child);
        out << nodesOf(model, child);
    }
    return out;
}

TEST(FolderTreeModel, ManyFoldersAtOnceMakeTheTreeOneAtATimeMakes) {
    const QStringList folders = {"/home/ann/photos/2024/summer/", "/home/ann/photos/",
                                 "/home/ann/photos/2023/",        "/home/ann/photos/2024/",
                                 "/home/ann/photos/2024/winter/", "/home/ann/photos/a/b/c/d/",
                                 "/home/ann/photos/2024/summer/", "/elsewhere/x/"};
    for (int shownFirst = 0; shownFirst <= 3; ++shownFirst) {
        SCOPED_TRACE("folders added one by one first: " + std::to_string(shownFirst));
        FolderTreeModel oneByOne;
        FolderTreeModel atOnce;
        QAbstractItemModelTester tester(&atOnce,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        QTreeView view;
        view.setModel(&atOnce);
        for (FolderTreeModel* m : {&oneByOne, &atOnce})
            m->setRoot(QStringLiteral("Photos"), QStringLiteral("/home/ann/photos/"));
        // Some nodes there already (the first level opened, as a medium shows).
        for (const QString& f : folders.mid(0, shownFirst)) {
            oneByOne.addFolder(f);
            atOnce.addFolder(f);
        }
        view.expandAll();
        for (const QString& f : folders)
            oneByOne.addFolder(f);
        atOnce.addFolders(folders);
        EXPECT_EQ(nodesOf(atOnce), nodesOf(oneByOne));
        EXPECT_EQ(atOnce.nodeCount(), oneByOne.nodeCount());
        // Adding them again changes nothing.
        atOnce.addFolders(folders);
        EXPECT_EQ(nodesOf(atOnce), nodesOf(oneByOne));
    }
}

// The tree a window opening a medium takes whole, made on another thread:
// the same nodes, rows and expand arrows as setRoot and addFolders give,
// and usable afterwards like any other (a folder added, a node found).
TEST(FolderTreeModel, APreparedTreeIsTheTreeTheFoldersMake) {
    const QStringList folders = {"/home/ann/photos/2024/summer/", "/home/ann/photos/",
                                 "/home/ann/photos/2023/",        "/home/ann/photos/2024/",
                                 "/home/ann/photos/a/b/c/d/",     "/elsewhere/x/"};
    const QSet<QString> withSubFolders = {"/home/ann/photos/", "/home/ann/photos/2024/"};
    std::shared_ptr<FolderTreeModel::Prepared> prepared;
    std::thread maker([&] {
        prepared = FolderTreeModel::prepare(
            QStringLiteral("Photos"), QStringLiteral("/home/ann/photos"), withSubFolders, folders);
    });
    maker.join();

    FolderTreeModel built;
    built.setRoot(QStringLiteral("Photos"), QStringLiteral("/home/ann/photos/"), withSubFolders);
    built.addFolders(folders);
    FolderTreeModel taken;
    QAbstractItemModelTester tester(&taken, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTreeView view;
    view.setModel(&taken);
    taken.setRoot(QStringLiteral("Old"), QStringLiteral("/old/"));
    taken.addFolder(QStringLiteral("/old/a/"));
    view.expandAll();
    const QModelIndex root = taken.adopt(*prepared);
    EXPECT_EQ(root, taken.rootIndex());
    EXPECT_EQ(nodesOf(taken), nodesOf(built));
    EXPECT_EQ(taken.nodeCount(), built.nodeCount());
    EXPECT_EQ(taken.rootFolder(), QStringLiteral("/home/ann/photos/"));
    EXPECT_FALSE(taken.indexOfKey(QStringLiteral("/Old/a")).isValid());

    view.expandAll();
    taken.addFolder(QStringLiteral("/home/ann/photos/2025/"));
    built.addFolder(QStringLiteral("/home/ann/photos/2025/"));
    EXPECT_EQ(nodesOf(taken), nodesOf(built));
    EXPECT_EQ(taken.indexOfFolder(QStringLiteral("/home/ann/photos/2024/summer/")),
              taken.indexOfKey(QStringLiteral("/Photos/2024/summer")));
}

} // namespace QuorvaneTest
