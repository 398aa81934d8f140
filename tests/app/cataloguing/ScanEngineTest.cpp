// The run and the walk on both engines: rows of a fixture tree, append and
// clean rescans, stops, walk switches and the medium's identity.

#include "ScanFixture.h"

#include "catalogue/KeptTotals.h"
#include "engine/Recordset.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace QuorvaneSDK;

namespace QuorvaneTest {
namespace {

// Each test fills the fixture's root folder, runs scan(), then reads the medium's rows back;
// GetParam() selects the database engine, as the SQLite-only test below shows.
class ScanEngineTest : public ScanTest {
protected:
    // root/ a.txt, it's a file.dat, .profile, README, ro.bin (read-only),
    //       sub/ b.bin, sub/nested/ c.txt, empty/
    void makeTree() {
        writeFile(root + "/a.txt", "alpha beta");
        // 1234 bytes give the size 1234 in kTreeRows; the apostrophe and blanks must survive into
        // the stored name unchanged.
        writeFile(root + "/it's a file.dat", QByteArray(1234, 'x'));
        writeFile(root + "/.profile", "p");
        writeFile(root + "/README", "r");
        writeFile(root + "/ro.bin", "12345");
        ::chmod(QFile::encodeName(root + "/ro.bin").constData(), 0444);
        // 70000 bytes, a size larger than any other file in the tree.
        writeFile(root + "/sub/b.bin", QByteArray(70000, 'b'));
        writeFile(root + "/sub/nested/c.txt", "gamma");
        // A folder with no files still gets its ##nullfile## row, as /empty/ shows in kTreeRows.
        QDir().mkpath(root + "/empty");
    }
    // Zero means no medium was written, which is why tests assert it is nonzero before reading
    // rows.
    qint32 mediaId() { return engine().media().id; }
};

// Rows are folder|name|extension|size|last field, with one ##nullfile## row of size 0 opening each
// folder. Within a folder, names come in byte order: ".profile" (0x2E) < "README" (0x52) < "a.txt"
// < "it's…" < "ro.bin". The first six entries are the root's, which other tests cut out with
// mid(0, 6); "a.txt" holds "alpha beta", so its size is 10.
const QStringList kTreeRows = {
    "/|##nullfile##||0|",
    "/|.profile|profile|1|N",
    "/|README||1|A",
    "/|a.txt|txt|10|A",
    "/|it's a file.dat|dat|1234|A",
    "/|ro.bin|bin|5|N",
    "/empty/|##nullfile##||0|",
    "/sub/|##nullfile##||0|",
    "/sub/|b.bin|bin|70000|A",
    "/sub/nested/|##nullfile##||0|",
    "/sub/nested/|c.txt|txt|5|A",
};

// The walk takes a folder's files in byte order of their names, then its
// sub-folders in byte order of name and "/": rows are written (their keys
// ascend) in the order of the folder-and-name index, whatever order the
// file system lists them in.
TEST_P(ScanEngineTest, RowsArriveInFolderAndNameOrder) {
    // Chosen to stress byte order: '#' 0x23 < 'B' 0x42 < "a b" (blank 0x20) < "a." (0x2E), and é's
    // UTF-8 lead byte sorts after ASCII. Among folders, "x y/" (0x20) < "x-y/" (0x2D) < "x/"
    // (0x2F), and /x/'s own files come before its sub-folder deep.
    for (const char* file : {"b.txt", "a b.txt", "B.txt", "a.txt", "x/z.txt", "x/y.txt",
                             "x y/q.txt", "x-y/r.txt", "x/deep/k.txt", "é.txt", "#1.txt"})
        writeFile(root + "/" + file, "x");
    scan();
    ASSERT_NE(mediaId(), 0);
    // Virtual rows are left out and rows are ordered by IDFile, so the list shows the order in
    // which rows were written.
    std::optional<Recordset> rs = db().get_Recordset(
        QStringLiteral("select FolderName, FileName from Files where IDMedia = %1 and FileName "
                       "<> '##nullfile##' order by IDFile")
            .arg(mediaId()),
        "test.order");
    ASSERT_TRUE(rs);
    QList<std::pair<QByteArray, QByteArray>> written;
    for (; !rs->Eof(); rs->MoveNext())
        written.append({rs->text("FolderName").toUtf8(), rs->text("FileName").toUtf8()});
    QStringList paths;
    for (const auto& [folder, name] : written)
        paths << QString::fromUtf8(folder + name);
    EXPECT_EQ(paths,
              (QStringList{"/#1.txt", "/B.txt", "/a b.txt", "/a.txt", "/b.txt", "/é.txt",
                           "/x y/q.txt", "/x-y/r.txt", "/x/y.txt", "/x/z.txt", "/x/deep/k.txt"}));
    // Folder, then name, each compared byte by byte, as the index does.
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
}

TEST_P(ScanEngineTest, WritesVirtualRowsAndFileRowsOfTheWholeTree) {
    makeTree();
    scan(QStringLiteral("My disk"));
    ASSERT_NE(mediaId(), 0);
    EXPECT_EQ(rows(mediaId()), kTreeRows);
    // The seven files of makeTree; the four virtual rows are not counted.
    EXPECT_EQ(engine().filesScanned(), 7);
    EXPECT_FALSE(engine().ScanningInProcess());
    EXPECT_EQ(host().finishedCalls, 1);
    EXPECT_TRUE(host().finishCaption.startsWith("Finish at "));
    EXPECT_EQ(host().progressSeen.last().Label_FileCounter, "Count of processed files: 7");

    // The label passed to scan() is stored with the medium; the serial is the fixture's.
    const Media m = main().get_Media(QString(), QString(), mediaId(), false);
    EXPECT_EQ(m.Label, "My disk");
    EXPECT_EQ(m.SerialNumber, serial);
    EXPECT_EQ(m.Type, MediaType::FixedHD);
    EXPECT_EQ(m.Group, "Group");
    EXPECT_EQ(m.PartitionType, "ext4");
    // Each new medium gets a 13-character EAN13 code.
    EXPECT_EQ(m.EAN13.size(), 13);
}

TEST_P(ScanEngineTest, RunLeavesTheNameIndexCaughtUpWithTheRowsItWrote) {
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the server keeps its trigram index in step by itself";
    makeTree();
    scan(QStringLiteral("Indexed"));
    // Returns -1 when the query fails or does not give exactly one row, so a missing state row
    // fails the expectation below instead of aborting.
    auto value = [&](const QString& sql) {
        auto rs = db().get_Recordset(sql, "test");
        return rs && rs->RecordCount() == 1 ? rs->value(0).toLongLong() : -1;
    };
    const qint64 top = value("SELECT max(IDFile) FROM Files");
    ASSERT_GT(top, 0);
    // The search index state must record the highest IDFile written, so the last row of the run is
    // covered.
    EXPECT_EQ(value("SELECT LastID FROM SearchIndexState WHERE TableName = 'Files'"), top);
}

TEST_P(ScanEngineTest, FileRowCarriesLocalTimesInWholeSecondsAndTypeDescription) {
    writeFile(root + "/dated.txt", "x");
    // A QDateTime built from a date and a time is local time, matching "local times" in the test
    // name.
    const QDateTime when(QDate(2010, 1, 17), QTime(13, 5, 9));
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = when.toSecsSinceEpoch();
    // Both access and modification times get 0.4 s past the second; the expected value below has
    // whole seconds, so the fraction must be dropped.
    times[0].tv_nsec = times[1].tv_nsec = 400000000;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(root + "/dated.txt").constData(), times, 0),
              0);
    scan();
    const qint32 id = static_cast<qint32>(
        scalar(QStringLiteral("select IDFile from Files where FileName = 'dated.txt'")));
    const FileQuorvane f = main().get_File(id);
    EXPECT_EQ(f.DateModified, Date::fromParts(2010, 1, 17, 13, 5, 9));
    EXPECT_FALSE(f.DateCreated.isNull());
    EXPECT_FALSE(f.Description.isEmpty()); // the MIME comment of .txt
}

TEST_P(ScanEngineTest, RecordsLinksFifosAndOddNamesWithoutFollowingOrOpeningThem) {
    QDir().mkpath(root + "/d");
    // The link points back at root; a walk that followed it would enter the tree again.
    ASSERT_EQ(::symlink(QFile::encodeName(root).constData(),
                        QFile::encodeName(root + "/d/loop").constData()),
              0);
    // Opening a FIFO for reading blocks until a writer appears, so the run must record it without
    // opening it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/d/pipe").constData(), 0644), 0);
    // Built as raw bytes: a lone 0xE9 is not valid UTF-8 and the tab is kept, which a QString path
    // could not express.
    const QByteArray odd = QFile::encodeName(root + "/d/") + QByteArray("caf\xe9 \tx.txt");
    {
        FILE* out = std::fopen(odd.constData(), "wb");
        ASSERT_NE(out, nullptr);
        // 14 bytes, the size expected in the row below; the three words are what the word store
        // should receive.
        std::fputs("odd words here", out);
        std::fclose(out);
    }
    RecordingStores stores;
    settings.CreateWordIndex = true;
    // Arguments are label, append flag, medium id and the store that records word index calls.
    scan(QString(), false, 0, &stores);
    const QStringList got = rowsWhere(mediaId(), "and FolderName = '/d/'");
    // The virtual row, the odd file, the link and the pipe, in that byte order.
    ASSERT_EQ(got.size(), 4) << got.join("\n").toStdString();
    EXPECT_EQ(got[0], "/d/|##nullfile##||0|");
    // Tab removed, the invalid byte replaced; the file was still read.
    EXPECT_EQ(got[1], QString("/d/|caf") + QChar(0xFFFD) + " x.txt|txt|14|A");
    EXPECT_TRUE(got[2].startsWith("/d/|loop||")) << got[2].toStdString();
    EXPECT_TRUE(got[2].endsWith("|N"));
    EXPECT_EQ(got[3], "/d/|pipe||0|N");
    ASSERT_EQ(stores.calls.size(), 1) << stores.kinds().join("\n").toStdString();
    EXPECT_EQ(stores.calls[0].detail, "odd,words,here");
    // The loop was not followed: the tree's rows appear once.
    EXPECT_EQ(scalar("select count(*) from Files where FileName = '##nullfile##'"), 2);
}

TEST_P(ScanEngineTest, AppendRescanReplacesRowsInsteadOfDoublingThem) {
    makeTree();
    scan();
    const qint32 id = mediaId();
    QFile::remove(root + "/a.txt");
    writeFile(root + "/new.txt", "n");
    // Answering No to the question below means append rather than clean.
    host().answerYes = false;
    scan(QString(), true, id);
    ASSERT_EQ(host().questions.size(), 1);
    EXPECT_EQ(host().questions[0],
              "The unity FIXTURE is already archived: do you want to clean previous archived "
              "info (Yes) or just apppend newer (No)?");
    QStringList expected = kTreeRows;
    expected.removeAll("/|a.txt|txt|10|A");
    // With a.txt gone, index 4 lies between "it's a file.dat" and "ro.bin", where "new.txt" falls
    // in byte order.
    expected.insert(4, "/|new.txt|txt|1|A");
    EXPECT_EQ(rows(id), expected);
    // The rescan reused the medium instead of creating another.
    EXPECT_EQ(scalar("select count(*) from Media"), 1);
}

TEST_P(ScanEngineTest, AppendLeavesFoldersThatAreNotReadAgainUntouched) {
    makeTree();
    scan();
    const qint32 id = mediaId();
    QFile::remove(root + "/sub/b.bin");
    // /sub/ is not read again, so its rows, including the deleted b.bin, must stay.
    settings.ScanSubFolders = false;
    scan(QString(), true, id);
    EXPECT_EQ(rows(id), kTreeRows);
}

// Blanks belong to a folder's name; names that still clean to the same text
// (a tab or an invalid byte removed) share their rows, and neither a first
// scan nor an append rescan loses a file of either folder.
TEST_P(ScanEngineTest, FoldersWhoseNamesDifferOnlyInBlanksOrRemovedCharactersKeepEveryRow) {
    // " a", "a " and "a" stay three folders; "b\tc" and "d\x01" clean to "bc" and "d" and share
    // those folders' rows.
    writeFile(root + "/ a/same.txt", "1");
    writeFile(root + "/a /same.txt", "22");
    writeFile(root + "/a/same.txt", "333");
    writeFile(root + "/b\tc/same.txt", "4444");
    writeFile(root + "/bc/same.txt", "55555");
    writeFile(root + "/bc/only.txt", "6");
    writeFile(root + "/d\x01/x.txt", "7");
    writeFile(root + "/d/x.txt", "88");
    // Two names that are not valid UTF-8 and read back alike.
    for (const QByteArray& folder : {QByteArray("/f\xff"), QByteArray("/f\xfe")}) {
        const QByteArray path = QFile::encodeName(root) + folder;
        ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
        // Raw POSIX calls, since these names are not valid UTF-8; writing the folder's three bytes
        // gives each file size 3.
        const int fd = ::open((path + "/y.bin").constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, folder.constData(), 3), 3);
        ::close(fd);
    }
    const QString f = QStringLiteral("/f") + QChar(0xFFFD) + QStringLiteral("/");
    // Seven virtual rows (one per cleaned folder name) plus ten file rows.
    QStringList expected = {
        "/|##nullfile##||0|",    "/ a/|##nullfile##||0|", "/ a/|same.txt|txt|1|A",
        "/a /|##nullfile##||0|", "/a /|same.txt|txt|2|A", "/a/|##nullfile##||0|",
        "/a/|same.txt|txt|3|A",  "/bc/|##nullfile##||0|", "/bc/|same.txt|txt|4|A",
        "/bc/|same.txt|txt|5|A", "/bc/|only.txt|txt|1|A", "/d/|##nullfile##||0|",
        "/d/|x.txt|txt|1|A",     "/d/|x.txt|txt|2|A",     f + "|##nullfile##||0|",
        f + "|y.bin|bin|3|A",    f + "|y.bin|bin|3|A",
    };
    // Compared sorted, so only which rows exist counts, not their order.
    expected.sort();
    const auto sortedRows = [this](qint32 id) {
        QStringList got = rows(id);
        got.sort();
        return got;
    };
    scan();
    const qint32 id = mediaId();
    EXPECT_EQ(sortedRows(id), expected);
    host().answerYes = false;
    scan(QString(), true, id);
    ASSERT_EQ(host().questions.size(), 1);
    EXPECT_EQ(sortedRows(id), expected);
    // Counts the append run: five same.txt, only.txt, two x.txt and two y.bin files.
    EXPECT_EQ(engine().filesScanned(), 10);
}

TEST_P(ScanEngineTest, CleanRescanStartsAfreshAndSparesOtherMediaWithoutSerial) {
    serial.clear(); // both media carry "[noserialnumber]"
    // The first medium holds only other.txt, which is removed before the second run.
    volumeLabel = "OTHER";
    writeFile(root + "/other.txt", "o");
    scan();
    const qint32 other = mediaId();
    QFile::remove(root + "/other.txt");
    volumeLabel = "MINE";
    makeTree();
    scan();
    const qint32 mine = mediaId();
    // A different label and a new run give a second medium even though neither has a serial.
    ASSERT_NE(mine, other);
    EXPECT_EQ(main().get_Media(QString(), QString(), mine, false).SerialNumber, "[noserialnumber]");
    const QStringList otherRows = rows(other);
    QFile::remove(root + "/a.txt");
    // Yes means clean: the medium's rows are rewritten from scratch.
    host().answerYes = true;
    scan(QString(), true, mine);
    QStringList expected = kTreeRows;
    expected.removeAll("/|a.txt|txt|10|A");
    EXPECT_EQ(rows(mine), expected);
    EXPECT_EQ(rows(other), otherRows);
    // The virtual root row and other.txt.
    EXPECT_EQ(otherRows.size(), 2);
}

TEST_P(ScanEngineTest, UpdateOfAnUnknownMediumWritesNothing) {
    makeTree();
    // No medium has the id 4711.
    scan(QString(), true, 4711);
    EXPECT_EQ(host().popUps, QStringList{"Please select a catalog before updating"});
    EXPECT_EQ(scalar("select count(*) from Files"), 0);
    EXPECT_FALSE(engine().ScanningInProcess());
}

TEST_P(ScanEngineTest, SecondMediumWithTheSameSerialGetsANumberInBrackets) {
    makeTree();
    scan();
    const qint32 first = mediaId();
    scan();
    const qint32 second = mediaId();
    ASSERT_NE(first, second);
    const QString sn = main().get_Media(QString(), QString(), second, false).SerialNumber;
    // The repeated serial gets a bracketed number of one to four digits.
    EXPECT_TRUE(QRegularExpression(R"(^ABCD-1234\[\d{1,4}\]$)").match(sn).hasMatch())
        << sn.toStdString();
    // Both media keep the full tree; the second run takes no rows from the first.
    EXPECT_EQ(rows(first), kTreeRows);
    EXPECT_EQ(rows(second), kTreeRows);
}

TEST_P(ScanEngineTest, MediumWithoutSerialAndKnownLabelGetsNumberedIdentity) {
    serial.clear();
    makeTree();
    scan();
    const qint32 first = mediaId();
    scan();
    const qint32 second = mediaId();
    ASSERT_NE(first, second);
    const QString sn = main().get_Media(QString(), QString(), second, false).SerialNumber;
    // With no serial, the placeholder gets the bracketed number instead.
    EXPECT_TRUE(QRegularExpression(R"(^\[noserialnumber\]\[\d{1,4}\]$)").match(sn).hasMatch())
        << sn.toStdString();
    // Each medium holds its own files, none attached to the other.
    EXPECT_EQ(rows(first), kTreeRows);
    EXPECT_EQ(rows(second), kTreeRows);
}

TEST_P(ScanEngineTest, VolumeTypeTextsBecomeMediaTypes) {
    // "RAM Disk" and "Unknown" both become Unknow.
    const QList<QPair<QString, MediaType>> table = {
        {"Fixed", MediaType::FixedHD},   {"CD-ROM", MediaType::CDRom},
        {"Network", MediaType::NETWORK}, {"Removable", MediaType::Removable},
        {"RAM Disk", MediaType::Unknow}, {"Unknown", MediaType::Unknow}};
    for (const auto& [text, type] : table) {
        volumeType = text;
        // A distinct serial per text, so no run gets a bracketed serial from an earlier one.
        serial = "SN-" + text;
        scan();
        EXPECT_EQ(main().get_Media(QString(), QString(), mediaId(), false).Type, type)
            << text.toStdString();
    }
}

TEST_P(ScanEngineTest, OnlyFoldersWritesVirtualRowsOnly) {
    makeTree();
    settings.ScanOnlyFolders = true;
    scan();
    // Every folder still gets its virtual row; no file rows are written.
    EXPECT_EQ(rows(mediaId()),
              (QStringList{"/|##nullfile##||0|", "/empty/|##nullfile##||0|",
                           "/sub/|##nullfile##||0|", "/sub/nested/|##nullfile##||0|"}));
}

TEST_P(ScanEngineTest, WithoutSubFoldersOnlyTheStartFolderIsRead) {
    makeTree();
    settings.ScanSubFolders = false;
    scan();
    // The root's virtual row and its five files.
    EXPECT_EQ(rows(mediaId()), kTreeRows.mid(0, 6));
}

TEST_P(ScanEngineTest, StartBelowTheMountPointKeepsItsPathFromThere) {
    makeTree();
    // Set before root changes so the mount point stays the tree's top; paths are kept from there,
    // hence the /sub/ prefix.
    mountPoint = root;
    root = root + "/sub";
    scan();
    EXPECT_EQ(rows(mediaId()),
              (QStringList{"/sub/|##nullfile##||0|", "/sub/|b.bin|bin|70000|A",
                           "/sub/nested/|##nullfile##||0|", "/sub/nested/|c.txt|txt|5|A"}));
}

TEST_P(ScanEngineTest, StopMidTreeKeepsWhatWasWrittenAndEndsTheRun) {
    makeTree();
    host().onProgress = [this](const QuorvaneCataloguing::ScanProgress& p) {
        // Clearing both flags at the second progress report stops the walk after two files.
        if (p.files == 2) {
            engine().set_ScanningInProcess(false);
            engine().set_AddingProcess(false);
        }
    };
    scan();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Files where FileName <> '##nullfile##' "
                                    "and IDMedia = %1")
                         .arg(mediaId())),
              2);
    EXPECT_EQ(engine().filesScanned(), 2);
    EXPECT_EQ(host().finishedCalls, 1);
    // The stopped run still saved its medium.
    EXPECT_NE(main().get_Media(QString(), QString(), mediaId(), false).id, 0);
    // The totals kept with the medium are those of the rows written.
    const std::optional<QList<QuorvaneSDK::KeptTotals::Difference>> wrong =
        QuorvaneSDK::KeptTotals(db()).differences();
    ASSERT_TRUE(wrong);
    EXPECT_TRUE(wrong->isEmpty());
}

TEST_P(ScanEngineTest, StopInAppendModeClearsNoFolderItDoesNotWriteAgain) {
    makeTree();
    scan();
    const qint32 id = mediaId();
    host().onProgress = [this](const QuorvaneCataloguing::ScanProgress& p) {
        // Stops the append run after its first file.
        if (p.files == 1) {
            engine().set_ScanningInProcess(false);
            engine().set_AddingProcess(false);
        }
    };
    scan(QString(), true, id);
    // The folder of the one file met before the stop was cleared and holds
    // that file again; every other row is kept.
    ASSERT_FALSE(host().progressSeen.isEmpty());
    // The first progress label is the path of the file processed before the stop.
    const QString firstPath = host().progressSeen.first().LabelProgress;
    const QString firstFolder =
        "/" + QDir(root).relativeFilePath(QFileInfo(firstPath).path()) + "/";
    // relativeFilePath of root itself is ".", so a file in root yields "/./", mapped back to "/".
    const QString folder = firstFolder == "/./" ? QStringLiteral("/") : firstFolder;
    QStringList expected;
    for (const QString& row : kTreeRows) {
        const QStringList parts = row.split('|');
        // In that folder, only its virtual row and the rewritten first file remain; other folders
        // keep every row.
        if (parts[0] == folder && parts[1] != "##nullfile##" &&
            parts[1] != QFileInfo(firstPath).fileName())
            continue;
        expected.append(row);
    }
    EXPECT_EQ(rows(id), expected) << firstPath.toStdString();
}

} // namespace

// Runs each test of this fixture on both engines.
QUORVANE_ENGINE_TEST_SUITE(ScanEngineTest);

} // namespace QuorvaneTest
