#include "Views/Dialogs/ShareDialogs.h"

#include <cstring>
#include <list>
#include <vector>

#include "Common/GlobalUnits.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Dialogs/DialogRules.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Widgets/Analysis.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"
#include "engine/widgets/Menu.h"

namespace {

constexpr const char* kTag = "share";
constexpr const char* kFont = "simhei";

// The rich texts of the three boxes.
constexpr const char* kDailyText = "{c1/每日分享到微信或者QQ!即可}{h/}{c2/领取10奖券!}";
constexpr const char* kDailyLimit = "{c2/(每日限一次)}";
constexpr const char* kDailyButtons = "{c1/一键分享:}";
constexpr const char* kNewbieText = "{c1/输入好友分享的激活码即可}{h/}{c2/ 领取10000秋豆+100奖券!}";
constexpr const char* kNewbieNote = "{c2/(每个帐号限领一次)}";
constexpr const char* kInviteText =
    "{c1/邀请新用户帐号注册并等级}{h/}{c1/升到2级,}{c2/奖励20奖券!}{h/}{c1/邀请新用户帐号注册并等级}{h/}{c1/"
    "升到4级,}{c2/奖励50奖券!}{h/}{c1/邀请新用户帐号注册并等级}{h/}{c1/升到6级,}{c2/奖励100奖券!}{h/}{c1/"
    "邀请新用户帐户注册并等级}{h/}{c1/升到8级,}{c2/奖励150奖券!}";
// The rich texts' box: 240 points of "simhei" 19, in units of half the
// font size.
constexpr int kRichWidth = 240;
constexpr int kRichFontSize = 19;
constexpr int kRichUnits = kRichWidth * 2 / kRichFontSize;

bool LoggedOn() {
    return g_GlobalUnits.m_dwUserID > 0;
}

void Place(eng::Node* parent, eng::Node* node, const eng::Vec2& at, int z = 1,
           const eng::Vec2& anchor = eng::Vec2(0.5f, 0.5f)) {
    if (parent == nullptr || node == nullptr) {
        return;
    }
    node->setAnchorPoint(anchor);
    node->setPosition(at);
    parent->addChild(node, z);
}

void RichText(eng::Node* box, const char* markup, const eng::Vec2& at) {
    if (box == nullptr) {
        return;
    }
    std::string text = markup;
    std::list<int> widths;
    strNumCount(text, widths, kRichUnits);
    AdvancedStringInfo info{};
    info.nWidth = static_cast<int16_t>(kRichUnits);
    std::strncpy(info.szFontName, kFont, sizeof(info.szFontName) - 1);
    info.nFontSize = kRichFontSize;
    info.nParagraphGap = 54;
    info.nLineGap = 25;
    info.position = at;
    CAnalysis::TextAnalysis(box, text.c_str(), widths, info);
}

DialogFrameStyle PanelStyle(float width, float height, const char* title) {
    DialogFrameStyle style;
    style.panelSize = {width, height};
    style.title = title;
    style.scaleWhole = true;
    return style;
}

bool OpenShare(CLobbyScene& lobby, int zOrder) {
    return dialogs::AddLobbyDialog(lobby, CShareWnd::create(), LobbyService::Share, zOrder);
}
bool OpenInviteCode(eng::Node& parent) {
    return dialogs::AddSubDialog(parent, CEnterKey::create(), SubDialog::InviteCode);
}
bool OpenInviteRewards(eng::Node& parent) {
    return dialogs::AddSubDialog(parent, CInviteSendGift::create(), SubDialog::InviteRewards);
}

// The invited friend of row `index`, null when there is none.
const CMD_GT_RequestMobileShareResult* ShareRow(int index) {
    const int count = g_GlobalUnits.m_MobileShareArray.GetCount();
    if (!dialogrules::ShareClaimIndexValid(index, count)) {
        return nullptr;
    }
    return g_GlobalUnits.m_MobileShareArray.GetAt(index);
}

}  // namespace

// ---- The share window -------------------------------------------------------------

void CShareWnd::Register() {
    CLobbyScene::RegisterService(LobbyService::Share, &OpenShare);
}

bool CShareWnd::init() {
    if (!initFrame(PanelStyle(870.f, 530.f, "image/Share/sharetitle.png"))) {
        return false;
    }
    eng::Node* panel = getPanel();
    const eng::Size ps = panel->getContentSize();
    const auto box = [&](float x, const char* header) -> eng::Sprite* {
        eng::Sprite* frame = eng::Sprite::create("image/Share/songlikuang.png");
        if (frame == nullptr) {
            return nullptr;
        }
        Place(panel, frame, {x, 30.f}, 1, {0.5f, 0.f});
        const eng::Size bs = frame->getContentSize();
        Place(frame, eng::Sprite::create(header), {bs.width / 2.f, bs.height - 15.f}, 1, {0.5f, 1.f});
        return frame;
    };
    eng::Sprite* probe = eng::Sprite::create("image/Share/songlikuang.png");
    const float bw = probe != nullptr ? probe->getContentSize().width : 0.f;
    eng::Sprite* daily = box(ps.width / 2.f - 10.f - bw, "image/Share/meirifenxiang.png");
    eng::Sprite* newbie = box(ps.width / 2.f, "image/Share/xinshouyouli.png");
    eng::Sprite* invite = box(ps.width / 2.f + 10.f + bw, "image/Share/yaoqingsl.png");
    if (daily == nullptr || newbie == nullptr || invite == nullptr) {
        return false;
    }
    const float bx = bw / 2.f;
    AddButton(daily, "image/Share/QQ.png", {bx - 60.f, 60.f}, BUTTON_CLICK(CShareWnd::onClickQQ), 0, 1);
    AddButton(daily, "image/Share/weixin.png", {bx + 60.f, 60.f}, BUTTON_CLICK(CShareWnd::onClickWeiXin), 1,
              1);
    if (eng::Sprite* ticket = eng::Sprite::create("image/Share/jiangjuanico.png")) {
        ticket->setScale(0.92f);
        Place(daily, ticket, {133.f, 185.f});
    }
    RichText(daily, kDailyText, {20.f, 345.f});
    RichText(daily, kDailyLimit, {20.f, 280.f});
    RichText(daily, kDailyButtons, {20.f, 138.f});

    AddButton(newbie, "image/Share/shurukoulan.png", {bx, 40.f}, BUTTON_CLICK(CShareWnd::onClickEnterKey), 2,
              1);
    Place(newbie, eng::Sprite::create("image/Share/jiangjuan.png"), {133.f, 150.f});
    RichText(newbie, kNewbieText, {10.f, 345.f});
    RichText(newbie, kNewbieNote, {12.f, 278.f});

    AddButton(invite, "image/Share/lingquhaolan.png", {bx, 40.f}, BUTTON_CLICK(CShareWnd::onClickGetGift), 3,
              1);
    RichText(invite, kInviteText, {15.f, 345.f});
    m_pInviteCount = eng::Label::create(dialogrules::InviteCountText(0), kFont, 19.f, {200.f, 35.f},
                                        eng::TextHAlignment::Left, eng::TextVAlignment::Center);
    if (m_pInviteCount != nullptr) {
        m_pInviteCount->setColor({107, 109, 107});
        Place(invite, m_pInviteCount, {bx + 40.f, 110.f});
    }
    return true;
}

void CShareWnd::onEnter() {
    CDialogFrame::onEnter();
    if (!m_bRequested) {
        m_bRequested = true;
        onSendRequestShareInfo();
    }
}

void CShareWnd::onSendRequestShareInfo() {
    if (!LoggedOn()) {
        return;
    }
    CMD_GT_RequestUserID record{static_cast<uint32_t>(g_GlobalUnits.m_dwUserID)};
    SendToolRequest(TOOL_SHARE_INFO, &record, sizeof(record));
}

void CShareWnd::onSendShareGetScore(int index) {
    const CMD_GT_RequestMobileShareResult* row = ShareRow(index);
    if (row == nullptr || !LoggedOn()) {
        return;
    }
    const CMD_GT_RequestShareGetScore record =
        dialogrules::BuildShareClaim(static_cast<uint32_t>(g_GlobalUnits.m_dwUserID), *row);
    SendToolRequest(TOOL_SHARE_GET_SCORE, &record, sizeof(record));
}

void CShareWnd::onSendShareKey(uint32_t code) {
    if (code == 0 || !LoggedOn()) {
        return;
    }
    CMD_GT_RequestShareKey record{static_cast<uint32_t>(g_GlobalUnits.m_dwUserID), code};
    SendToolRequest(TOOL_SHARE_KEY, &record, sizeof(record));
}

void CShareWnd::onClickWeiXin() {
    if (CLobbyScene* lobby = FindLobby()) {
        lobby->onRequestShare();
    }
}

void CShareWnd::onClickQQ() {
    onClickWeiXin();
}

void CShareWnd::onClickEnterKey() {
    dialogs::OpenSubDialog(SubDialog::InviteCode, *this);
}

void CShareWnd::onClickGetGift() {
    dialogs::OpenSubDialog(SubDialog::InviteRewards, *this);
}

void CShareWnd::onUpdateShare() {
    if (m_pInviteCount != nullptr) {
        m_pInviteCount->setString(dialogrules::InviteCountText(g_GlobalUnits.m_dwInviteCount));
    }
    if (auto* rewards = dynamic_cast<CInviteSendGift*>(getChildByTag(dialogs::kTagInviteRewards))) {
        rewards->onReloadData();
    }
}

// ---- The invitation code ---------------------------------------------------------------

void CEnterKey::Register() {
    dialogs::RegisterSubDialog(SubDialog::InviteCode, &OpenInviteCode);
}

bool CEnterKey::init() {
    DialogFrameStyle style;
    style.panelSize = {482.f, 326.f};
    style.title = "image/Share/hongbaokl.png";
    if (!initFrame(style)) {
        return false;
    }
    eng::Node* panel = getPanel();
    const eng::Size ps = panel->getContentSize();
    m_pCodeBox = eng::EditBox::create(
        {278.f, 45.f},
        eng::NineSlice::create("image/Share/koulinghbd.png", {0, 0, 278, 45}, {20, 10, 6, 10}));
    if (m_pCodeBox == nullptr) {
        return false;
    }
    m_pCodeBox->setFont(kFont, 24.f);
    m_pCodeBox->setFontColor({0, 0, 0});
    m_pCodeBox->setPlaceHolder("  请输入激活码");
    m_pCodeBox->setPlaceholderFontColor({120, 131, 136});
    m_pCodeBox->setMaxLength(static_cast<int>(dialogrules::INVITE_CODE_DIGITS));
    m_pCodeBox->setInputMode(eng::EditBoxInputMode::Numeric);
    m_pCodeBox->setReturnType(eng::EditBoxReturnType::Go);
    m_pCodeBox->setDelegate(this);
    m_pCodeBox->setTouchPriority(uikit::kModalTouchPriority);
    Place(panel, m_pCodeBox, {ps.width / 2.f, ps.height / 2.f + 30.f}, 2);
    const auto white = [&](const char* text, float y) {
        if (eng::Label* label = eng::Label::create(text, kFont, 20.f)) {
            label->setColor({255, 255, 255});
            Place(panel, label, {ps.width / 2.f, y}, 1, {0.5f, 0.f});
        }
    };
    white("请输入好友发放的新手激活码", 135.f);
    white("注:领取成功之后,请在个人信息里面查看", 100.f);
    const eng::Size win = eng::Director::shared().getWinSize();
    AddButton(this, "image/Share/zhantieann.png", {win.width / 2.f + 96.f, win.height / 2.f + 29.f},
              BUTTON_CLICK(CEnterKey::onClickZhantie), 0, 1);
    AddButton(this, "image/Share/querenan.png", {win.width / 2.f, win.height / 2.f - 105.f},
              BUTTON_CLICK(CEnterKey::onClickTijiao), 1, 1);
    return true;
}

void CEnterKey::onClickZhantie() {
    char buffer[CLIPBOARD_TEXT_SIZE] = {};
    g_GlobalUnits.GetClipboardString(buffer);
    const std::string code = dialogrules::ClipboardCode(buffer);
    if (code.empty()) {
        ShowToast(dialogrules::TEXT_CLIPBOARD_EMPTY, 1.0);
        return;
    }
    m_pCodeBox->setText(code);
}

void CEnterKey::onClickTijiao() {
    const std::string text = m_pCodeBox->getText();
    if (text.empty()) {
        ShowToast(dialogrules::TEXT_INVITE_EMPTY);
        return;
    }
    // A code outside 1..4294967295 is not sent; the dialog closes all the same.
    const std::optional<uint32_t> code = dialogrules::ParseInviteCode(text);
    if (code && LoggedOn()) {
        if (auto* share = dynamic_cast<CShareWnd*>(getParent())) {
            share->onSendShareKey(*code);
        } else {
            CMD_GT_RequestShareKey record{static_cast<uint32_t>(g_GlobalUnits.m_dwUserID), *code};
            SendToolRequest(TOOL_SHARE_KEY, &record, sizeof(record));
        }
    } else if (!code) {
        ENG_LOGI(kTag, "an invitation code that is not a number of 1 to 4294967295 is not sent");
    }
    CloseDialog();
}

void CEnterKey::editBoxTextChanged(eng::EditBox* box, const std::string& text) {
    ENG_LOGD(kTag, "editBox %p TextChanged, text: %s ", static_cast<void*>(box), text.c_str());
}
void CEnterKey::editBoxEditingBegan(eng::EditBox* box) {
    ENG_LOGD(kTag, "editBox %p DidBegin !", static_cast<void*>(box));
}
void CEnterKey::editBoxEditingEnded(eng::EditBox* box) {
    ENG_LOGD(kTag, "editBox %p DidEnd !", static_cast<void*>(box));
}
void CEnterKey::editBoxReturned(eng::EditBox* box) {
    ENG_LOGD(kTag, "editBox %p was returned !", static_cast<void*>(box));
}

// ---- The invite reward list ------------------------------------------------------------------

void CInviteSendGift::Register() {
    dialogs::RegisterSubDialog(SubDialog::InviteRewards, &OpenInviteRewards);
}

bool CInviteSendGift::init() {
    DialogFrameStyle style;
    style.panelSize = {870.f, 530.f};
    style.title = "image/Share/yaoqingsongl.png";
    if (!initFrame(style)) {
        return false;
    }
    eng::Node* panel = getPanel();
    const eng::Size ps = panel->getContentSize();
    m_pEmptyLabel = eng::Label::create(dialogrules::TEXT_INVITE_LIST_EMPTY, kFont, 26.f, {530.f, 100.f},
                                       eng::TextHAlignment::Center, eng::TextVAlignment::Top);
    if (m_pEmptyLabel != nullptr) {
        m_pEmptyLabel->setColor({255, 255, 255});
        m_pEmptyLabel->setVisible(false);
        Place(panel, m_pEmptyLabel, {ps.width / 2.f, ps.height / 2.f}, 3);
    }
    m_pTableView = eng::TableView::create(this, {800.f, 412.f});
    if (m_pTableView == nullptr) {
        return false;
    }
    m_pTableView->setDelegate(this);
    m_pTableView->setDirection(eng::ScrollDirection::Vertical);
    m_pTableView->setVerticalFillOrder(eng::TableFillOrder::TopDown);
    // Asked before the dialog's own handler: a touch on the list scrolls it,
    // one beside it is swallowed by the dialog.
    m_pTableView->setTouchPriority(uikit::kModalTouchPriority);
    m_pTableView->setPosition({35.f, 30.f});
    panel->addChild(m_pTableView, 2);
    m_pTableView->reloadData();
    return true;
}

void CInviteSendGift::onReloadData() {
    if (m_pTableView != nullptr) {
        m_pTableView->reloadData();
    }
}

void CInviteSendGift::onClickGet(eng::Ref* sender) {
    auto* item = dynamic_cast<eng::Node*>(sender);
    if (item == nullptr) {
        return;
    }
    const int index = item->getTag();
    ENG_LOGD(kTag, "touch tag: %d", index);
    if (index < 0) {
        return;
    }
    if (auto* share = dynamic_cast<CShareWnd*>(getParent())) {
        share->onSendShareGetScore(index);
    }
}

unsigned CInviteSendGift::numberOfCellsInTableView(eng::TableView* /*table*/) {
    const int count = g_GlobalUnits.m_MobileShareArray.GetCount();
    if (m_pEmptyLabel != nullptr) {
        m_pEmptyLabel->setVisible(count < 1);
    }
    return count > 0 ? static_cast<unsigned>(count) : 0u;
}

eng::Size CInviteSendGift::cellSizeForTable(eng::TableView* /*table*/) {
    return {800.f, 110.f};
}

eng::TableCell* CInviteSendGift::tableCellAtIndex(eng::TableView* table, unsigned index) {
    eng::TableCell* cell = table->dequeueCell();
    if (cell == nullptr) {
        cell = eng::TableCell::create();
        if (eng::Sprite* back = eng::Sprite::create("image/Share/kuangtiao.png")) {
            back->setPosition({400.f, 55.f});
            cell->addChild(back, 0, TAG_ROW_BACKGROUND);
        }
    }
    eng::Node* back = cell->getChildByTag(TAG_ROW_BACKGROUND);
    if (back == nullptr) {
        return cell;
    }
    back->removeAllChildrenWithCleanup(true);
    const CMD_GT_RequestMobileShareResult* row = ShareRow(static_cast<int>(index));
    if (row == nullptr) {
        return cell;
    }
    const eng::Size bs = back->getContentSize();
    if (eng::Label* text = eng::Label::create(dialogrules::InviteRewardText(*row), kFont, 22.f, {700.f, 40.f},
                                              eng::TextHAlignment::Left, eng::TextVAlignment::Center)) {
        text->setColor({255, 0, 0});
        Place(back, text, {25.f, bs.height / 2.f}, 1, {0.f, 0.5f});
    }
    if (eng::PictureItem* claim =
            eng::PictureItem::create("image/Share/lingquan.png", "image/Share/lingquan.png", this,
                                     ENG_MENU_HANDLER(CInviteSendGift::onClickGet))) {
        claim->setTag(static_cast<int>(index));
        claim->setPosition({700.f, 46.f});
        if (eng::Menu* menu = eng::Menu::create({claim})) {
            menu->setPosition({0.f, 0.f});
            back->addChild(menu, 2);
        }
    }
    return cell;
}
