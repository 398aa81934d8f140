// The pictures of files by type in the file grids and the find results:
// the theme's icon of the MIME type where the theme has one, our own
// picture of the kind of file elsewhere, the same picture whatever the
// letter case or dot, and the theme left alone by worker threads.

#include "common/FileTypeIcons.h"
#include "common/RecordTableModel.h"

#include "analysis/AssociationsClass.h"

#include <QImage>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace QuorvaneGui;
using QuorvaneSDK::AssociationsClass;

namespace {

QImage drawn(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(FileTypeIcons, TheThemesIconWhereItHasOneElseOurPictureOfTheKind) {
    struct Case {
        const char* extension;
        const char* sameKindAs; // an extension of the same kind
    };
    for (const Case& c :
         {Case{"jpg", "png"}, Case{"mp3", "wav"}, Case{"zip", "rar"}, Case{"pdf", "doc"},
          Case{"exe", "exe"}, Case{"avi", "avi"}, Case{"qzx", "qzy"}, Case{"", "qzx"}}) {
        SCOPED_TRACE(c.extension);
        const QString extension = QString::fromLatin1(c.extension);
        const QIcon icon = fileTypeIcon(extension);
        ASSERT_FALSE(icon.isNull());
        EXPECT_FALSE(icon.pixmap(16, 16).isNull());
        const QList<QImage> theme = AssociationsClass::ThemeIconImages(extension, {16});
        if (theme.isEmpty())
            EXPECT_EQ(drawn(icon), drawn(fileKindIcon(extension)));
        else
            EXPECT_EQ(drawn(icon), theme.first().convertToFormat(QImage::Format_ARGB32));
        // Our own pictures tell the kinds apart.
        EXPECT_EQ(drawn(fileKindIcon(extension)),
                  drawn(fileKindIcon(QString::fromLatin1(c.sameKindAs))));
    }
    EXPECT_NE(drawn(fileKindIcon("jpg")), drawn(fileKindIcon("mp3")));
    EXPECT_NE(drawn(fileKindIcon("zip")), drawn(fileKindIcon("qzx")));
    // An extension of no known type has no theme icon of its own.
    EXPECT_TRUE(AssociationsClass::ThemeIconImages("qzx", {16}).isEmpty());
}

TEST(FileTypeIcons, LetterCaseAndDotGiveTheSamePicture) {
    EXPECT_EQ(fileTypeIcon("JPG").cacheKey(), fileTypeIcon(".jpg").cacheKey());
    EXPECT_EQ(fileTypeIcon("jpg").cacheKey(), fileTypeIcon(" .Jpg").cacheKey());
}

TEST(FileTypeIcons, TheGridShowsThePictureBesideTheNameOnly) {
    FileTableModel model;
    QuorvaneSDK::FileQuorvane photo, unknown;
    photo.id = 1;
    photo.Name = QStringLiteral("a.jpg");
    photo.Extension = QStringLiteral("jpg");
    unknown.id = 2;
    unknown.Name = QStringLiteral("b.qzx");
    unknown.Extension = QStringLiteral("qzx");
    model.setRecords({photo, unknown});
    const QVariant first = model.data(model.index(0, 0), Qt::DecorationRole);
    ASSERT_TRUE(first.canConvert<QIcon>());
    EXPECT_EQ(first.value<QIcon>().cacheKey(), fileTypeIcon("jpg").cacheKey());
    EXPECT_EQ(model.data(model.index(1, 0), Qt::DecorationRole).value<QIcon>().cacheKey(),
              fileTypeIcon("qzx").cacheKey());
    for (int column = 1; column < model.columnCount(); ++column)
        EXPECT_FALSE(model.data(model.index(0, column), Qt::DecorationRole).isValid()) << column;

    ContainedFileTableModel contained;
    QuorvaneSDK::FileQuorvaneCompressed entry;
    entry.id = 3;
    entry.Name = QStringLiteral("c.mp3");
    entry.Extension = QStringLiteral("mp3");
    contained.setRecords({entry});
    EXPECT_EQ(contained.data(contained.index(0, 0), Qt::DecorationRole).value<QIcon>().cacheKey(),
              fileTypeIcon("mp3").cacheKey());
}

TEST(FileTypeIcons, WorkersLeaveTheThemeToTheWindowsThread) {
    // Two find windows search on their workers while a grid asks for
    // pictures. Qt's icon loader is not safe off the window's thread (its
    // caches were corrupted), so the records read there carry no icon.
    std::atomic<int> looked{0};
    std::atomic<int> withIcon{0};
    const auto search = [&] {
        const QStringList extensions{"jpg", "png", "mp3", "zip", "pdf", "txt", "odt", "mkv"};
        for (int i = 0; i < 200; ++i) {
            if (!AssociationsClass().get_Info(extensions[i % extensions.size()]).SmallIcon.isNull())
                ++withIcon;
            if (!AssociationsClass::ThemeIconImages(extensions[i % extensions.size()], {16})
                     .isEmpty())
                ++withIcon;
            ++looked;
        }
    };
    QThread* a = QThread::create(search);
    QThread* b = QThread::create(search);
    a->start();
    b->start();
    for (const char* extension : {"gif", "bmp", "wav", "flac", "7z", "tar", "html", "xml"})
        EXPECT_FALSE(fileTypeIcon(QString::fromLatin1(extension)).isNull());
    a->wait();
    b->wait();
    delete a;
    delete b;
    EXPECT_EQ(looked, 400);
    EXPECT_EQ(withIcon, 0);
}

} // namespace
