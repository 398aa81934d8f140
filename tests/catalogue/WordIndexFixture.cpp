/*
 * Shared setup and read-back helpers for the word index tests. SetUp adds a medium "Docs" with the
 * file /d/a.txt, whose key the tests use as their first owner. manyWords makes distinct
 * letter-only words. linksOf, wordsOf and rows read the index tables back with plain SQL, so the
 * checks do not rely on the code they test.
 */
#include "WordIndexFixture.h"

using namespace QuorvaneSDK;

namespace QuorvaneTest {

// "w" is followed by i as three base-26 letters, lowest digit first. 0 gives "waaa" and 27 gives
// "wbba". The words are distinct only for n up to 26³ = 17576.
QStringList manyWords(int n) {
    QStringList words;
    for (int i = 0; i < n; ++i) {
        QString w = QStringLiteral("w");
        for (int v = i, k = 0; k < 3; ++k, v /= 26)
            w += QChar(u'a' + v % 26);
        words.append(w);
    }
    return words;
}

void WordIndexTest::SetUp() {
    CatalogueTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    media = addMedia(QStringLiteral("Docs"));
    file = addFile(media, QStringLiteral("/d/"), QStringLiteral("a.txt"));
}

// Counts the link rows of one owner, in the file table or the contained-file table as target
// picks.
qint64 WordIndexTest::linksOf(qint32 id, Targets target) {
    return target == Targets::File
               ? scalar(QStringLiteral("select count(*) from WordsFileIndex where IDFile = %1")
                            .arg(id))
               : scalar(QStringLiteral("select count(*) from WordsFileContainedIndex where "
                                       "IDFileContained = %1")
                            .arg(id));
}

// Ordered by IDIndex, so the words come in the order their links were inserted.
QStringList WordIndexTest::wordsOf(qint32 id) {
    QStringList words;
    for (const QString& row :
         rows(QStringLiteral("select Word from Words w, WordsFileIndex i where w.IDWord = "
                             "i.IDWord and i.IDFile = %1 order by i.IDIndex")
                  .arg(id)))
        words.append(row);
    return words;
}

// A failed query fails the test through EXPECT and gives an empty list. Each row's columns are
// joined by ':'.
QStringList WordIndexTest::rows(const QString& sql) {
    const std::optional<Recordset> rs = db().get_Recordset(sql, QStringLiteral("test.rows"));
    EXPECT_TRUE(rs.has_value()) << sql.toStdString();
    QStringList out;
    for (qsizetype r = 0; rs && r < rs->RecordCount(); ++r) {
        QStringList columns;
        for (const QVariant& value : rs->rows().at(r))
            columns.append(value.toString());
        out.append(columns.join(QLatin1Char(':')));
    }
    return out;
}

} // namespace QuorvaneTest
