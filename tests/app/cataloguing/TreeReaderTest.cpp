// The tree reader's look at file heads: every regular file that the
// file-type rules would open comes with its first bytes and the kind the
// rules give for the file itself; what they would not open (hidden names,
// links, pipes) and names that are not valid text come without.

#include "TreeReader.h"

#include "catalogue/Mp3TagStore.h"

#include <NX_TextExtractor/Extractor.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace QuorvaneCataloguing;

namespace {

// The File items of a whole walk, by name.
std::map<QByteArray, TreeItem> filesOf(const QString& root, bool fileTypes, bool mp3Tags = false) {
    TreeReader::Options options;
    options.fileTypes = fileTypes;
    options.mp3Tags = mp3Tags;
    TreeReader reader(QFile::encodeName(root), options);
    std::map<QByteArray, TreeItem> files;
    while (std::optional<std::vector<TreeItem>> items = reader.next())
        for (TreeItem& item : *items)
            if (item.kind == TreeItem::Kind::File)
                files[item.name] = std::move(item);
    return files;
}

bool write(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray patterned(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + 3) % 251);
    return bytes;
}

class TreeReaderHeads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path();
        ASSERT_TRUE(QDir(m_root).mkdir("sub"));
    }
    QString path(const char* name) const { return m_root + '/' + QString::fromUtf8(name); }

    QTemporaryDir m_dir;
    QString m_root;
};

TEST_F(TreeReaderHeads, RegularFilesComeWithTheirHeadAndTheKindTheRulesGiveTheFile) {
    const std::map<std::string, QByteArray> contents{
        {"song.mp3", QByteArray("ID3\x03\0\0\0\0\0\0\xff\xfb", 12)},
        {"frames.bin", QByteArray("\xff\xfb\x90\x00\x00", 5)},
        {"notes.txt", "plain words and more words"},
        {"page.htm", "<!DOCTYPE html><html>"},
        {"photo.jpg", QByteArray("\xff\xd8\xff\xe0", 4)},
        {"setup.msi", QByteArray("\xd0\xcf\x11\xe0", 4)},
        {"letter.doc", QByteArray("\xd0\xcf\x11\xe0", 4)},
        {"bundle.zip", QByteArray("PK\x03\x04", 4)},
        {"long.dat", patterned(5000)},
        {"exact.dat", patterned(300)},
        {"empty", QByteArray()},
        {"ab", "x"},
        {"sub/inner.mp3", QByteArray(40, '\0')},
    };
    for (const auto& [name, data] : contents)
        ASSERT_TRUE(write(path(name.c_str()), data)) << name;

    const std::map<QByteArray, TreeItem> files = filesOf(m_root, true);
    ASSERT_EQ(files.size(), contents.size());
    const NX_TextExtractor::Extractor extractor;
    for (const auto& [name, data] : contents) {
        SCOPED_TRACE(name);
        const QByteArray leaf = QByteArray::fromStdString(name).split('/').last();
        ASSERT_EQ(files.count(leaf), 1u);
        const TreeItem& item = files.at(leaf);
        EXPECT_TRUE(item.headRead);
        EXPECT_EQ(item.head, data.left(NX_TextExtractor::Extractor::HeadSize));
        EXPECT_TRUE(item.typed);
        EXPECT_EQ(item.type, extractor.get_FileType(path(name.c_str())));
    }
}

TEST_F(TreeReaderHeads, WithoutFileTypesNoFileIsOpened) {
    ASSERT_TRUE(write(path("song.mp3"), "ID3"));
    const std::map<QByteArray, TreeItem> files = filesOf(m_root, false);
    ASSERT_EQ(files.count("song.mp3"), 1u);
    EXPECT_FALSE(files.at("song.mp3").headRead);
    EXPECT_FALSE(files.at("song.mp3").typed);
    EXPECT_TRUE(files.at("song.mp3").head.isEmpty());
}

// Each of these is left to the writing thread, which reads it (or not) as
// the file-type rules always did.
TEST_F(TreeReaderHeads, WhatTheRulesWouldNotOpenOrCannotNameComesWithoutAHead) {
    ASSERT_TRUE(write(path(".hidden.mp3"), "ID3"));
    ASSERT_TRUE(write(path("target.mp3"), "ID3"));
    ASSERT_EQ(symlink("target.mp3", QFile::encodeName(path("link.mp3")).constData()), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe.txt")).constData(), 0644), 0);
    const QByteArray oddName = QFile::encodeName(m_root) + "/odd\xff.mp3";
    {
        FILE* f = fopen(oddName.constData(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("ID3", f);
        fclose(f);
    }

    const std::map<QByteArray, TreeItem> files = filesOf(m_root, true);
    for (const QByteArray& name :
         {QByteArray(".hidden.mp3"), QByteArray("link.mp3"), QByteArray("pipe.txt")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(files.count(name), 1u);
        EXPECT_FALSE(files.at(name).headRead);
        EXPECT_FALSE(files.at(name).typed);
    }
    // Read, but the rules get its name only from the run, which opens it by
    // a name that is valid text.
    ASSERT_EQ(files.count("odd\xff.mp3"), 1u);
    EXPECT_TRUE(files.at("odd\xff.mp3").headRead);
    EXPECT_EQ(files.at("odd\xff.mp3").head, "ID3");
    EXPECT_FALSE(files.at("odd\xff.mp3").typed);
    EXPECT_TRUE(files.at("target.mp3").typed);
    unlink(oddName.constData()); // a name the temporary folder cannot remove
}

// One frame header and an ID3v1 tag: what the catalogue's MP3 reader needs.
QByteArray taggedMp3(const QByteArray& title) {
    QByteArray data(417, '\0');
    data[0] = char(0xFF);
    data[1] = char(0xFB);
    data[2] = char(0x90);
    QByteArray tag = "TAG" + title;
    tag.append(QByteArray(128 - tag.size(), '\0'));
    return data + tag;
}

TEST_F(TreeReaderHeads, TagsComeWithTheFilesTypedMp3WhenAsked) {
    ASSERT_TRUE(write(path("song.mp3"), taggedMp3("Night Song")));
    ASSERT_TRUE(write(path("sub/other.mp3"), taggedMp3("Other")));
    ASSERT_TRUE(write(path("notes.txt"), "plain words"));
    ASSERT_TRUE(write(path(".hidden.mp3"), taggedMp3("Hidden")));

    const std::map<QByteArray, TreeItem> asked = filesOf(m_root, true, true);
    for (const char* name : {"song.mp3", "other.mp3"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(asked.count(name), 1u);
        const TreeItem& item = asked.at(name);
        ASSERT_TRUE(item.mp3.has_value());
        QFile file(path(name == std::string("song.mp3") ? "song.mp3" : "sub/other.mp3"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QuorvaneSDK::MP3Tags expected = QuorvaneSDK::Mp3TagStore::readTags(file.handle());
        EXPECT_EQ(item.mp3->Title, expected.Title);
        EXPECT_EQ(item.mp3->BitRate, expected.BitRate);
        EXPECT_EQ(item.mp3->PlayTime, expected.PlayTime);
    }
    EXPECT_EQ(asked.at("song.mp3").mp3->Title, QStringLiteral("Night Song"));
    // Not MP3, or not opened by the rules: the writer decides as before.
    EXPECT_FALSE(asked.at("notes.txt").mp3.has_value());
    EXPECT_FALSE(asked.at(".hidden.mp3").mp3.has_value());
    // Types alone: no tags.
    EXPECT_FALSE(filesOf(m_root, true).at("song.mp3").mp3.has_value());
}

} // namespace

namespace {

TEST(TreeReaderFault, AFaultOfTheReadingThreadEndsTheWalkAndSaysWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* folder : {"a", "b", "c"})
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(folder)));
    TreeReader::Options options;
    int opened = 0;
    // The hook runs on the reading thread for each folder opened: the third
    // one fails as an allocation would.
    options.filesUnchanged = [&opened](const QByteArray&, qint64, qint64) {
        if (++opened == 3)
            throw std::runtime_error("no memory left");
        return false;
    };
    TreeReader reader(QFile::encodeName(dir.path()), options);
    int folders = 0;
    while (std::optional<std::vector<TreeItem>> items = reader.next())
        for (const TreeItem& item : *items)
            folders += item.kind == TreeItem::Kind::Folder ? 1 : 0;
    EXPECT_LT(folders, 4);
    EXPECT_EQ(reader.cutShortBy().toStdString(), "no memory left");

    // A walk that read everything says nothing.
    TreeReader whole(QFile::encodeName(dir.path()), {});
    while (whole.next()) {
    }
    EXPECT_TRUE(whole.cutShortBy().isEmpty());
}

} // namespace
