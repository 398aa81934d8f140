/*
 * Reads the test's JSON itinerary into an Itinerary, taking each string field from the key of the
 * same name; a missing key gives an empty string. A file that cannot be opened gives a default
 * Itinerary, and its empty log makes the plugin refuse to start.
 */
#include "Itinerary.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace EndToEnd {

Itinerary Itinerary::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // JSON that does not parse gives an empty object, so every field is empty here too, including
    // log.
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    const auto text = [&o](const char* key) { return o.value(QLatin1String(key)).toString(); };
    Itinerary way;
    way.plan = text("plan");
    way.log = text("log");
    way.screenshot = text("screenshot");
    way.tree = text("tree");
    way.group = text("group");
    way.label = text("label");
    way.description = text("description");
    way.folder = text("folder");
    way.file = text("file");
    way.fileText = text("fileText");
    way.word = text("word");
    way.wordFile = text("wordFile");
    way.pdf = text("pdf");
    // The default of 420 s stays when the key is missing or its value is not a number.
    way.limitSeconds = o.value(QLatin1String("limitSeconds")).toInt(way.limitSeconds);
    return way;
}

} // namespace EndToEnd
