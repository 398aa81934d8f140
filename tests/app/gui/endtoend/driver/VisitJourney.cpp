// The shortest journey: the program's first window is shown, then closed as
// a user closes it (the main window answered Yes at the closing question,
// the set-up mode's panel closed), so the program leaves normally. Tests of
// the start and the exit use it in place of a walk of their own.

#include "Itinerary.h"
#include "JourneyParts.h"
#include "Ui.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace EndToEnd {

namespace {

QMessageBox* closingQuestion() {
    return qobject_cast<QMessageBox*>(shownWindow(QStringLiteral("QuestionBox")));
}

QWidget* setUpPanel() {
    return shownWindow(QStringLiteral("PannelloDiControllo"));
}

} // namespace

void planVisit(Journey& j) {
    auto seen = std::make_shared<Seen>();
    j.step(
        QStringLiteral("a window is shown; close it"),
        [seen](QString& missing) {
            seen->main = qobject_cast<QMainWindow*>(shownWindow(QStringLiteral("Main")));
            return need(seen->main || setUpPanel(), missing,
                        QStringLiteral("neither the main window nor the control panel"));
        },
        [&j, seen] {
            if (seen->main) {
                j.note(QStringLiteral("the main window is shown"));
                seen->main->close();
                return;
            }
            // The panel's closing ends the program: no later step runs.
            j.note(QStringLiteral("the control panel is shown alone"));
            j.note(QStringLiteral("journey complete"));
            setUpPanel()->close();
        });
    j.step(
        QStringLiteral("the closing question is asked; Yes"),
        [](QString& missing) {
            return need(closingQuestion() && closingQuestion()->button(QMessageBox::Yes), missing,
                        QStringLiteral("no closing question"));
        },
        [&j] {
            j.note(QStringLiteral("journey complete"));
            click(closingQuestion()->button(QMessageBox::Yes));
        });
}

} // namespace EndToEnd
