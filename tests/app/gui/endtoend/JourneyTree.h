#pragma once
// The folder tree the end-to-end test catalogues, written by test code:
//   readme.txt                "A trip through the hills and the sea"
//   big.bin                   30000 bytes
//   letters/report.txt        "quarterly numbers for the walking club"
//   letters/old/note.txt      "zebra crossing near the harbour" (the one "zebra")
//   photos/beach.jpg          a 64 x 48 picture (JPEG: the one kind previewed)
//   photos/pack.zip           docs/ and docs/inner.txt ("inner words of the archive")
//   music/song.mp3            MPEG frames and an ID3v1 tag Song / Band / Disc
//   empty/                    no files

#include <QString>
#include <QStringList>

namespace QuorvaneTest {

void writeJourneyTree(const QString& root);

// Every word of the tree's text files (for comparing the word index).
QStringList journeyTreeWords();

} // namespace QuorvaneTest
