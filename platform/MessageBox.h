// The native message box: show(text, title) returns at once. The desktop
// logs it and, when a window is open, shows it over the frame until the
// player clicks or presses a key; the fake records it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void show(const std::string& text, const std::string& title) = 0;
};

class DesktopMessageBox : public MessageBox {
public:
    void show(const std::string& text, const std::string& title) override;
    // The window's overlay, set by the desktop front end while it runs.
    void setPresenter(std::function<void(const std::string& text, const std::string& title)> presenter) {
        m_presenter = std::move(presenter);
    }

private:
    std::function<void(const std::string&, const std::string&)> m_presenter;
};

class FakeMessageBox : public MessageBox {
public:
    struct Shown {
        std::string text;
        std::string title;
    };
    void show(const std::string& text, const std::string& title) override { shown.push_back({text, title}); }
    std::vector<Shown> shown;
};

// The box in use: a DesktopMessageBox unless another was set.
MessageBox& messageBox();
// Null puts back a desktop box.
void setMessageBox(std::unique_ptr<MessageBox> box);
// The desktop box when that is the one in use, else null.
DesktopMessageBox* desktopMessageBox();

}  // namespace platform
