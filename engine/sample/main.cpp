// The engine's own sample: a layer with a few coloured layers and moving
// nodes, run for a number of frames without a window, then the tree dump.
//
//     engine_sample --headless [--frames N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/NodeDump.h"
#include "engine/core/Scene.h"

namespace {

constexpr int kDefaultFrames = 120;
constexpr float kWindowWidth = 960.f;
constexpr float kWindowHeight = 640.f;

eng::Scene* buildSampleScene() {
    using namespace eng;
    Scene* scene = Scene::create();
    Layer* root = Layer::create();
    scene->addChild(root, 0, 1);

    root->addChild(LayerColor::create(Color4B(20, 40, 80, 255)), -1, 2);

    LayerColor* panel = LayerColor::create(Color4B(200, 60, 40, 255), 300, 200);
    panel->setPosition(60, 60);
    root->addChild(panel, 1, 3);

    LayerColor* spinner = LayerColor::create(Color4B(240, 200, 40, 200), 120, 120);
    spinner->setIgnoreAnchorPointForPosition(false);
    spinner->setPosition(700, 400);
    // This action has no end, so the spinner is still turning whenever the run stops, while the
    // one-second move and fade below can finish within it.
    spinner->runAction(RepeatForever::create(RotateBy::create(2.f, 360.f)));
    root->addChild(spinner, 2, 4);

    Node* mover = Node::create();
    mover->setContentSize(Size(40, 40));
    mover->setPosition(100, 500);
    mover->runAction(MoveBy::create(1.f, Vec2(300, 0)));
    root->addChild(mover, 3, 5);

    LayerColor* dot = LayerColor::create(Color4B(255, 255, 255, 255), 40, 40);
    dot->runAction(FadeTo::create(1.f, 128));
    // As a child of the mover the dot is carried along by the mover's action; its own action only
    // fades it.
    mover->addChild(dot, 0, 6);
    return scene;
}

}  // namespace

// The arguments are read before the engine is touched, so a wrong one returns 2 with nothing to
// tear down. A final --frames without a number also ends in the usage message.
int main(int argc, char** argv) {
    int frames = kDefaultFrames;
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            // atoi yields 0 for text that is not a number, so such a count steps no frames.
            frames = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s --headless [--frames N]\n", argv[0]);
            return 2;
        }
    }
    if (frames < 0) {
        frames = 0;
    }
    if (!headless) {
        ENG_LOGI("sample", "no window front end here; running headless");
    }

    eng::Director& director = eng::Director::shared();
    // The view's size and the clock are set before the scene starts, so it runs with both from its
    // first frame.
    eng::View::shared().setFrameSize(eng::Size(kWindowWidth, kWindowHeight));
    director.attachView(&eng::View::shared());
    director.setClock(std::make_unique<eng::FixedStepClock>());

    director.runWithScene(buildSampleScene());
    for (int i = 0; i < frames; ++i) {
        director.stepFrame();
    }
    // The dump needs the running scene, so it comes before the reset.
    std::printf("%s", eng::dumpNodeTree(director.getRunningScene()).c_str());

    director.reset();
    // Drained after the reset, so that anything the reset leaves in the pool goes as well.
    eng::AutoreleasePool::shared().drain();
    std::printf("engine sample: done\n");
    return 0;
}
