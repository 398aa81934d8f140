#pragma once
// Small folder trees for the scan and search tests, written by test code:
//   root/alpha.txt        "alpha zebra words", modified 2001-02-03 10:00:00
//   root/pack.zip         entries docs/ and docs/note.txt ("inner words")
//   root/song.mp3         MPEG frames and an ID3v1 tag Song / Band / Disc
//   root/big.bin          30000 bytes
//   root/sub/report.txt   "quarterly numbers"
//   root/sub/deeper/c.dat 3 bytes
// (6 files in 3 folders).

#include <QString>

namespace QuorvaneTest {

void writeScanTree(const QString& root);
// Writes `data` to `path`, making its folder.
void writeTreeFile(const QString& path, const QByteArray& data);
// Sets the modification (and access) time of `path`.
bool setModified(const QString& path, int year, int month, int day, int hour = 0);

} // namespace QuorvaneTest
