#pragma once
// Kinds of file the statistics count by: a few groups a person thinks in,
// taken from the extension alone (a catalogue is read with its media
// unplugged, so the content rules of the text extractor cannot run).

#include <QList>
#include <QString>

namespace QuorvaneSDK {

enum class FileKind { Images, Audio, Video, Documents, Archives, Programs, Other };

// Every kind, in the order the statistics show them.
const QList<FileKind>& allFileKinds();

// "images", "audio", ... (the key of the JSON output and of the icons).
QString fileKindKey(FileKind kind);
// "Images", "Audio", ... (what a window shows).
QString fileKindTitle(FileKind kind);

// The kind of an extension, with or without its dot, in any letter case:
// our own list of the types the catalogue's rules know (executables, the
// archive formats it lists, MP3 and WAV, AVI, Word, HTML, PDF, GIF, BMP,
// TIFF, JPEG...), then the freedesktop MIME type of the extension. Thread
// safe; answers are kept per extension.
FileKind fileKindOfExtension(const QString& extension);

} // namespace QuorvaneSDK
