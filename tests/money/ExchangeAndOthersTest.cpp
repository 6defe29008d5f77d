// The prize exchange against the in-process tool server (goods stream, both
// roads, the phone check, the score seen in the store) and scripted exchange
// records; the adverts dialog with its picture; the settings switches.
#include <cstring>

#include "MoneyTestSupport.h"
#include "Platform/GameSoundManager.h"
#include "Views/Dialogs/AdvertLayer.h"
#include "Views/Dialogs/ExchangeLayer.h"
#include "Views/Dialogs/SettingLayer.h"
#include "Widgets/ModalDialogLayer.h"
#include "Widgets/SpriteImage.h"
#include "Widgets/TVFocus.h"
#include "engine/render/SpriteFrame.h"
#include "engine/text/Label.h"

namespace {

// The address the exchange asks for the latest exchanges; each test sets its reply before the
// dialog opens.
constexpr const char* kRecords = "http://user.test/UserAPi/MobileExchangeRecord";

class Exchange : public moneytest::MoneyFixture {
protected:
    // Opens the exchange and waits until the goods list has been built and the request has ended.
    // Null means that the dialog is not there; the list can still be null if the wait ran out, so
    // a test that depends on it checks that as well.
    DuihuanLayer* OpenExchange(CLobbyScene* lobby) {
        lobby->onClickbtDuihuan();
        auto* exchange = dynamic_cast<DuihuanLayer*>(lobby->getChildByTag(TOOL_DIALOG_EXCHANGE));
        if (exchange != nullptr) {
            RunUntil([&] { return exchange->getListView() != nullptr && ToolDone(lobby); });
        }
        return exchange;
    }
};

TEST_F(Exchange, GoodsForScoreGoThroughTheYesNoBox) {
    // Set before the dialog opens, so that the reply is ready when it asks for the records.
    http->reply("POST", kRecords, 200,
                "{\"ResultCount\":1,\"Result\":[{\"ID\":1,\"UserID\":1,\"Accounts\":\"ann\",\"GoodID\":1,"
                "\"GoodName\":\"一万金币\"}]}");
    CLobbyScene* lobby = Lobby();
    DuihuanLayer* exchange = OpenExchange(lobby);
    ASSERT_NE(exchange, nullptr);
    ASSERT_NE(exchange->getListView(), nullptr);
    EXPECT_EQ(exchange->getListView()->getItemCount(), 3);
    EXPECT_TRUE(HasToast(exchange, "一万金币"));  // the goods name from GB2312
    // The records come over HTTP and the goods from the tool server, so the end of the goods
    // stream says nothing about the band and it gets its own wait.
    ASSERT_TRUE(RunUntil([&] { return exchange->getMarqueeBand()->isVisible(); }));
    EXPECT_EQ(exchange->getMarquee()->getString(), "玩家[ann] 刚刚兑换了 [一万金币]     ");
    // The text runs to the left, so its position must have dropped after a few frames.
    const float x = exchange->getMarquee()->getPositionX();
    engine().stepFrames(3);
    EXPECT_LT(exchange->getMarquee()->getPositionX(), x);

    // The close button of the box sends nothing and clears the choice.
    exchange->getListView()->OnClickItemID(0);
    // The click passes the place in the list, starting at 0, while the choice holds the goods
    // number, which is 1 for the first entry.
    EXPECT_EQ(exchange->getChosenGoodsId(), 1);
    auto* box = dynamic_cast<ModalDialogLayer*>(lobby->getChildByTag(DuihuanLayer::TAG_CONFIRM_BOX));
    ASSERT_NE(box, nullptr);
    // The callback tells the buttons apart by their tag alone, so a bare node with the right tag
    // is enough. The Retained keeps it alive, as it is not added to any parent.
    eng::Retained<eng::Node> closeButton = eng::Node::create();
    closeButton->setTag(uikit::kModalCloseTag);
    exchange->ModalDialogbuttonCallback(closeButton);
    // -1 means that nothing is chosen.
    EXPECT_EQ(exchange->getChosenGoodsId(), -1);
    EXPECT_TRUE(lobby->getToolRequest().IsEmpty());
    // The callback was called directly rather than through the box, so the box is taken away by
    // hand before the next one opens under the same tag.
    lobby->removeChildByTag(DuihuanLayer::TAG_CONFIRM_BOX);

    // Its OK button exchanges with an empty, zero-filled phone field.
    exchange->getListView()->OnClickItemID(0);
    eng::Retained<eng::Node> okButton = eng::Node::create();
    okButton->setTag(uikit::kModalOkTag);
    exchange->ModalDialogbuttonCallback(okButton);
    ASSERT_FALSE(lobby->getToolRequest().IsEmpty());
    // Looks straight into the waiting request. This must happen before more frames run, since the
    // buffer belongs to the lobby's request and is only sure to be there until it is sent.
    const auto* request =
        reinterpret_cast<const CMD_GT_RequestExchangeGoods*>(lobby->getToolRequest().pBuffer.get());
    EXPECT_EQ(request->dwGoodsID, 1u);
    EXPECT_EQ(std::string(request->szPhone, sizeof(request->szPhone)),
              std::string(sizeof(request->szPhone), '\0'));
    ASSERT_TRUE(RunUntil([&] { return Stored().tickets == 90; }));
    EXPECT_EQ(Stored().bankScore, 7000 + 10000);
    // The store changes on the server's side first; the client's own balance follows with a later
    // reply, hence the second wait.
    ASSERT_TRUE(RunUntil([&] { return g_GlobalUnits.m_lBankScore == 17000; }));
}

TEST_F(Exchange, PhoneGoodsNeedAValidNumber) {
    http->reply("POST", kRecords, 200, "{\"ResultCount\":0,\"Result\":[]}");
    // The tickets are raised before the lobby is entered, so that they suffice for the phone card:
    // 600 less its price of 500 leaves the 100 checked at the end.
    store.update(account.userId, [](loopback::Account& a) {
        a.tickets = 600;
        return true;
    });
    CLobbyScene* lobby = Lobby();
    DuihuanLayer* exchange = OpenExchange(lobby);
    ASSERT_NE(exchange, nullptr);
    // An empty record list leaves the band hidden.
    EXPECT_FALSE(exchange->getMarqueeBand()->isVisible());
    exchange->getListView()->OnClickItemID(2);  // the phone card
    auto* phone = dynamic_cast<duihuanqueren*>(exchange->getChildByTag(DuihuanLayer::TAG_PHONE_DIALOG));
    ASSERT_NE(phone, nullptr);
    // Typing 20 digits keeps 18.
    engine().tapNode(phone->getPhoneBox());
    engine().typeText("12345678901234567890");
    EXPECT_EQ(phone->getPhoneBox()->getText(), "123456789012345678");
    phone->onClicktijiao();
    EXPECT_TRUE(HasToast(phone, "输入的手机号码不合法,请查正后重新输入!"));
    EXPECT_TRUE(lobby->getToolRequest().IsEmpty());

    // Eleven digits, the length of a mainland Chinese mobile number, pass the check.
    phone->getPhoneBox()->setText("13800138000");
    phone->onClicktijiao();
    // The server ends the link; its reply closes the phone dialog.
    ASSERT_TRUE(RunUntil([&] { return exchange->getChildByTag(DuihuanLayer::TAG_PHONE_DIALOG) == nullptr; }));
    EXPECT_EQ(Stored().tickets, 100);
}

TEST_F(Exchange, ASecondGoodsListReplacesTheStrip) {
    http->reply("POST", kRecords, 200, "{\"ResultCount\":0,\"Result\":[]}");
    CLobbyScene* lobby = Lobby();
    DuihuanLayer* exchange = OpenExchange(lobby);
    ASSERT_NE(exchange, nullptr);
    // Asks for the goods again while the first list is on show. The new list must take the old
    // one's place, so exactly one is found afterwards.
    lobby->onRequestGoodsList();
    ASSERT_TRUE(RunUntil([&] { return ToolDone(lobby); }));
    engine().stepFrames(2);
    EXPECT_EQ(engine().findAllByType<DuihuanListView>(exchange).size(), 1u);
    // The message box's end of stream, routed by the same tag, is not the
    // exchange's business.
    CToolReplyListener* listener = lobby->FindToolDialog(TOOL_DIALOG_EXCHANGE, true);
    ASSERT_NE(listener, nullptr);
    // Called with no goods stream under way; the list must come through unharmed.
    listener->onLoadFinish();
    EXPECT_NE(exchange->getListView(), nullptr);
}

// ---- Adverts ------------------------------------------------------------------------------

class Adverts : public moneytest::MoneyFixture {};

TEST_F(Adverts, EachAdvertShowsItsPictureAndThenTheNext) {
    // A 1 x 1 PNG.
    static const unsigned char kPng[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x04, 0x00, 0x00, 0x00, 0xB5, 0x1C, 0x0C, 0x02, 0x00,
        0x00, 0x00, 0x0B, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0x64, 0x60, 0x00, 0x00, 0x00, 0x06, 0x00,
        0x02, 0x30, 0x81, 0xD0, 0x2F, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // Registered without a file name, since the two adverts ask for different pictures on the same
    // host.
    http->reply("GET", "http://img.test/", 200,
                std::string(reinterpret_cast<const char*>(kPng), sizeof(kPng)));
    for (uint32_t id : {7u, 8u}) {
        auto* advert = new tagGameAdInfo();
        // Zeroing the record also sets its shown mark to 0, which is what makes the advert count
        // as not yet shown.
        std::memset(advert, 0, sizeof(*advert));
        advert->dwAdID = id;
        std::snprintf(advert->szImageUrl, sizeof(advert->szImageUrl), "http://img.test/ad%u.png", id);
        g_GlobalUnits.m_GameAdArray.Add(advert);
    }
    CLobbyScene* lobby = Lobby();
    lobby->onShowGameADLayer();
    auto* first = dynamic_cast<CGameADLayer*>(lobby->getChildByTag(CLobbyScene::TAG_ADVERTS));
    ASSERT_NE(first, nullptr);
    // The mark is set as soon as the dialog opens, before its picture has arrived; the second
    // advert stays unmarked until its turn.
    EXPECT_EQ(g_GlobalUnits.m_GameAdArray[0]->cbShown, 1);
    EXPECT_EQ(g_GlobalUnits.m_GameAdArray[1]->cbShown, 0);
    // The local name is made from the advert's number and ends in jpg whatever the address ends
    // in; here the picture is a PNG.
    EXPECT_EQ(first->getFileName(), "GameAD_7.jpg");
    EXPECT_FALSE(first->getPicturePanel()->isVisible());
    ASSERT_TRUE(RunUntil([&] { return first->getPicturePanel()->isVisible(); }));
    // The picture is one pixel each way, so the scale equals the size to be filled, 678 by 328.
    EXPECT_FLOAT_EQ(first->getPictureNode()->getScaleX(), 678.f);
    EXPECT_FLOAT_EQ(first->getPictureNode()->getScaleY(), 328.f);
    // While one stands, no second opens and the next advert is not used up.
    lobby->onShowGameADLayer();
    EXPECT_EQ(g_GlobalUnits.m_GameAdArray[1]->cbShown, 0);
    first->onClickOk();
    // The next advert opens within a frame of the first one closing and stands under the same tag.
    engine().stepFrames(1);
    auto* second = dynamic_cast<CGameADLayer*>(lobby->getChildByTag(CLobbyScene::TAG_ADVERTS));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getFileName(), "GameAD_8.jpg");
    EXPECT_EQ(g_GlobalUnits.m_GameAdArray[1]->cbShown, 1);
    // Closing while the picture still loads goes on (to nothing more).
    second->onClickOk();
    engine().stepFrames(3);
    EXPECT_EQ(lobby->getChildByTag(CLobbyScene::TAG_ADVERTS), nullptr);
}

// Each axis is scaled on its own, so the picture's proportions are not kept: 339 by 656 becomes
// twice as wide and half as high. A size with a zero side gives 1 for both axes, which avoids
// dividing by zero.
TEST(AdvertPicture, FillsThePanelLessAPixelEachSide) {
    struct Case {
        float w, h, sx, sy;
    };
    constexpr Case kCases[] = {{678, 328, 1, 1}, {339, 656, 2, 0.5f}, {1356, 164, 0.5f, 2}, {0, 10, 1, 1}};
    for (const Case& c : kCases) {
        const eng::Vec2 scale = CGameADLayer::PictureScale({c.w, c.h});
        EXPECT_FLOAT_EQ(scale.x, c.sx) << c.w;
        EXPECT_FLOAT_EQ(scale.y, c.sy) << c.h;
    }
}

// ---- Settings ------------------------------------------------------------------------------

class Settings : public moneytest::MoneyFixture {};

TEST_F(Settings, SwitchesAreStoredAndShownByTheirKnobs) {
    // Without stored values both switches fall back to on, whatever an earlier test has left in
    // the shared settings.
    eng::Settings::shared().remove(SOUND_MUSIC_KEY);
    eng::Settings::shared().remove(SOUND_EFFECT_KEY);
    CLobbyScene* lobby = Lobby();
    lobby->onClickbtSetting();
    auto* settings = engine().findByType<CSettingLayer>(lobby);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getMusicKnob()->getOpacity(), CSettingLayer::kKnobOn);
    EXPECT_EQ(settings->getSoundKnob()->getOpacity(), CSettingLayer::kKnobOn);
    struct Step {
        bool music;
        bool musicOn, soundOn;
    };
    // Each step flips one switch and must leave the other alone: music off, effects off, music on,
    // effects on.
    constexpr Step kSteps[] = {
        {true, false, true}, {false, false, false}, {true, true, false}, {false, true, true}};
    for (const Step& s : kSteps) {
        if (s.music) {
            settings->onClickMusicOn();
        } else {
            settings->onClickSoundOn();
        }
        // The default passed here is true, so reading false proves that the value was really
        // stored.
        EXPECT_EQ(eng::Settings::shared().getBool(SOUND_MUSIC_KEY, true), s.musicOn);
        EXPECT_EQ(eng::Settings::shared().getBool(SOUND_EFFECT_KEY, true), s.soundOn);
        EXPECT_EQ(settings->getMusicKnob()->getOpacity(), s.musicOn ? 255 : 0);
        EXPECT_EQ(settings->getSoundKnob()->getOpacity(), s.soundOn ? 255 : 0);
    }
    // A switch stored off shows off when the dialog opens again.
    settings->onClickSoundOn();
    // The old pointer must not be used after the close; the dialog is looked up again once it has
    // been opened anew.
    settings->onClickClose();
    engine().stepFrames(2);
    lobby->onClickbtSetting();
    settings = engine().findByType<CSettingLayer>(lobby);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getSoundKnob()->getOpacity(), 0);
    EXPECT_EQ(settings->getMusicKnob()->getOpacity(), 255);
    // Keys: the effects knob is one step right of the music knob.
    CTVFocusTool* keys = CTVFocusTool::GetTVFocusTool();
    keys->OnActionTV(7);  // down to the music knob
    keys->OnActionTV(6);  // right to the effects knob
    keys->OnActionTV(3);
    // The effects were stored as off, and the default passed is false this time, so only a stored
    // true can satisfy this.
    EXPECT_TRUE(eng::Settings::shared().getBool(SOUND_EFFECT_KEY, false));
    // The settings are shared by the whole process, so the keys are removed again for the tests
    // that follow.
    eng::Settings::shared().remove(SOUND_MUSIC_KEY);
    eng::Settings::shared().remove(SOUND_EFFECT_KEY);
}

}  // namespace
