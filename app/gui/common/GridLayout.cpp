/*
 * Converts a grid's column layout to and from a small XML document: a Settings root holding a
 * ReportControl section, with one Column element per column and a Sort element. Writing to disk
 * goes through QSaveFile, so a failed write leaves the old file in place. Reading accepts only a
 * document that parses to its end, and fills the caller's layout only when it succeeds.
 */
#include "common/GridLayout.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace QuorvaneGui {

namespace {

const QString kRoot = QStringLiteral("Settings");
const QString kSection = QStringLiteral("ReportControl");
const QString kColumn = QStringLiteral("Column");
const QString kSort = QStringLiteral("Sort");

// Files bigger than this are not layouts of ours.
constexpr qint64 kMaxLayoutBytes = 1024 * 1024;

bool readSection(QXmlStreamReader& xml, GridLayout& result) {
    // Unknown children of the section are skipped; when a section holds more than one Sort, the
    // last one wins.
    while (xml.readNextStartElement()) {
        const auto a = xml.attributes();
        if (xml.name() == kColumn) {
            GridLayout::Column c;
            bool indexOk = false;
            c.index = a.value(QLatin1String("Index")).toInt(&indexOk);
            c.caption = a.value(QLatin1String("Caption")).toString();
            // Only "0" hides a column, so a missing Visible attribute reads as shown; a bad Width
            // reads as 0.
            c.visible = a.value(QLatin1String("Visible")) != QLatin1String("0");
            c.width = a.value(QLatin1String("Width")).toInt();
            // A Column whose Index is missing or not a number is dropped.
            if (indexOk)
                result.columns << c;
        } else if (xml.name() == kSort) {
            bool ok = false;
            const int column = a.value(QLatin1String("Column")).toInt(&ok);
            // A Sort column that is not a number gives -1, and any Order other than "Descending"
            // means ascending.
            result.sortColumn = ok ? column : -1;
            result.sortDescending = a.value(QLatin1String("Order")) == QLatin1String("Descending");
        }
        // Moves past the element's end, so the loop goes on with the next sibling.
        xml.skipCurrentElement();
    }
    return !xml.hasError();
}

} // namespace

QByteArray writeGridLayout(const GridLayout& layout) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(kRoot);
    xml.writeStartElement(kSection);
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("1"));
    for (const GridLayout::Column& c : layout.columns) {
        xml.writeEmptyElement(kColumn);
        xml.writeAttribute(QStringLiteral("Index"), QString::number(c.index));
        xml.writeAttribute(QStringLiteral("Caption"), c.caption);
        xml.writeAttribute(QStringLiteral("Visible"),
                           c.visible ? QStringLiteral("1") : QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("Width"), QString::number(c.width));
    }
    xml.writeEmptyElement(kSort);
    xml.writeAttribute(QStringLiteral("Column"), QString::number(layout.sortColumn));
    xml.writeAttribute(QStringLiteral("Order"), layout.sortDescending
                                                    ? QStringLiteral("Descending")
                                                    : QStringLiteral("Ascending"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

bool readGridLayout(const QByteArray& text, GridLayout& layout) {
    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement() || xml.name() != kRoot)
        return false;
    GridLayout result;
    bool found = false;
    while (xml.readNextStartElement()) {
        // Only the first ReportControl section is read; any later one is skipped.
        if (xml.name() == kSection && !found) {
            found = readSection(xml, result);
            if (!found)
                return false;
        } else {
            xml.skipCurrentElement();
        }
    }
    // A document cut short reads as damaged, even after a complete section.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError() || !found)
        return false;
    layout = result;
    return true;
}

bool saveGridLayoutFile(const QString& path, const GridLayout& layout) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(writeGridLayout(layout));
    // commit() replaces the target only when the whole write succeeded, and returns false
    // otherwise.
    return file.commit();
}

bool loadGridLayoutFile(const QString& path, GridLayout& layout) {
    QFile file(path);
    // The size is checked before readAll, so an oversized file is refused without being loaded; a
    // 2 MiB file, for example, is rejected.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxLayoutBytes)
        return false;
    return readGridLayout(file.readAll(), layout);
}

} // namespace QuorvaneGui
