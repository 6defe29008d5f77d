// The desktop front end with a small scene of its own: a coloured
// background, a title, a turning square, a dot that follows the touch, and
// the message box on the Enter key.
#include <cstdlib>

#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/text/Label.h"
#include "platform/MessageBox.h"
#include "platform/PlatformConstants.h"
#include "platform/desktop/Desktop.h"

namespace {

// The positions are all worked out once in init() from the window size; after that the touch
// handlers just move a dot that already exists.
class DemoLayer : public eng::Layer {
public:
    static DemoLayer* create() { return eng::makeAutoreleased<DemoLayer>(); }

    bool init() override {
        if (!eng::Layer::init()) {
            return false;
        }
        const eng::Size size = eng::Director::shared().getWinSize();
        // Order -1 puts the background behind the title and the square, and the dot's 5 puts it in
        // front of both.
        addChild(eng::LayerColor::create({20, 60, 110, 255}, size.width, size.height), -1);
        auto* title = eng::Label::create("桌面前端 desktop front end", "simhei", 36.f);
        title->setPosition({size.width / 2, size.height * 0.8f});
        addChild(title);
        auto* square = eng::LayerColor::create({240, 180, 40, 255}, 120.f, 120.f);
        // Half the side of 120 is taken off each way to centre the square: in a 960x640 window it
        // sits at (420, 260).
        square->setPosition({size.width / 2 - 60.f, size.height / 2 - 60.f});
        // A whole turn of 360 degrees every 4 seconds ends where it began, so the repeat shows no
        // jump.
        square->runAction(eng::RepeatForever::create(eng::RotateBy::create(4.f, 360.f)));
        addChild(square);
        m_dot = eng::LayerColor::create({255, 255, 255, 255}, 16.f, 16.f);
        m_dot->setVisible(false);
        addChild(m_dot, 5);
        setTouchEnabled(true);
        setKeypadEnabled(true);
        return true;
    }

    bool onTouchBegan(eng::Touch* touch) override {
        moveDot(touch);
        return true;
    }
    void onTouchMoved(eng::Touch* touch) override { moveDot(touch); }
    void keyEnterClicked() override { platform::messageBox().show("Enter pressed on the desktop", "提示"); }
    void onKeyBack() override { eng::Director::shared().end(); }

private:
    // Takes off half of the dot's 16, so a touch at (100, 50) puts the dot at (92, 42), centred
    // under the pointer. The first touch also makes it visible.
    void moveDot(eng::Touch* touch) {
        const eng::Vec2 at = touch->getLocation();
        m_dot->setPosition({at.x - 8.f, at.y - 8.f});
        m_dot->setVisible(true);
    }
    // Set in init() before touch is enabled, so moveDot() uses it without a null check.
    eng::LayerColor* m_dot = nullptr;
};

int demoLoad() {
    return platform::kLoadEntryVersion;
}

// The view must have its size and be attached before DemoLayer is created, because init() lays
// everything out from getWinSize(). The frame interval is set here because runDesktop() reads it
// once this entry has returned.
void demoRendererInit(int width, int height) {
    eng::View::shared().setFrameSize(eng::Size(float(width), float(height)));
    eng::Director& director = eng::Director::shared();
    director.attachView(&eng::View::shared());
    director.setAnimationInterval(platform::kFrameInterval);
    auto* scene = eng::Scene::create();
    scene->addChild(DemoLayer::create());
    director.runWithScene(scene);
    // HALL_DEMO_MESSAGE=1 shows the message box at once (a check of the overlay).
    if (const char* show = std::getenv("HALL_DEMO_MESSAGE"); show && *show == '1') {
        // runDesktop() installs the box's presenter before it calls this entry, so a box asked for
        // this early can already be drawn.
        platform::messageBox().show("支付取消", "提示");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // With no key entry given, keys go through the keypad dispatcher.
    return platform::runDesktop(argc, argv, {demoLoad, demoRendererInit, nullptr});
}
