#pragma once
// The layout of a grid as it is saved between runs: the columns in their
// shown order with visibility and width, and the sorting. Written as an XML
// document with the root "Settings" and the grid's section "ReportControl".

#include <QList>
#include <QString>

namespace QuorvaneGui {

struct GridLayout {
    struct Column {
        int index = 0;   // the column's identity: its index in the column table
        QString caption; // written for readers; a mismatch on reading drops the entry
        bool visible = true;
        int width = 0; // pixels
        friend bool operator==(const Column&, const Column&) = default;
    };
    QList<Column> columns; // in the order they are shown
    int sortColumn = -1;   // -1: not sorted
    bool sortDescending = false;
    friend bool operator==(const GridLayout&, const GridLayout&) = default;
};

QByteArray writeGridLayout(const GridLayout& layout);
// Reads a document written by writeGridLayout. False when the text is not
// well-formed XML, the root is not "Settings" or there is no
// "ReportControl" section; the layout is then left as it was.
bool readGridLayout(const QByteArray& xml, GridLayout& layout);

// Writes the document to a file through a temporary file, so that a crash
// while saving never leaves half a layout. False when it cannot be written.
bool saveGridLayoutFile(const QString& path, const GridLayout& layout);
// False (layout untouched) when the file is missing or unreadable.
bool loadGridLayoutFile(const QString& path, GridLayout& layout);

} // namespace QuorvaneGui
