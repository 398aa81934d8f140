#pragma once
// What the journey works on, written by the test as a JSON file whose path
// follows the plugin's key in QT_QPA_GENERIC_PLUGINS ("key:/path/file.json").

#include <QString>

namespace EndToEnd {

class Journey;

struct Itinerary {
    QString plan;        // "visit": the shortest journey; else the whole one
    QString log;         // the steps passed, one line each
    QString screenshot;  // the screen on failure
    QString tree;        // the folder catalogued, below the user's home
    QString group;       // the new medium's group,
    QString label;       // label
    QString description; // and description
    QString folder;      // a folder of the tree to browse to
    QString file;        // a file of that folder whose properties are opened
    QString fileText;    // a text of that file's preview
    QString word;        // a word contained in one file only,
    QString wordFile;    // that file's name
    QString pdf;         // where the medium is printed to
    int limitSeconds = 420;

    // Empty `log` when the file cannot be read.
    static Itinerary read(const QString& path);
};

// The steps from the start to the closing question on an empty catalogue.
void planDesktopJourney(Journey& journey, const Itinerary& way);
// The first window shown, then closed: the program leaves normally.
void planVisit(Journey& journey);

} // namespace EndToEnd
