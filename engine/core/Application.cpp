/*
 * Makes the latest constructed application the shared one and turns lifecycle calls into its
 * hooks.
 */
#include "engine/core/Application.h"

#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"

namespace eng {

namespace {
Application* s_application = nullptr;
}

Application::Application() {
    s_application = this;
}

Application::~Application() {
    // A newer application may have taken the slot, and it must stay registered.
    if (s_application == this) {
        s_application = nullptr;
    }
}

Application* Application::shared() {
    return s_application;
}

int Application::run() {
    return onLaunch() ? 0 : 1;
}

void Application::enterBackground() {
    // Touches are cancelled first, so onBackground runs after that.
    Director::shared().getTouchDispatcher()->cancelAllTouches();
    onBackground();
}

void Application::enterForeground() {
    onForeground();
}

}  // namespace eng
