/*
 * Turns a start failure into the message box shown for it. A lock failure gets its own text with
 * the reason in the first paragraph and no details. Every other stage gets the database-connection
 * box, which names the set-up command and puts failure.message() behind the details button.
 */
#include "settings/StartFailure.h"

namespace QuorvaneGui {

BoxMessage startFailureBox(const QuorvaneApp::Failure& failure) {
    // Only the Lock stage is told apart here. Any other stage passed in falls through to the
    // connection box.
    if (failure.stage == QuorvaneApp::Stage::Lock)
        return {QMessageBox::Critical, QStringLiteral("Quorvane cannot start"),
                QStringLiteral("Quorvane cannot start: %1.\n\nIts folder must be writable, on a "
                               "file system that keeps file locks (QUORVANE_HOME names another "
                               "folder).")
                    .arg(failure.reason),
                QString()};
    // The reason goes into the box's details; its title and first line stay
    // as users know them.
    return {QMessageBox::Critical, QStringLiteral("Database connection critical problem!"),
            QStringLiteral("Database connection critical problem.\nPlease start Quorvane's "
                           "set-up (\"Quorvane set-up\" in the desktop's menu, or the command "
                           "%1) and check the database connection.")
                .arg(kSetUpCommand),
            failure.message()};
}

} // namespace QuorvaneGui
