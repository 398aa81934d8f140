#include "engine/PgCopyRows.h"

#include "engine/PgCopy.h"
#include "engine/Recordset.h"
#include "engine/RowValues.h"
#include "engine/StoredDate.h"

#include <QDateTime>
#include <charconv>
#include <cstring>
#include <vector>

namespace QuorvaneSDK {
namespace {

struct Field {
    const char* data = nullptr;
    qsizetype size = 0;
    bool null = true;
    QByteArrayView view() const { return QByteArrayView(data, size); }
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// COPY's text form of a value back to its bytes: the server escapes the
// backslash, tab, newline, carriage return and the other control
// characters; octal and hexadecimal forms are read too.
void unescape(const char* from, const char* end, QByteArray& out) {
    out.resize(0);
    while (from < end) {
        const char c = *from++;
        if (c != '\\' || from == end) {
            out.append(c);
            continue;
        }
        const char e = *from++;
        switch (e) {
        case 'b':
            out.append('\b');
            break;
        case 'f':
            out.append('\f');
            break;
        case 'n':
            out.append('\n');
            break;
        case 'r':
            out.append('\r');
            break;
        case 't':
            out.append('\t');
            break;
        case 'v':
            out.append('\v');
            break;
        case 'x': {
            int v = 0, digits = 0;
            for (int d; digits < 2 && from < end && (d = hexDigit(*from)) >= 0; ++digits, ++from)
                v = v * 16 + d;
            if (digits == 0)
                out.append('x');
            else
                out.append(char(v));
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                int v = e - '0';
                for (int digits = 1; digits < 3 && from < end && *from >= '0' && *from <= '7';
                     ++digits)
                    v = v * 8 + (*from++ - '0');
                out.append(char(v));
            } else {
                out.append(e);
            }
        }
    }
}

// One line of COPY's text output: fields split at tabs (a tab inside a
// value is escaped), "\N" for NULL, others viewed in place unless they
// hold an escape.
class CopyTextRow : public RowValues {
public:
    void parse(const char* line, qsizetype size) {
        if (size > 0 && line[size - 1] == '\n')
            --size;
        const char* const end = line + size;
        qsizetype column = 0;
        for (const char* start = line;; ++column) {
            const auto* tab =
                static_cast<const char*>(std::memchr(start, '\t', size_t(end - start)));
            const char* stop = tab ? tab : end;
            const bool escaped = std::memchr(start, '\\', size_t(stop - start)) != nullptr;
            set(column, start, stop, escaped);
            if (stop == end)
                break;
            start = stop + 1;
        }
        m_count = column + 1;
    }

    bool isNull(int column) const override { return field(column).null; }
    QString text(int column) const override {
        const Field& f = field(column);
        return f.null ? QString() : QString::fromUtf8(f.data, f.size);
    }
    QByteArrayView utf8(int column) const override { return field(column).view(); }
    // As the driver's values convert: a real rounds to the nearest integer,
    // a Boolean is 1 or 0, other text counts only when it is a number.
    qint64 integer(int column) const override {
        const Field& f = field(column);
        if (f.null)
            return 0;
        qint64 value = 0;
        const auto [at, error] = std::from_chars(f.data, f.data + f.size, value);
        if (error == std::errc() && at == f.data + f.size)
            return value;
        if (f.view() == "t" || f.view() == "f")
            return f.view() == "t" ? 1 : 0;
        return QVariant(number(column)).toLongLong();
    }
    double number(int column) const override {
        const Field& f = field(column);
        if (f.null)
            return 0;
        double value = 0;
        const auto [at, error] = std::from_chars(f.data, f.data + f.size, value);
        if (error == std::errc() && at == f.data + f.size)
            return value;
        return QVariant(text(column)).toDouble();
    }
    // Timestamps come in the ISO form the driver's session asks for;
    // fractions of a second and dates alone through the general reading.
    Date date(int column) const override {
        const Field& f = field(column);
        if (f.null)
            return Date();
        if (const std::optional<Date> stored =
                storedDate(int(f.size), [&f](int i) { return int(uchar(f.data[i])); }))
            return *stored;
        QString value = text(column);
        if (value.size() > 19 && value.at(10) == QLatin1Char(' '))
            value[10] = QLatin1Char('T');
        return variantToDate(QVariant(value));
    }

private:
    const Field& field(int column) const {
        static const Field none;
        return column >= 0 && column < m_count ? m_fields[size_t(column)] : none;
    }
    void set(qsizetype column, const char* start, const char* stop, bool escaped) {
        if (qsizetype(m_fields.size()) <= column) {
            m_fields.resize(size_t(column) + 1);
            m_unescaped.resize(size_t(column) + 1);
        }
        Field& f = m_fields[size_t(column)];
        f.null = stop - start == 2 && start[0] == '\\' && start[1] == 'N';
        if (f.null || !escaped) {
            f.data = start;
            f.size = f.null ? 0 : stop - start;
            return;
        }
        QByteArray& bytes = m_unescaped[size_t(column)];
        unescape(start, stop, bytes);
        f.data = bytes.constData();
        f.size = bytes.size();
    }

    std::vector<Field> m_fields;
    std::vector<QByteArray> m_unescaped; // by column, for values that held escapes
    qsizetype m_count = 0;
};

QSqlError readError(const PGresult* result, PGconn* conn) {
    const QSqlError e = pgError(result, conn);
    return QSqlError(QStringLiteral("Unable to read the rows"), e.databaseText(), e.type(),
                     e.nativeErrorCode());
}

// Whatever way the read ends (a failure, or the caller's code throwing),
// the rest of the COPY and its results are read so that the connection
// takes the next statement.
class CopyOut {
public:
    explicit CopyOut(PGconn* conn) : m_conn(conn) {}
    ~CopyOut() {
        if (!m_done)
            finish();
    }
    CopyOut(const CopyOut&) = delete;
    CopyOut& operator=(const CopyOut&) = delete;

    // The next line, or false at the end of the rows (or on a failure,
    // which finish() tells).
    bool next(CopyTextRow& row) {
        PQfreemem(m_line);
        m_line = nullptr;
        const int size = PQgetCopyData(m_conn, &m_line, 0);
        if (size < 0)
            return false;
        row.parse(m_line, size);
        return true;
    }
    // The COPY's outcome; the connection is idle afterwards.
    bool finish(QSqlError* failure = nullptr) {
        m_done = true;
        PQfreemem(m_line);
        m_line = nullptr;
        char* rest = nullptr;
        while (PQgetCopyData(m_conn, &rest, 0) >= 0)
            PQfreemem(std::exchange(rest, nullptr));
        PGresult* result = PQgetResult(m_conn);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        if (!ok && failure)
            *failure = readError(result, m_conn);
        PQclear(result);
        while (PGresult* more = PQgetResult(m_conn))
            PQclear(more);
        return ok;
    }

private:
    PGconn* m_conn;
    char* m_line = nullptr;
    bool m_done = false;
};

QByteArray copyStatement(const QString& select) {
    QString query = select.trimmed();
    while (query.endsWith(QLatin1Char(';')))
        query = query.chopped(1).trimmed();
    return "COPY (" + query.toUtf8() + ") TO STDOUT";
}

} // namespace

bool pgCopyRows(PGconn* conn, const QString& select,
                const std::function<void(const RowValues&)>& each, QSqlError& failure) {
    PGresult* started = PQexec(conn, copyStatement(select).constData());
    if (PQresultStatus(started) != PGRES_COPY_OUT) {
        failure = readError(started, conn);
        PQclear(started);
        return false;
    }
    PQclear(started);
    CopyOut copy(conn);
    CopyTextRow row;
    while (copy.next(row))
        each(row);
    return copy.finish(&failure);
}

} // namespace QuorvaneSDK
