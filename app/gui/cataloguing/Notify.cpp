/*
 * Shows a timed pop-up through the installed presenter, seconds turned to milliseconds; without a
 * presenter nothing happens.
 */
#include "Notify.h"

#include "foundation/Presenter.h"

namespace QuorvaneGui {

void notify(const QString& text, int seconds, QuorvaneSDK::MessageType kind) {
    if (QuorvaneSDK::Presenter* p = QuorvaneSDK::presenter())
        p->showPopUp(text, seconds * 1000, kind, QString(),
                     kind == QuorvaneSDK::MessageType::Error);
}

} // namespace QuorvaneGui
