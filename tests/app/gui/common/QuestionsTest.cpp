/*
 * Drives the modal question and text-input boxes from inside their own event loops. A polling
 * timer finds the box by object name once it is visible, reads what it shows and answers it, and
 * that lets the blocking call under test return. Each test arms the timer before calling the
 * asking function, because that call does not return until the box is closed.
 */
#include "common/Questions.h"
#include "common/WindowStyle.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace QuorvaneGui;

namespace {

// Answers the next top-level widget called `name` once it shows.
template <class Box>
void answerWhenShown(const QString& name, std::function<void(Box*)> answer) {
    // The timer has no parent so it outlives this function, and it hands itself to deleteLater
    // once it has found the box. Ticking every 10 ms keeps working while the modal box runs its
    // nested event loop.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, answer] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == name && w->isVisible()) {
                // The timer is stopped before the answer runs, so no later tick can find and
                // answer the same box again.
                timer->stop();
                timer->deleteLater();
                // The cast relies on the object name alone to pick the right box class.
                answer(static_cast<Box*>(w));
                return;
            }
        }
    });
    timer->start();
}

} // namespace

class QuestionBox : public ::testing::TestWithParam<bool> {};

TEST_P(QuestionBox, GivesTheAnswer) {
    const bool yes = GetParam();
    QString title, text;
    QColor background;
    answerWhenShown<QMessageBox>("QuestionBox", [&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        background = box->palette().color(QPalette::Window);
        // Clicking Yes or No closes the box, and the test parameter picks which one, so the value
        // askQuestion returns must equal that parameter.
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    EXPECT_EQ(askQuestion(nullptr, "Do you really want to exit from Quorvane?",
                          "Request to leave Quorvane"),
              yes);
    EXPECT_EQ(title, QStringLiteral("Request to leave Quorvane"));
    EXPECT_EQ(text, QStringLiteral("Do you really want to exit from Quorvane?"));
    EXPECT_EQ(background, windowBackground());
}

INSTANTIATE_TEST_SUITE_P(YesAndNo, QuestionBox, ::testing::Bool());

TEST(InputBox, GivesTheTypedTextOrNullOnCancel) {
    answerWhenShown<QInputDialog>("InputBox", [](QInputDialog* box) {
        EXPECT_EQ(box->textValue(), QStringLiteral("Holidays"));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Media label change"));
        box->setTextValue(QStringLiteral("Holidays 2009"));
        box->accept();
    });
    EXPECT_EQ(askText(nullptr, "Type new label", "Media label change", "Holidays"),
              QStringLiteral("Holidays 2009"));

    // A new timer is armed for the second box because the first one stopped after answering.
    answerWhenShown<QInputDialog>("InputBox", [](QInputDialog* box) { box->reject(); });
    // Cancelling is expected to give a null string, which is told apart from an empty string a
    // user could type.
    EXPECT_TRUE(askText(nullptr, "Type new label", "Media label change", "Holidays").isNull());
}
