// The file properties window for a plain file, an archive, an MP3, an entry
// inside an archive, with and without stored previews, on both engines.
#include "CatalogueFixture.h"

#include "common/KeyboardAccess.h"
#include "engine/BatchScope.h"
#include "properties/FileProperty.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace QuorvaneGui;
using namespace QuorvaneSDK;

namespace {

// Written by recordLegend and checked by LegendaAndOkButtons.
QString g_legendTitle;
QString g_legendText;

// Installed as the legend viewer, so the test reads the title and text that would be shown instead
// of a window opening.
void recordLegend(QWidget*, const QString& title, const QString& text) {
    g_legendTitle = title;
    g_legendText = text;
}

class FilePropertyTest : public QuorvaneTest::CatalogueTest {
protected:
    void SetUp() override {
        // The locale is set before the base SetUp, so every date and number in these tests is
        // formatted in UK English, such as "1,500" and "Sunday 17 January 2010".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        CatalogueTest::SetUp();
        // When the base class skips the engine or fails, there is no catalogue to add the medium
        // to.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Every file in these tests belongs to this one medium, whose name the window shows as
        // property 7.
        m_media = addMedia(QStringLiteral("Backup 2020"));
    }
    void TearDown() override {
        // m_window is a QPointer, so it is already null when the window deleted itself (the OK
        // test), and deleting null does nothing.
        delete m_window;
        CatalogueTest::TearDown();
        // Restores the C locale so tests run after this one do not inherit the UK format.
        QLocale::setDefault(QLocale::c());
    }

    // The window over what the catalogue holds of the file (entry), as a
    // window's worker reads it; null when there is no such key.
    FileProperty* openFile(qint32 id) { return show(QuorvaneApp::readFileDetails(main(), id)); }
    FileProperty* openEntry(qint32 id) {
        return show(QuorvaneApp::readContainedDetails(main(), id));
    }
    // A missing record gives no window. m_window tracks the latest window so TearDown can delete
    // it.
    FileProperty* show(const std::optional<QuorvaneApp::FileDetails>& details) {
        m_window = details ? FileProperty::showDetails(*details, nullptr) : nullptr;
        return m_window;
    }
    // Bold red text marks the "not an MP3" and "not compressed" captions.
    static bool isBoldRed(const QLabel* label) {
        return label->font().bold() &&
               label->palette().color(QPalette::WindowText) == QColor(Qt::red);
    }
    // Stores one fixed set of tags for the key, against a file or an archive entry depending on
    // `target`. The values are the ones AnMp3ShowsItsTagsAndHeader expects, in the same order.
    qint32 addMp3Tags(qint32 key, Targets target) {
        MP3Tags tags;
        tags.IDFile = key;
        tags.Title = QStringLiteral("Blue Song");
        tags.Artist = QStringLiteral("The Band");
        tags.Album = QStringLiteral("Colours");
        tags.Year = QStringLiteral("1999");
        tags.Comment = QStringLiteral("live");
        tags.Genre = QStringLiteral("Rock");
        tags.MPEGVersion = QStringLiteral("MPEG 1");
        tags.Layer = QStringLiteral("Layer III");
        tags.BitRate = QStringLiteral("192");
        tags.SampleRate = QStringLiteral("44100");
        tags.Padding = 1;
        tags.ChannelMode = QStringLiteral("Joint Stereo");
        tags.ModeExtension = QStringLiteral("MS");
        tags.Copyright = true;
        tags.Original = false;
        tags.PlayTime = 215;
        main().set_Mp3Tags(tags, target);
        return key;
    }

    qint32 m_media = 0;
    QPointer<FileProperty> m_window;
};

TEST_P(FilePropertyTest, APlainFileShowsItsGeneralDataAndNeitherMp3NorContents) {
    const qint32 id =
        addFile(m_media, QStringLiteral("/docs/"), QStringLiteral("letter.txt"), 2048);
    FileProperty* w = openFile(id);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "letter.txt Properties");
    EXPECT_EQ(w->nameBox()->text(), "letter.txt");
    EXPECT_EQ(w->tabs()->count(), 5);
    EXPECT_EQ(w->tabs()->tabText(0), "General");
    EXPECT_EQ(w->tabs()->currentIndex(), 0);
    EXPECT_EQ(w->propertyValue(0)->text(), "Text document");
    EXPECT_EQ(w->propertyValue(1)->text(), "/docs/");
    EXPECT_EQ(w->propertyValue(2)->text(), main().FormatSize(2048, false).Formatted);
    EXPECT_EQ(w->propertyValue(3)->text(), "Sunday 17 January 2010, 13.5.09");
    EXPECT_EQ(w->propertyValue(4)->text(), "Monday 31 December 2012, 23.59.58");
    EXPECT_EQ(w->propertyValue(5)->text(), "Thursday 3 February 2011, 4.5.06");
    EXPECT_EQ(w->propertyValue(6)->text(), "A");
    EXPECT_EQ(w->propertyValue(7)->text(), "Backup 2020");
    // A plain file shows the not-MP3 message, emphasised, and "." in the field after it.
    EXPECT_EQ(w->mp3Value(0)->text(), "Not an MP3 file!");
    EXPECT_TRUE(isBoldRed(w->mp3Value(0)));
    EXPECT_EQ(w->mp3Value(1)->text(), ".");
    // The compressed-files fields follow the same pattern.
    EXPECT_EQ(w->propertyValue(8)->text(), "Not a compressed files!");
    EXPECT_TRUE(isBoldRed(w->propertyValue(8)));
    EXPECT_EQ(w->propertyValue(9)->text(), ".");
    EXPECT_EQ(w->containedList()->count(), 0);
    // No stored previews: an empty picture and an empty text.
    EXPECT_TRUE(w->imagePreview()->pixmap().isNull());
    EXPECT_TRUE(w->textPreview()->toPlainText().isEmpty());
    EXPECT_FALSE(w->logo()->pixmap().isNull());
    // Fixed in size, no minimise or maximise button.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_P(FilePropertyTest, TypeAndLocationLongerThan45CharactersAreCut) {
    FileQuorvane f =
        makeFile(m_media, QStringLiteral("/a/very/long/folder/name/that/goes/on/and/on/and/on/"),
                 QStringLiteral("x.bin"));
    // 46 characters is one over the limit, so the text is cut to 45 characters followed by "...".
    f.Description = QString(46, QLatin1Char('d'));
    main().set_Files(f);
    FileProperty* w = openFile(main().get_LastIDFile());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->propertyValue(0)->text(), QString(45, QLatin1Char('d')) + "...");
    // Compared as std::string so that gtest prints the whole path on failure.
    EXPECT_EQ(w->propertyValue(1)->text().toStdString(),
              (f.FolderName.left(45) + "...").toStdString());
    // Exactly 45 characters stay whole.
    f.Description = QString(45, QLatin1Char('e'));
    f.FolderName = QStringLiteral("/short/");
    main().set_Files(f);
    // The first window is deleted before reopening, which also resets m_window.
    delete m_window;
    FileProperty* second = openFile(main().get_LastIDFile());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->propertyValue(0)->text(), QString(45, QLatin1Char('e')));
    EXPECT_EQ(second->propertyValue(1)->text(), "/short/");
}

TEST_P(FilePropertyTest, AnArchiveOf1500EntriesListsThemWithAGroupedCount) {
    const qint32 archive = addFile(m_media, QStringLiteral("/"), QStringLiteral("big.zip"), 9e6);
    {
        // The 1500 entries are written in one batch with a single commit.
        BatchScope batch(db());
        for (int i = 0; i < 1500; ++i)
            addEntry(archive, QStringLiteral("entry%1.txt").arg(i, 4, 10, QLatin1Char('0')),
                     QStringLiteral("in/"), 100);
        batch.commit();
    }
    FileProperty* w = openFile(archive);
    ASSERT_TRUE(w);
    // 1500 appears with the UK group separator set in SetUp.
    EXPECT_EQ(w->propertyValue(8)->text(), "1,500 files are into this file");
    EXPECT_FALSE(isBoldRed(w->propertyValue(8)));
    // The entries' total size is 1500 × 100 = 150000 bytes.
    EXPECT_EQ(w->propertyValue(9)->text(), main().FormatSize(150000).Formatted);
    ASSERT_EQ(w->containedList()->count(), 1500);
    EXPECT_EQ(w->containedList()->item(0)->text(), "entry0000.txt");
    EXPECT_EQ(w->containedList()->item(1499)->text(), "entry1499.txt");
}

// An empty file's size reads "0 B"; the list of an archive's entries is
// named on its own, not after the size beside it.
TEST_P(FilePropertyTest, AnEmptyArchiveShowsZeroBytesAndItsListHasItsOwnName) {
    const qint32 archive = addFile(m_media, QStringLiteral("/"), QStringLiteral("empty.zip"), 0);
    addEntry(archive, QStringLiteral("nothing.txt"), QStringLiteral("in/"), 0);
    FileProperty* w = openFile(archive);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->propertyValue(2)->text(), "0 B");
    EXPECT_EQ(w->propertyValue(9)->text(), "0 B");
    ASSERT_EQ(w->containedList()->count(), 1);
    EXPECT_EQ(accessibleNameOf(w->containedList()), "Files in the archive");
}

TEST_P(FilePropertyTest, EntriesWithoutANameAreLeftOutOfTheList) {
    const qint32 archive = addFile(m_media, QStringLiteral("/"), QStringLiteral("a.zip"), 100);
    addEntry(archive, QStringLiteral("one.txt"));
    // A name made only of spaces counts as no name.
    addEntry(archive, QStringLiteral("   "));
    addEntry(archive, QStringLiteral("two.txt"));
    FileProperty* w = openFile(archive);
    ASSERT_TRUE(w);
    QStringList names;
    for (int i = 0; i < w->containedList()->count(); ++i)
        names << w->containedList()->item(i)->text();
    EXPECT_EQ(names, QStringList({"one.txt", "two.txt"}));
}

TEST_P(FilePropertyTest, AnMp3ShowsItsTagsAndHeader) {
    const qint32 id = addFile(m_media, QStringLiteral("/music/"), QStringLiteral("song.mp3"), 4e6);
    addMp3Tags(id, Targets::File);
    FileProperty* w = openFile(id);
    ASSERT_TRUE(w);
    QStringList values;
    // The 16 MP3 fields in the order addMp3Tags fills them: Padding 1 reads "1", and the two flags
    // read "True" and "False".
    for (int i = 0; i < 16; ++i)
        values << w->mp3Value(i)->text();
    EXPECT_EQ(values, QStringList({"Blue Song", "The Band", "Colours", "1999", "live", "Rock",
                                   "MPEG 1", "Layer III", "192", "44100", "1", "Joint Stereo", "MS",
                                   "True", "False", "215"}));
    EXPECT_FALSE(isBoldRed(w->mp3Value(0)));
    EXPECT_EQ(w->propertyValue(8)->text(), "Not a compressed files!");
}

TEST_P(FilePropertyTest, AnEntryInsideAnArchiveShowsItsOwnDataAndNoContents) {
    const qint32 archive = addFile(m_media, QStringLiteral("/"), QStringLiteral("songs.zip"), 5e6);
    FileQuorvaneCompressed e;
    e.ParentFile.id = archive;
    e.Name = QStringLiteral("track.mp3");
    e.FolderName = QStringLiteral("disc1/");
    e.Size = 3000;
    e.FileCompressedSize = 2900;
    e.Properties = QStringLiteral("C");
    e.OptionalDescription = QStringLiteral("MP3 audio");
    e.DateModified = Date::fromParts(2015, 5, 9, 8, 7, 6);
    main().set_FilesCompressed(e);
    const qint32 entry = main().get_LastIDFileCompressed();
    // The tags are stored against the entry, not against the archive that holds it.
    addMp3Tags(entry, Targets::FileContained);
    ItemPreview text;
    text.Post.Preview = Preview::Text;
    // The text preview is attached to the entry through IDFileContained.
    text.Post.IDFileContained = entry;
    text.Post.TextToParse = QStringLiteral("lyrics of the track");
    main().handle_Preview(text);

    FileProperty* w = openEntry(entry);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "track.mp3 Properties");
    EXPECT_EQ(w->propertyValue(0)->text(), "MP3 audio");
    EXPECT_EQ(w->propertyValue(1)->text(), "disc1/");
    EXPECT_EQ(w->propertyValue(2)->text(), main().FormatSize(3000, false).Formatted);
    EXPECT_EQ(w->propertyValue(4)->text(), "Saturday 9 May 2015, 8.7.06");
    EXPECT_EQ(w->propertyValue(6)->text(), "C");
    EXPECT_EQ(w->propertyValue(7)->text(), "Backup 2020");
    EXPECT_EQ(w->propertyValue(8)->text(), "Not a compressed files!");
    EXPECT_TRUE(isBoldRed(w->propertyValue(8)));
    EXPECT_EQ(w->propertyValue(9)->text(), ".");
    EXPECT_EQ(w->mp3Value(0)->text(), "Blue Song");
    EXPECT_EQ(w->textPreview()->toPlainText(), "lyrics of the track");
    // The archive's own window is not the entry's.
    delete m_window;
    // The archive opened on its own has neither the entry's tags nor its text, and counts its one
    // entry.
    FileProperty* parent = openFile(archive);
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->mp3Value(0)->text(), "Not an MP3 file!");
    EXPECT_TRUE(parent->textPreview()->toPlainText().isEmpty());
    EXPECT_EQ(parent->propertyValue(8)->text(), "1 files are into this file");
}

TEST_P(FilePropertyTest, StoredPreviewsAreShown) {
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("photo.jpg"));
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(picture));
    const qint32 id = addFile(m_media, QStringLiteral("/pics/"), QStringLiteral("photo.jpg"), 500);
    // A stored text replaces every older preview of the file: the text first.
    ItemPreview text;
    text.Post.Preview = Preview::Text;
    text.Post.IDFile = id;
    text.Post.TextToParse = QStringLiteral("a green picture");
    main().handle_Preview(text);
    ItemPreview post;
    post.Post.Preview = Preview::Image;
    post.Post.IDFile = id;
    post.Post.ImageFileName = picture;
    main().handle_Preview(post);

    FileProperty* w = openFile(id);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->imagePreview()->pixmap().isNull());
    EXPECT_EQ(w->textPreview()->toPlainText(), "a green picture");
}

TEST_P(FilePropertyTest, LegendaAndOkButtons) {
    // The viewer is installed before the click and cleared right after, so later tests get the
    // default viewer.
    FileProperty::setLegendViewer(recordLegend);
    FileProperty* w = openFile(addFile(m_media, QStringLiteral("/"), QStringLiteral("a.txt")));
    ASSERT_TRUE(w);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command_Legenda")),
                      Qt::LeftButton);
    FileProperty::setLegendViewer(nullptr);
    EXPECT_EQ(g_legendTitle, "Legenda");
    EXPECT_EQ(g_legendText, "Legenda:\nA = Archive\nC = Compressed\nD = Directory\nH = Hidden\n"
                            "N = Normal\nR = ReadOnly\nS = System\n");
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command_OK")), Qt::LeftButton);
    // The wait lets the close caused by the click run. Sending the deferred deletes then destroys
    // the window, so m_window becomes null.
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_window.isNull());
}

TEST_P(FilePropertyTest, AMissingKeyOpensNoWindow) {
    // No record has this key, so neither the file reader nor the entry reader yields a window.
    EXPECT_EQ(openFile(987654), nullptr);
    EXPECT_EQ(openEntry(987654), nullptr);
}

QUORVANE_ENGINE_TEST_SUITE(FilePropertyTest);

} // namespace
