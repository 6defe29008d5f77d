// The game's system-message banner stepped frame by frame (the engine's
// fake clock): a text scrolls from 560 until its right end has passed the
// left edge, a second one starts again at 560, multi-byte, very long and
// empty texts, markup kept out of player lines; and the in-game
// first-recharge reply.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Game/MarqueeRules.h"
#include "Game/OperateUILayer.h"
#include "GameChat/ChatRules.h"
#include "GameTestSupport.h"
#include "Views/Dialogs/ShopLayer.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"

namespace {

using namespace marquee;

// Tests the banner at two levels: the scroll, text and reply rules on plain values, then the same
// rules inside a running game. A system message is cut to a byte limit, laid out as labels and
// moved a fixed step each frame until it has left, when the banner hides and its labels are
// removed. The node tests walk the label tree to see what was really laid out, and step the engine
// to count frames. Recharge replies take a separate path, from the JSON body to nothing, a toast
// or a single shop layer.
bool IsUtf8Whole(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells the length: 鱼 starts with E9 and takes 3 bytes, 🐟 starts with F0 and
        // takes 4.
        const size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        // A character that would run past the end has been cut.
        if (i + n > s.size()) {
            return false;
        }
        for (size_t k = 1; k < n; ++k) {
            // Bytes after the lead must have the bit form 10xxxxxx.
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += n;
    }
    return true;
}

TEST(MarqueeRules, ScrollEndsOnceTheRightEndHasPassedTheLeftEdge) {
    struct Case {
        float width;
        int frames;  // frames that move before the one that ends
    };
    // x runs 560, 556, ...; it ends at the first x with x + width < 0.
    const Case cases[] = {{0.f, 141}, {1.f, 141}, {100.f, 166}, {2000.f, 641}, {-5.f, 141}, {NAN, 141}};
    // Widths of -5 and NaN count as 0 and so give the same 141 frames. Taken as it stands, -5
    // would end the scroll at x = 4, after 139.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Scroll s;
        Start(&s, c.width);
        int moved = 0;
        // The end is tested before the move, and the ending frame is not counted. For width 100,
        // 166 frames bring x from 560 to -104; the next one finds -104 + 100 below 0 and stops.
        while (Step(&s)) {
            ++moved;
            // Turns a scroll that never ends into a failure instead of a hang.
            ASSERT_LT(moved, 100000);
        }
        EXPECT_EQ(moved, c.frames);
        EXPECT_FALSE(s.running);
        // The end also puts x back to the start, ready for the next text.
        EXPECT_FLOAT_EQ(s.x, kStartX);
        EXPECT_FALSE(Step(&s));
    }
}

TEST(MarqueeRules, BannerTextIsBoundedAtACharacterBoundary) {
    std::string longText;
    while (longText.size() < 5000) {
        // Characters of 3, 4 and 1 bytes make a unit of 8, so a cut at an arbitrary byte would
        // often fall inside a character.
        longText += "鱼🐟a";
    }
    struct Case {
        const char* name;
        std::string text;
        size_t maxBytes;
    };
    // In the last row the 4 bytes of the fish would reach 2 past the limit. The whole character
    // has to go, which leaves the limit minus 2 bytes.
    const Case cases[] = {
        {"empty", "", 0},
        {"short", "系统消息", 12},
        {"long multi-byte", longText, kMaxTextBytes},
        {"a cut four-byte tail", std::string(kMaxTextBytes - 2, 'a') + "🐟", kMaxTextBytes - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shown = BannerText(c.text.c_str());
        EXPECT_LE(shown.size(), c.maxBytes);
        EXPECT_TRUE(IsUtf8Whole(shown));
        // The shown text must be the beginning of the given one, with nothing added in place of
        // the cut part.
        EXPECT_EQ(c.text.compare(0, shown.size(), shown), 0);
    }
    EXPECT_EQ(BannerText(nullptr), "");
    // A line has at least one unit, even for a zero, negative or NaN width, and a huge width is
    // held at the upper limit.
    EXPECT_EQ(LineUnits(0.f), 1);
    EXPECT_EQ(LineUnits(-10.f), 1);
    EXPECT_EQ(LineUnits(NAN), 1);
    EXPECT_EQ(LineUnits(220.f), 20);
    EXPECT_EQ(LineUnits(1e12f), kMaxLineUnits);
    // The banner's one line: never narrower than the text itself.
    EXPECT_EQ(BannerLineUnits(220.f, 10), 20);
    // 220 wide gives 20 units, but a text of 35 needs 35; the upper limit still applies to the
    // text's length.
    EXPECT_EQ(BannerLineUnits(220.f, 35), 35);
    EXPECT_EQ(BannerLineUnits(0.f, 0), 1);
    EXPECT_EQ(BannerLineUnits(220.f, 1 << 30), kMaxLineUnits);
}

TEST(MarqueeRules, FirstRechargeReplies) {
    struct Case {
        const char* body;
        FirstPayAnswer answer;
        const char* text;
    };
    // The code must be a number, so "0" as a string gives nothing. A non-zero code makes a toast
    // only if its message is a string. With code 0 the list must be an array, entries that do not
    // fit are passed over, and a FirstRecharge of 0 in a later entry is enough to open the offer.
    const Case cases[] = {
        {"", FirstPayAnswer::None, ""},
        {"not json", FirstPayAnswer::None, ""},
        {"[1,2]", FirstPayAnswer::None, ""},
        {R"({"ResultCode":"0"})", FirstPayAnswer::None, ""},
        {R"({"ResultCode":1,"ResultMsg":"已经充值过了"})", FirstPayAnswer::Toast, "已经充值过了"},
        {R"({"ResultCode":1,"ResultMsg":5})", FirstPayAnswer::None, ""},
        {R"({"ResultCode":0})", FirstPayAnswer::None, ""},
        {R"({"ResultCode":0,"ResultList":{}})", FirstPayAnswer::None, ""},
        {R"({"ResultCode":0,"ResultList":[{"Other":1},3]})", FirstPayAnswer::None, ""},
        {R"({"ResultCode":0,"ResultList":[{"FirstRecharge":0}]})", FirstPayAnswer::Open, ""},
        {R"({"ResultCode":0,"ResultList":[{"FirstRecharge":1},{"FirstRecharge":0}]})", FirstPayAnswer::Open,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const FirstPayReply r = ReadFirstPayReply(c.body);
        EXPECT_EQ(r.answer, c.answer);
        EXPECT_EQ(r.text, c.text);
    }
}

class MarqueeTest : public gametest::GameTest {
protected:
    // Frames until the banner hides (at most `limit`).
    int FramesUntilHidden(COperateUILayer* ui, int limit) {
        // The frame in which the banner hides is counted too. A result equal to the limit can mean
        // that it was still showing.
        int frames = 0;
        while (ui->MarqueeBanner()->isVisible() && frames < limit) {
            engine().stepFrames(1);
            ++frames;
        }
        return frames;
    }
    // Every label of the laid-out text on the same baseline.
    static bool OneLine(eng::Node* node) {
        std::vector<float> ys;
        CollectY(node, &ys);
        // No labels at all counts as a failure, so an empty layout cannot pass as one line.
        return !ys.empty() && std::all_of(ys.begin(), ys.end(), [&](float y) { return y == ys.front(); });
    }
    // Collects from all levels below the node, but not from the node itself. Each y is relative to
    // the label's own parent.
    static void CollectY(eng::Node* node, std::vector<float>* ys) {
        for (eng::Node* child : node->getChildren()) {
            if (dynamic_cast<eng::Label*>(child) != nullptr) {
                ys->push_back(child->getPositionY());
            }
            CollectY(child, ys);
        }
    }
    // Joins the label strings in child order, a label before its own children, which gives the
    // text as it reads on the screen.
    static std::string LaidText(eng::Node* node) {
        std::string out;
        for (eng::Node* child : node->getChildren()) {
            if (auto* label = dynamic_cast<eng::Label*>(child)) {
                out += label->getString();
            }
            out += LaidText(child);
        }
        return out;
    }
};

TEST_F(MarqueeTest, AMessageScrollsOnceAndASecondStartsAgain) {
    CGameManager* game = StartGame();
    COperateUILayer* ui = game->GetOperateUILayer();
    ASSERT_NE(ui->MarqueeBanner(), nullptr);
    EXPECT_FALSE(ui->MarqueeBanner()->isVisible());
    ui->ShowSystemMessage("系统消息:{cy/恭喜}玩家捕获🐟黄金鲨!");
    EXPECT_TRUE(ui->MarqueeBanner()->isVisible());
    eng::Node* text = ui->MarqueeText();
    EXPECT_FLOAT_EQ(text->getPositionX(), kStartX);
    EXPECT_EQ(LaidText(text), "系统消息:恭喜玩家捕获🐟黄金鲨!");  // the markup is laid out, not shown
    EXPECT_TRUE(OneLine(text));
    const float width = text->getContentSize().width;
    ASSERT_GT(width, 0.f);
    engine().stepFrames(10);
    // Ten frames of 4 bring the text from 560 to 520.
    EXPECT_FLOAT_EQ(text->getPositionX(), kStartX - 10 * kStep);
    // A second message starts again at 560 with its own text.
    ui->ShowSystemMessage("第二条");
    EXPECT_FLOAT_EQ(text->getPositionX(), kStartX);
    EXPECT_EQ(LaidText(text), "第二条");
    const float second = text->getContentSize().width;
    const int frames = FramesUntilHidden(ui, 100000);
    // One frame more than the moving ones, for the frame that hides. A width of 100 would give 165
    // + 2 = 167, that is 166 moves and the end.
    EXPECT_EQ(frames, static_cast<int>(std::floor((kStartX + second) / kStep)) + 2);
    EXPECT_FALSE(ui->MarqueeBanner()->isVisible());
    // The labels are dropped at the end, not just hidden with the banner.
    EXPECT_TRUE(text->getChildren().empty());
    EXPECT_FLOAT_EQ(text->getPositionX(), kStartX);
}

TEST_F(MarqueeTest, LongEmptyAndPlayerTexts) {
    CGameManager* game = StartGame();
    COperateUILayer* ui = game->GetOperateUILayer();
    std::string huge;
    while (huge.size() < 20000) {
        huge += "很长的广播🐟";
    }
    ui->ShowSystemMessage(huge.c_str());
    const std::string laid = LaidText(ui->MarqueeText());
    EXPECT_LE(laid.size(), kMaxTextBytes);
    EXPECT_TRUE(IsUtf8Whole(laid));
    // The lower bound shows that a long text really scrolls; the empty ones below must stay under
    // the same 200.
    EXPECT_GT(FramesUntilHidden(ui, 200000), 200);
    EXPECT_FALSE(ui->MarqueeBanner()->isVisible());
    // Empty text: the banner shows and goes again at once.
    ui->ShowSystemMessage("");
    // Without any width only the way from 560 to the left edge is left: 141 moves and the hiding
    // frame, 142 in all.
    EXPECT_LT(FramesUntilHidden(ui, 1000), 200);
    // A null text is treated like an empty one.
    ui->ShowSystemMessage(nullptr);
    EXPECT_LT(FramesUntilHidden(ui, 1000), 200);
    // A player's horn line reaches the banner with its braces as text.
    const std::string line = chatrules::EscapeMarkup("[小明]:{cr/红字}");
    game->Hooks().ShowSystemMessage(line.c_str());
    EXPECT_TRUE(ui->MarqueeBanner()->isVisible());
    const std::string shown = LaidText(ui->MarqueeText());
    // The letters of the colour code are still there, so they were not read as markup, and no
    // plain opening brace is left that could start one.
    EXPECT_NE(shown.find("cr/"), std::string::npos);
    EXPECT_EQ(shown.find('{'), std::string::npos);
    // Mixes Chinese, Latin letters, narrow glyphs and punctuation, which must still share one
    // baseline.
    ui->ShowSystemMessage("[系统]:欢迎来到捕鱼大厅,祝您游戏愉快! abc.,;:!ijl");
    EXPECT_TRUE(OneLine(ui->MarqueeText()));
}

TEST_F(MarqueeTest, FirstRechargeReplyOpensOneOfferOrShowsTheText) {
    CGameManager* game = StartGame();
    COperateUILayer* ui = game->GetOperateUILayer();
    // A failed request is ignored even if its body would open the offer.
    ui->onFirstRechargeReply(false, R"({"ResultCode":0,"ResultList":[{"FirstRecharge":0}]})");
    EXPECT_EQ(ui->getChildByTag(kFirstRechargeGuardTag), nullptr);
    ui->onFirstRechargeReply(true, R"({"ResultCode":2,"ResultMsg":"活动已结束"})");
    eng::Node* toast = ui->getChildByTag(COperateUILayer::kToastTag);
    ASSERT_NE(toast, nullptr);
    // Two entries qualify here, yet they must lead to one offer.
    ui->onFirstRechargeReply(true,
                             R"({"ResultCode":0,"ResultList":[{"FirstRecharge":0},{"FirstRecharge":0}]})");
    eng::Node* offer = ui->getChildByTag(kFirstRechargeGuardTag);
    ASSERT_NE(offer, nullptr);
    EXPECT_NE(dynamic_cast<CShopLayer*>(offer), nullptr);
    // Counts the shop layers among the children, because a search by tag would not reveal a second
    // one.
    size_t shops = 0;
    for (eng::Node* child : ui->getChildren()) {
        shops += dynamic_cast<CShopLayer*>(child) != nullptr;
    }
    EXPECT_EQ(shops, 1u);
    // While the offer is open a second reply opens none.
    ui->onFirstRechargeReply(true, R"({"ResultCode":0,"ResultList":[{"FirstRecharge":0}]})");
    shops = 0;
    for (eng::Node* child : ui->getChildren()) {
        shops += dynamic_cast<CShopLayer*>(child) != nullptr;
    }
    EXPECT_EQ(shops, 1u);
}

}  // namespace
