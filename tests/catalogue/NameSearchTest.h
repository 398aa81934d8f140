#pragma once
// A catalogue test that compares the searches of names: the rows of each
// search, by key, with the catalogue's name index on or off.

#include "CatalogueFixture.h"

#include <QList>
#include <QString>

namespace QuorvaneTest {

class NameSearchTest : public CatalogueTest {
protected:
    // A name search with no other condition (maxRows 0: no limit).
    static QuorvaneSDK::SearchCriteria criteria(const QString& name, qint32 maxRows = 0);
    // The keys found by the searches in key order (index: through the name
    // index, else by reading every name).
    QList<qint32> keyOrder(const QString& name, bool index);
    QList<qint32> entriesKeyOrder(const QString& name, bool index);
    // The keys found by the ordered searches, in key order.
    QList<qint32> ordered(const QString& name);
    QList<qint32> orderedEntries(const QString& name);
    // The files of the key-order search through the index and of the
    // ordered search are those of reading every name (when: the step).
    void expectFilesAlike(const char* pattern, const char* when);
    // Renames the file through a connection of its own, closed afterwards.
    void renameByAnotherConnection(qint32 key, const QString& name);
};

} // namespace QuorvaneTest
