/*
 * Checks the notice layer in its two forms: a toast that rises, stays and fades, and a waiting box
 * that blocks touches for thirty seconds. Both are shown through one helper under the same tag,
 * and a new notice takes the place of the one its parent already holds. Time is driven by stepping
 * frames or seconds, so positions, opacity and timers can be checked at exact moments. When its
 * time is up the notice drops its box, but the empty layer stays with the parent.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "Widgets/NoticeLayer.h"
#include "Widgets/UiKitDefs.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"

namespace {

using uitest::TouchProbe;
using uitest::UiTest;

class NoticeLayerTest : public UiTest {
protected:
    // Creates a notice for the parent and adds it under the shared tag. The 1.0 shows in the
    // toast, which starts to fade at frame 60; a waiting box stays up for about 30 seconds
    // although it gets the same value.
    CNoticeLayer* show(eng::Node* parent, CNoticeStatus status, const char* text) {
        CNoticeLayer* notice = CNoticeLayer::create(
            parent, status, text, 1.0, eng::Size(uikit::kNoticeBoxWidth, uikit::kNoticeBoxHeight));
        EXPECT_NE(notice, nullptr);
        parent->addChild(notice, uikit::kNoticeZOrder, uikit::kNoticeTag);
        return notice;
    }
    const eng::Vec2 centre() const { return eng::Vec2(480.f, 320.f); }
};

TEST_F(NoticeLayerTest, ToastRisesStaysAndFadesThenLeavesItsEmptyLayer) {
    eng::Layer* parent = stage();
    CNoticeLayer* toast = show(parent, NOTICE_TOAST, "saved");
    eng::Node* box = toast->getBox();
    ASSERT_NE(box, nullptr);
    auto* label = engine().findByType<eng::Label>(box);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "saved");
    EXPECT_EQ(label->getParent(), box) << "the label must fade with the box";
    // The label is 20 narrower than the box of 350.
    EXPECT_FLOAT_EQ(label->getDimensions().width, 330.f);
    EXPECT_FLOAT_EQ(label->getDimensions().height, 60.f);
    EXPECT_FLOAT_EQ(box->getContentSize().width, 350.f);

    struct Step {
        int frame;  // frames since the toast was added
        float y;
        int opacityAtLeast;
        int opacityAtMost;
    };
    // At 60 frames a second the toast rises 50 in 12 frames, stays until frame 60 and fades over
    // another 12. Frame 6 is halfway, so y is 295 and the opacity about 127. At frame 71 a twelfth
    // of the fade is left, about 21 of 255. The ranges allow for rounding.
    const Step steps[] = {
        {0, 270.f, 0, 0},      {6, 295.f, 120, 135},  {12, 320.f, 255, 255},
        {60, 320.f, 255, 255}, {66, 320.f, 120, 135}, {71, 320.f, 1, 30},
    };
    int at = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "frame " << s.frame);
        // Frames in the table count from the start, so only the difference to the previous step is
        // run.
        engine().stepFrames(s.frame - at);
        at = s.frame;
        // Stops the test if the box has gone early, before the lines below read from it.
        ASSERT_EQ(toast->getBox(), box);
        EXPECT_NEAR(box->getPositionX(), 480.f, 0.01f);
        EXPECT_NEAR(box->getPositionY(), s.y, 0.05f);
        EXPECT_GE(label->getDisplayedOpacity(), s.opacityAtLeast);
        EXPECT_LE(label->getDisplayedOpacity(), s.opacityAtMost);
    }
    // One frame after the last step, from 71 to 72, the box has to be gone.
    engine().stepFrames(72 - at);
    EXPECT_EQ(toast->getBox(), nullptr) << "the box goes after 1.2 s";
    EXPECT_EQ(parent->getChildByTag(uikit::kNoticeTag), toast);
    EXPECT_EQ(toast->getChildrenCount(), 0u);
}

TEST_F(NoticeLayerTest, ANewNoticeReplacesTheOldOneAtOnce) {
    struct Case {
        CNoticeStatus first;
        CNoticeStatus second;
    };
    const Case cases[] = {
        {NOTICE_TOAST, NOTICE_TOAST},
        {NOTICE_WAITING, NOTICE_TOAST},
        {NOTICE_TOAST, NOTICE_WAITING},
        {NOTICE_WAITING, NOTICE_WAITING},
    };
    eng::Layer* parent = stage();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        // The replaced notice leaves its parent, so this reference keeps it readable for the
        // checks that it was emptied.
        eng::Retained<CNoticeLayer> first(show(parent, c.first, "first"));
        // Lets the first notice's animation or timer get under way, so the replacement has
        // something to stop.
        engine().stepFrames(3);
        show(parent, c.second, "second");
        EXPECT_EQ(first->getParent(), nullptr);
        EXPECT_FALSE(first->isVisible());
        EXPECT_EQ(first->getChildrenCount(), 0u);
        EXPECT_EQ(engine().timerCount(first.get()), 0u) << "an old waiting box's timer must go with it";
        EXPECT_EQ(engine().actionCount(first.get()), 0u);
        auto* now = dynamic_cast<CNoticeLayer*>(parent->getChildByTag(uikit::kNoticeTag));
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->getStatus(), c.second);
        auto* label = engine().findByType<eng::Label>(now);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "second");
        // A lookup by tag would not reveal a second notice with the same tag, so the children are
        // counted. The parent is shared by all rounds, which makes leftovers from earlier ones
        // show up too.
        size_t notices = 0;
        for (eng::Node* child : parent->getChildren()) {
            notices += child->getTag() == uikit::kNoticeTag ? 1 : 0;
        }
        EXPECT_EQ(notices, 1u);
    }
}

TEST_F(NoticeLayerTest, WaitingBoxBlocksTouchesForThirtySecondsThenGoes) {
    eng::Layer* parent = stage();
    TouchProbe* probe = TouchProbe::create();
    parent->addChild(probe);
    CNoticeLayer* waiting = show(parent, NOTICE_WAITING, "connecting");
    eng::Node* box = waiting->getBox();
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->getPositionX(), 480.f, 0.01f);
    EXPECT_NEAR(box->getPositionY(), 320.f, 0.01f);

    auto* spinner = engine().findByType<eng::Sprite>(box);
    ASSERT_NE(spinner, nullptr);
    EXPECT_FLOAT_EQ(spinner->getPositionX(), 40.f);
    EXPECT_FLOAT_EQ(spinner->getPositionY(), 40.f);
    auto* label = engine().findByType<eng::Label>(box);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getHorizontalAlignment(), eng::TextHAlignment::Left);
    EXPECT_FLOAT_EQ(label->getPositionX(), 215.f);
    EXPECT_FLOAT_EQ(label->getDimensions().width, 250.f);

    engine().runSeconds(0.25);
    // A quarter turn in 0.25 seconds, so one full turn a second. The remainder by 360 keeps the
    // check independent of whole turns.
    EXPECT_NEAR(std::fmod(spinner->getRotation(), 360.f), 90.f, 1.f);

    EXPECT_TRUE(engine().tap(centre()));
    engine().runSeconds(29.0);
    // About 29.25 seconds have passed and the box is still up. The point lies far from it, so the
    // whole stage is blocked and not just the box's own area.
    EXPECT_TRUE(engine().tap(eng::Vec2(10.f, 10.f)));
    EXPECT_EQ(probe->touches, 0) << "the waiting box takes every touch";
    EXPECT_EQ(waiting->getBox(), box);

    // Brings the time to about 30.25 seconds, just past the limit.
    engine().runSeconds(1.0);
    EXPECT_EQ(waiting->getBox(), nullptr);
    EXPECT_FALSE(waiting->isBlockingTouches());
    EXPECT_EQ(parent->getChildByTag(uikit::kNoticeTag), waiting);
    engine().tap(centre());
    // Only the last tap counts: the two made while the box was up were swallowed and not kept for
    // later.
    EXPECT_EQ(probe->touches, 1);
}

TEST_F(NoticeLayerTest, AReplacedWaitingBoxLeavesTheNewOneItsFullTime) {
    eng::Layer* parent = stage();
    show(parent, NOTICE_WAITING, "first");
    engine().runSeconds(20.0);
    CNoticeLayer* second = show(parent, NOTICE_WAITING, "second");
    // This is 35 seconds after the first box was shown, so a timer of its own left running would
    // have closed the second by now. The second has had just 15 and must still block.
    engine().runSeconds(15.0);
    EXPECT_NE(second->getBox(), nullptr);
    EXPECT_TRUE(second->isBlockingTouches());
    // Brings the second box to 30.5 seconds, past its own limit.
    engine().runSeconds(15.5);
    EXPECT_EQ(second->getBox(), nullptr);
}

TEST_F(NoticeLayerTest, ToastLetsTouchesThrough) {
    eng::Layer* parent = stage();
    TouchProbe* probe = TouchProbe::create();
    parent->addChild(probe);
    show(parent, NOTICE_TOAST, "hello");
    engine().tap(centre());
    // Longer than the toast's 1.2 seconds, so one tap is made while it shows and one over the
    // empty layer it leaves. Both must reach the probe.
    engine().runSeconds(2.0);
    engine().tap(centre());
    EXPECT_EQ(probe->touches, 2);
}

TEST_F(NoticeLayerTest, WorksWithoutAParentAndWithoutText) {
    stage();
    // Without a parent nothing else is sure to hold the notice, so the test keeps a reference.
    // Null text still produces a label, with an empty string.
    eng::Retained<CNoticeLayer> notice(CNoticeLayer::create(
        nullptr, NOTICE_WAITING, nullptr, 1.0, eng::Size(uikit::kNoticeBoxWidth, uikit::kNoticeBoxHeight)));
    ASSERT_NE(notice.get(), nullptr);
    auto* label = engine().findByType<eng::Label>(notice.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "");
}

}  // namespace
