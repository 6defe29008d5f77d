// Edit boxes: typed text against the length limit and the input mode, text
// set from code, what the box shows, the one text-input target, and touches
// forwarded by a parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetSceneTest.h"
#include "engine/core/Scene.h"
#include "engine/render/NineSlice.h"
#include "engine/test/EngineHarness.h"
#include "engine/text/Label.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/EditRules.h"
#include "engine/widgets/TextInput.h"

namespace eng {
namespace {

// Drives edit boxes through a scene and the engine harness, and judges them by their text and by
// the order of their delegate reports. Two tests call the plain editing functions with strings;
// the others tap, type or call the box and then look at its state. A recorder turns each report
// into a string, so one vector comparison covers both the kind and the order of the calls. The
// fixture hands the same recorder to each box it adds, so a test with two boxes must give one of
// them another recorder.
class Recorder : public EditBoxDelegate {
public:
    void editBoxEditingBegan(EditBox*) override { events.push_back("began"); }
    void editBoxEditingEnded(EditBox*) override { events.push_back("ended"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override {
        events.push_back("changed:" + text);
    }
    void editBoxReturned(EditBox*) override { events.push_back("returned"); }
    std::vector<std::string> events;
};

TEST(EditRulesTest, TypedTextFollowsModeAndLimit) {
    struct Case {
        EditBoxInputMode mode;
        // Zero and negative values both mean no limit: with 0 "ab" takes in all of "c\nd", and
        // with -1 it takes in all of "cd".
        int maxLength;
        const char* current;
        const char* typed;
        const char* expected;
    };
    // In Decimal mode a dot already in the current text counts. "1" plus "2.5.6" keeps the first
    // dot and drops the second, which gives "12.56"; "1.2" plus ".3" drops its only dot and gives
    // "1.23".
    const Case cases[] = {
        {EditBoxInputMode::Any, 0, "ab", "c\nd", "abc\nd"},
        {EditBoxInputMode::SingleLine, 0, "", "a\nb\rc", "abc"},
        {EditBoxInputMode::Numeric, 0, "1", "2a.3-", "123"},
        {EditBoxInputMode::Decimal, 0, "1", "2.5.6", "12.56"},
        {EditBoxInputMode::Decimal, 0, "1.2", ".3", "1.23"},
        {EditBoxInputMode::Phone, 0, "", "+86 (10)-5x", "+86 (10)-5"},
        {EditBoxInputMode::Email, 0, "", "a b@c", "ab@c"},
        // Limits count code points, not bytes.
        {EditBoxInputMode::Any, 3, "", "你好世界", "你好世"},
        {EditBoxInputMode::Any, 3, "ab", "cd", "abc"},
        {EditBoxInputMode::Any, 3, "abc", "d", "abc"},
        // Text set from code beyond the limit stays; typing adds nothing.
        {EditBoxInputMode::Any, 2, "abcd", "e", "abcd"},
        {EditBoxInputMode::Any, -1, "ab", "cd", "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " + " + c.typed);
        EXPECT_EQ(edit::typedInto(c.mode, c.maxLength, c.current, c.typed), c.expected);
    }
}

TEST(EditRulesTest, ErasingAndDotsWorkOnCodePoints) {
    // The last character takes three bytes in UTF-8, so cutting a single byte would leave a broken
    // sequence behind the "a".
    EXPECT_EQ(edit::withoutLastCodePoint("a你"), "a");
    EXPECT_EQ(edit::withoutLastCodePoint("ab"), "a");
    EXPECT_EQ(edit::withoutLastCodePoint(""), "");
    EXPECT_EQ(edit::codePointCount("a你好"), 3u);
    EXPECT_EQ(edit::passwordDots("a你b"), "\u25CF\u25CF\u25CF");
    EXPECT_EQ(edit::passwordDots(""), "");
}

class EditBoxTest : public WidgetSceneTest {
protected:
    // The base class has to run first, because addBox puts the box into the scene.
    void SetUp() override {
        WidgetSceneTest::SetUp();
        box = addBox(Vec2(200, 300));
    }

    EditBox* addBox(const Vec2& at) {
        EditBox* b = EditBox::create(Size(250, 60), NineSlice::create("image/UI/notice9Sprite.png"));
        b->setPosition(at);
        b->setDelegate(&recorder);
        scene->addChild(b);
        return b;
    }

    EditBox* box = nullptr;
    Recorder recorder;
    Recorder second;
};

TEST_F(EditBoxTest, BackgroundIsStretchedToTheBox) {
    ASSERT_NE(box->getBackground(), nullptr);
    EXPECT_EQ(box->getBackground()->getContentSize(), Size(250, 60));
    EXPECT_EQ(box->getContentSize(), Size(250, 60));
    EXPECT_NE(EditBox::create(Size(100, 40)), nullptr);
}

TEST_F(EditBoxTest, SetTextIgnoresTheLimitAndReportsNothing) {
    box->setMaxLength(16);
    // 32 characters against a limit of 16, so a box that applied the limit here would return half
    // of the digest.
    const std::string digest(32, 'f');
    box->setText(digest);
    EXPECT_EQ(box->getText(), digest);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(EditBoxTest, TypingReportsEachChangeAndStopsAtTheLimit) {
    box->setMaxLength(4);
    engine().tapNode(box);
    ASSERT_TRUE(box->isEditing());
    engine().typeText("ab");
    // Two of the four places are taken, so only "cd" gets in, and it is reported once as "abcd"
    // rather than once per character.
    engine().typeText("cdef");
    engine().typeText("g");  // full: no change, no report
    engine().eraseText();
    engine().pressReturn();
    EXPECT_EQ(box->getText(), "abc");
    EXPECT_FALSE(box->isEditing());
    // Return ends the editing first, so a handler hears "ended" before "returned".
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"began", "changed:ab", "changed:abcd", "changed:abc",
                                                         "ended", "returned"}));
}

TEST_F(EditBoxTest, AChangedHandlerMayCutAndWriteBack) {
    class Cutter : public EditBoxDelegate {
    public:
        // Writing back from inside the report works because setText reports nothing, so the
        // handler is not entered again. substr builds a separate string before setText runs.
        void editBoxTextChanged(EditBox* b, const std::string& text) override {
            if (text.size() > 3) {
                b->setText(text.substr(0, 3));
            }
        }
    } cutter;
    box->setDelegate(&cutter);
    box->beginEditing();
    engine().typeText("12345");
    EXPECT_EQ(box->getText(), "123");
    // The cutter is a local object, so the box must let go of it before the test returns.
    box->setDelegate(nullptr);
}

TEST_F(EditBoxTest, ShowsThePlaceholderTheTextOrDots) {
    box->setPlaceHolder("点击输入...");
    box->setPlaceholderFontColor(Color3B(120, 131, 136));
    box->setFontColor(Color3B(0, 0, 0));
    // The label is fetched once and read after each change, so the box has to keep the same label
    // object when its text, colour or flag changes.
    Label* label = box->getShownLabel();
    EXPECT_EQ(label->getString(), "点击输入...");
    EXPECT_EQ(label->getColor(), Color3B(120, 131, 136));
    box->setText("秘密1");
    EXPECT_EQ(label->getString(), "秘密1");
    EXPECT_EQ(label->getColor(), Color3B(0, 0, 0));
    box->setInputFlag(EditBoxInputFlag::Password);
    EXPECT_EQ(label->getString(), "\u25CF\u25CF\u25CF");
    EXPECT_EQ(box->getText(), "秘密1");
    // The tree dump never carries the password either.
    EXPECT_EQ(engine().dumpScene().find("秘密"), std::string::npos);
}

TEST_F(EditBoxTest, OnlyOneBoxEditsAtATime) {
    EditBox* other = addBox(Vec2(600, 300));
    other->setDelegate(&second);
    box->beginEditing();
    other->beginEditing();
    EXPECT_FALSE(box->isEditing());
    EXPECT_TRUE(other->isEditing());
    engine().typeText("x");
    EXPECT_EQ(box->getText(), "");
    EXPECT_EQ(other->getText(), "x");
    // The first box loses the input because another one took it, so it reports "ended" but no
    // "returned".
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(second.events, (std::vector<std::string>{"began", "changed:x"}));
}

TEST_F(EditBoxTest, TypingWithoutAnEditedBoxDoesNothing) {
    engine().typeText("abc");
    EXPECT_FALSE(engine().isEditing());
    box->beginEditing();
    engine().endEditing();
    engine().typeText("abc");
    EXPECT_EQ(box->getText(), "");
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(EditBoxTest, ARemovedBoxGivesUpTheInput) {
    box->beginEditing();
    box->removeFromParent();
    // The frame drains the autorelease pool, so the box may be gone from here on and the fixture's
    // pointer must not be used.
    engine().stepFrames(1);
    EXPECT_FALSE(engine().isEditing());
    engine().typeText("abc");  // must not reach the released box
}

TEST_F(EditBoxTest, ForwardedTouchesOpenEvenAHiddenBox) {
    box->setTouchEnabled(false);
    box->setVisible(false);
    Touch* touch = makeAutoreleased<Touch>();
    touch->begin(0, Vec2(200, 300));
    // The handlers are called directly, as a parent would do, so neither the touch switch nor the
    // visibility is consulted.
    EXPECT_TRUE(box->onTouchBegan(touch));
    box->onTouchEnded(touch);
    EXPECT_TRUE(box->isEditing());

    // Without this the box would still be editing from the first touch and the last check would
    // fail.
    box->endEditing();
    touch->begin(0, Vec2(20, 20));
    EXPECT_FALSE(box->onTouchBegan(touch));
    // An end that follows a refused begin must not open the box.
    box->onTouchEnded(touch);
    EXPECT_FALSE(box->isEditing());
}

TEST_F(EditBoxTest, AnUpOutsideTheBoxDoesNotOpen) {
    engine().touchDown(0, Vec2(200, 300));
    engine().touchUp(0, Vec2(600, 600));
    EXPECT_FALSE(box->isEditing());
}

}  // namespace
}  // namespace eng
