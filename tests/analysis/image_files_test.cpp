// Loading pictures from files: JPEG decoder, general loader, bad files.
#include "ImageFixture.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include "analysis/cDIBSection.h"
#include "analysis/mJPEGLibrary.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

using namespace ImageFixture;
using QuorvaneSDK::cDIBSection;
namespace jpeg = QuorvaneSDK::mJPEGLibrary;

// Every file is written under its own name, so the loader must judge by content: JPEG bytes named
// .bmp still load. Each success is checked for the source's 37 × 23 size and for RGB888 output.
TEST(ImageFiles, GeneralLoaderTakesBmpGifAndJpegOnly) {
    const QImage picture = gradient(37, 23);
    const struct {
        const char* name;
        QByteArray data;
        bool loads;
    } cases[] = {
        {"a.bmp", encode(picture, "bmp"), true},
        {"a.gif", gif(picture), true},
        {"a.jpg", encode(picture, "jpeg"), true},
        {"jpeg-named.bmp", encode(picture, "jpeg"), true}, // the content decides
        {"a.ico", encode(gradient(32, 32), "ico"), false},
        {"a.png", encode(picture, "png"), false},
        {"a.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>", false},
        {"a.txt", "just text", false},
        {"empty.bmp", QByteArray(), false},
    };
    for (const auto& c : cases) {
        const QString path = write(c.data, c.name);
        cDIBSection dib;
        EXPECT_EQ(dib.CreateFromFile(path), c.loads) << c.name;
        if (c.loads) {
            EXPECT_EQ(dib.hDIB().size(), QSize(37, 23)) << c.name;
            EXPECT_EQ(dib.hDIB().format(), QImage::Format_RGB888) << c.name;
        }
    }
    cDIBSection dib;
    // A missing path and a folder path must both be refused.
    EXPECT_FALSE(dib.CreateFromFile("/nonexistent/picture.bmp"));
    EXPECT_FALSE(dib.CreateFromFile(QuorvaneTest::makeTempFolder()));
}

TEST(ImageFiles, GifColoursSurviveLoading) {
    QImage picture(6, 3, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    picture.setPixel(5, 2, qRgb(0, 255, 0));
    cDIBSection dib;
    // The red picture with one green corner pixel passes through gif's thresholds as index 1 and
    // index 2. Exact red and green come back only if both the palette and the LZW stream decode
    // correctly.
    ASSERT_TRUE(dib.CreateFromFile(write(gif(picture), "colours.gif")));
    EXPECT_EQ(dib.hDIB().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(dib.hDIB().pixel(5, 2), qRgb(0, 255, 0));
}

TEST(ImageFiles, JpegLoaderTakesOnlyJpeg) {
    const QImage picture = gradient(64, 48);
    cDIBSection dib;
    EXPECT_TRUE(jpeg::LoadJPG(dib, write(encode(picture, "jpeg"), "a.jpg")));
    EXPECT_EQ(dib.hDIB().size(), QSize(64, 48));
    // JPEG is lossy, so the pixels are judged by a mean channel difference below 4 on a 0–255
    // scale, not by exact equality.
    EXPECT_LT(meanDifference(dib.hDIB(), picture), 4.0);

    cDIBSection other;
    EXPECT_FALSE(jpeg::LoadJPG(other, write(encode(picture, "bmp"), "a.jpg")));
    EXPECT_FALSE(jpeg::LoadJPG(other, write(gif(picture), "a.jpg")));
    EXPECT_FALSE(jpeg::LoadJPG(other, "/nonexistent/a.jpg"));
    // None of the three refusals may leave anything in other.
    EXPECT_TRUE(other.isEmpty());
}

TEST(ImageFiles, GreyJpegLoadsIntoTheSameThreeChannelLayout) {
    const QImage grey = gradient(50, 30).convertToFormat(QImage::Format_Grayscale8);
    const QByteArray data = encode(grey, "jpeg");
    // One component in the frame header: a true grey-scale file.
    const qsizetype sof = data.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    // Byte sof + 9 is the component count: it follows the 2-byte marker, 2-byte length, 1-byte
    // precision and the 2-byte height and width.
    ASSERT_EQ(data[sof + 9], 1);

    cDIBSection dib;
    ASSERT_TRUE(jpeg::LoadJPG(dib, write(data, "grey.jpg")));
    EXPECT_EQ(dib.hDIB().format(), QImage::Format_RGB888);
    // 50 pixels × 3 bytes = 150, padded up to the next multiple of 4, which is 152.
    EXPECT_EQ(dib.BytesPerScanLine(), 152);
    const QRgb pixel = dib.hDIB().pixel(25, 15);
    EXPECT_EQ(qRed(pixel), qGreen(pixel));
    EXPECT_EQ(qGreen(pixel), qBlue(pixel));
    // Grey in the source must come back as equal R, G and B within 4 of the source's grey value.
    EXPECT_NEAR(qRed(pixel), qGray(grey.pixel(25, 15)), 4);
}

// The damage cases are: only the first half; the middle third overwritten with i * 7 bytes; 200
// zero bytes in the middle; a 20-byte head; bare start markers; and 5000 0xFF bytes. Each loader
// may succeed or refuse, but a success must report the header's 300 × 200 size. Each case must
// take under five seconds.
TEST(ImageFiles, DamagedJpegsGiveAPictureOrFalseQuickly) {
    const QByteArray good = encode(gradient(300, 200), "jpeg");
    QByteArray middle = good;
    for (qsizetype i = good.size() / 3; i < good.size() * 2 / 3; ++i)
        middle[i] = char(i * 7);
    QByteArray zeroed = good;
    zeroed.replace(good.size() / 2, 200, QByteArray(200, '\0'));
    const QByteArray cases[] = {
        good.left(good.size() / 2), middle, zeroed, good.left(20), QByteArray("\xFF\xD8\xFF", 3),
        QByteArray(5000, '\xFF')};
    for (const QByteArray& data : cases) {
        const QString path = write(data, "damaged.jpg");
        QElapsedTimer timer;
        timer.start();
        cDIBSection dib;
        if (jpeg::LoadJPG(dib, path)) {
            EXPECT_EQ(dib.hDIB().size(), QSize(300, 200));
        }
        const auto thumb = jpeg::LoadThumbnail(path, 250, 250);
        if (thumb) {
            EXPECT_EQ(thumb->hDIB().size(), QSize(300, 200)); // f = round(1.2) = 1
        }
        EXPECT_LT(timer.elapsed(), 5000);
    }
}

// Each body is a real 64 × 64 image under a header claiming far more. The files are all named
// huge.jpg so that content decides. Both full loaders and the thumbnail loader must refuse, and
// the three calls together must stay under two seconds.
TEST(ImageFiles, HeadersClaimingHugeSizesAreRefusedBeforeDecoding) {
    const QByteArray smallJpeg = encode(gradient(64, 64), "jpeg");
    const QByteArray smallBmp = encode(gradient(64, 64), "bmp");
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"jpeg 30000x30000", withJpegSize(smallJpeg, 30000, 30000)},
        {"jpeg 65535x65535", withJpegSize(smallJpeg, 65535, 65535)},
        {"jpeg 20000x10000", withJpegSize(smallJpeg, 20000, 10000)},
        {"bmp 30000x30000", withBmpSize(smallBmp, 30000, 30000)},
        {"bmp 30000x-30000", withBmpSize(smallBmp, 30000, -30000)},
        {"bmp 2^31-1 wide", withBmpSize(smallBmp, 0x7FFFFFFF, 2)},
        // rows of 2^46 bytes times 2^31 rows: more than 64 bits can count
        {"bmp 65535 bits a pixel",
         withBmpBits(withBmpSize(smallBmp, 0x7FFFFFFF, 0x7FFFFFFF), 0xFFFF)},
    };
    for (const auto& c : cases) {
        const QString path = write(c.data, "huge.jpg");
        QElapsedTimer timer;
        timer.start();
        cDIBSection dib;
        EXPECT_FALSE(jpeg::LoadJPG(dib, path)) << c.what;
        EXPECT_FALSE(dib.CreateFromFile(path)) << c.what;
        EXPECT_EQ(jpeg::LoadThumbnail(path, 250, 250), nullptr) << c.what;
        EXPECT_LT(timer.elapsed(), 2000) << c.what;
    }
}

TEST(ImageFiles, TruncatedUncompressedBmpIsRefused) {
    const QByteArray bmp = encode(gradient(40, 30), "bmp");
    cDIBSection dib;
    EXPECT_TRUE(dib.CreateFromFile(write(bmp, "whole.bmp")));
    // A single missing byte at the end is enough for refusal.
    EXPECT_FALSE(dib.CreateFromFile(write(bmp.left(bmp.size() - 1), "short.bmp")));
    // A 57-byte file whose header claims 56,360 x 1,054 pixels: refused at once.
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(dib.CreateFromFile(write(withBmpSize(bmp.left(57), 56360, 1054), "lie.bmp")));
    EXPECT_EQ(
        jpeg::LoadThumbnail(write(withBmpSize(bmp.left(57), 56360, 1054), "lie.bmp"), 250, 250),
        nullptr);
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST(ImageFiles, JpegFarTooShortForItsClaimedSizeIsRefused) {
    // 8000 x 8000 is within the cap, but a few hundred bytes cannot hold it.
    // Both loaders refuse it.
    const QByteArray small = encode(gradient(64, 64), "jpeg");
    const QString path = write(withJpegSize(small, 8000, 8000), "short.jpg");
    QElapsedTimer timer;
    timer.start();
    cDIBSection dib;
    EXPECT_FALSE(jpeg::LoadJPG(dib, path));
    EXPECT_FALSE(dib.CreateFromFile(path));
    EXPECT_EQ(jpeg::LoadThumbnail(path, 250, 250), nullptr);
    EXPECT_LT(timer.elapsed(), 1000);
    // A truncated photo that still holds a real part of its data loads.
    const QByteArray photo = encode(gradient(800, 600), "jpeg");
    // Half of a real 800 × 600 JPEG still loads, at the size its header states.
    EXPECT_TRUE(jpeg::LoadJPG(dib, write(photo.left(photo.size() / 2), "half.jpg")));
    EXPECT_EQ(dib.hDIB().size(), QSize(800, 600));
}

TEST(ImageFiles, LyingJpegHeaderWithinTheCapDoesNotBlowUp) {
    // 9000 x 9000 is refused for a full decode but taken at 1/8 for a thumbnail;
    // the data behind the header is that of a 64 x 64 picture.
    const QString path = write(withJpegSize(encode(gradient(64, 64), "jpeg"), 9000, 9000), "l.jpg");
    cDIBSection dib;
    EXPECT_FALSE(jpeg::LoadJPG(dib, path));
    const auto thumb = jpeg::LoadThumbnail(path, 250, 250);
    // Refusal is allowed. A thumbnail, if one is made, must be the 250 × 250 fit of the claimed
    // square, not of the 64 × 64 data.
    if (thumb) {
        EXPECT_EQ(thumb->hDIB().size(), QSize(250, 250));
    }
}
