/*
 * Keeps one message box for the whole process, made on first use and replaceable; the desktop one
 * logs a text before passing it to its presenter, if set.
 */
#include "platform/MessageBox.h"

#include "engine/base/Log.h"

namespace platform {
namespace {

std::unique_ptr<MessageBox>& currentBox() {
    static std::unique_ptr<MessageBox> box;
    return box;
}

}  // namespace

void DesktopMessageBox::show(const std::string& text, const std::string& title) {
    ENG_LOGI("messagebox", "[%s] %s", title.c_str(), text.c_str());
    if (m_presenter) {
        m_presenter(text, title);
    }
}

MessageBox& messageBox() {
    auto& box = currentBox();
    if (!box) {
        box = std::make_unique<DesktopMessageBox>();
    }
    return *box;
}

void setMessageBox(std::unique_ptr<MessageBox> box) {
    // The old box is destroyed here, ending references got from messageBox().
    currentBox() = std::move(box);
}

DesktopMessageBox* desktopMessageBox() {
    return dynamic_cast<DesktopMessageBox*>(&messageBox());
}

}  // namespace platform
