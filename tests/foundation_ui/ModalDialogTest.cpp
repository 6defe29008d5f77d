/*
 * Checks a modal box that is pressed by touch or by remote keys, reports the button's tag to its
 * owner and then closes. The helper stacks a touch probe, an owner and the box on the stage, so
 * touches that leak through reach the probe. Keys enter through ClientKeyEntry and go to the top
 * listener of the shared focus tool, where a box has an entry only while it is shown. Many tests
 * therefore end by comparing the listener count, since a leftover entry would take keys meant for
 * the layer below.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/KeyMap.h"
#include "UiTestSupport.h"
#include "Widgets/ModalDialogLayer.h"
#include "Widgets/UiKitDefs.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"
#include "engine/widgets/Menu.h"

namespace {

using uitest::TouchProbe;
using uitest::UiTest;

// openBox adds the box under this tag and boxOpen looks it up by the same tag.
constexpr int kBoxTag = 55;

// The box's owner: records the pressed button; may close itself (and the box
// with it) in its handler.
class Owner : public eng::Layer {
public:
    static Owner* create() { return eng::makeAutoreleased<Owner>(); }
    void onBox(eng::Node* button) {
        // The press is recorded before the owner may remove itself, since that removal can drop
        // the last reference to it. A null button is recorded as -1.
        pressed.push_back(button ? button->getTag() : -1);
        if (closeSelfOnPress) {
            removeFromParent();
        }
    }
    void key(int code) { keys.push_back(code); }
    std::vector<int> pressed;
    std::vector<int> keys;
    bool closeSelfOnPress = false;
};

class ModalDialogTest : public UiTest {
protected:
    // An owner on stage with the usual two-button box over it.
    ModalDialogLayer* openBox(bool withOk = true, bool withClose = true) {
        eng::Layer* parent = stage();
        m_probe = TouchProbe::create();
        // The probe goes in before the owner and so lies underneath: a count above zero means a
        // touch passed through the box.
        parent->addChild(m_probe);
        m_owner = Owner::create();
        parent->addChild(m_owner);
        ModalDialogLayer* box = ModalDialogLayer::create("");
        EXPECT_NE(box, nullptr);
        box->setContentText("Quit the game?", 32, 60, 40);
        box->setCallbackFunc(m_owner, MODAL_CALLBACK(Owner::onBox));
        if (withOk) {
            EXPECT_TRUE(
                box->addButton(uikit::kOkButtonPicture, uikit::kOkButtonPicture, "", uikit::kModalOkTag));
        }
        if (withClose) {
            EXPECT_TRUE(box->addButton(uikit::kCloseButtonPicture, uikit::kCloseButtonPicture, "",
                                       uikit::kModalCloseTag));
        }
        // The box is added with its callback and buttons already set. Becoming part of the running
        // stage is what makes it listen for keys.
        m_owner->addChild(box, 10, kBoxTag);
        engine().stepFrames(1);
        return box;
    }
    bool boxOpen() const { return m_owner->getChildByTag(kBoxTag) != nullptr; }

    TouchProbe* m_probe = nullptr;
    Owner* m_owner = nullptr;
};

TEST_F(ModalDialogTest, ButtonsByTouchReportTheirTagAndCloseTheBox) {
    for (int tag : {uikit::kModalOkTag, uikit::kModalCloseTag}) {
        SCOPED_TRACE(testing::Message() << "button " << tag);
        ModalDialogLayer* box = openBox();
        eng::MenuItem* item = box->getMenuButton()->getItemByTag(tag);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(engine().tapNode(item));
        EXPECT_EQ(m_owner->pressed, std::vector<int>{tag});
        EXPECT_FALSE(boxOpen());
        EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->listenerCount(), 0u);
        // The tap that presses a button must not also reach the layer below, even though the box
        // closes during it.
        EXPECT_EQ(m_probe->touches, 0);
    }
}

TEST_F(ModalDialogTest, TouchesBesideTheButtonsAreSwallowed) {
    openBox();
    // Two points near opposite corners of the stage and the centre of the panel. With both buttons
    // present OK stands near y 259, so the centre misses it.
    for (const eng::Vec2& point : {eng::Vec2(5.f, 5.f), eng::Vec2(480.f, 320.f), eng::Vec2(950.f, 630.f)}) {
        EXPECT_TRUE(engine().tap(point));
    }
    EXPECT_EQ(m_probe->touches, 0);
    EXPECT_TRUE(m_owner->pressed.empty());
    EXPECT_TRUE(boxOpen());
}

TEST_F(ModalDialogTest, RemoteKeysMoveTheFocusAndPressTheButtons) {
    struct Case {
        const char* name;
        std::vector<int> androidKeys;
        std::vector<int> pressed;
    };
    // Focus starts on OK, tag 0, and wraps between the two buttons. Up followed by down goes from
    // 0 to 1 and back to 0, so enter then reports 0. Left and right leave the focus alone.
    const Case cases[] = {
        {"enter presses OK", {androidkey::kEnter}, {0}},
        {"centre key too", {androidkey::kCentre}, {0}},
        {"up then enter presses close", {androidkey::kUp, androidkey::kEnter}, {1}},
        {"down wraps to close", {androidkey::kDown, androidkey::kButtonA}, {1}},
        {"up and back down", {androidkey::kUp, androidkey::kDown, androidkey::kEnter}, {0}},
        {"left and right stay", {androidkey::kLeft, androidkey::kRight, androidkey::kEnter}, {0}},
        {"arrows alone press nothing", {androidkey::kUp, androidkey::kDown}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openBox();
        for (int code : c.androidKeys) {
            // Each key counts as handled, including those that leave the focus where it is.
            EXPECT_TRUE(ClientKeyEntry(code));
        }
        EXPECT_EQ(m_owner->pressed, c.pressed);
        // A press closes the box, so it stays open just in the case where no button was pressed.
        EXPECT_EQ(boxOpen(), c.pressed.empty());
    }
}

TEST_F(ModalDialogTest, ClosingGivesTheKeysBackToTheDialogBelow) {
    eng::Layer* parent = stage();
    eng::Retained<Owner> below(Owner::create());
    parent->addChild(below.get());
    CTVFocusTool::GetTVFocusTool()->setNodeListener(below.get(), TV_KEY_SELECTOR(Owner::key));

    ModalDialogLayer* box = ModalDialogLayer::create("");
    ASSERT_NE(box, nullptr);
    box->addButton(uikit::kOkButtonPicture, uikit::kOkButtonPicture, "", 0);
    EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->listenerCount(), 1u) << "a box listens only once shown";
    below->addChild(box, 10, kBoxTag);
    EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->listenerCount(), 2u);
    // This box has no callback set and still closes on enter. The owner below must not see that
    // key, so its record later holds the down key alone.
    ClientKeyEntry(androidkey::kEnter);
    EXPECT_EQ(below->getChildByTag(kBoxTag), nullptr);
    EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->listenerCount(), 1u);
    ClientKeyEntry(androidkey::kDown);
    // The owner receives the translated TV_KEY_DOWN and not the Android code that was sent.
    EXPECT_EQ(below->keys, std::vector<int>{TV_KEY_DOWN});
}

TEST_F(ModalDialogTest, ABoxThatClosesUnderANewerListenerTakesOnlyItsOwnEntry) {
    ModalDialogLayer* box = openBox();
    eng::Retained<Owner> newer(Owner::create());
    CTVFocusTool::GetTVFocusTool()->setNodeListener(newer.get(), TV_KEY_SELECTOR(Owner::key));
    // The box's entry lies beneath the newer one, so closing it has to remove an entry from the
    // middle and not simply the top one.
    box->removeFromParent();
    EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->topListener(), newer.get());
    EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->listenerCount(), 1u);
    engine().stepFrames(2);
    ClientKeyEntry(androidkey::kUp);
    EXPECT_EQ(newer->keys, std::vector<int>{TV_KEY_UP});
}

TEST_F(ModalDialogTest, ButtonsStandAtTheBoxCornerOrBottom) {
    struct Case {
        const char* name;
        bool ok;
        bool close;
        float okX, okY;
        float closeX, closeY;
    };
    // The panel is 430 × 244 around (480, 320), so its right top corner is (695, 442), and a
    // button at (676, 416) stands 19 and 26 inside it. A single button takes that corner whichever
    // it is. With both, OK moves to the bottom at y 320 - 81.33 + 20 = 258.67. The zeros belong to
    // absent buttons and are not compared.
    const Case cases[] = {
        {"close only", false, true, 0, 0, 676.f, 416.f},
        {"OK only", true, false, 676.f, 416.f, 0, 0},
        {"both", true, true, 480.f, 320.f - 244.f / 3.f + 20.f, 676.f, 416.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalDialogLayer* box = openBox(c.ok, c.close);
        eng::Menu* menu = box->getMenuButton();
        EXPECT_EQ(menu->getParent(), box);
        if (c.ok) {
            eng::MenuItem* ok = menu->getItemByTag(0);
            EXPECT_NEAR(ok->getPositionX(), c.okX, 0.01f);
            EXPECT_NEAR(ok->getPositionY(), c.okY, 0.01f);
        }
        if (c.close) {
            eng::MenuItem* close = menu->getItemByTag(1);
            EXPECT_NEAR(close->getPositionX(), c.closeX, 0.01f);
            EXPECT_NEAR(close->getPositionY(), c.closeY, 0.01f);
            const bool marked =
                engine().findIf([](eng::Node* n) { return n->describe().find("GBD") != std::string::npos; },
                                close) != nullptr;
            EXPECT_EQ(marked, c.ok) << "only a further button carries the corner picture";
        }
        // Takes the box away together with its owner, so it does not remain on stage for the next
        // round.
        m_owner->removeFromParent();
    }
}

TEST_F(ModalDialogTest, PanelDimLayerAndTextAreLaidOut) {
    ModalDialogLayer* box = openBox();
    eng::NineSlice* panel = box->getSpriteBackGround();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), box);
    EXPECT_FLOAT_EQ(panel->getContentSize().width, 430.f);
    EXPECT_FLOAT_EQ(panel->getContentSize().height, 244.f);
    EXPECT_FLOAT_EQ(panel->getPositionX(), 480.f);
    EXPECT_FLOAT_EQ(panel->getPositionY(), 320.f);
    auto* dim = engine().findByType<eng::LayerColor>(box);
    ASSERT_NE(dim, nullptr);
    // 153 of 255 is an opacity of 60 percent.
    EXPECT_EQ(dim->getOpacity(), 153);
    // The dim layer is three times the stage width of 960, and its x of -1440 is minus half of its
    // own width.
    EXPECT_FLOAT_EQ(dim->getContentSize().width, 2880.f);
    EXPECT_FLOAT_EQ(dim->getPositionX(), -1440.f);
    eng::Label* content = box->getLabelContentText();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getString(), "Quit the game?");
    EXPECT_FLOAT_EQ(content->getFontSize(), 32.f);
    EXPECT_FLOAT_EQ(content->getDimensions().width, 360.f);
    EXPECT_FLOAT_EQ(content->getPositionY(), 325.f);
}

TEST_F(ModalDialogTest, AnOwnerThatClosesItselfInItsHandlerIsSafe) {
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "by key" : "by touch");
        ModalDialogLayer* box = openBox();
        m_owner->closeSelfOnPress = true;
        // Must come before the press: the handler takes the owner off the stage, and the box with
        // it, while the press is still being handled. The reference keeps the owner's record
        // readable afterwards.
        eng::Retained<Owner> keep(m_owner);
        if (byKey) {
            ClientKeyEntry(androidkey::kEnter);
        } else {
            engine().tapNode(box->getMenuButton()->getItemByTag(1));
        }
        // One entry means the press was not reported again while owner and box were being removed.
        EXPECT_EQ(keep->pressed.size(), 1u);
        EXPECT_EQ(keep->getParent(), nullptr);
        engine().stepFrames(2);
        EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->listenerCount(), 0u);
    }
}

TEST_F(ModalDialogTest, WithoutAutoCloseTheBoxStays) {
    ModalDialogLayer* box = openBox();
    box->setAutoClose(false);
    ClientKeyEntry(androidkey::kEnter);
    // The second enter is reported as 0 too, so the box goes on listening and the focus stays on
    // OK after a press.
    ClientKeyEntry(androidkey::kEnter);
    EXPECT_EQ(m_owner->pressed, (std::vector<int>{0, 0}));
    EXPECT_TRUE(boxOpen());
}

TEST_F(ModalDialogTest, ABoxNeverShownOrMadeBareLeavesNoListener) {
    stage();
    {
        // Two cases without a listener: a box that is created but not added, and one made without
        // an argument that is added to the stage. The inner block drops both references before the
        // count is taken again.
        eng::Retained<ModalDialogLayer> unshown(ModalDialogLayer::create(""));
        eng::Retained<ModalDialogLayer> bare(ModalDialogLayer::create());
        ASSERT_NE(bare.get(), nullptr);
        engine().findByTagPath({1})->addChild(bare.get());
        EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->listenerCount(), 0u);
        bare->removeFromParent();
    }
    engine().stepFrames(2);
    EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->listenerCount(), 0u);
    ClientKeyEntry(androidkey::kEnter);  // nobody listens: nothing happens
}

}  // namespace
