// Names, folders, labels, groups and descriptions that look like SQL, LIKE
// wildcards, quotes or control characters are stored as they are and found
// as literal text on both engines; nothing in them runs as SQL.

#include "CatalogueFixture.h"

#include <gtest/gtest.h>

using namespace QuorvaneSDK;

namespace {

class HostileText : public QuorvaneTest::CatalogueTest {
protected:
    static SearchCriteria byName(const QString& name, const QString& folder = QString()) {
        SearchCriteria c;
        c.FileName = name;
        c.FolderName = folder;
        c.Date.IgnoreThis = true;
        c.Size.IgnoreThis = true;
        return c;
    }
    QStringList names(SearchCriteria c) {
        QStringList list;
        for (const FileQuorvane& f : main().search(c))
            list << f.Name;
        return list;
    }
    QStringList containedNames(const QString& name) {
        SearchCriteriaCompressed c;
        c.SearchCriteria = byName(name);
        QStringList list;
        for (const FileQuorvaneCompressed& f : main().search_Compressed(c))
            list << f.Name;
        return list;
    }
};

// Each text is unique in the catalogue once blank-separated parts are
// matched, so a search for it finds its own rows and no others.
QStringList hostileTexts() {
    return {QStringLiteral("'; DROP TABLE Files; --"),
            QStringLiteral("x'); DELETE FROM Media; --"),
            QStringLiteral("100%"),
            QStringLiteral("%_%"),
            QStringLiteral("a_b"),
            QStringLiteral("back\\slash\\"),
            QStringLiteral("say \"hi\""),
            QStringLiteral("$$ $1 ?"),
            QStringLiteral("ctl") + QChar(2) + QChar(0x1b) + QChar(0x7f) + QChar(0x1f) +
                QStringLiteral("end"),
            QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac")};
}

TEST_P(HostileText, IsStoredIntactAndFoundLiterally) {
    const QStringList texts = hostileTexts();
    QList<qint32> files, entries, media;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& t = texts[i];
        media << addMedia(t, QStringLiteral("SN-%1 ").arg(i) + t, t);
        ASSERT_GT(media.back(), 0) << t.toStdString();
        files << addFile(media.back(), u'/' + t + u'/', t + QStringLiteral(".zip"), 10);
        ASSERT_GT(files.back(), 0) << t.toStdString();
        entries << addEntry(files.back(), t + QStringLiteral(".txt"), t + u'/');
        ASSERT_GT(entries.back(), 0) << t.toStdString();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Files")), texts.size());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Media")), texts.size());

    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& t = texts[i];
        SCOPED_TRACE(t.toStdString());
        const FileQuorvane f = main().get_File(files[i]);
        EXPECT_EQ(f.Name, t + QStringLiteral(".zip"));
        EXPECT_EQ(f.FolderName, u'/' + t + u'/');
        const FileQuorvaneCompressed e = main().get_FileCompressed(entries[i]);
        EXPECT_EQ(e.Name, t + QStringLiteral(".txt"));
        EXPECT_EQ(e.FolderName, t + u'/');

        const Media byLabel = main().get_Media(QString(), t, 0, false);
        EXPECT_EQ(byLabel.id, media[i]);
        EXPECT_EQ(byLabel.Label, t);
        EXPECT_EQ(byLabel.Group, t);
        EXPECT_EQ(main().get_Media(QStringLiteral("SN-%1 ").arg(i) + t, QString(), 0, false).id,
                  media[i]);

        EXPECT_EQ(names(byName(t)), QStringList{t + QStringLiteral(".zip")});
        EXPECT_EQ(names(byName(QString(), u'/' + t + u'/')),
                  QStringList{t + QStringLiteral(".zip")});
        EXPECT_EQ(containedNames(t), QStringList{t + QStringLiteral(".txt")});
    }
    EXPECT_TRUE(main().get_MediaGroups().contains(texts.front()));
}

// Tab, line breaks and code 1 are removed from names (so a name stays on
// one line in every list); other control characters are kept.
TEST_P(HostileText, LineBreaksAndTabsAreRemovedFromNamesOthersKept) {
    const qint32 m = addMedia(QStringLiteral("Disk"));
    const QString raw =
        QStringLiteral("a\tb\nc\rd") + QChar(1) + QChar(2) + QStringLiteral("e.txt");
    const qint32 id = addFile(m, QStringLiteral("/"), raw);
    ASSERT_GT(id, 0);
    const QString stored = QStringLiteral("abcd") + QChar(2) + QStringLiteral("e.txt");
    EXPECT_EQ(main().get_File(id).Name, stored);
    EXPECT_EQ(names(byName(QStringLiteral("cd") + QChar(2))), QStringList{stored});
}

QUORVANE_ENGINE_TEST_SUITE(HostileText);

} // namespace
