// The colour choice over the program's real windows, on both engines: a
// dark desktop palette gives legible text in every window with either
// choice, the statistics pictures follow the desktop's colours, and the
// control panel's choice is kept and applied to the windows open.

#include "BrowserFixture.h"

#include "../common/TextContrast.h"
#include "ColourSettings.h"
#include "catalogue/Main.h"
#include "common/WindowStyle.h"
#include "settings/ControlPanel.h"
#include "statistics/KindsChart.h"
#include "statistics/StatisticsWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>

using namespace QuorvaneGui;
using namespace QuorvaneTest;

namespace {

class ColoursTest : public BrowserTest {
protected:
    void SetUp() override {
        before = QApplication::palette();
        BrowserTest::SetUp();
    }
    void TearDown() override {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &window() && top->isVisible())
                top->close();
        setFollowDesktopColours(false);
        QApplication::setPalette(before);
        BrowserTest::TearDown();
    }
    // What illegibleTexts finds in every window shown, by window.
    static std::string illegibleEverywhere() {
        QStringList out;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (const QString found = top->isVisible() ? illegibleTexts(top) : QString();
                !found.isEmpty())
                out << top->objectName() + QStringLiteral(":\n") + found;
        return out.join(QLatin1Char('\n')).toStdString();
    }
    // The colour of the first pixel of the first kinds chart shown.
    static QColor kindsChartBackground() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<StatisticsWindow*>(top); s && s->isVisible())
                if (auto* chart = s->findChild<KindsChart*>()) {
                    QImage image(chart->size(), QImage::Format_RGB32);
                    chart->render(&image);
                    return image.pixelColor(1, 1);
                }
        return {};
    }

    QPalette before;
};

TEST_P(ColoursTest, ADarkDesktopGivesLegibleTextEverywhereWithEitherChoice) {
    const QPalette dark = darkDesktopPalette();
    QApplication::setPalette(dark);
    const qint32 disc = addSampleMedium(QStringLiteral("Disc"), QStringLiteral("Docs"));
    setFollowDesktopColours(true);
    window().show();
    ASSERT_TRUE(window().select_Media(main().get_Media(QString(), QString(), disc, false)));
    waitForJobs();
    ASSERT_TRUE(window().openStatistics(disc));
    waitForJobs();
    ASSERT_TRUE(window().openDriveInfo(disc));
    ASSERT_TRUE(window().openControlPanel());
    EXPECT_EQ(illegibleEverywhere(), "");
    EXPECT_EQ(window().palette().color(QPalette::Window), dark.color(QPalette::Window));
    EXPECT_EQ(kindsChartBackground(), dark.color(QPalette::Base));

    // The program's own blue on the same dark desktop: dark texts on it.
    setFollowDesktopColours(false);
    EXPECT_EQ(illegibleEverywhere(), "");
    EXPECT_EQ(window().palette().color(QPalette::Window), QColor(138, 168, 228));
    EXPECT_EQ(kindsChartBackground(), QColor(Qt::white));
}

TEST_P(ColoursTest, TheControlPanelsChoiceIsKeptAndShownAtOnce) {
    QApplication::setPalette(darkDesktopPalette());
    window().show();
    ControlPanel* panel = window().openControlPanel();
    ASSERT_TRUE(panel);
    auto* colours = panel->findChild<QComboBox*>(QStringLiteral("Combo_Colours"));
    ASSERT_TRUE(colours);
    EXPECT_EQ(colours->currentText(), QStringLiteral("Quorvane blue"));
    EXPECT_EQ(QuorvaneApp::storedColourChoice(), QuorvaneApp::ColourChoice::QuorvaneBlue);
    colours->setCurrentIndex(1);
    EXPECT_EQ(colours->currentText(), QStringLiteral("follow the desktop"));
    EXPECT_TRUE(followsDesktopColours());
    EXPECT_EQ(QuorvaneApp::storedColourChoice(), QuorvaneApp::ColourChoice::Desktop);
    EXPECT_EQ(window().palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Window));
    EXPECT_EQ(panel->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Window));
    panel->close(); // writes the other settings: the choice stays
    EXPECT_EQ(QuorvaneApp::storedColourChoice(), QuorvaneApp::ColourChoice::Desktop);
    colours = window().openControlPanel()->findChild<QComboBox*>(QStringLiteral("Combo_Colours"));
    EXPECT_EQ(colours->currentIndex(), 1);
    colours->setCurrentIndex(0);
    EXPECT_FALSE(followsDesktopColours());
    EXPECT_EQ(QuorvaneApp::storedColourChoice(), QuorvaneApp::ColourChoice::QuorvaneBlue);
    EXPECT_EQ(window().palette().color(QPalette::Window), QColor(138, 168, 228));
}

QUORVANE_ENGINE_TEST_SUITE(ColoursTest);

} // namespace
