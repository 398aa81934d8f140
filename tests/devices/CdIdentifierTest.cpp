// The audio-CD identifier over tables of contents fed by the test.

#include "devices/CdIdentifier.h"

#include <QList>
#include <gtest/gtest.h>

using namespace QuorvaneSDK;

namespace {

// Table of contents served from the test's fields; each fail field, when non-zero, is returned as
// the error code of its call, so a test can tell which read failed.
class FakeToc : public CdTableOfContents {
public:
    QList<Msf> starts;
    Msf leadOut;
    bool audio = true;
    int failCount = 0, failPosition = 0, failLength = 0;

    // The count is written even when the call reports failure.
    int NumberOfTracks(int& count) override {
        count = int(starts.size());
        return failCount;
    }
    // Tracks are numbered from 1; a track past the end of starts gets a default-constructed Msf
    // from QList::value.
    int TrackPosition(int track, Msf& start) override {
        if (failPosition)
            return failPosition;
        start = starts.value(track - 1);
        return 0;
    }
    // As the drive reports it: one frame short of the lead-out.
    int TrackLength(int track, Msf& length) override {
        if (failLength)
            return failLength;
        length = Msf::fromOffset(leadOut.offset() - starts.value(track - 1).offset() - 1);
        return 0;
    }
    bool HasAudioTrack() override { return audio; }
};

// Open hands out a copy of toc, so each opened table reflects the drive's toc at that moment;
// opens counts calls, letting a test prove Open was never reached.
class FakeDrive : public CdDriveAccess {
public:
    bool optical = true;
    int openError = 0;
    FakeToc toc;
    int opens = 0;

    bool IsOpticalDrive(const QString&) override { return optical; }
    std::unique_ptr<CdTableOfContents> Open(const QString&, int& errorCode) override {
        ++opens;
        if (openError) {
            errorCode = openError;
            return nullptr;
        }
        return std::make_unique<FakeToc>(toc);
    }
};

// Ten tracks three minutes apart from 00:02:00, lead-out at 45:00:00.
FakeToc tenTracks() {
    FakeToc toc;
    for (int i = 0; i < 10; ++i)
        toc.starts.append({i * 3, 2, 0});
    toc.leadOut = {45, 0, 0};
    return toc;
}

} // namespace

TEST(CdIdentifier, TenTrackDisc) {
    // After the checksum byte the expected text holds lead-out minus first start, 2700 - 2 = 2698
    // s = 0x0a8a, then the track count 10 = 0x0a.
    FakeToc toc = tenTracks();
    // Starts non-zero to show that a successful compute sets it to 0.
    int error = -7;
    // Checksum: digit sums of 2, 182, 362, ... 1622 s = 2 + 9 * 11 = 101 = 0x65.
    EXPECT_EQ(CCd::compute(toc, error), "650a8a0a");
    EXPECT_EQ(error, 0);
}

TEST(CdIdentifier, ChecksumIsTakenModulo255) {
    struct Case {
        QList<int> seconds; // track starts in seconds
        const char* prefix;
    };
    // 3599 s (59:59) has digit sum 26; 993 s has 21; 9 * 26 + 21 = 255.
    QList<int> s255(9, 3599);
    s255.append(993);
    QList<int> s510 = s255 + s255;
    // A single 3599 s start gives 26 = 0x1a; a single 0 gives 00; 510, like 255, wraps to 0.
    const Case cases[] = {{s255, "00"}, {s510, "00"}, {{3599}, "1a"}, {{0}, "00"}};
    for (const Case& c : cases) {
        FakeToc toc;
        for (int s : c.seconds)
            toc.starts.append({s / 60, s % 60, 0});
        toc.leadOut = {99, 0, 0};
        int error = 0;
        EXPECT_TRUE(CCd::compute(toc, error).startsWith(c.prefix)) << c.seconds.size();
    }
}

TEST(CdIdentifier, WideValuesAreNotShortened) {
    FakeToc toc;
    toc.starts = {{0, 2, 0}};
    toc.leadOut = {1200, 0, 0}; // 71998 s = 0x1193e
    int error = 0;
    // The digit sum of 2 s gives 02, then all five hex digits of the length follow, then 01 for
    // the one track.
    EXPECT_EQ(CCd::compute(toc, error), "021193e01");
}

TEST(CdIdentifier, FramesAndLeadOutArithmetic) {
    EXPECT_EQ(Msf::fromOffset(150).offset(), 150);
    // 4500 frames make a minute and 75 a second, so this offset splits back into 45:59:74.
    const Msf m = Msf::fromOffset(45 * 4500 + 59 * 75 + 74);
    EXPECT_EQ(m.Minute, 45);
    EXPECT_EQ(m.Second, 59);
    EXPECT_EQ(m.Frame, 74);
    FakeToc toc = tenTracks();
    toc.leadOut = {44, 59, 74}; // one frame before 45:00:00: a second less
    int error = 0;
    // Leftover frames are dropped: 44:59:74 counts as 2699 s, less the 2 s first start gives 2697
    // = 0x0a89.
    EXPECT_EQ(CCd::compute(toc, error).mid(2, 4), "0a89");
}

TEST(CdIdentifier, ReadErrorsLeaveTheDiscUnavailable) {
    // Cases 0 to 3 make Open, the track count, a track position and a track length fail with codes
    // 5 to 8, which ErrorCode must hand back unchanged.
    for (int which = 0; which < 4; ++which) {
        FakeDrive drive;
        drive.toc = tenTracks();
        if (which == 0)
            drive.openError = 5;
        if (which == 1)
            drive.toc.failCount = 6;
        if (which == 2)
            drive.toc.failPosition = 7;
        if (which == 3)
            drive.toc.failLength = 8;
        EXPECT_EQ(get_CDDBID("/dev/sr0", drive), "(unavailable)") << which;
        CCd cd;
        cd.Init("/dev/sr0", drive);
        EXPECT_EQ(cd.DiscID(), "(unavailable)");
        EXPECT_EQ(cd.ErrorCode(), 5 + which);
    }
    // A disc with no tracks at all also counts as unavailable, although no read fails.
    FakeDrive empty;
    empty.toc.starts.clear();
    EXPECT_EQ(get_CDDBID("/dev/sr0", empty), "(unavailable)");
}

TEST(CdIdentifier, NotAnOpticalDriveOrNoAudioGivesEmptyText) {
    FakeDrive disk;
    disk.optical = false;
    EXPECT_EQ(get_CDDBID("/home", disk), "");
    // A path that isn't an optical drive stops before any Open.
    EXPECT_EQ(disk.opens, 0);
    FakeDrive dataDisc;
    dataDisc.toc = tenTracks();
    dataDisc.toc.audio = false;
    EXPECT_EQ(get_CDDBID("/media/cdrom", dataDisc), "");
    // An empty path gives empty text as well.
    EXPECT_EQ(get_CDDBID("", dataDisc), "");
}

TEST(CdIdentifier, SameDiscSameIdentifier) {
    FakeDrive drive;
    drive.toc = tenTracks();
    const QString first = get_CDDBID("/dev/sr0", drive);
    EXPECT_EQ(first, get_CDDBID("/dev/sr0", drive));
    CCd cd;
    cd.Init("/dev/sr0", drive);
    EXPECT_EQ(cd.DiscID(), first);
    EXPECT_EQ(cd.ErrorCode(), 0);
}

TEST(CdIdentifier, RealDrivesOfThisMachine) {
    // No test machine has a disc; paths on disks and nonsense are no CD drives.
    for (const char* path : {"/", "/proc", "/nonexistent/path", "relative", "/dev/null"})
        EXPECT_EQ(get_CDDBID(path), "") << path;
    // deviceOf finds no device behind a path under /proc.
    EXPECT_EQ(LinuxCdDriveAccess::deviceOf("/proc/self"), "");
}
