#pragma once
// A catalogue with one medium and one file for the word index tests, and
// helpers that read the index back.

#include "CatalogueFixture.h"

#include <QStringList>

namespace QuorvaneTest {

// n distinct words of letters only: "waaa", "waab", ...
QStringList manyWords(int n);

class WordIndexTest : public CatalogueTest {
protected:
    void SetUp() override;

    qint64 linksOf(qint32 id, QuorvaneSDK::Targets target = QuorvaneSDK::Targets::File);
    // The words linked to a file, in key order of their links.
    QStringList wordsOf(qint32 id);
    qint64 wordRows() { return scalar(QStringLiteral("select count(*) from Words")); }
    // The rows of a query, their columns joined by ':'.
    QStringList rows(const QString& sql);

    qint32 media = 0;
    qint32 file = 0;
};

} // namespace QuorvaneTest
