/*
 * Maintains and reads, per table, a summary that maps each piece of the names (every character and
 * every adjacent pair, ASCII letters folded) to the sorted blocks of keys whose names hold it.
 * refresh reads the stale marks, rereads the names of the marked blocks in key order and gathers
 * their pieces in PieceBlocks. It then merges them into NamePieces with an upsert and deletes
 * exactly the marks it read, all inside one BatchScope. candidates intersects the block lists of
 * the looked-up pieces, adds every still-marked block and turns the result into key ranges.
 * forEachPiece and the PieceCode encoding serve writing and lookup alike, so both see the same
 * pieces.
 */
#include "catalogue/NameBlocks.h"

#include "catalogue/CatalogueSql.h"
#include "engine/BatchScope.h"
#include "engine/Database.h"
#include "engine/RowValues.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace QuorvaneSDK {

namespace {

const QString kRoutine = QStringLiteral("QuorvaneSDK.refresh_SearchIndex");
const QString kSearchRoutine = QStringLiteral("QuorvaneSDK.search_InKeyOrder");
// Pieces per upsert and marks per deletion: statements of a few hundred KB.
constexpr std::size_t kPiecesPerStatement = 500;
constexpr qsizetype kMarksPerStatement = 5000;
// Ranges of blocks per reading of the names.
constexpr qsizetype kRangesPerStatement = 200;

// Every table name other than FilesContained is keyed by IDFile.
QString keyOf(const QString& table) {
    return table == QLatin1String("FilesContained") ? QStringLiteral("IDFileContained")
                                                    : QStringLiteral("IDFile");
}

// lower() of a "C" column folds ASCII letters only; so does ILIKE there.
char32_t folded(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

// A piece as a number: the first character in the high half, the second
// (0 for a single character: names hold no NUL) in the low one.
using PieceCode = quint64;

// Codes sort by first character, then by second, and a single character (second 0) sorts before
// every pair it starts: 'a' is 0x61 << 32, and "ab" is (0x61 << 32) | 0x62.
PieceCode codeOf(char32_t first, char32_t second) {
    return (PieceCode(first) << 32) | second;
}

QString textOf(PieceCode code) {
    // A zero low half means a single character.
    char32_t chars[2] = {char32_t(code >> 32), char32_t(code & 0xffffffffu)};
    return QString::fromUcs4(chars, chars[1] ? 2 : 1);
}

// Calls add(code) for each piece of the name (repeats included).
template <typename Add>
void forEachPiece(const QString& name, Add&& add) {
    // For "Ab" the calls give a, b, then the pair ab. A surrogate pair counts as one character,
    // and a NUL is skipped without resetting previous, so "a", NUL, "b" still yields the pair ab.
    char32_t previous = 0;
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && name[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), name[++i].unicode());
        c = folded(c);
        if (c == 0)
            continue;
        add(codeOf(c, 0));
        if (previous)
            add(codeOf(previous, c));
        previous = c;
    }
}

// The blocks of each piece, blocks added in ascending order. Pieces of
// ASCII characters (most of them) sit in a table, the others in a hash.
class PieceBlocks {
public:
    // 128 × 128 lists, indexed first × 128 + second; a single ASCII character lands at first ×
    // 128.
    PieceBlocks() : m_ascii(kAscii * kAscii) {}

    // Only the last block is compared, so each list stays ascending and distinct only if blocks
    // arrive in ascending order, as refresh reads them. A piece repeated in a name, or across one
    // block's names, is stored once.
    void add(PieceCode code, qint32 block) {
        std::vector<qint32>& blocks = blocksOf(code);
        if (blocks.empty() || blocks.back() != block)
            blocks.push_back(block);
    }
    // The pieces in ascending order of their codes, with their blocks.
    std::vector<std::pair<PieceCode, const std::vector<qint32>*>> sorted() const {
        // The pointers point into this object and hold while it lives unchanged. The hash has no
        // order, hence the sort over both sources.
        std::vector<std::pair<PieceCode, const std::vector<qint32>*>> all;
        for (std::size_t i = 0; i < m_ascii.size(); ++i)
            if (!m_ascii[i].empty())
                all.emplace_back(codeOf(char32_t(i / kAscii), char32_t(i % kAscii)), &m_ascii[i]);
        for (const auto& entry : m_other)
            all.emplace_back(entry.first, &entry.second);
        std::sort(all.begin(), all.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        return all;
    }

private:
    static constexpr PieceCode kAscii = 128;

    // A pair with any non-ASCII character goes to the hash, where operator[] creates an empty list
    // on first use.
    std::vector<qint32>& blocksOf(PieceCode code) {
        const PieceCode first = code >> 32;
        const PieceCode second = code & 0xffffffffu;
        if (first < kAscii && second < kAscii)
            return m_ascii[first * kAscii + second];
        return m_other[code];
    }

    std::vector<std::vector<qint32>> m_ascii;
    std::unordered_map<PieceCode, std::vector<qint32>> m_other;
};

struct BlockRun {
    qint64 first = 0;
    qint64 last = 0;
};

// Consecutive blocks as runs (blocks sorted, distinct).
QList<BlockRun> runsOf(const std::vector<qint32>& blocks) {
    QList<BlockRun> runs;
    for (qint32 block : blocks) {
        if (!runs.isEmpty() && runs.last().last + 1 == block)
            runs.last().last = block;
        else
            runs.append({block, block});
    }
    return runs;
}

// With kKeyBits 10, the run [3, 5] gives after 3071 and upTo 6143: one below block 3's first key,
// 3072, and block 5's last key. The shift runs in qint64; the lowest block, -2097152, gives after
// one below INT32_MIN, which the clamp pulls back.
SearchSql::KeyRange keysOf(const BlockRun& run) {
    const qint64 after = (run.first << NameBlocks::kKeyBits) - 1;
    const qint64 upTo = ((run.last + 1) << NameBlocks::kKeyBits) - 1;
    return {static_cast<qint32>(std::max<qint64>(after, INT32_MIN)),
            static_cast<qint32>(std::min<qint64>(upTo, INT32_MAX))};
}

QList<SearchSql::KeyRange> keysOf(const QList<BlockRun>& runs) {
    QList<SearchSql::KeyRange> ranges;
    for (const BlockRun& run : runs)
        ranges << keysOf(run);
    return ranges;
}

// "5,3,5" gives {3, 5}; an empty or NULL list gives none.
std::vector<qint32> blocksIn(const QString& list) {
    std::vector<qint32> blocks;
    for (QStringView b : QStringView(list).split(u',', Qt::SkipEmptyParts))
        blocks.push_back(b.toInt());
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    return blocks;
}

// Both inputs must be sorted, as blocksIn leaves them.
std::vector<qint32> intersection(const std::vector<qint32>& a, const std::vector<qint32>& b) {
    std::vector<qint32> both;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    return both;
}

} // namespace

// Builds one SELECT that ANDs one has_table_privilege call per right; COALESCE turns the NULL of a
// missing table into false. Reading needs SELECT on both tables. forRefresh adds INSERT and UPDATE
// on NamePieces and DELETE on NameBlocksStale, the statements refresh runs. A failed query also
// gives false.
bool NameBlocks::present(bool forRefresh) {
    // has_table_privilege gives NULL for a table that is not there.
    QStringList rights = {QStringLiteral("to_regclass('namepieces'), 'SELECT'"),
                          QStringLiteral("to_regclass('nameblocksstale'), 'SELECT'")};
    if (forRefresh)
        rights << QStringLiteral("to_regclass('namepieces'), 'INSERT'")
               << QStringLiteral("to_regclass('namepieces'), 'UPDATE'")
               << QStringLiteral("to_regclass('nameblocksstale'), 'DELETE'");
    for (QString& right : rights)
        right = QStringLiteral("has_table_privilege(") + right + QLatin1Char(')');
    const std::optional<Recordset> rs = m_db.get_Recordset(
        QStringLiteral("SELECT CASE WHEN COALESCE(%1, false) THEN 1 ELSE 0 END AS Found")
            .arg(rights.join(QStringLiteral(" AND "))),
        kSearchRoutine, true);
    return rs && rs->RecordCount() > 0 && rs->toLongLong(QStringLiteral("Found")) > 0;
}

QStringList NameBlocks::shortParts(const QStringList& parts) {
    QStringList found;
    for (const QString& part : parts) {
        const QString text = Database::removeNul(part);
        // Length counts code points after NULs are removed, so a surrogate pair is one character.
        const qsizetype length = text.toUcs4().size();
        if (length >= 1 && length < SearchSql::kMinIndexedLength)
            found << text;
    }
    return found;
}

std::optional<QList<SearchSql::KeyRange>> NameBlocks::candidates(const QString& table,
                                                                 const QStringList& shortParts) {
    QStringList pieces;
    QStringList quotedPieces;
    for (const QString& part : shortParts) {
        // A pair is looked up as itself (its last piece), a single
        // character as itself.
        PieceCode last = 0;
        // For "ab" the pieces come as a, b, ab, so last is the pair; for a single character it is
        // that character.
        forEachPiece(part, [&last](PieceCode code) { last = code; });
        pieces << textOf(last);
        quotedPieces << CatalogueSql::quoted(pieces.last());
    }
    // No parts gives nullopt, the same answer as too many candidates.
    if (pieces.isEmpty())
        return std::nullopt;
    // One statement, one snapshot: a refresh that commits meanwhile cannot
    // make a block neither summarised nor marked.
    const QString t = CatalogueSql::quoted(table);
    // The aggregate row with NULL Piece comes back even when there are no marks; its Blocks is
    // then NULL and parses as empty.
    const std::optional<Recordset> rs = m_db.get_Recordset(
        QStringLiteral("SELECT Piece, array_to_string(Blocks, ',') AS Blocks FROM NamePieces "
                       "WHERE TableName = %1 AND Piece IN (%2) UNION ALL SELECT NULL, "
                       "string_agg(DISTINCT Block::text, ',') FROM NameBlocksStale "
                       "WHERE TableName = %1")
            .arg(t, quotedPieces.join(QLatin1Char(','))),
        kSearchRoutine);
    if (!rs)
        return std::nullopt;
    QHash<QString, std::vector<qint32>> blocksOfPiece;
    std::vector<qint32> stale;
    for (qsizetype row = 0; row < rs->RecordCount(); ++row) {
        const QVariant piece = rs->valueAt(row, QStringLiteral("Piece"));
        std::vector<qint32> blocks =
            blocksIn(rs->valueAt(row, QStringLiteral("Blocks")).toString());
        if (piece.isNull())
            stale = std::move(blocks);
        else
            blocksOfPiece.insert(piece.toString(), std::move(blocks));
    }
    // A piece missing from NamePieces gives an empty list, so the intersection is empty. With "ab"
    // in {1, 4, 7}, "x" in {4, 9} and stale {2}, found is {4}, candidates are {2, 4}, and the
    // ranges cover blocks 2 and 4.
    std::vector<qint32> found = blocksOfPiece.value(pieces.first());
    for (qsizetype i = 1; i < pieces.size(); ++i)
        found = intersection(found, blocksOfPiece.value(pieces[i]));
    std::vector<qint32> candidates;
    // Marked blocks are added whatever their pieces, since their names changed after the summary
    // was written.
    std::set_union(found.begin(), found.end(), stale.begin(), stale.end(),
                   std::back_inserter(candidates));
    // An empty result gives an empty list, meaning no name holds the parts.
    if (candidates.size() > static_cast<std::size_t>(kMaxCandidates))
        return std::nullopt;
    return keysOf(runsOf(candidates));
}

// Sorted by code and distinct: "Abab" gives a, ab, b, ba.
QStringList NameBlocks::piecesOf(const QString& text) {
    std::vector<PieceCode> codes;
    forEachPiece(text, [&codes](PieceCode code) { codes.push_back(code); });
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    QStringList pieces;
    for (PieceCode code : codes)
        pieces << textOf(code);
    return pieces;
}

bool NameBlocks::refresh(const QString& table) {
    const QString t = CatalogueSql::quoted(table);
    BatchScope batch(m_db);
    const std::optional<Recordset> marks = m_db.get_Recordset(
        QStringLiteral("SELECT MarkID, Block FROM NameBlocksStale WHERE TableName = %1").arg(t),
        kRoutine);
    if (!marks)
        return false;
    // With no marks there is nothing to summarise, and the empty batch commits.
    if (marks->RecordCount() == 0)
        return batch.commit();
    QStringList markIds;
    std::vector<qint32> blocks;
    for (qsizetype row = 0; row < marks->RecordCount(); ++row) {
        markIds << QString::number(marks->valueAt(row, QStringLiteral("MarkID")).toLongLong());
        blocks.push_back(marks->valueAt(row, QStringLiteral("Block")).toInt());
    }
    // Marks may repeat a block; every mark id is kept for deletion, and each block once for
    // reading.
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());

    // The names in key order, so that each piece gets its blocks in order.
    const QString key = keyOf(table);
    PieceBlocks pieceBlocks;
    const QList<BlockRun> runs = runsOf(blocks);
    // Runs are ascending and each SELECT orders by key, so across groups every block reaches
    // PieceBlocks after the ones before it, which add needs.
    for (qsizetype from = 0; from < runs.size(); from += kRangesPerStatement) {
        const QString sql =
            QStringLiteral("SELECT %1, FileName FROM %2 WHERE %3 ORDER BY %1")
                .arg(key, table,
                     SearchSql::withinAny(key, keysOf(runs.mid(from, kRangesPerStatement))));
        const bool read = m_db.readRows(sql, kRoutine, [&pieceBlocks](const RowValues& row) {
            const auto block = static_cast<qint32>(row.integer(0) >> kKeyBits);
            forEachPiece(row.text(1),
                         [&pieceBlocks, block](PieceCode code) { pieceBlocks.add(code, block); });
        });
        if (!read)
            return false;
    }

    // In the order of the pieces, so that two refreshes lock rows alike.
    const auto sorted = pieceBlocks.sorted();
    for (std::size_t from = 0; from < sorted.size(); from += kPiecesPerStatement) {
        QStringList values;
        const std::size_t to = std::min(sorted.size(), from + kPiecesPerStatement);
        for (std::size_t i = from; i < to; ++i) {
            QStringList list;
            for (qint32 block : *sorted[i].second)
                list << QString::number(block);
            // Each row is a literal tuple whose Blocks is an array literal such as '{3,4,5}'.
            values << QStringLiteral("(%1, %2, '{%3}')")
                          .arg(t, CatalogueSql::quoted(textOf(sorted[i].first)), list.join(u','));
        }
        // The merge only adds blocks, so a block whose names lost a piece stays listed for it, and
        // candidates stays a superset of the blocks that hold it.
        const QString sql =
            QStringLiteral("INSERT INTO NamePieces (TableName, Piece, Blocks) VALUES %1 "
                           "ON CONFLICT (TableName, Piece) DO UPDATE SET Blocks = ARRAY("
                           "SELECT DISTINCT b FROM unnest(NamePieces.Blocks || EXCLUDED.Blocks) "
                           "AS u(b) ORDER BY b)")
                .arg(values.join(u','));
        if (m_db.execute_Sql(sql, kRoutine, true, 0).isError())
            return false;
    }
    // Only the marks read above: a mark written since stays for the next time.
    for (qsizetype from = 0; from < markIds.size(); from += kMarksPerStatement) {
        const QString sql = QStringLiteral("DELETE FROM NameBlocksStale WHERE MarkID IN (%1)")
                                .arg(markIds.mid(from, kMarksPerStatement).join(u','));
        if (m_db.execute_Sql(sql, kRoutine, true, 0).isError())
            return false;
    }
    return batch.commit();
}

} // namespace QuorvaneSDK
