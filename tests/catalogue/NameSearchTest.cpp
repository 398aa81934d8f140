/*
 * Helpers of the name-search tests, all run on the fixture's main(). Each search is reduced to its
 * list of keys, in key order or sorted. This lets the key-order search through the name index, the
 * same search reading every name, and the ordered search be compared as plain lists. The search
 * that reads every name is the reference.
 */
#include "NameSearchTest.h"

#include "catalogue/Main.h"
#include "engine/Database.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace QuorvaneSDK;

namespace QuorvaneTest {

// Date and size are marked ignored, so only the name filters.
SearchCriteria NameSearchTest::criteria(const QString& name, qint32 maxRows) {
    SearchCriteria c;
    c.FileName = name;
    c.Date.IgnoreThis = true;
    c.Size.IgnoreThis = true;
    c.MaxRows = maxRows;
    return c;
}

QList<qint32> NameSearchTest::keyOrder(const QString& name, bool index) {
    main().setSearchIndexEnabled(index);
    SearchCriteria c = criteria(name);
    QList<qint32> ids;
    for (const FileQuorvane& f : main().search_InKeyOrder(c, 0))
        ids << f.id;
    // Turned back on whatever it was before, so a later search uses the index unless it turns the
    // index off itself.
    main().setSearchIndexEnabled(true);
    return ids;
}

QList<qint32> NameSearchTest::entriesKeyOrder(const QString& name, bool index) {
    main().setSearchIndexEnabled(index);
    SearchCriteria c = criteria(name);
    QList<qint32> ids;
    for (const FileQuorvaneCompressed& e : main().search_CompressedInKeyOrder(c, 0))
        ids << e.id;
    main().setSearchIndexEnabled(true);
    return ids;
}

QList<qint32> NameSearchTest::ordered(const QString& name) {
    SearchCriteria c = criteria(name);
    QList<qint32> ids;
    for (const FileQuorvane& f : main().search(c))
        ids << f.id;
    // Sorted so that the list compares with keyOrder's, whatever order search() gives.
    std::sort(ids.begin(), ids.end());
    return ids;
}

QList<qint32> NameSearchTest::orderedEntries(const QString& name) {
    SearchCriteriaCompressed c;
    c.SearchCriteria = criteria(name);
    QList<qint32> ids;
    for (const FileQuorvaneCompressed& e : main().search_Compressed(c, false))
        ids << e.id;
    std::sort(ids.begin(), ids.end());
    return ids;
}

void NameSearchTest::expectFilesAlike(const char* pattern, const char* when) {
    const QString p = QString::fromUtf8(pattern);
    const QList<qint32> read = keyOrder(p, false);
    EXPECT_EQ(keyOrder(p, true), read) << when << ": \"" << pattern << '"';
    EXPECT_EQ(ordered(p), read) << when << ": ordered \"" << pattern << '"';
}

void NameSearchTest::renameByAnotherConnection(qint32 key, const QString& name) {
    Database other;
    engineDatabase().connectAnother(other);
    {
        Main writer(other);
        FileQuorvane f = writer.get_File(key);
        f.Name = name;
        writer.rename_Files(f);
    }
    // writer was destroyed at the closing brace, before its connection is closed here.
    other.closeConnection();
}

} // namespace QuorvaneTest
