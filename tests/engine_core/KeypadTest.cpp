// Keypad messages reach every listener in registration order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/test/EngineHarness.h"

namespace eng {
namespace {

// One log shared by the KeyLayer objects of a test. It outlives a single test, so SetUp clears it,
// and the tests compare it whole, which checks order as well as content.
std::vector<std::string> g_keys;

class KeyLayer : public Layer {
public:
    static KeyLayer* create(const std::string& name) {
        KeyLayer* l = makeAutoreleased<KeyLayer>();
        l->name = name;
        // Set while the layer still has no parent. Keys start to arrive once the layer is added to
        // the running scene, as LayerHearsKeysOnlyOnStage checks.
        l->setKeypadEnabled(true);
        return l;
    }
    void onKeyBack() override {
        g_keys.push_back(name + ".back");
        // Runs after the log entry, so a layer that removes itself here has already been noted.
        if (onBack) {
            onBack(this);
        }
    }
    void onKeyMenu() override { g_keys.push_back(name + ".menu"); }
    void keyEnterClicked() override { g_keys.push_back(name + ".enter"); }
    void keyArrowClicked(int code) override { g_keys.push_back(name + ".arrow" + std::to_string(code)); }

    std::string name;
    std::function<void(KeyLayer*)> onBack;
};

class KeypadTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_keys.clear();
        m_scene = engine().runScene(Scene::create());
    }
    Scene* m_scene = nullptr;
};

TEST_F(KeypadTest, EveryListenerGetsEveryKeyInRegistrationOrder) {
    m_scene->addChild(KeyLayer::create("a"));
    m_scene->addChild(KeyLayer::create("b"));
    struct Case {
        KeypadKey key;
        std::vector<std::string> expected;
    };
    // The four arrows share one handler and differ by the code passed to it: Left arrives as 4, Up
    // as 5, Right as 6 and Down as 7.
    const Case cases[] = {
        {KeypadKey::Back, {"a.back", "b.back"}},     {KeypadKey::Menu, {"a.menu", "b.menu"}},
        {KeypadKey::Enter, {"a.enter", "b.enter"}},  {KeypadKey::Left, {"a.arrow4", "b.arrow4"}},
        {KeypadKey::Up, {"a.arrow5", "b.arrow5"}},   {KeypadKey::Right, {"a.arrow6", "b.arrow6"}},
        {KeypadKey::Down, {"a.arrow7", "b.arrow7"}},
    };
    for (const Case& c : cases) {
        g_keys.clear();
        EXPECT_TRUE(engine().key(c.key));
        EXPECT_EQ(g_keys, c.expected) << int(c.key);
    }
}

TEST_F(KeypadTest, UnknownMessagesAreNotHandled) {
    m_scene->addChild(KeyLayer::create("a"));
    KeypadDispatcher& keys = *Director::shared().getKeypadDispatcher();
    // The dispatcher takes a plain int, so values outside the tested keys can be sent. The result
    // must be false although a listener is on stage.
    for (int message : {0, 8, -1, 82}) {
        EXPECT_FALSE(keys.dispatchKeypadMessage(message)) << message;
    }
    EXPECT_TRUE(g_keys.empty());
}

TEST_F(KeypadTest, ListenerMayCloseItselfAndOthersDuringAKey) {
    KeyLayer* a = KeyLayer::create("a");
    KeyLayer* b = KeyLayer::create("b");
    KeyLayer* c = KeyLayer::create("c");
    // The callback changes the listener list while the key is being sent out. Layer b comes after
    // a in the order and must be skipped, c must still be reached, and d joins at the end, so the
    // second key gives c, then d.
    a->onBack = [&](KeyLayer* self) {
        self->removeFromParent();
        b->removeFromParent();
        m_scene->addChild(KeyLayer::create("d"));  // not reached by this key
    };
    m_scene->addChild(a);
    m_scene->addChild(b);
    m_scene->addChild(c);
    engine().key(KeypadKey::Back);
    EXPECT_EQ(g_keys, (std::vector<std::string>{"a.back", "c.back"}));
    g_keys.clear();
    engine().key(KeypadKey::Back);
    EXPECT_EQ(g_keys, (std::vector<std::string>{"c.back", "d.back"}));
}

TEST_F(KeypadTest, LayerHearsKeysOnlyOnStage) {
    // Held here because the layer is used before it has a parent and again after it has left. Of
    // the four Enter keys sent, the third alone finds the layer both on stage and enabled.
    Retained<KeyLayer> a = KeyLayer::create("a");
    engine().key(KeypadKey::Enter);
    m_scene->addChild(a);
    a->setKeypadEnabled(false);
    engine().key(KeypadKey::Enter);
    a->setKeypadEnabled(true);  // at once while on stage
    engine().key(KeypadKey::Enter);
    a->removeFromParent();
    engine().key(KeypadKey::Enter);
    EXPECT_EQ(g_keys, (std::vector<std::string>{"a.enter"}));
}

}  // namespace
}  // namespace eng
