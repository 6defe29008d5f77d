/*
 * Drives a sprite button with simulated touches and checks its clicks, press sound, scale and hit
 * area. Each test puts a button and a click-counting target on a fresh stage, sends touches, and
 * then lets engine time pass, because the click is delivered only after the button has scaled
 * back. The audio log, the sound setting, the notification node and the texture cache's strict
 * flag are reached through shared objects, so the tests that change them set them per case or put
 * them back at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/GameSoundManager.h"
#include "UiTestSupport.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/UiKitDefs.h"
#include "engine/audio/Audio.h"
#include "engine/core/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Settings.h"

namespace {

using uitest::UiTest;

// Click target that counts its calls. It can also take a node off its parent from inside the
// click, which lets a test remove the button while that button is still delivering the click.
class Clicker : public eng::Node {
public:
    static Clicker* create() { return eng::makeAutoreleased<Clicker>(); }
    void onClick() {
        ++clicks;
        if (removeOnClick) {
            removeOnClick->removeFromParent();
        }
    }
    int clicks = 0;
    // A plain pointer that holds no reference; null means the click removes nothing.
    eng::Node* removeOnClick = nullptr;
};

enum class Op { DownIn, DownOut, MoveOut, MoveIn, Up, DownInAgain };

// One touch sequence with its surroundings and the expected outcome. The rows are filled by
// position, so a new field has to be added to each row at the same place.
struct ButtonCase {
    const char* name;
    std::vector<Op> ops;
    bool touchable = true;
    bool parentHidden = false;
    bool targetHidden = false;
    bool chatOpen = false;
    bool soundOff = false;
    int clicks;
    bool sound;
};

class SpriteButtonTest : public UiTest {
protected:
    static constexpr float kBase = 1.25f;
    const eng::Vec2 kInside{480.f, 320.f};
    const eng::Vec2 kOutside{900.f, 600.f};

    SpriteButton* makeButton(eng::Node* parent, Clicker* target) {
        // The base scale is given to the button and also set on the node: the first is what the
        // press animation works from, the second is what the node shows before any touch. EXPECT
        // is used because gtest's ASSERT macros can return only from void functions.
        SpriteButton* button = SpriteButton::createButtonSprite(uikit::kOkButtonPicture, kBase, -130);
        EXPECT_NE(button, nullptr);
        button->setScale(kBase);
        button->setPosition(kInside);
        button->setOnClickListener(target, BUTTON_CLICK(Clicker::onClick));
        parent->addChild(button);
        return button;
    }
    // Counts the logged audio calls that name the press sound. The log keeps growing until
    // clearCalls, so a caller that wants one case's sounds clears it first.
    int pressSounds() {
        int n = 0;
        for (const std::string& call : engine().audio().calls()) {
            n += call.find(uikit::kButtonPressSound) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    // Stands in for an open chat panel: a node with the panel's tag below the director's
    // notification node. The director outlives the scene, so the caller has to set that node back
    // to null.
    void openChatPanel() {
        eng::Node* host = eng::Node::create();
        eng::Node* panel = eng::Node::create();
        host->addChild(panel, 0, uikit::kChatPanelTag);
        eng::Director::shared().setNotificationNode(host);
    }
};

TEST_F(SpriteButtonTest, TouchSequencesClickAnimateAndSoundAsExpected) {
    // The sound column is separate from the clicks column on purpose. A press that is dragged out
    // stays silent although it began inside, while a button that is not touchable sounds on a full
    // tap and yet gives no click. With effects off it is the other way round: one click and no
    // sound.
    const ButtonCase cases[] = {
        {"tap", {Op::DownIn, Op::Up}, true, false, false, false, false, 1, true},
        {"down outside", {Op::DownOut, Op::Up}, true, false, false, false, false, 0, false},
        {"dragged out and released there",
         {Op::DownIn, Op::MoveOut, Op::Up},
         true,
         false,
         false,
         false,
         false,
         0,
         false},
        {"dragged out and back",
         {Op::DownIn, Op::MoveOut, Op::MoveIn, Op::Up},
         true,
         false,
         false,
         false,
         false,
         1,
         true},
        {"not touchable", {Op::DownIn, Op::Up}, false, false, false, false, false, 0, true},
        {"parent hidden", {Op::DownIn, Op::Up}, true, true, false, false, false, 0, false},
        {"target hidden", {Op::DownIn, Op::Up}, true, false, true, false, false, 0, false},
        {"chat panel open", {Op::DownIn, Op::Up}, true, false, false, true, false, 0, false},
        {"effects off", {Op::DownIn, Op::Up}, true, false, false, false, true, 1, false},
        {"second touch during the press animation",
         {Op::DownIn, Op::Up, Op::DownInAgain, Op::Up},
         true,
         false,
         false,
         false,
         false,
         1,
         true},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Layer* parent = stage();
        // Log, sound setting and notification node are reset before each case, or a case would
        // inherit the chat panel or the sounds of the one before.
        engine().audio().clearCalls();
        eng::Settings::shared().setBool(SOUND_EFFECT_KEY, !c.soundOff);
        eng::Director::shared().setNotificationNode(nullptr);
        if (c.chatOpen) {
            openChatPanel();
        }
        Clicker* target = Clicker::create();
        parent->addChild(target);
        SpriteButton* button = makeButton(parent, target);
        button->setTouchable(c.touchable);
        parent->setVisible(!c.parentHidden);
        target->setVisible(!c.targetHidden);

        bool claimedAgain = false;
        for (Op op : c.ops) {
            switch (op) {
                case Op::DownIn:
                    engine().touchDown(0, kInside);
                    // A few frames pass so that the press is under way before the next operation
                    // arrives.
                    engine().stepFrames(3);
                    break;
                case Op::DownOut:
                    EXPECT_FALSE(engine().touchDown(0, kOutside));
                    break;
                case Op::DownInAgain:
                    // No frame runs between the preceding release and this touch, so the release
                    // animation is still going and the button must refuse the touch. The result is
                    // checked after the loop.
                    claimedAgain = engine().touchDown(0, kInside);
                    break;
                case Op::MoveOut:
                    engine().touchMove(0, kOutside);
                    EXPECT_FALSE(button->isPressed());
                    break;
                case Op::MoveIn:
                    engine().touchMove(0, kInside);
                    EXPECT_TRUE(button->isPressed());
                    break;
                case Op::Up:
                    // The release is sent at the inside point even after MoveOut. The 0 clicks
                    // expected there show that the last move decides, not the place of the
                    // release.
                    engine().touchUp(0, kInside);
                    break;
            }
        }
        EXPECT_FALSE(claimedAgain);
        // Half a second is enough for the scale back and the click that follows it; checking
        // earlier would miss clicks.
        engine().runSeconds(0.5);
        EXPECT_EQ(target->clicks, c.clicks);
        EXPECT_EQ(pressSounds() > 0, c.sound);
        // Whatever the sequence was, the button must end at 1.25 and not at 1 or at the shrunken
        // size.
        EXPECT_FLOAT_EQ(button->getScale(), kBase);
        EXPECT_FALSE(button->isPressed());
    }
    eng::Director::shared().setNotificationNode(nullptr);
}

TEST_F(SpriteButtonTest, PressShrinksToTheBaseScaleTimesPointEightFive) {
    eng::Layer* parent = stage();
    Clicker* target = Clicker::create();
    parent->addChild(target);
    SpriteButton* button = makeButton(parent, target);
    ASSERT_TRUE(engine().touchDown(0, kInside));
    engine().runSeconds(0.2);
    // 1.25 × 0.85 = 1.0625: the shrink multiplies the base scale and does not replace it.
    EXPECT_FLOAT_EQ(button->getScale(), kBase * 0.85f);
    engine().touchUp(0, kInside);
    // The tagged action is the scale back, still running right after the release; the click waits
    // for its end.
    EXPECT_NE(button->getActionByTag(uikit::kButtonPressActionTag), nullptr);
    EXPECT_EQ(target->clicks, 0) << "the click comes after the scale back";
    engine().runSeconds(0.1);
    EXPECT_EQ(target->clicks, 1);
}

TEST_F(SpriteButtonTest, HitTestFollowsScaledAndRotatedParents) {
    struct Case {
        const char* name;
        float scale;
        float rotation;
        eng::Vec2 point;
        bool hit;
    };
    // The button is 140 × 56 at the parent's origin; the parent stands at
    // (480, 320).
    const Case cases[] = {
        {"plain centre", 1.f, 0.f, {480.f, 320.f}, true},
        {"plain right edge inside", 1.f, 0.f, {545.f, 320.f}, true},
        {"plain above", 1.f, 0.f, {480.f, 352.f}, false},
        {"scaled twice: far right inside", 2.f, 0.f, {610.f, 320.f}, true},
        {"scaled twice: beyond", 2.f, 0.f, {625.f, 320.f}, false},
        {"turned 90: right now outside", 1.f, 90.f, {545.f, 320.f}, false},
        {"turned 90: above now inside", 1.f, 90.f, {480.f, 385.f}, true},
        {"turned 90 and scaled: far above", 2.f, 90.f, {480.f, 455.f}, true},
        {"mirrored: left inside", -1.f, 0.f, {420.f, 320.f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Layer* layer = stage();
        eng::Node* parent = eng::Node::create();
        parent->setPosition(480.f, 320.f);
        parent->setScale(c.scale);
        parent->setRotation(c.rotation);
        layer->addChild(parent);
        Clicker* target = Clicker::create();
        layer->addChild(target);
        SpriteButton* button = SpriteButton::createButtonSprite(uikit::kOkButtonPicture, 1.0, -130);
        ASSERT_NE(button, nullptr);
        button->setOnClickListener(target, BUTTON_CLICK(Clicker::onClick));
        parent->addChild(button);
        // The touch must be claimed exactly when the point lies in the button; a miss has to stay
        // free for others.
        EXPECT_EQ(engine().touchDown(0, c.point), c.hit);
        engine().touchUp(0, c.point);
        engine().runSeconds(0.3);
        EXPECT_EQ(target->clicks, c.hit ? 1 : 0);
    }
}

TEST_F(SpriteButtonTest, AButtonThatRemovesItselfInItsClickIsSafe) {
    eng::Layer* parent = stage();
    Clicker* target = Clicker::create();
    parent->addChild(target);
    SpriteButton* button = makeButton(parent, target);
    target->removeOnClick = button;
    engine().tap(kInside);
    engine().runSeconds(0.3);
    EXPECT_EQ(target->clicks, 1);
    // Only the click target is left under the parent.
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    engine().tap(kInside);  // nothing is left to take it
    engine().runSeconds(0.3);
    EXPECT_EQ(target->clicks, 1);
}

TEST_F(SpriteButtonTest, LeavingTheStageStopsTouches) {
    eng::Layer* parent = stage();
    Clicker* target = Clicker::create();
    parent->addChild(target);
    // The extra reference keeps the button alive between its removal and its return to the stage.
    eng::Retained<SpriteButton> button(makeButton(parent, target));
    button->removeFromParent();
    EXPECT_FALSE(engine().tap(kInside));
    // Adding the same button again must bring its touch handling back, with the listener still
    // set.
    parent->addChild(button.get());
    EXPECT_TRUE(engine().tap(kInside));
    engine().runSeconds(0.3);
    EXPECT_EQ(target->clicks, 1);
}

TEST_F(SpriteButtonTest, AMissingPictureGivesNoButton) {
    stage();
    // The cache is shared, so the strict flag is switched off again at the end of the test.
    eng::TextureCache::getInstance().setStrict(true);
    EXPECT_EQ(SpriteButton::createButtonSprite("image/UI/noSuchButton.png", 1.0, 0), nullptr);
    EXPECT_EQ(SpriteButton::createButtonSprite(nullptr, 1.0, 0), nullptr);
    EXPECT_EQ(SpriteButton::createButtonSpriteWithSpriteFrame(nullptr, 0), nullptr);
    eng::TextureCache::getInstance().setStrict(false);
}

}  // namespace
