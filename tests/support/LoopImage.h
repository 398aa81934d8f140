#pragma once
// A real ext4 file system for tests of media that move: an image file made
// with mkfs.ext4, loop-mounted at folders of the test's choice and
// unmounted when the object dies. Needs root and a kernel that allows loop
// mounts; usable() says why not when it cannot be had (tests skip then).
//
//     LoopImage image(QStringLiteral("HOLIDAYS"));
//     if (!image.usable())
//         GTEST_SKIP() << image.reason().toStdString();
//     ASSERT_TRUE(image.mount(first)) << image.reason().toStdString();

#include <QString>
#include <QStringList>

namespace QuorvaneTest {

class LoopImage {
public:
    // An image of `megabytes` with the file-system label `label`.
    explicit LoopImage(const QString& label, int megabytes = 8);
    ~LoopImage(); // unmounts what is still mounted
    LoopImage(const LoopImage&) = delete;
    LoopImage& operator=(const LoopImage&) = delete;

    bool usable() const { return m_reason.isEmpty(); }
    // Why the image cannot be made or mounted (or the last failure).
    const QString& reason() const { return m_reason; }
    const QString& imagePath() const { return m_image; }

    // Mounts the image at `folder` (created when missing).
    bool mount(const QString& folder, bool readOnly = false);
    // Unmounts it from `folder`; "" unmounts the last mount.
    bool unmount(const QString& folder = QString());
    QString mountPoint() const { return m_mounts.isEmpty() ? QString() : m_mounts.last(); }

    // The UUID mkfs gave the file system.
    QString uuid() const;

private:
    QString m_image;
    QString m_reason;
    QStringList m_mounts;
};

} // namespace QuorvaneTest
