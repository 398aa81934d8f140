#pragma once
// The desktop's presenter for what the SDK and the windows show: notices
// that close themselves, Yes/No boxes, the clipboard, web pages.

#include "foundation/Presenter.h"

namespace QuorvaneGui {

class NoticePresenter : public QuorvaneSDK::Presenter {
public:
    bool askYesNo(const QString& title, const QString& text) override;
    void showPopUp(const QString& text, int displayMs, QuorvaneSDK::MessageType kind,
                   const QString& soundFile, bool bold) override;
    void setClipboardText(const QString& text) override;
    void openUrl(const QString& url) override;
    void playSound(const QString& soundFile) override;
};

} // namespace QuorvaneGui
