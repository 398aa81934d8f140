// Archive entries whose names the catalogue cleans (a leading blank, a
// tab) are stored under the cleaned name and still extracted and analysed:
// the entry is asked for by its stored path, not by the cleaned fields.

#include "RarTestWriter.h"
#include "ScanFixture.h"
#include "ZipTestWriter.h"

using namespace QuorvaneSDK;

namespace QuorvaneTest {
namespace {

class ArchiveEntryNamesScanTest : public ScanTest {
protected:
    void SetUp() override {
        ScanTest::SetUp();
        settings.ScanCompressedFiles = true;
        settings.ScanCompressedFilesMaxSize = 1;
        settings.CreateWordIndex = true;
    }
    // Two entries with names to clean and one plain, named after `kind`
    // (texts that start with "rar" would count as RAR archives).
    static QList<RarTestEntry> entries(const QString& kind) {
        return {rarFile("docs/ " + kind + " spaced.txt", (kind + " spaced words").toUtf8()),
                rarFile(kind + "\ttabbed.txt", (kind + " tabbed words").toUtf8()),
                rarFile(kind + " plain.txt", (kind + " plain words").toUtf8())};
    }
    static QByteArray zipOf(const QList<RarTestEntry>& rar) {
        QList<RawZipEntry> zip;
        for (const RarTestEntry& e : rar)
            zip.append(rawEntry(e.name.toUtf8(), e.data));
        return makeRawZip(zip);
    }
    qint32 containedId(const QString& name) {
        return static_cast<qint32>(scalar(
            QStringLiteral("select IDFileContained from FilesContained where FileName = '%1'")
                .arg(name)));
    }
};

TEST_P(ArchiveEntryNamesScanTest, CleanedNamesAreStillExtractedAndAnalysed) {
    writeFile(root + "/pack.zip", zipOf(entries("zip")));
    writeFile(root + "/pack4.rar", makeRar4(entries("older")));
    writeFile(root + "/pack5.rar", makeRar5(entries("newer")));
    RecordingStores stores;
    scan(QString(), false, 0, &stores);
    const QStringList got = containedRows(engine().media().id);
    ASSERT_EQ(got.size(), 9) << got.join("\n").toStdString();
    QStringList words;
    for (const auto& call : stores.calls)
        if (call.what == "words" && call.target == Targets::FileContained)
            words.append(QString::number(call.id) + ":" + call.detail);
    for (const QString kind : {"zip", "older", "newer"}) {
        SCOPED_TRACE(kind.toStdString());
        EXPECT_TRUE(got.filter("docs/|" + kind + " spaced.txt|txt|").size() == 1)
            << got.join("\n").toStdString();
        EXPECT_TRUE(got.filter("|" + kind + "tabbed.txt|txt|").size() == 1)
            << got.join("\n").toStdString();
        for (const QString what : {"spaced", "tabbed", "plain"}) {
            const QString name = kind + (what == "tabbed" ? "" : " ") + what + ".txt";
            EXPECT_TRUE(words.contains(QString::number(containedId(name)) + ":" + kind + "," +
                                       what + ",words"))
                << name.toStdString() << "\n"
                << words.join("\n").toStdString();
        }
    }
}

QUORVANE_ENGINE_TEST_SUITE(ArchiveEntryNamesScanTest);

} // namespace
} // namespace QuorvaneTest
