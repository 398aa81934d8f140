#pragma once
// A JSON array written to stdout element by element, as QJsonDocument's
// indented form would print it, so that a listing of many rows never holds
// the whole document (nor a QJsonArray of every row) in memory.
//
//     JsonArrayStream out;
//     for (...) out.append(object);
//     out.finish();

#include <QByteArray>
#include <QJsonObject>

namespace QuorvaneCli {

class JsonArrayStream {
public:
    // prefix: what comes before the array ("" for a document that is the
    // array; "{\n    \"Files\": " for an array inside an object); level:
    // the array's depth of indentation; suffix: what follows its "]".
    explicit JsonArrayStream(const QByteArray& prefix = QByteArray(), int level = 0,
                             const QByteArray& suffix = QByteArrayLiteral("\n"));
    ~JsonArrayStream();
    JsonArrayStream(const JsonArrayStream&) = delete;
    JsonArrayStream& operator=(const JsonArrayStream&) = delete;

    void append(const QJsonObject& element);
    // Closes the array and writes out what is held (done by the destructor
    // otherwise).
    void finish();

private:
    void flush();

    QByteArray m_pending;
    QByteArray m_indent;
    QByteArray m_suffix;
    qsizetype m_count = 0;
    bool m_finished = false;
};

} // namespace QuorvaneCli
