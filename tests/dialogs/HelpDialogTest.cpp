// The help hub with its contact and screenshots panels, by touch and by the
// remote's keys, and the hub's senders.
#include "DialogTestSupport.h"
#include "Views/Dialogs/Bangzhu.h"
#include "engine/render/Sprite.h"

namespace {

class HelpDialog : public dialogtest::DialogFixture {
protected:
    // Goes through the lobby's own handler, so that its wiring is tested as well. A helper that
    // returns a value cannot use ASSERT, so the tests check the pointer again before they go on.
    CBangzhu* OpenHub() {
        lobby->onClickbtHelp();
        auto* hub = Child<CBangzhu>(lobby, dialogs::kTagHelp);
        EXPECT_NE(hub, nullptr);
        return hub;
    }
    // The hub's entry buttons in the order they were added (contact, help).
    std::vector<eng::Node*> Entries(CBangzhu* hub) {
        return engine().findAllIf(
            [hub](eng::Node* n) {
                // The close button is a SpriteButton too. It must be left out, or entries[0] would
                // not surely be the contact entry.
                return dynamic_cast<SpriteButton*>(n) != nullptr && n != hub->getCloseButton();
            },
            hub);
    }
};

TEST_F(HelpDialog, ContactAndScreenshotsOpenByTouchAndClose) {
    CBangzhu* hub = OpenHub();
    ASSERT_NE(hub, nullptr);
    const std::vector<eng::Node*> entries = Entries(hub);
    ASSERT_EQ(entries.size(), 2u);
    Tap(entries[0]);
    auto* contact = Child<CallUs>(hub, dialogs::kTagHelpContact);
    ASSERT_NE(contact, nullptr);
    Tap(contact->getCloseButton());
    EXPECT_EQ(hub->getChildByTag(dialogs::kTagHelpContact), nullptr);

    Tap(entries[1]);
    auto* show = Child<GameShow>(lobby, dialogs::kTagHelpScreenshots);
    ASSERT_NE(show, nullptr);
    // The screenshots stand on the lobby, not under the bank's tag.
    EXPECT_EQ(lobby->getChildByTag(dialogs::kTagBank), nullptr);
    // A tap on the picture itself closes it.
    engine().tap(engine().windowSize().width / 2 > 0
                     ? eng::Vec2(engine().windowSize().width / 2, engine().windowSize().height / 2)
                     : eng::Vec2());
    engine().stepFrames(2);
    EXPECT_EQ(lobby->getChildByTag(dialogs::kTagHelpScreenshots), nullptr);
    EXPECT_NE(lobby->getChildByTag(dialogs::kTagHelp), nullptr);
}

TEST_F(HelpDialog, TheRemoteMovesFromCloseToTheEntriesAndAnyKeyClosesTheScreenshots) {
    CBangzhu* hub = OpenHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->getFocusItem()->getCurrentX(), 1);
    EXPECT_EQ(hub->getFocusItem()->getCurrentY(), 1);
    Key(eng::KeypadKey::Down);  // to the contact entry (1, 2)
    Key(eng::KeypadKey::Enter);
    engine().runSeconds(0.3);
    auto* contact = Child<CallUs>(hub, dialogs::kTagHelpContact);
    ASSERT_NE(contact, nullptr);
    // A panel that opens becomes the top key listener, and the hub gets that place back when the
    // panel closes. The next Enter therefore reaches the contact panel and not the hub under it.
    EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->topListener(), contact);
    Key(eng::KeypadKey::Enter);  // its close button is its default
    engine().runSeconds(0.3);
    EXPECT_EQ(hub->getChildByTag(dialogs::kTagHelpContact), nullptr);
    EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->topListener(), hub);

    // The hub kept its focus at (1, 2) while the panel was open, so a single step to the right is
    // enough.
    Key(eng::KeypadKey::Right);  // to the screenshots entry (2, 2)
    Key(eng::KeypadKey::Enter);
    engine().runSeconds(0.3);
    ASSERT_NE(Child<GameShow>(lobby, dialogs::kTagHelpScreenshots), nullptr);
    // The arrows move nothing here: every key closes it.
    Key(eng::KeypadKey::Left);
    EXPECT_EQ(lobby->getChildByTag(dialogs::kTagHelpScreenshots), nullptr);
    EXPECT_EQ(CTVFocusTool::GetTVFocusTool()->topListener(), hub);
}

TEST_F(HelpDialog, TheScreenshotIsStretchedByTheScreenShape) {
    // At 1600 by 900 the two factors come back swapped, the larger one on x. At 1024 by 768 they
    // stay in the order given.
    EXPECT_EQ(GameShow::PictureScale(1600.f, 900.f, 1.4f, 1.6f), eng::Vec2(1.6f, 1.4f));
    EXPECT_EQ(GameShow::PictureScale(960.f, 640.f, 1.f, 1.f), eng::Vec2(1.f, 1.f));
    EXPECT_EQ(GameShow::PictureScale(1024.f, 768.f, 1.066f, 1.2f), eng::Vec2(1.066f, 1.2f));
}

TEST_F(HelpDialog, SendersNeedAUserAndCutTheFeedbackOnACharacter) {
    CBangzhu* hub = OpenHub();
    ASSERT_NE(hub, nullptr);
    hub->onSendShareKey(0);
    EXPECT_TRUE(lobby->getToolRequest().IsEmpty());
    // In GB a fish character takes two bytes, so the text has 1 + 200 * 2 = 401 bytes and has to
    // be cut. The sender keeps 1 + 127 * 2 = 255 of them, and no character is split.
    std::string text = "a";
    for (int i = 0; i < 200; ++i) {
        text += "鱼";
    }
    hub->onSendFeedBack(text.c_str());
    const tagToolRequest& request = lobby->getToolRequest();
    ASSERT_EQ(request.wSubCmdID, TOOL_FEEDBACK);
    // The size is asserted before the copy, so that memcpy reads no further than the request's
    // buffer.
    ASSERT_EQ(request.wDataSize, sizeof(CMD_GT_RequestFeedBack));
    CMD_GT_RequestFeedBack sent;
    std::memcpy(&sent, request.pBuffer.get(), sizeof(sent));
    EXPECT_EQ(sent.dwUserID, account.userId);
    EXPECT_EQ(std::strlen(sent.szText), 255u);  // "a" and 127 whole characters
    ASSERT_TRUE(WaitDone());

    // Clears notices left by the feedback exchange, so that one found at the end could come only
    // from the three calls below. With a user ID of 0 they must neither fill the request slot nor
    // show a notice.
    lobby->ClearNoticeLayer();
    g_GlobalUnits.m_dwUserID = 0;
    hub->onSendRequestShareInfo();
    hub->onSendShareKey(5);
    hub->onSendFeedBack("hello");
    EXPECT_TRUE(lobby->getToolRequest().IsEmpty());
    EXPECT_EQ(lobby->getChildByTag(uikit::kNoticeTag), nullptr);
}

}  // namespace
