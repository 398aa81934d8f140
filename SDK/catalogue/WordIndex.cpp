#include "catalogue/WordIndex.h"

#include "catalogue/CatalogueError.h"
#include "catalogue/CatalogueSql.h"
#include "engine/BatchScope.h"
#include "engine/IntegerRows.h"
#include "foundation/Errors.h"
#include "foundation/Helpers.h"

#include <NX_TextExtractor/Extractor.h>

#include <QSet>

#include <algorithm>

namespace QuorvaneSDK {

using namespace CatalogueSql;

namespace {

const QString kRoutine = QStringLiteral("QuorvaneSDK.set_Words");

// Every statement of the word index. A call's words go in a few statements
// whatever their number: each takes a list of rows (v: n, its place in the
// list, and w, the word or key). Statements are prepared for lists of 1, 2,
// 4, ... kMaxRows rows and a shorter list is padded with NULL rows, so a
// handful of prepared statements serve every call.
namespace Sql {

constexpr int kMaxRows = 256;

// The lookup differs by dialect: a database object may change its dialect.
enum Kind {
    FindWords = 1,
    FindWordsPostgres,
    InsertWords,
    InsertLinks,
    InsertContainedLinks,
    ExistingOwners,
    LinkMany
};
constexpr int kLockNewWords = 0;
// The slot of a statement of `kind` for `rows` rows.
int slot(Kind kind, int rows) {
    return kind * 1000 + rows;
}

// The prepared size that holds `count` rows (at most kMaxRows).
int rowsFor(qsizetype count) {
    int rows = 1;
    while (rows < count && rows < kMaxRows)
        rows *= 2;
    return rows;
}

// "WITH v(n, w) AS (VALUES (0, CAST(? AS type)), (1, ...)) ": the bound
// values carry a type, as PostgreSQL cannot tell it from a VALUES list.
QString rowList(int rows, const QString& type) {
    QString sql = QStringLiteral("WITH v(n, w) AS (VALUES ");
    for (int i = 0; i < rows; ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += QStringLiteral("(") + QString::number(i) + QStringLiteral(", CAST(? AS ") + type +
               QStringLiteral("))");
    }
    return sql + QStringLiteral(") ");
}

// The key of each word of the list that has a row. Words are compared
// through lower() on both sides, the expression of the unique index, so
// "Word" and "word" share a row on both engines. On PostgreSQL the bound
// word is folded under the column's collation ("C", ASCII letters only, as
// the index folds), not the database's, which may fold more letters and
// then miss the row the index holds (or find another).
QString findWords(int rows, SqlSyntax dialect) {
    const QString word = dialect == SqlSyntax::SqlServer ? QStringLiteral("v.w COLLATE \"C\"")
                                                         : QStringLiteral("v.w");
    return rowList(rows, QStringLiteral("TEXT")) +
           QStringLiteral("SELECT v.n, Words.IDWord FROM v JOIN Words ON lower(Words.Word) = "
                          "lower(") +
           word + QStringLiteral(")");
}
// New words in the order of the list. A word another writer added since
// the lookup is no error: its row serves.
QString insertWords(int rows) {
    return rowList(rows, QStringLiteral("TEXT")) +
           QStringLiteral("INSERT INTO Words ( Word ) SELECT w FROM v WHERE w IS NOT NULL "
                          "ORDER BY n ON CONFLICT DO NOTHING");
}
// PostgreSQL: one open transaction at a time holds new words. Two writers
// adding the same words in other orders would otherwise each wait for the
// other's uncommitted rows (a deadlock that fails one of them). Held until
// the transaction ends; the key is this catalogue's own.
const QString lockNewWords = QStringLiteral("SELECT pg_advisory_xact_lock(5142893467)");

QString ownerTable(Targets target) {
    return target == Targets::File ? QStringLiteral("Files") : QStringLiteral("FilesContained");
}
QString key(Targets target) {
    return target == Targets::File ? QStringLiteral("IDFile") : QStringLiteral("IDFileContained");
}
QString index(Targets target) {
    return target == Targets::File ? QStringLiteral("WordsFileIndex")
                                   : QStringLiteral("WordsFileContainedIndex");
}
QString owner(Targets target, qint32 id) {
    return QStringLiteral("select ") + key(target) + QStringLiteral(" from ") + ownerTable(target) +
           QStringLiteral(" where ") + key(target) + QStringLiteral(" = ") + QString::number(id);
}
// Links of the owner (bound after the list) to the word keys of the list,
// in its order. A link that exists already stays as it is (the unique
// index on owner and word tells).
QString insertLinks(Targets target, int rows) {
    return rowList(rows, QStringLiteral("INTEGER")) + QStringLiteral("INSERT INTO ") +
           index(target) + QStringLiteral(" ( IDWord , ") + key(target) +
           QStringLiteral(" ) SELECT w, CAST(? AS INTEGER) FROM v WHERE w IS NOT NULL ORDER BY n "
                          "ON CONFLICT DO NOTHING");
}

// Statements over a whole list bound as one value: a JSON array on SQLite
// (json_each), an array on PostgreSQL. The SQLite list of links holds
// [word, owner] pairs, PostgreSQL takes two arrays; both keep the order.
// Slots: the kind, the target and the dialect.
int manySlot(Kind kind, Targets target, SqlSyntax dialect) {
    return slot(kind, static_cast<int>(target) * 2 + (dialect == SqlSyntax::SqlServer ? 1 : 0));
}
QString existingOwners(Targets target, SqlSyntax dialect) {
    return QStringLiteral("SELECT ") + key(target) + QStringLiteral(" FROM ") + ownerTable(target) +
           QStringLiteral(" WHERE ") + key(target) +
           (dialect == SqlSyntax::SqlServer
                ? QStringLiteral(" = ANY (CAST(? AS INTEGER[]))")
                : QStringLiteral(" IN (SELECT value FROM json_each(?))"));
}
QString linkMany(Targets target) {
    return QStringLiteral("INSERT INTO ") + index(target) + QStringLiteral(" ( IDWord , ") +
           key(target) +
           QStringLiteral(" ) SELECT w, o FROM unnest(CAST(? AS INTEGER[]), CAST(? AS "
                          "INTEGER[])) WITH ORDINALITY AS v(w, o, n) ORDER BY n "
                          "ON CONFLICT DO NOTHING");
}

} // namespace Sql

// A list of keys as one bound value of the dialect's list statements.
QString keyList(const QList<qint32>& keys, SqlSyntax dialect) {
    QString text = dialect == SqlSyntax::SqlServer ? QStringLiteral("{") : QStringLiteral("[");
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QString::number(keys.at(i));
    }
    return text + (dialect == SqlSyntax::SqlServer ? QLatin1Char('}') : QLatin1Char(']'));
}

// One word per row of Words, as the unique index on lower(Word) tells: both
// engines fold the ASCII letters there (SQLite's lower(), PostgreSQL's under
// the column's collation "C"), so only those are folded here. Keys kept or
// words joined under this form never join words the engine tells apart.
// Words from the extractor are folded already: they come back as they are
// (shared, without a copy).
QString foldedWord(const QString& word) {
    const auto upper = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    const auto first = std::find_if(word.cbegin(), word.cend(), upper);
    if (first == word.cend())
        return word;
    QString folded = word;
    for (auto c = folded.begin() + (first - word.cbegin()); c != folded.end(); ++c)
        if (upper(*c))
            *c = QChar(c->unicode() + 32);
    return folded;
}

// The words a call links: cleaned and trimmed, blanks skipped, the first
// `limit` of the rest (repeats count each time).
QStringList chosenWords(const QStringList& words, int limit) {
    QStringList chosen;
    for (const QString& item : words) {
        if (chosen.size() >= limit)
            break;
        const QString word = CleanSqlText(item).trimmed();
        if (!word.isEmpty())
            chosen.append(word);
    }
    return chosen;
}

// Binds `values` from `start` (at most one statement's rows) and NULL for
// the padding rows of a statement of `rows` rows.
template <typename T>
void bindRows(PreparedStatement& statement, const QList<T>& values, qsizetype start, int rows) {
    for (int i = 0; i < rows; ++i) {
        if (start + i < values.size())
            statement.bind(i, values.at(start + i));
        else
            statement.bindNull(i);
    }
}

} // namespace

WordIndex::WordIndex(Database& db, std::function<NX_TextExtractor::Extractor&()> extractor)
    : m_db(db), m_extractor(std::move(extractor)),
      m_keys(std::make_shared<QHash<QString, qint32>>()) {
}

std::optional<QStringList>
WordIndex::get_Words(const QString& TextFile, qint16 IgnoreWordsSmallerThan,
                     qint16 IgnoreWordsLargerThan, const QString& TextString,
                     bool AllowedOnlyFileTypes, const QString& AllowedFileTypes) {
    return wordsOf(m_extractor(), TextFile, IgnoreWordsSmallerThan, IgnoreWordsLargerThan,
                   TextString, AllowedOnlyFileTypes, AllowedFileTypes);
}

std::optional<QStringList> WordIndex::wordsOf(const NX_TextExtractor::Extractor& extractor,
                                              const QString& TextFile,
                                              qint16 IgnoreWordsSmallerThan,
                                              qint16 IgnoreWordsLargerThan,
                                              const QString& TextString, bool AllowedOnlyFileTypes,
                                              const QString& AllowedFileTypes) {
    if (TextFile.trimmed().isEmpty())
        return extractor.get_Words(QString(), IgnoreWordsSmallerThan, IgnoreWordsLargerThan,
                                   TextString);
    if (AllowedOnlyFileTypes && !AllowedFileTypes.trimmed().isEmpty()) {
        // "txt, nfo" as people type it: each part is trimmed (" nfo" would
        // match no name), and an empty part ("txt,") matches nothing rather
        // than every file.
        bool allowed = false;
        for (const QString& part : AllowedFileTypes.split(QLatin1Char(',')))
            if (!part.trimmed().isEmpty() && TextFile.endsWith(part.trimmed(), Qt::CaseInsensitive))
                allowed = true;
        if (!allowed)
            return std::nullopt;
    }
    return extractor.get_Words(TextFile, IgnoreWordsSmallerThan, IgnoreWordsLargerThan, TextString);
}

void WordIndex::set_Words(const QStringList& Words, qint32 IDFile, Targets Target,
                          qint16& NoMoreThanWords) {
    if (Words.isEmpty())
        return;
    if (NoMoreThanWords < 0)
        NoMoreThanWords = 1000;
    ++m_statementCount;
    if (query(m_db, Sql::owner(Target, IDFile), kRoutine).RecordCount() == 0)
        return;
    const QStringList words = chosenWords(Words, NoMoreThanWords);
    if (words.isEmpty())
        return;
    // Each word once, in the order of its first link.
    QList<qint32> keys;
    QSet<qint32> linked;
    for (const qint32 key : wordKeys(words))
        if (!linked.contains(key)) {
            linked.insert(key);
            keys.append(key);
        }
    linkWords(keys, IDFile, Target);
}

void WordIndex::set_WordsOfMany(const std::vector<OwnerWords>& owners) {
    // The owners that have a row, asked once per table.
    QList<qint32> asked[2];
    for (const OwnerWords& o : owners)
        if (!o.words.isEmpty())
            asked[static_cast<int>(o.target)].append(o.owner);
    QSet<qint32> existing[2];
    for (int t = 0; t < 2; ++t)
        if (!asked[t].isEmpty())
            existing[t] = existingOwners(asked[t], static_cast<Targets>(t));
    // The chosen words of every owner that gets links, looked up (and the
    // new ones added) for all owners at once: the new words are met, and
    // so given their keys, in the same order as owner by owner.
    struct Chosen {
        int table;
        qint32 owner;
        qsizetype count;
    };
    std::vector<Chosen> chosen;
    QStringList all;
    for (const OwnerWords& o : owners) {
        const int t = static_cast<int>(o.target);
        if (o.words.isEmpty() || !existing[t].contains(o.owner))
            continue;
        const QStringList words = chosenWords(o.words, o.limit < 0 ? 1000 : o.limit);
        if (words.isEmpty())
            continue;
        chosen.push_back({t, o.owner, words.size()});
        all += words;
    }
    const QList<qint32> allKeys = wordKeys(all);
    QList<qint32> keys[2], linked[2];
    qsizetype at = 0;
    for (const Chosen& c : chosen) {
        // Each word once per owner, in the order of its first link, as set_Words.
        QSet<qint32> seen;
        for (qsizetype i = at; i < at + c.count; ++i) {
            const qint32 key = allKeys.at(i);
            if (!seen.contains(key)) {
                seen.insert(key);
                keys[c.table].append(key);
                linked[c.table].append(c.owner);
            }
        }
        at += c.count;
    }
    for (int t = 0; t < 2; ++t)
        if (!keys[t].isEmpty())
            linkMany(keys[t], linked[t], static_cast<Targets>(t));
}

QSet<qint32> WordIndex::existingOwners(const QList<qint32>& owners, Targets target) {
    Database& database = m_db;
    const SqlSyntax dialect = database.get_DBPredefinito();
    PreparedStatement& find =
        statement(database, Sql::manySlot(Sql::ExistingOwners, target, dialect),
                  [&] { return Sql::existingOwners(target, dialect); });
    find.bind(0, keyList(owners, dialect));
    ++m_statementCount;
    std::optional<Recordset> rs = find.query();
    if (!rs)
        throw CatalogueError(Errors::shared().get_LastError(), kRoutine);
    QSet<qint32> found;
    for (qsizetype r = 0; r < rs->RecordCount(); ++r)
        found.insert(rs->valueAt(r, Sql::key(target)).toInt());
    return found;
}

void WordIndex::linkMany(const QList<qint32>& keys, const QList<qint32>& owners, Targets target) {
    Database& database = m_db;
    const SqlSyntax dialect = database.get_DBPredefinito();
    if (dialect != SqlSyntax::SqlServer) {
        linkRows(keys, owners, target);
        return;
    }
    PreparedStatement& insert = statement(database, Sql::manySlot(Sql::LinkMany, target, dialect),
                                          [&] { return Sql::linkMany(target); });
    // A bound list stays a few hundred kilobytes at most.
    constexpr qsizetype kLinksPerStatement = 16384;
    for (qsizetype start = 0; start < keys.size(); start += kLinksPerStatement) {
        const qsizetype end = std::min(keys.size(), start + kLinksPerStatement);
        insert.bind(0, keyList(keys.mid(start, end - start), dialect));
        insert.bind(1, keyList(owners.mid(start, end - start), dialect));
        ++m_statementCount;
        const ErrorObject failure = insert.exec();
        if (failure.isError())
            throw CatalogueError(failure, kRoutine);
    }
}

void WordIndex::linkRows(const QList<qint32>& keys, const QList<qint32>& owners, Targets target) {
    // Plain (word, owner) rows, half the work of the same rows taken from
    // a JSON list (its parse, two json_extract calls and a sort on the
    // list's order per row); the foreign-key probes and the upkeep of the
    // indexes are the rest.
    std::vector<qint64> values;
    values.reserve(size_t(keys.size()) * 2);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        values.push_back(keys.at(i));
        values.push_back(owners.at(i));
    }
    const IntegerRows links{Sql::index(target),
                            {QStringLiteral("IDWord"), Sql::key(target)},
                            QStringLiteral(" ON CONFLICT DO NOTHING"),
                            kRoutine};
    ++m_statementCount;
    const ErrorObject failure = insertIntegerRows(m_db, links, values);
    if (failure.isError())
        throw CatalogueError(failure, kRoutine);
}

PreparedStatement& WordIndex::statement(Database& database, int slot,
                                        const std::function<QString()>& sql) {
    auto text = m_sqlTexts.constFind(slot);
    if (text == m_sqlTexts.cend())
        text = m_sqlTexts.insert(slot, sql()); // made once: a list of rows is long
    return m_statements.statement(database, slot, *text, kRoutine);
}

void WordIndex::followDatabase(Database& database) {
    if (!m_watch.isWatching(database)) {
        m_keys->clear();
        std::weak_ptr<QHash<QString, qint32>> keys = m_keys;
        m_watch.watch(database, [keys] {
            if (auto alive = keys.lock())
                alive->clear();
        });
    }
    if (!database.inBatch())
        m_keys->clear(); // kept only while batches follow each other
}

QList<qint32> WordIndex::wordKeys(const QStringList& words) {
    Database& database = m_db;
    followDatabase(database);
    // Words without a kept key, once for each folded form, in the order met.
    QStringList folded;
    folded.reserve(words.size());
    QStringList unknown;
    QSet<QString> seen;
    for (const QString& word : words) {
        folded.append(foldedWord(word));
        if (!m_keys->contains(folded.back()) && !seen.contains(folded.back())) {
            seen.insert(folded.back());
            unknown.append(word);
        }
    }
    QHash<QString, qint32> found; // folded word -> key, for the unknown words
    findKeys(unknown, found);
    QStringList missing;
    for (const QString& word : unknown)
        if (!found.contains(foldedWord(word)))
            missing.append(word);
    if (!missing.isEmpty()) {
        insertWords(missing);
        findKeys(missing, found);
        for (const QString& word : missing)
            if (!found.contains(foldedWord(word)))
                throw CatalogueError(Errors::shared().get_LastError(), kRoutine);
    }
    if (database.inBatch())
        m_keys->insert(found);
    QList<qint32> keys;
    keys.reserve(words.size());
    for (const QString& form : folded) {
        const auto kept = m_keys->constFind(form);
        keys.append(kept != m_keys->cend() ? *kept : found.value(form));
    }
    return keys;
}

void WordIndex::findKeys(const QStringList& words, QHash<QString, qint32>& found) {
    Database& database = m_db;
    for (qsizetype start = 0; start < words.size(); start += Sql::kMaxRows) {
        const int rows = Sql::rowsFor(words.size() - start);
        const SqlSyntax dialect = database.get_DBPredefinito();
        const Sql::Kind kind =
            dialect == SqlSyntax::SqlServer ? Sql::FindWordsPostgres : Sql::FindWords;
        PreparedStatement& find = statement(database, Sql::slot(kind, rows),
                                            [&] { return Sql::findWords(rows, dialect); });
        bindRows(find, words, start, rows);
        ++m_statementCount;
        std::optional<Recordset> rs = find.query();
        if (!rs)
            throw CatalogueError(Errors::shared().get_LastError(), kRoutine);
        for (qsizetype r = 0; r < rs->RecordCount(); ++r) {
            const qsizetype n = start + rs->valueAt(r, QStringLiteral("n")).toLongLong();
            if (n >= start && n < words.size())
                found.insert(foldedWord(words.at(n)),
                             rs->valueAt(r, QStringLiteral("IDWord")).toInt());
        }
    }
}

void WordIndex::insertWords(const QStringList& words) {
    Database& database = m_db;
    // PostgreSQL adds new words under the lock, in a transaction of their
    // own outside a batch so that the lock holds while they are added.
    std::optional<BatchScope> own;
    if (database.get_DBPredefinito() == SqlSyntax::SqlServer) {
        if (!database.inBatch())
            own.emplace(database);
        PreparedStatement& lock =
            statement(database, Sql::kLockNewWords, [] { return Sql::lockNewWords; });
        ++m_statementCount;
        if (!lock.query())
            throw CatalogueError(Errors::shared().get_LastError(), kRoutine);
    }
    for (qsizetype start = 0; start < words.size(); start += Sql::kMaxRows) {
        const int rows = Sql::rowsFor(words.size() - start);
        PreparedStatement& insert = statement(database, Sql::slot(Sql::InsertWords, rows),
                                              [&] { return Sql::insertWords(rows); });
        bindRows(insert, words, start, rows);
        ++m_statementCount;
        const ErrorObject failure = insert.exec();
        if (failure.isError())
            throw CatalogueError(failure, kRoutine);
    }
    if (own && own->isActive() && !own->commit())
        throw CatalogueError(Errors::shared().get_LastError(), kRoutine);
}

void WordIndex::linkWords(const QList<qint32>& keys, qint32 owner, Targets target) {
    Database& database = m_db;
    const Sql::Kind kind = target == Targets::File ? Sql::InsertLinks : Sql::InsertContainedLinks;
    for (qsizetype start = 0; start < keys.size(); start += Sql::kMaxRows) {
        const int rows = Sql::rowsFor(keys.size() - start);
        PreparedStatement& insert = statement(database, Sql::slot(kind, rows),
                                              [&] { return Sql::insertLinks(target, rows); });
        bindRows(insert, keys, start, rows);
        insert.bind(rows, owner);
        ++m_statementCount;
        // Reported by the database layer; it reaches the caller as well.
        const ErrorObject failure = insert.exec();
        if (failure.isError())
            throw CatalogueError(failure, kRoutine);
    }
}

} // namespace QuorvaneSDK
