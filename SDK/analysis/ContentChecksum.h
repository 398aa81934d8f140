#pragma once
// The checksum of a file's content: XXH3-128, written as the 32 lower-case
// hexadecimal digits of its canonical (big-endian) form, as `xxhsum -H2`
// prints it. Files are read in large sequential blocks with read-ahead
// advice, so that a disk is read at its own speed; a stop asked while a
// file is read ends the read (the file then has no checksum).

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace QuorvaneSDK {

struct ChecksumResult {
    enum class Status { Done, Stopped, Failed };
    Status status = Status::Failed;
    QString checksum; // Done: 32 hex digits
    qint64 bytes = 0; // bytes read
    QString error;    // Failed: why ("No such file or directory")
    bool done() const { return status == Status::Done; }
};

class ContentChecksum {
public:
    // Bytes read at a time.
    static constexpr qint64 kBlockSize = 4 * 1024 * 1024;

    ContentChecksum();
    ~ContentChecksum();
    ContentChecksum(const ContentChecksum&) = delete;
    ContentChecksum& operator=(const ContentChecksum&) = delete;

    // The checksum of bytes held in memory.
    static QString ofBytes(const QByteArray& bytes);

    // Reads the file at `path` (links followed) to its end. `stop` is
    // looked at between blocks; `progress` gets the bytes of each block.
    ChecksumResult ofFile(const QString& path, const std::atomic<bool>* stop = nullptr,
                          const std::function<void(qint64)>& progress = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace QuorvaneSDK
