// The application: its launch, background and foreground handlers. There is
// one at a time; it registers itself on construction.
#pragma once

namespace eng {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The current application, or null.
    static Application* shared();

    // Calls onLaunch; 0 when it succeeded, 1 otherwise.
    int run();

    // Entry points of the front end: cancel active touches, then the handler.
    void enterBackground();
    void enterForeground();

protected:
    virtual bool onLaunch() = 0;
    virtual void onBackground() {}
    virtual void onForeground() {}
};

}  // namespace eng
