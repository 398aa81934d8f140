#pragma once
// Access to the table of contents of the disc in a CD drive, behind a small
// interface: the Linux CD-ROM ioctls for real drives, fixed tables in tests.

#include <QString>
#include <memory>

namespace QuorvaneSDK {

// A position or length on the disc: minutes, seconds, frames (75 a second).
struct Msf {
    int Minute = 0;
    int Second = 0;
    int Frame = 0;
    int offset() const { return Minute * 4500 + Second * 75 + Frame; }
    static Msf fromOffset(int frames) { return {frames / 4500, (frames / 75) % 60, frames % 75}; }
};

// The table of contents of the disc in a drive. Every query returns 0 on
// success or an error code.
class CdTableOfContents {
public:
    virtual ~CdTableOfContents() = default;
    virtual int NumberOfTracks(int& count) = 0;
    // Start of track n (1-based).
    virtual int TrackPosition(int track, Msf& start) = 0;
    // Length of track n, as the drive reports it: for the last track the
    // lead-out minus its start minus one frame.
    virtual int TrackLength(int track, Msf& length) = 0;
    // False for a disc of data tracks only, which has no CDDB identity.
    virtual bool HasAudioTrack() { return true; }
};

// Finds the drive of a path and opens its table of contents.
class CdDriveAccess {
public:
    virtual ~CdDriveAccess() = default;
    // True when `drive` (a device or a path on a mounted volume) is an optical drive.
    virtual bool IsOpticalDrive(const QString& drive) = 0;
    // The disc's table of contents, or null with `errorCode` set.
    virtual std::unique_ptr<CdTableOfContents> Open(const QString& drive, int& errorCode) = 0;
};

// The Linux drives: a block device path (/dev/sr0, /dev/cdrom) or a path
// on a mounted volume; SCSI CD-ROM devices count as optical.
class LinuxCdDriveAccess : public CdDriveAccess {
public:
    bool IsOpticalDrive(const QString& drive) override;
    std::unique_ptr<CdTableOfContents> Open(const QString& drive, int& errorCode) override;
    // The block device that holds `path`: the path itself when it is one,
    // else the source of its mount; "" when there is none.
    static QString deviceOf(const QString& path);
};

} // namespace QuorvaneSDK
