#pragma once
// Where a catalogue file is stored, as far as SQLite's choices depend on it.

#include <QString>

namespace QuorvaneSDK {

enum class FileStorage {
    LocalFixed,     // a disk that stays: pages may be read through a memory map
    LocalRemovable, // a USB stick or card: it may go away while in use
    Network,        // a share, or a file system in user space: no shared memory
};

// Decided from the file system type (statfs) and the block device's place in
// sysfs. A file that does not exist yet is judged by its folder.
FileStorage fileStorageOf(const QString& path);

// The decision alone, for tests: fsType is statfs's f_type; devicePath is
// the resolved /sys/dev/block/MAJ:MIN path of the file's device (empty when
// it has none); removableFlag the content of its "removable" attribute or
// of its disk's.
FileStorage classifyFileStorage(qint64 fsType, const QString& devicePath, bool removableFlag);

// A read error of a mapped page ends the program (SIGBUS) where a read()
// error is an I/O error SQLite reports: only a fixed local disk is mapped.
inline bool memoryMapIsSafe(FileStorage s) {
    return s == FileStorage::LocalFixed;
}
// The write-ahead log needs memory shared by every process that opens the
// file, which a network file system cannot give.
inline bool writeAheadLogIsSafe(FileStorage s) {
    return s != FileStorage::Network;
}

} // namespace QuorvaneSDK
