/*
 * Chooses which upgrade scripts run and cuts a script's text into statements.
 * collectUpgradeScripts sorts the names and maps each one through upgradeScriptSlot to a slot,
 * where a later name in sort order replaces an earlier one; toRun then reads slots 0..999 in
 * order. splitScriptStatements tokenizes the text with scriptTokens, which skips comments and
 * blanks and folds quoted texts and dollar bodies into single tokens. It ends a piece at each
 * separator line, and at each ";" that stands outside a BEGIN/CASE ... END body.
 * isTransactionStatement and statementRefusal judge a piece by its leading words.
 */
#include "engine/UpgradeScripts.h"

#include <QDir>

#include <algorithm>

namespace QuorvaneSDK {
namespace {

bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_';
}

// A word may go on with digits and "$" but must start with a letter or "_", so "$1" and "$$" never
// begin a word.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// What cutting a script looks at: words, ";", lines that separate on their
// own, and anything else that is code. Quoted texts and bodies are one
// Other token; comments and blanks give none.
struct Token {
    enum Kind { Word, Semicolon, SeparatorLine, Other };
    Kind kind;
    qsizetype begin;
    qsizetype end;
};

// One past the line starting at i when it holds only ";;" or only "GO";
// -1 otherwise.
qsizetype separatorLineEnd(const QString& s, qsizetype i) {
    qsizetype eol = s.indexOf(u'\n', i);
    if (eol < 0)
        eol = s.size();
    const QStringView line = QStringView(s).mid(i, eol - i).trimmed();
    // Trimming allows blanks around the marker and GO matches in any case, so "  go " is a
    // separator line. The returned end stops before the newline.
    if (line == QLatin1String(";;") || line.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0)
        return eol;
    return -1;
}

// One past the quoted text or name opening at i. A doubled quote stands for
// itself; with backslash escapes (E'...') a backslash hides the next
// character. An unclosed quote runs to the end.
qsizetype quoteEnd(const QString& s, qsizetype i, bool backslashEscapes) {
    const QChar quote = s.at(i);
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    while (j < n) {
        const QChar c = s.at(j);
        // A backslash skips the character after it, even a quote; j may then pass n, and the loop
        // test stops it.
        if (backslashEscapes && c == u'\\') {
            j += 2;
        } else if (c == quote) {
            // Two quotes in a row stay inside the text: 'it''s' ends only at its last quote.
            if (j + 1 < n && s.at(j + 1) == quote)
                j += 2;
            else
                return j + 1;
        } else {
            ++j;
        }
    }
    return n;
}

// One past the /* */ comment opening at i (PostgreSQL nests them, SQLite
// does not).
qsizetype blockCommentEnd(const QString& s, qsizetype i, bool nested) {
    const qsizetype n = s.size();
    int depth = 1;
    qsizetype j = i + 2;
    while (j < n) {
        if (nested && s.at(j) == u'/' && j + 1 < n && s.at(j + 1) == u'*') {
            ++depth;
            j += 2;
        } else if (s.at(j) == u'*' && j + 1 < n && s.at(j + 1) == u'/') {
            j += 2;
            if (--depth == 0)
                return j;
        } else {
            ++j;
        }
    }
    return n;
}

// Length of the dollar-quote tag ("$$", "$body$") at i, or 0 when none
// starts there (a "$1" parameter, say).
qsizetype dollarTagLength(const QString& s, qsizetype i) {
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    // "$$" gives 2 and "$body$" gives 6. For "$1" the digit cannot start a tag and no "$" follows,
    // so the result is 0.
    if (j < n && isWordStart(s.at(j))) {
        while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == u'_'))
            ++j;
    }
    return j < n && s.at(j) == u'$' ? j - i + 1 : 0;
}

QList<Token> scriptTokens(const QString& s, bool nestedComments) {
    QList<Token> tokens;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        // Separator lines are looked for only where a line starts: at 0 or right after a newline.
        if (i == 0 || s.at(i - 1) == u'\n') {
            const qsizetype end = separatorLineEnd(s, i);
            if (end >= 0) {
                tokens.append({Token::SeparatorLine, i, end});
                i = end;
                continue;
            }
        }
        const QChar c = s.at(i);
        const QChar next = i + 1 < n ? s.at(i + 1) : QChar();
        qsizetype end = i + 1;
        Token::Kind kind = Token::Other;
        if (c == u'-' && next == u'-') {
            end = s.indexOf(u'\n', i); // the line end stays: a separator line may follow
            i = end < 0 ? n : end;
            continue;
        }
        if (c == u'/' && next == u'*') {
            i = blockCommentEnd(s, i, nestedComments);
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            end = quoteEnd(s, i, false);
        } else if (c == u'$' && dollarTagLength(s, i) > 0) {
            const qsizetype tag = dollarTagLength(s, i);
            // The body runs to the next occurrence of the same tag, or to the end of the text when
            // there is none.
            const qsizetype close = s.indexOf(QStringView(s).mid(i, tag), i + tag);
            end = close < 0 ? n : close + tag;
        } else if (isWordStart(c)) {
            end = i + 1;
            while (end < n && isWordChar(s.at(end)))
                ++end;
            // A lone E or e right before a quote opens an escaped text, so E'a\'b' is one Other
            // token rather than a word.
            if (end - i == 1 && (c == u'E' || c == u'e') && end < n && s.at(end) == u'\'')
                end = quoteEnd(s, end, true); // E'...' keeps backslash escapes
            else
                kind = Token::Word;
        } else if (c == u';') {
            kind = Token::Semicolon;
        }
        // Any other character, "(" or "," say, becomes a one-character Other token.
        tokens.append({kind, i, end});
        i = end;
    }
    return tokens;
}

QString upperWord(const QString& s, const Token& t) {
    return s.mid(t.begin, t.end - t.begin).toUpper();
}

// The first words of a piece, upper-cased (code only).
QStringList leadingWords(const QString& piece, int count) {
    QStringList words;
    for (const Token& t : scriptTokens(piece, true)) {
        // Stops at the first token that is not a word: "CREATE TABLE t(x)" with count 3 gives
        // CREATE, TABLE, T.
        if (t.kind != Token::Word || words.size() == count)
            break;
        words << upperWord(piece, t);
    }
    return words;
}

// Whether a statement starting with these words has a BEGIN ... END body in
// which ";" does not end it (SQLite triggers, PostgreSQL BEGIN ATOMIC).
bool hasBlockBody(const QStringList& firstWords) {
    if (firstWords.isEmpty() || firstWords.first() != QLatin1String("CREATE"))
        return false;
    // The kind may come at any later word, so CREATE OR REPLACE FUNCTION and CREATE TEMP TRIGGER
    // both count.
    for (qsizetype i = 1; i < firstWords.size(); ++i) {
        const QString& w = firstWords.at(i);
        if (w == QLatin1String("TRIGGER") || w == QLatin1String("FUNCTION") ||
            w == QLatin1String("PROCEDURE"))
            return true;
    }
    return false;
}

} // namespace

QStringList UpgradeScriptSet::toRun() const {
    QStringList names;
    for (int slot = 0; slot < LastSlot; ++slot) {
        // A blank name counts as empty, but a name that is kept comes back untrimmed.
        if (!slotNames.at(slot).trimmed().isEmpty())
            names << slotNames.at(slot);
    }
    return names;
}

int upgradeScriptSlot(const QString& name) {
    // The ".sql" test ignores case while the removals below are exact-case, so "Upgrade05.SQL"
    // keeps its letters, has no leading digit and takes slot 0.
    if (!name.trimmed().toLower().contains(QLatin1String(".sql")))
        return -1;
    const QString lower = name.toLower();
    if (lower == QLatin1String("upgrade02.sql") || lower == QLatin1String("upgrade03.sql"))
        return -1;
    QString rest = name;
    // remove drops every occurrence, not only a prefix: "upgrade12.sql" becomes "12" and takes
    // slot 12.
    rest.remove(QStringLiteral("upgrade"), Qt::CaseSensitive);
    rest.remove(QStringLiteral(".sql"), Qt::CaseSensitive);
    qint64 number = 0;
    for (const QChar c : rest) {
        if (c < u'0' || c > u'9')
            break;
        number = number * 10 + (c.unicode() - u'0');
        // Checked digit by digit, so a long digit run cannot overflow: "upgrade99999.sql" returns
        // 1001 once the number reaches 9999.
        if (number > UpgradeScriptSet::LastSlot)
            return UpgradeScriptSet::LastSlot + 1;
    }
    return int(number);
}

UpgradeScriptSet collectUpgradeScripts(QStringList names) {
    // Because later names overwrite earlier ones, of "upgrade01.sql" and "upgrade1.sql" (both slot
    // 1) the one that sorts last, "upgrade1.sql", is kept.
    std::sort(names.begin(), names.end());
    UpgradeScriptSet set;
    for (const QString& name : names) {
        const int slot = upgradeScriptSlot(name);
        if (slot < 0)
            continue;
        if (slot > UpgradeScriptSet::LastSlot)
            set.outOfRange << name;
        else
            set.slotNames[slot] = name;
    }
    return set;
}

UpgradeScriptSet collectUpgradeScriptsInFolder(const QString& folder) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return {};
    // NoSort is enough here because collectUpgradeScripts sorts the names itself.
    return collectUpgradeScripts(dir.entryList(QDir::Files, QDir::NoSort));
}

QStringList splitScriptStatements(QString script, SqlSyntax dialect) {
    // A leading byte-order mark is dropped, and CRLF or a lone CR becomes LF, so separator lines
    // and "--" comments see "\n" as the only line end.
    if (script.startsWith(QChar(0xFEFF)))
        script.remove(0, 1);
    script.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    script.replace(u'\r', u'\n');

    QStringList pieces;
    qsizetype start = 0;
    bool hasCode = false;
    int depth = 0; // BEGIN/CASE ... END nesting inside a body
    QStringList firstWords;
    // Keeps the text from start to end only when a code token was seen, so pieces that hold only
    // comments vanish; a kept piece still contains its inner comments. Body tracking is reset for
    // the next piece.
    const auto endPiece = [&](qsizetype end, qsizetype next) {
        if (hasCode)
            pieces << script.mid(start, end - start).trimmed();
        start = next;
        hasCode = false;
        depth = 0;
        firstWords.clear();
    };
    for (const Token& t : scriptTokens(script, dialect == SqlSyntax::SqlServer)) {
        switch (t.kind) {
        case Token::SeparatorLine:
            endPiece(t.begin, t.end);
            break;
        case Token::Semicolon:
            if (depth == 0)
                endPiece(t.begin, t.end);
            break;
        case Token::Word: {
            hasCode = true;
            const QString word = upperWord(script, t);
            // Only the first six words are kept, enough to find TRIGGER, FUNCTION or PROCEDURE
            // after CREATE and its modifiers.
            if (firstWords.size() < 6)
                firstWords << word;
            if (!hasBlockBody(firstWords))
                break;
            // Inside a body, BEGIN and CASE open a level and END closes one. For CREATE TRIGGER
            // ... BEGIN UPDATE ...; END; the inner ";" sits at depth 1 and is kept, while END
            // brings the depth back to 0 so the final ";" ends the piece.
            if (word == QLatin1String("BEGIN") || word == QLatin1String("CASE"))
                ++depth;
            else if (word == QLatin1String("END") && depth > 0)
                --depth;
            break;
        }
        case Token::Other:
            hasCode = true;
            break;
        }
    }
    // Whatever follows the last cut becomes the final piece, so a last statement without ";" is
    // kept.
    endPiece(script.size(), script.size());
    return pieces;
}

bool isTransactionStatement(const QString& piece) {
    const QStringList words = leadingWords(piece, 2);
    if (words.isEmpty())
        return false;
    const QString& first = words.first();
    const QString second = words.value(1);
    if (first == QLatin1String("BEGIN") || first == QLatin1String("END"))
        return true; // at the head of a piece these are never a body
    if (first == QLatin1String("START"))
        return second == QLatin1String("TRANSACTION");
    // COMMIT PREPARED is a two-phase commit and is left in; any other COMMIT, including a bare
    // one, is dropped.
    if (first == QLatin1String("COMMIT"))
        return second != QLatin1String("PREPARED");
    return false;
}

QString statementRefusal(const QString& piece) {
    const QStringList words = leadingWords(piece, 1);
    const QString first = words.value(0);
    // Only the first word is checked, so ROLLBACK TO and RELEASE SAVEPOINT are refused as well.
    if (first == QLatin1String("ROLLBACK") || first == QLatin1String("SAVEPOINT") ||
        first == QLatin1String("RELEASE"))
        return QStringLiteral("a script runs in one transaction of its own and cannot hold %1")
            .arg(first);
    return {};
}

} // namespace QuorvaneSDK
