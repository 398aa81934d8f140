// What the preview of the new-catalogue dialog says the rules would pass
// over, against the tree a scan would walk.

#include "ExcludePreview.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using QuorvaneApp::ExcludePreview;
using QuorvaneApp::previewExcludes;
using QuorvaneApp::previewText;
using QuorvaneCataloguing::ExcludeRules;

namespace {

// Creates any missing parent folders first, since entries such as node_modules/x/e.js lie two
// levels deep. The file holds exactly size bytes, so the byte totals the cases expect are plain
// sums of these sizes. A failed open ends only this helper, not the test.
void writeFile(const QString& path, qint64 size) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
}

// a.txt 10, b.tmp 20, src/c.tmp 30, src/d.cpp 40, node_modules/x/e.js 50,
// node_modules/f.js 60, build/g.o 70, src/build/h.o 80, Cache/i.bin 90
class ExcludePreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const struct {
            const char* path;
            qint64 size;
        } files[] = {{"a.txt", 10},
                     {"b.tmp", 20},
                     {"src/c.tmp", 30},
                     {"src/d.cpp", 40},
                     {"node_modules/x/e.js", 50},
                     {"node_modules/f.js", 60},
                     {"build/g.o", 70},
                     {"src/build/h.o", 80},
                     {"Cache/i.bin", 90}};
        // Every size differs, so a byte total shows which files were counted. For example, 150 can
        // only be g.o 70 plus h.o 80.
        for (const auto& f : files)
            writeFile(dir.filePath(QLatin1String(f.path)), f.size);
    }
    // The rules are written as one string and split at newlines, so each case lists several rules,
    // blank lines and comments in one literal.
    ExcludePreview preview(const char* rules, bool ignoreCase = false) {
        return previewExcludes(dir.path(),
                               ExcludeRules(QString::fromUtf8(rules).split('\n'), ignoreCase));
    }
    QTemporaryDir dir;
};

struct Case {
    const char* rules;
    bool ignoreCase;
    qint64 folders, files;
    double bytes;
};

TEST_F(ExcludePreviewTest, CountsWhatTheRulesPassOverAndWhatExcludedFoldersHold) {
    // Traced examples: "*.tmp" takes b.tmp and src/c.tmp, 20+30=50. "/build" is anchored at the
    // root and takes only build, holding g.o, 70. "build/" also matches src/build: 2 folders,
    // 70+80=150. "cache/" misses Cache unless case is ignored. In the last case SRC/ takes src and
    // src/build, and files c.tmp, d.cpp, h.o, plus b.tmp and a.txt.
    const Case cases[] = {
        {"", false, 0, 0, 0},
        {"*.tmp", false, 0, 2, 50},
        {"*.tmp\n!src/c.tmp", false, 0, 1, 20},
        // The folder, its sub-folder x and the two files in them.
        {"node_modules/", false, 2, 2, 110},
        {"/build", false, 1, 1, 70},
        {"build/", false, 2, 2, 150},
        {"cache/", false, 0, 0, 0},
        {"cache/", true, 1, 1, 90},
        {"# a comment\n\n*.o", false, 0, 2, 150},
        {"*.TMP\nSRC/\nA.txt", true, 2, 5, 10 + 20 + 30 + 40 + 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        const ExcludePreview p = preview(c.rules, c.ignoreCase);
        EXPECT_TRUE(p.complete);
        EXPECT_TRUE(p.readable);
        EXPECT_EQ(p.folders, c.folders);
        EXPECT_EQ(p.files, c.files);
        // Bytes are a double compared exactly; the expected values are sums of small integers,
        // which a double holds without rounding.
        EXPECT_EQ(p.bytes, c.bytes);
    }
}

TEST_F(ExcludePreviewTest, AStopOrTheEntryLimitEndsTheWalkAsIncomplete) {
    const ExcludeRules rules(QStringList{QStringLiteral("*.o")});
    // A stop check that answers true at once ends the walk before anything is counted.
    const ExcludePreview stopped = previewExcludes(dir.path(), rules, [] { return true; });
    EXPECT_FALSE(stopped.complete);
    EXPECT_EQ(stopped.files, 0);
    // A limit of 3 entries ends the walk early, so the text says "at least" rather than a final
    // count.
    const ExcludePreview limited = previewExcludes(dir.path(), rules, {}, 3);
    EXPECT_FALSE(limited.complete);
    EXPECT_TRUE(previewText(limited).startsWith(QStringLiteral("would skip at least ")));
}

TEST_F(ExcludePreviewTest, TheTextSaysWhatWouldBeSkipped) {
    ExcludePreview p;
    p.folders = 1;
    p.files = 3;
    // The expected text is built with the running locale's data-size format, one decimal, so the
    // test does not depend on the machine's language.
    p.bytes = 2.5 * 1024 * 1024 * 1024;
    EXPECT_EQ(previewText(p), QStringLiteral("would skip 1 folder, 3 files (%1)")
                                  .arg(QLocale().formattedDataSize(
                                      qint64(p.bytes), 1, QLocale::DataSizeTraditionalFormat)));
    // A folder that does not exist reads as unreadable rather than as an empty tree.
    const ExcludePreview missing =
        previewExcludes(dir.filePath(QStringLiteral("no such folder")), ExcludeRules());
    EXPECT_FALSE(missing.readable);
    EXPECT_EQ(previewText(missing), QStringLiteral("The folder cannot be read."));
}

} // namespace
