/*
 * Builds the help hub, the contact panel and the full-screen game picture, and sends the hub's
 * requests to the tool server. Register ties the hub to the lobby's help service and the other two
 * to sub-dialog ids, so it must run before any of them can be opened. The hub's entries then open
 * their targets by id alone. The senders fill a record with the user id from g_GlobalUnits and
 * hand it to SendToolRequest, while onUpdateShare passes news on to child windows found by tag.
 */
#include "Views/Dialogs/Bangzhu.h"

#include <cstring>

#include "Common/AutoScreenSize.h"
#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "GameChat/ChatRules.h"
#include "GlobalDef/CMD_ToolServer.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Views/Scenes/Lobbyscene/ToolReply.h"
#include "engine/core/Director.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"

namespace {

constexpr float kHubWidth = 588.f;
constexpr float kHubHeight = 346.f;
constexpr float kContactWidth = 464.f;
constexpr float kContactHeight = 324.f;
// Width to height ratio above which GameShow swaps its two scale factors.
constexpr float kWideScreen = 1.5f;

bool OpenHelp(CLobbyScene& lobby, int z) {
    return dialogs::AddLobbyDialog(lobby, CBangzhu::create(), LobbyService::Help, z);
}

bool OpenContact(eng::Node& hub) {
    return dialogs::AddSubDialog(hub, CallUs::create(), SubDialog::HelpContact);
}

// The node here is the lobby and not the hub: onClickHelpMenu5 passes the hub's parent, so the
// picture becomes the hub's sibling.
bool OpenScreenshots(eng::Node& lobby) {
    return dialogs::AddSubDialog(lobby, GameShow::create(), SubDialog::HelpScreenshots);
}

}  // namespace

// ---- CBangzhu --------------------------------------------------------------------

CBangzhu* CBangzhu::create() {
    return eng::makeAutoreleased<CBangzhu>();
}

void CBangzhu::Register() {
    CLobbyScene::RegisterService(LobbyService::Help, &OpenHelp);
    dialogs::RegisterSubDialog(SubDialog::HelpContact, &OpenContact);
    dialogs::RegisterSubDialog(SubDialog::HelpScreenshots, &OpenScreenshots);
}

bool CBangzhu::init() {
    DialogFrameStyle style;
    style.panelSize = {kHubWidth, kHubHeight};
    style.title = "image/GameHelp/ghtitle.png";
    style.closeFocus = {1, 1};
    style.scaleWhole = true;
    if (!initFrame(style)) {
        return false;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    // The entries are children of the dialog itself and not of its panel, so their places are
    // worked out from the window's centre. They stand 132 apart, both left of the middle.
    const eng::Vec2 entries[] = {{win.width / 2 - 198.f, win.height / 2 + 28.f},
                                 {win.width / 2 - 66.f, win.height / 2 + 28.f}};
    for (const eng::Vec2& at : entries) {
        // A missing background picture is skipped; the button at that place is still added.
        if (eng::Sprite* frame = eng::Sprite::create("image/GameHelp/1.png")) {
            frame->setPosition(at);
            addChild(frame, 1);
        }
    }
    AddButton(this, "image/GameHelp/callus.png", entries[0], BUTTON_CLICK(CBangzhu::onClickHelpMenu4), 1, 2,
              1.f, 2);
    AddButton(this, "image/GameHelp/help.png", entries[1], BUTTON_CLICK(CBangzhu::onClickHelpMenu5), 2, 2,
              1.f, 2);
    return true;
}

void CBangzhu::onClickHelpMenu1() {
    dialogs::OpenSubDialog(SubDialog::HelpEncyclopedia, *this);
}

void CBangzhu::onClickHelpMenu2() {
    dialogs::OpenSubDialog(SubDialog::HelpRechargeHistory, *this);
}

void CBangzhu::onClickHelpMenu3() {
    dialogs::OpenSubDialog(SubDialog::HelpFeedback, *this);
}

void CBangzhu::onClickHelpMenu4() {
    dialogs::OpenSubDialog(SubDialog::HelpContact, *this);
}

void CBangzhu::onClickHelpMenu5() {
    // A hub that is not attached to a parent has nowhere to hang the picture, so nothing opens.
    if (eng::Node* lobby = getParent()) {
        dialogs::OpenSubDialog(SubDialog::HelpScreenshots, *lobby);
    }
}

void CBangzhu::onClickHelpMenu6() {
    dialogs::OpenSubDialog(SubDialog::HelpSpecialModes, *this);
}

void CBangzhu::onSendFeedBack(const char* text) {
    // Only a null text is dropped here; an empty one is still sent.
    if (text == nullptr) {
        return;
    }
    CMD_GT_RequestFeedBack request;
    // Zeroing the record also terminates the text: at most sizeof(szText) - 1 bytes are copied
    // into it below, so a zero byte is left at the end.
    std::memset(&request, 0, sizeof(request));
    request.dwUserID = static_cast<uint32_t>(g_GlobalUnits.m_dwUserID);
    // Cut on a character boundary, so the server never gets half a character.
    const std::string gb = chatrules::CutGb(u2a(text), sizeof(request.szText) - 1);
    std::memcpy(request.szText, gb.data(), gb.size());
    SendToolRequest(TOOL_FEEDBACK, &request, sizeof(request));
}

void CBangzhu::onSendRequestShareInfo() {
    CMD_GT_RequestUserID request{static_cast<uint32_t>(g_GlobalUnits.m_dwUserID)};
    SendToolRequest(TOOL_SHARE_INFO, &request, sizeof(request));
}

void CBangzhu::onSendShareKey(int code) {
    // The code is unsigned in the record, so a negative one has to stop here: -1 would go out as
    // 4294967295.
    if (code <= 0) {
        return;
    }
    CMD_GT_RequestShareKey request{static_cast<uint32_t>(g_GlobalUnits.m_dwUserID),
                                   static_cast<uint32_t>(code)};
    SendToolRequest(TOOL_SHARE_KEY, &request, sizeof(request));
}

void CBangzhu::onUpdateShare() {
    // The children are checked for what they are: the notice also stands
    // under the first of these tags.
    if (auto* share = dynamic_cast<CToolReplyListener*>(getChildByTag(uikit::kNoticeTag))) {
        share->onUpdateShare();
    }
    // Both lookups cope with a closed window: a missing child is null, and the cast of a null
    // pointer is null again. The two windows get different calls, a share update for the first and
    // a reload of its data for this one.
    if (auto* rewards = dynamic_cast<CToolReplyListener*>(getChildByTag(dialogs::kTagInviteRewards))) {
        rewards->onReloadData();
    }
}

// ---- CallUs -----------------------------------------------------------------------

CallUs* CallUs::create() {
    return eng::makeAutoreleased<CallUs>();
}

bool CallUs::init() {
    DialogFrameStyle style;
    style.panelSize = {kContactWidth, kContactHeight};
    style.title = "image/lianxi_us/lianxi_us.png";
    style.closeFocus = {0, 1};
    if (!initFrame(style)) {
        return false;
    }
    const float p = kContactWidth;
    const float q = kContactHeight;
    struct Item {
        const char* picture;
        float x;
        float y;
    };
    // Two blocks in panel coordinates, measured down from the top edge. Each has a wide picture at
    // x = 222 and, 44 or 45 points below it, a pair of pictures side by side. The same number
    // picture serves both blocks.
    const Item items[] = {
        {"image/lianxi_us/hdandgame.png", p / 2 - 10.f, q - 106.f},
        {"image/lianxi_us/kfqq.png", p / 2 - 59.f, q - 150.f},
        {"image/lianxi_us/phoneNum.png", p / 2 + 65.f, q - 150.f},
        {"image/lianxi_us/czandaq.png", p / 2 - 10.f, q - 200.f},
        {"image/lianxi_us/kfdh.png", p / 2 - 59.f, q - 245.f},
        {"image/lianxi_us/phoneNum.png", p / 2 + 76.f, q - 245.f},
    };
    for (const Item& item : items) {
        // A picture that cannot be loaded leaves a gap but does not stop the panel from opening.
        if (eng::Sprite* sprite = eng::Sprite::create(item.picture)) {
            sprite->setPosition({item.x, item.y});
            getPanel()->addChild(sprite);
        }
    }
    return true;
}

// ---- GameShow ----------------------------------------------------------------------

GameShow* GameShow::create() {
    return eng::makeAutoreleased<GameShow>();
}

eng::Vec2 GameShow::PictureScale(float w, float h, float uniform, float other) {
    // A 1280 × 720 window has the ratio 1.78 and takes `other` on x and `uniform` on y. A 960 ×
    // 640 window has exactly 1.5, which is not above the limit, and takes them the other way
    // round. The height is tested first, so a zero height never divides and falls through to the
    // second case.
    if (h > 0.f && w / h > kWideScreen) {
        return {other, uniform};
    }
    return {uniform, other};
}

bool GameShow::init() {
    if (!initFrame(DialogFrameStyle::WithoutClose())) {
        return false;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    const CAutoScreenSize* screen = CAutoScreenSize::init();
    // The screen picture is optional: without it the dialog still opens and still closes on a
    // touch or key.
    if (eng::Sprite* photo = eng::Sprite::create("image/GameHelp/gamephoto.png")) {
        const eng::Vec2 scale =
            PictureScale(win.width, win.height, static_cast<float>(screen->m_dUniformScale),
                         static_cast<float>(screen->m_dOtherScale));
        photo->setPosition({win.width / 2, win.height / 2});
        photo->setScaleX(scale.x);
        photo->setScaleY(scale.y);
        addChild(photo, 1);
    }
    return true;
}

bool GameShow::onTouchBegan(eng::Touch*) {
    // The touch's position is not looked at, so a touch beside the picture closes it as well.
    CloseDialog();
    return true;
}

void GameShow::TVkeyArrowClicked(int) {
    // The key code is ignored and the base class is not called, so a key closes the picture
    // instead of moving a focus.
    CloseDialog();
}
