#pragma once
// The catalogue's word index: the words of a text file or text (through the
// text extractor) and their links to a catalogued file (WordsFileIndex) or a
// contained file (WordsFileContainedIndex). Words are one row each, without
// regard to letter case.
//
// A call costs a few statements whatever its number of words: one lookup of
// the words, one insert of those without a row and a lookup of them, one
// insert of the links (each for up to a few hundred words). Inside a batch
// the key of a word seen before is kept in memory, so a repeated word costs
// no lookup; the keys are dropped when a batch of that database rolls back
// (its new words are gone then). The rows written are the same with or
// without the kept keys.

#include "catalogue/HotStatements.h"
#include "foundation/Enums.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace NX_TextExtractor {
class Extractor;
}

namespace QuorvaneSDK {

class WordIndex {
public:
    // Every statement goes to db, which outlives the index.
    WordIndex(Database& db, std::function<NX_TextExtractor::Extractor&()> extractor);

    // The words of TextFile, or of TextString when TextFile is blank. With
    // AllowedOnlyFileTypes and a non-blank AllowedFileTypes, a file whose
    // name ends (without regard to case) with none of its comma-separated
    // parts gives no collection; the parts are taken as they stand.
    std::optional<QStringList> get_Words(const QString& TextFile, qint16 IgnoreWordsSmallerThan = 3,
                                         qint16 IgnoreWordsLargerThan = 20,
                                         const QString& TextString = QString(),
                                         bool AllowedOnlyFileTypes = false,
                                         const QString& AllowedFileTypes = QString());
    // get_Words with the given extractor, without the store: safe on any
    // thread that owns the extractor (the scan reads files on several).
    static std::optional<QStringList>
    wordsOf(const NX_TextExtractor::Extractor& extractor, const QString& TextFile,
            qint16 IgnoreWordsSmallerThan, qint16 IgnoreWordsLargerThan, const QString& TextString,
            bool AllowedOnlyFileTypes, const QString& AllowedFileTypes);

    // Links the words, in order, to the owner IDFile of Target, at most
    // NoMoreThanWords of them (a negative limit becomes 1000, in the
    // caller's variable too). Nothing is written for an owner that does not
    // exist. A failed query throws CatalogueError; what the statements
    // before it stored stays (the words are stored before any link).
    void set_Words(const QStringList& Words, qint32 IDFile, Targets Target,
                   qint16& NoMoreThanWords);

    // The words of one owner, as set_Words takes them.
    struct OwnerWords {
        QStringList words;
        qint32 owner = 0;
        Targets target = Targets::File;
        qint16 limit = 1000;
    };
    // set_Words for each owner in turn, in a few statements for all of
    // them (a few per owner otherwise): the words of every owner looked up
    // and the new ones added together, the links written at the end in one
    // statement per table. The same rows with the same keys as the calls
    // one by one. An owner that does not exist gets nothing. A failed query
    // throws CatalogueError; the words stored before it stay.
    void set_WordsOfMany(const std::vector<OwnerWords>& owners);

    // Statements run by set_Words since this object was made (for tests
    // and measurements of the kept keys).
    qint64 statementCount() const { return m_statementCount; }

private:
    // Forgets the kept keys when the database changed or no batch is open.
    void followDatabase(Database& database);
    // The key of each word, adding the words that have no row yet.
    QList<qint32> wordKeys(const QStringList& words);
    // Adds the keys of those words that have a row to `found` (folded
    // word -> key).
    void findKeys(const QStringList& words, QHash<QString, qint32>& found);
    void insertWords(const QStringList& words);
    void linkWords(const QList<qint32>& keys, qint32 owner, Targets target);
    // The owners of the list that have a row.
    QSet<qint32> existingOwners(const QList<qint32>& owners, Targets target);
    // Links (word key, owner) in the order of the lists.
    void linkMany(const QList<qint32>& keys, const QList<qint32>& owners, Targets target);
    // The same on SQLite, as rows of plain values.
    void linkRows(const QList<qint32>& keys, const QList<qint32>& owners, Targets target);
    // The statement of `slot`, its SQL made by `sql` on first use.
    PreparedStatement& statement(Database& database, int slot, const std::function<QString()>& sql);

    Database& m_db;
    std::function<NX_TextExtractor::Extractor&()> m_extractor;
    HotStatements m_statements;
    QHash<int, QString> m_sqlTexts; // slot -> SQL
    DatabaseWatch m_watch;
    // Folded word -> IDWord; filled and used only inside a batch.
    std::shared_ptr<QHash<QString, qint32>> m_keys;
    qint64 m_statementCount = 0;
};

} // namespace QuorvaneSDK
