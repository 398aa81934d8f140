#include "common/WindowStyle.h"

#include <QDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace QuorvaneGui;

TEST(WindowStyle, GivesTheBackgroundFontAndBlackTabTexts) {
    QDialog dialog;
    auto* tabs = new QTabWidget(&dialog);
    tabs->addTab(new QWidget, QStringLiteral("Files"));
    applyWindowStyle(&dialog);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(138, 168, 228));
    EXPECT_TRUE(dialog.autoFillBackground());
    EXPECT_EQ(tabs->tabBar()->palette().color(QPalette::WindowText), QColor(Qt::black));
    if (QFontDatabase::hasFamily(QStringLiteral("Verdana")))
        EXPECT_EQ(dialog.font().family(), QStringLiteral("Verdana"));
    else
        EXPECT_EQ(dialog.font().family(),
                  QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
}

TEST(WindowStyle, ATextBoxSelectsItsWholeTextOnFocus) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* first = new QLineEdit(QStringLiteral("first"), &dialog);
    layout->addWidget(first);
    applyWindowStyle(&dialog);
    // A text box added after the styling behaves the same.
    auto* label = new QLineEdit(QStringLiteral("Holidays 2009"), &dialog);
    layout->addWidget(label);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog) || dialog.isVisible());
    first->setFocus(Qt::OtherFocusReason);
    // A click, which on its own would only place the cursor.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, label->height() / 2));
    EXPECT_TRUE(label->hasFocus());
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->selectedText() == label->text(); }, 2000));
}

TEST(WindowStyle, AWindowWithoutTheStylingIsLeftAlone) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLineEdit(QStringLiteral("other"), &dialog));
    auto* edit = new QLineEdit(QStringLiteral("text"), &dialog);
    layout->addWidget(edit);
    dialog.show();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    QTest::qWait(50);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_TRUE(edit->selectedText().isEmpty());
}
