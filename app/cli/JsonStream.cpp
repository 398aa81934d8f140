/*
 * Writes a JSON array to stdout in pieces. The constructor queues the prefix and "["; each append
 * adds one element re-indented to the array's level, and the buffer is written once it reaches 64
 * KiB. finish adds "]" and the suffix and writes the rest, only once, and the destructor calls it
 * too.
 */
#include "JsonStream.h"

#include <QJsonDocument>

#include <cstdio>

namespace QuorvaneCli {

namespace {

// Bytes held before they are written out.
constexpr qsizetype kChunk = 64 * 1024;

} // namespace

JsonArrayStream::JsonArrayStream(const QByteArray& prefix, int level, const QByteArray& suffix)
    : m_pending(prefix + "["), m_indent(4 * level, ' '), m_suffix(suffix) {
}

JsonArrayStream::~JsonArrayStream() {
    finish();
}

void JsonArrayStream::append(const QJsonObject& element) {
    // The first element is preceded by "\n" alone, every later one by ",\n".
    m_pending += m_count++ > 0 ? ",\n" : "\n";
    // The element as a document of its own, each line moved one level in.
    const QByteArray text = QJsonDocument(element).toJson(QJsonDocument::Indented);
    const QByteArray inner = m_indent + "    ";
    qsizetype from = 0;
    // Each line is re-indented one level deeper than the array; empty lines are dropped, and the
    // element's closing newline is not copied.
    while (from < text.size()) {
        qsizetype end = text.indexOf('\n', from);
        if (end < 0)
            end = text.size();
        if (end > from)
            m_pending += inner + text.mid(from, end - from);
        if (end + 1 < text.size())
            m_pending += '\n';
        from = end + 1;
    }
    if (m_pending.size() >= kChunk)
        flush();
}

void JsonArrayStream::finish() {
    if (m_finished)
        return;
    m_finished = true;
    m_pending += "\n" + m_indent + "]" + m_suffix;
    flush();
}

void JsonArrayStream::flush() {
    std::fwrite(m_pending.constData(), 1, static_cast<size_t>(m_pending.size()), stdout);
    std::fflush(stdout);
    m_pending.clear();
}

} // namespace QuorvaneCli
