// Entries whose names climb out of the work folder ("../../x", "/x",
// "..\\x") are catalogued under their names, analysed from inside the
// run's work folder, and leave nothing behind anywhere.

#include "RarTestWriter.h"
#include "ScanFixture.h"
#include "ZipTestWriter.h"

#include "foundation/Helpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

using namespace QuorvaneSDK;

namespace QuorvaneTest {
namespace {

class ArchiveConfinement : public ScanTest {
protected:
    void SetUp() override {
        ScanTest::SetUp();
        settings.ScanCompressedFiles = true;
        settings.ScanCompressedFilesMaxSize = 1; // 1,000 bytes: every entry here is extracted
        settings.CreateWordIndex = true;
    }
};

// Files below `folder` whose name starts with "planted".
QStringList planted(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().startsWith(QLatin1String("planted")))
            found << path;
    }
    return found;
}

TEST_P(ArchiveConfinement, ClimbingEntryNamesStayInTheWorkFolderAndAreRemoved) {
    writeFile(root + "/deep/er/pack.zip",
              makeRawZip({rawEntry("../../planted-zip-up.txt", "zipclimb words"),
                          rawEntry("/tmp/planted-zip-abs.txt", "zipabsolute words"),
                          rawEntry("..\\..\\planted-zip-back.txt", "zipbackslash words")}));
    writeFile(root + "/deep/er/pack.rar",
              makeRar4({rarFile("../../planted-rar-up.txt", "rarclimb words"),
                        rarFile("/tmp/planted-rar-abs.txt", "rarabsolute words")}));
    const QString work = get_AppFolder(AppFolder::Uncompress);
    scan();

    EXPECT_EQ(containedRows(engine().media().id).size(), 5);
    // Each entry was read (its words are indexed), so each was extracted.
    for (const char* word : {"zipclimb", "zipabsolute", "zipbackslash", "rarclimb", "rarabsolute"})
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Words where Word = '%1'")
                             .arg(QLatin1String(word))),
                  1)
            << word;
    // Nothing is left in the work folder, nor written beside it, nor in the
    // scanned tree, nor at the absolute paths named.
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
    EXPECT_EQ(planted(QFileInfo(work).absolutePath()), QStringList());
    EXPECT_EQ(planted(root), QStringList());
    EXPECT_FALSE(QFile::exists("/tmp/planted-zip-abs.txt"));
    EXPECT_FALSE(QFile::exists("/tmp/planted-rar-abs.txt"));
}

} // namespace

QUORVANE_ENGINE_TEST_SUITE(ArchiveConfinement);

} // namespace QuorvaneTest
