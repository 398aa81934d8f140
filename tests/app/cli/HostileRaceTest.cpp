// Files that change while quorvane-cli scans them, and files too large to
// read, on both engines. The changes are made at a fixed moment by a library
// preloaded into the program (helper/race_shim.c): just after the walk looks
// at an entry, or at every read of a file, so each race happens every time.

#include "HostileTree.h"

#include <QElapsedTimer>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace QuorvaneTest;

namespace {

class HostileRace : public HostileRun {
protected:
    Run scanWithRaces(const QStringList& extra = {}) {
        return scan(extra, {{QStringLiteral("LD_PRELOAD"), QStringLiteral(RACE_SHIM_PATH)},
                            {QStringLiteral("QUORVANE_TEST_RACE_TARGET"), m_canary}});
    }
    qint64 sizeOf(const QString& name) const {
        struct stat st {};
        return ::stat(QFile::encodeName(m_root + '/' + name).constData(), &st) == 0 ? st.st_size
                                                                                    : -1;
    }
};

// The first bytes of a file of each kind the content analysis reads.
struct Kind {
    const char* extension;
    QByteArray head;
};

QList<Kind> everyKind() {
    return {{"txt", "plain words "},
            {"mp3", QByteArray("ID3\x03\0\0\0\0\0\0\xff\xfb\x90\x00", 14)},
            {"zip", QByteArray("PK\x03\x04", 4)},
            {"rar", QByteArray("Rar!\x1a\x07\x00", 7)},
            {"doc", QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8)},
            {"png", QByteArray("\x89PNG\r\n\x1a\n", 8)},
            {"bmp", "BM"},
            // JPEG and GIF decoders read through any amount of garbage.
            {"jpg", QByteArray("\xff\xd8\xff\xe0", 4)},
            {"gif", "GIF89a"}};
}

TEST_P(HostileRace, FilesChangedJustAfterTheScanLooksAtThemKeepTheRowsOfWhatWasSeen) {
    struct Case {
        QString name;
        QByteArray data;
        bool read; // its words reach the index
    };
    const QList<Case> cases{
        {"vanish-after-stat.txt", "vanishing words", false},
        {"fifo-after-stat.txt", "pipe words", false},
        {"fifo-after-stat.jpg", QByteArray("\xff\xd8\xff\xe0", 4), false},
        {"fifo-after-stat.mp3", QByteArray("ID3\x03\0\0\0\0\0\0", 10), false},
        {"fifo-after-stat.zip", QByteArray("PK\x03\x04", 4), false},
        {"grow-after-stat.txt", "growing words ", true},
    };
    TreeFolder root(m_root);
    for (const Case& c : cases)
        ASSERT_TRUE(root.file(c.name.toUtf8(), c.data));

    const Run run = scanWithRaces();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_EQ(run.result.err, "");
    const QMap<QString, QJsonObject> files = byName(run.media);
    EXPECT_EQ(files.size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_TRUE(files.contains(c.name));
        // The size the walk saw, whatever happened next.
        EXPECT_EQ(files.value(c.name).value("Size").toInt(), c.data.size());
        const qint64 words =
            scalar(QStringLiteral("SELECT count(*) FROM WordsFileIndex WHERE IDFile = %1")
                       .arg(files.value(c.name).value("id").toInt()));
        EXPECT_EQ(words > 0, c.read) << words;
    }
    expectNothingWrittenOutside(false);
}

TEST_P(HostileRace, FilesAndFoldersGoneBeforeTheScanLooksAtThemGetNoRow) {
    TreeFolder root(m_root);
    ASSERT_TRUE(root.file("plain.txt", "plain words"));
    ASSERT_TRUE(root.file("vanish-before-stat.txt", "vanishing words"));
    ASSERT_TRUE(root.sub("vanish-before-stat-folder").isOpen());

    const Run run = scanWithRaces();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    QStringList lines = run.result.errLines();
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"quorvane-cli: " + m_root +
                                      "/vanish-before-stat-folder disappeared before it could be "
                                      "read",
                                  "quorvane-cli: " + m_root +
                                      "/vanish-before-stat.txt disappeared before it could be "
                                      "read"}));
    EXPECT_EQ(run.summary.value("Problems").toInt(), 2);
    EXPECT_EQ(run.summary.value("Folders").toInt(), 1);
    // No row made up for what could not be looked at.
    EXPECT_EQ(byName(run.media).keys(), QStringList{"plain.txt"});
    expectNothingWrittenOutside(false);
}

TEST_P(HostileRace, AFolderSwappedForALinkIsNotFollowedOutOfTheTree) {
    TreeFolder root(m_root);
    ASSERT_TRUE(root.file("plain.txt", "plain words"));
    // Becomes a link to the canary folder once the walk has seen a folder.
    ASSERT_TRUE(root.sub("link-after-stat").file("own.txt", "own words"));

    const Run run = scanWithRaces();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    const QStringList lines = run.result.errLines();
    ASSERT_EQ(lines.size(), 1) << run.result.err.toStdString();
    EXPECT_TRUE(lines.first().startsWith("quorvane-cli: The folder " + m_root +
                                         "/link-after-stat cannot be read: "))
        << lines.first().toStdString();
    EXPECT_EQ(run.summary.value("Folders").toInt(), 2);
    EXPECT_EQ(byName(run.media).keys(), QStringList{"plain.txt"});
    EXPECT_EQ(column(QStringLiteral("SELECT FolderName FROM Files WHERE IDMedia = %1 ORDER BY "
                                    "FolderName")
                         .arg(run.media)),
              (QStringList{m_root + '/', m_root + '/', m_root + "/link-after-stat/"}));
    expectNothingWrittenOutside(false);
}

TEST_P(HostileRace, FilesThatGrowWithEveryReadAreReadToABound) {
    TreeFolder root(m_root);
    const QList<Kind> kinds = everyKind();
    for (const Kind& k : kinds)
        ASSERT_TRUE(root.file(QByteArray("grow-while-read.") + k.extension, k.head));
    QElapsedTimer timer;
    timer.start();
    const Run run = scanWithRaces();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_LT(timer.elapsed(), 30000);
    // Damaged content is passed over without the decoders' complaints.
    EXPECT_EQ(run.result.err, "");
    const QMap<QString, QJsonObject> files = byName(run.media);
    EXPECT_EQ(files.size(), kinds.size());
    for (const Kind& k : kinds) {
        const QString name = QStringLiteral("grow-while-read.") + QLatin1String(k.extension);
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(files.contains(name));
        // Each read adds more than it takes: a reader that went on to the
        // end would have grown the file to the shim's 1 GiB cap.
        EXPECT_LT(sizeOf(name), 64LL << 20);
    }
    expectNothingWrittenOutside(false);
}

TEST_P(HostileRace, HugeSparseFilesAreRecordedAndReadToABound) {
    constexpr qint64 kTerabyte = 1LL << 40;
    TreeFolder root(m_root);
    const QList<Kind> kinds = everyKind();
    for (const Kind& k : kinds) {
        const QByteArray name = QByteArray("huge.") + k.extension;
        ASSERT_TRUE(root.file(name, k.head));
        ASSERT_EQ(::truncate(QFile::encodeName(m_root + '/' + name).constData(), kTerabyte), 0);
    }
    QElapsedTimer timer;
    timer.start();
    const Run run = scan();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_LT(timer.elapsed(), 30000);
    const QMap<QString, QJsonObject> files = byName(run.media);
    EXPECT_EQ(files.size(), kinds.size());
    for (const Kind& k : kinds) {
        const QString name = QStringLiteral("huge.") + QLatin1String(k.extension);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(files.value(name).value("Size").toDouble(), double(kTerabyte));
    }
    // The text's first words were read.
    EXPECT_EQ(filesWithWords(run.media), 1);
    expectNothingWrittenOutside();
}

INSTANTIATE_TEST_SUITE_P(Engines, HostileRace,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

} // namespace
