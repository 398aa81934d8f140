// Entry point of the widget test programs: a QApplication on the
// offscreen platform and a private, throw-away QUORVANE_HOME.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home(QDir::tempPath() + "/qv-home-XXXXXX");
    if (!home.isValid())
        return 3;
    qputenv("QUORVANE_HOME", home.path().toUtf8());

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
