// Feeds arbitrary bytes as an INI file to the reader and writer that keep
// Database.ini, Quorvane.ini and Registry.ini: a value written must read
// back as written, and saving then loading must keep the document's text.

#include "FuzzWorkFolder.h"
#include "foundation/IniDocument.h"
#include "foundation/NX_Ini.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

using QuorvaneSDK::IniDocument;

namespace {

// At most n UTF-16 units without splitting a surrogate pair: the settings
// API is given whole characters by its callers.
QString head(const QString& s, qsizetype n) {
    QString out = s.left(n);
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    return out;
}

// A section, key and value picked from the input's own first line, so that
// the names met in the file are the ones written to.
void pickNames(const QString& text, QString* section, QString* key, QString* value) {
    const QString first = text.section(u'\n', 0, 0);
    *section = head(first.section(u'=', 0, 0), 12);
    *key = head(first.section(u'=', 1, 1), 12);
    *value = head(first.section(u'=', 2), 40);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QuorvaneFuzz::WorkFolder work;
    if (!work.writeInput(bytes))
        return 0;
    IniDocument doc;
    if (!doc.load(work.inputPath()))
        return 0;
    QString section, key, value;
    pickNames(doc.text(), &section, &key, &value);
    (void)doc.value(section, key);
    (void)doc.hasSection(section);
    (void)QuorvaneSDK::NX_Ini().ReadValue(work.inputPath(), section, key);

    if (doc.setValue(section, key, value) && doc.value(section, key) != value.trimmed() &&
        doc.value(section, key) != value)
        __builtin_trap();
    const QString before = doc.text();
    const QString saved = work.outputFolder() + QStringLiteral("/saved.ini");
    if (!doc.save(saved, true))
        return 0;
    IniDocument again;
    if (!again.load(saved) || again.text() != before)
        __builtin_trap();
    doc.removeKey(section, key);
    work.checkNothingEscaped();
    return 0;
}
