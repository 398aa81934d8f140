// Thumbnails from files, with and without decoding JPEGs at a reduced scale,
// and saving them as JPEG.
#include "ImageFixture.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include "analysis/cDIBSection.h"
#include "analysis/mJPEGLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace ImageFixture;
using QuorvaneSDK::cDIBSection;
namespace jpeg = QuorvaneSDK::mJPEGLibrary;

// For each size, the reference is the full decode shrunk by GetThumbnailDIB. LoadThumbnail, with
// scaled decoding on and off, must match that size exactly and come within a mean difference of 3.
// The sizes cover wide, tall, square and large pictures, 251 × 240 just above the 250 box, and 100
// × 80 below it.
TEST(Thumbnail, ScaledDecodingGivesTheSameSizeAndNearlyTheSamePixels) {
    const QSize sizes[] = {{1100, 600}, {600, 1100}, {2400, 1600}, {2000, 2000},
                           {600, 600},  {251, 240},  {100, 80}};
    for (QSize size : sizes) {
        const QString path = write(encode(gradient(size.width(), size.height()), "jpeg"), "p.jpg");
        cDIBSection full;
        ASSERT_TRUE(jpeg::LoadJPG(full, path));
        const auto expected = full.GetThumbnailDIB(250, 250, true);
        ASSERT_NE(expected, nullptr);
        for (bool scaled : {true, false}) {
            const auto thumb = jpeg::LoadThumbnail(path, 250, 250, true, scaled);
            ASSERT_NE(thumb, nullptr) << size.width() << "x" << size.height();
            EXPECT_EQ(thumb->hDIB().size(), expected->hDIB().size())
                << size.width() << "x" << size.height();
            EXPECT_EQ(thumb->hDIB().format(), QImage::Format_RGB888);
            EXPECT_LT(meanDifference(thumb->hDIB(), expected->hDIB()), 3.0)
                << size.width() << "x" << size.height() << " scaled " << scaled;
        }
    }
}

TEST(Thumbnail, OtherFormatsGoThroughTheGeneralLoader) {
    const QImage picture = gradient(1100, 600);
    for (const auto& [name, data] :
         {std::pair{"p.bmp", encode(picture, "bmp")}, std::pair{"p.gif", gif(picture)}}) {
        const auto thumb = jpeg::LoadThumbnail(write(data, name), 250, 250);
        ASSERT_NE(thumb, nullptr) << name;
        // 275 × 150 is exactly a quarter of 1100 × 600 on each side, so the result may be wider
        // than the 250 box.
        EXPECT_EQ(thumb->hDIB().size(), QSize(275, 150)) << name;
    }
    // An icon and a missing file both give no thumbnail.
    EXPECT_EQ(jpeg::LoadThumbnail(write(encode(picture, "ico"), "p.ico"), 250, 250), nullptr);
    EXPECT_EQ(jpeg::LoadThumbnail("/nonexistent.jpg", 250, 250), nullptr);
}

// Quality 30 must give a smaller file than quality 95 for the same picture. The q30 file must read
// back as JPEG at 275 × 150 within a mean difference of 6. The folder must then hold only the two
// outputs.
TEST(Thumbnail, SaveWritesAJpegOfTheGivenQuality) {
    cDIBSection dib;
    ASSERT_TRUE(dib.CreateFromPicture(gradient(275, 150)));
    const QString folder = QuorvaneTest::makeTempFolder();
    QuorvaneSDK::ErrorObject error;
    ASSERT_TRUE(jpeg::SaveJPG(dib, folder + "/q30.jpg", 30, &error));
    EXPECT_FALSE(error.isError());
    ASSERT_TRUE(jpeg::SaveJPG(dib, folder + "/q95.jpg", 95));
    EXPECT_LT(QFileInfo(folder + "/q30.jpg").size(), QFileInfo(folder + "/q95.jpg").size());

    QImageReader reader(folder + "/q30.jpg");
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage back = reader.read();
    EXPECT_EQ(back.size(), QSize(275, 150));
    EXPECT_LT(meanDifference(back, dib.hDIB()), 6.0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2) << "no temporary files left";
}

// A reserved (just made, empty) file gets the very bytes SaveJPG writes; a
// name nobody reserved is not made, and nothing is written for no picture.
TEST(Thumbnail, SaveIntoAReservedFileWritesWhatSaveWrites) {
    cDIBSection dib;
    ASSERT_TRUE(dib.CreateFromPicture(gradient(275, 150)));
    const QString folder = QuorvaneTest::makeTempFolder();
    ASSERT_TRUE(jpeg::SaveJPG(dib, folder + "/saved.jpg", 30));
    QFile reserved(folder + "/reserved.jpg");
    // NewOnly makes the open fail if the name already exists, so reserved.jpg is created here,
    // empty.
    ASSERT_TRUE(reserved.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    reserved.close();
    ASSERT_TRUE(jpeg::SaveReservedJPG(dib, reserved.fileName(), 30));
    QFile saved(folder + "/saved.jpg");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    ASSERT_TRUE(reserved.open(QIODevice::ReadOnly));
    EXPECT_EQ(reserved.readAll(), saved.readAll());

    // The name was never created, so the save must fail and must not create it.
    EXPECT_FALSE(jpeg::SaveReservedJPG(dib, folder + "/unreserved.jpg", 30));
    EXPECT_FALSE(QFileInfo::exists(folder + "/unreserved.jpg"));
    // An empty picture writes nothing, even into a reserved file.
    EXPECT_FALSE(jpeg::SaveReservedJPG(cDIBSection(), reserved.fileName(), 30));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2) << "no temporary files left";
}

// The file gets known access and modification times and mode 0640. After the save, both times (to
// the second) and the mode must be unchanged, and the file must load as the 8 × 8 JPEG.
TEST(Thumbnail, SavingOverAFileKeepsItsTimesAndPermissions) {
    const QString path = write("old content", "thumb.jpg");
    const QByteArray name = QFile::encodeName(path);
    const struct timespec old[2] = {{1000000000, 0}, {1100000000, 0}}; // 2001 and 2004
    ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), old, 0), 0);
    ASSERT_EQ(::chmod(name.constData(), 0640), 0);

    cDIBSection dib;
    ASSERT_TRUE(dib.Create(8, 8));
    ASSERT_TRUE(jpeg::SaveJPG(dib, path, 30));

    struct stat after {};
    ASSERT_EQ(::stat(name.constData(), &after), 0);
    EXPECT_EQ(after.st_atim.tv_sec, 1000000000);
    EXPECT_EQ(after.st_mtim.tv_sec, 1100000000);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    cDIBSection back;
    EXPECT_TRUE(jpeg::LoadJPG(back, path));
    EXPECT_EQ(back.hDIB().size(), QSize(8, 8));
}

// Every failure must return false and set error 26001, with a description that starts with the
// prefix and carries more than a bare 0, and a source ending in .mIntelJPEGLibrary. Each call is
// repeated without an error record, which must also return false.
TEST(Thumbnail, FailedSavesReportError26001AndKeepTheOldFile) {
    cDIBSection picture;
    ASSERT_TRUE(picture.Create(8, 8));
    const QString readOnly = write("precious", "locked.jpg");
    // Only the owner and group read bits remain, so this save is expected to fail and "precious"
    // must survive.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QString folder = QuorvaneTest::makeTempFolder();

    const struct {
        const char* what;
        const cDIBSection& source;
        QString path;
    } cases[] = {
        {"empty picture", cDIBSection(), folder + "/a.jpg"},
        {"missing folder", picture, folder + "/no/such/folder/a.jpg"},
        {"a folder in the way", picture, folder},
        {"read-only file", picture, readOnly},
    };
    for (const auto& c : cases) {
        QuorvaneSDK::ErrorObject error;
        EXPECT_FALSE(jpeg::SaveJPG(c.source, c.path, 30, &error)) << c.what;
        EXPECT_EQ(error.Number, 26001) << c.what;
        EXPECT_TRUE(error.Description.startsWith("Failed to save to JPG ")) << c.what;
        EXPECT_NE(error.Description, QString("Failed to save to JPG 0")) << c.what;
        EXPECT_TRUE(error.Source.endsWith(".mIntelJPEGLibrary")) << c.what;
        EXPECT_FALSE(jpeg::SaveJPG(c.source, c.path, 30)) << c.what << " without error record";
    }
    QFile kept(readOnly);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("precious"));
    // The folder started empty. Hidden entries are listed too, so any dot-file left by a failed
    // save would show.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
