/*
 * Draws the account panel from the logged-on user's data in g_GlobalUnits and sends the requests
 * that change that account. init builds the widgets and then calls onUpdateUserInfo, which copies
 * the globals into them and can be called again after the globals change. The click handlers open
 * sub-dialogs on this layer, most of them after a check for a WeChat login. The request methods
 * validate their input, let accountrules fill a fixed-size record and send it through the tool
 * channel. Widgets that could not be created stay null, so code that touches them later checks
 * first.
 */
#include "Views/Dialogs/SelfinfoLayer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Common/Convert.h"
#include "Common/FieldText.h"
#include "Common/GlobalUnits.h"
#include "Views/Dialogs/AccountRules.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Dialogs/ZhuanZheng.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Widgets/ImageDownloader.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/text/CharMapLabel.h"
#include "engine/text/Label.h"
#include "engine/widgets/ProgressTimer.h"

namespace {

constexpr const char* kTag = "selfinfo";
constexpr float kPanelWidth = 680.f;
constexpr float kPanelHeight = 460.f;
constexpr float kCentreTitleDrop = 47.f;
// Percentage shown until onUpdateUserInfo sets the real one; it stays when nobody is logged on.
constexpr float kStartProgress = 50.f;

// A user id of 0 means that no user is logged on; the refresh and the request methods all stop on
// it.
bool LoggedOn() {
    return g_GlobalUnits.m_dwUserID > 0;
}

// In restricted mode this returns false before a layer is created, so the lobby gets no account
// centre at all.
bool OpenAccountCentre(CLobbyScene& lobby, int z) {
    if (g_GlobalUnits.m_bRestrictedMode != 0) {
        return false;
    }
    return dialogs::AddLobbyDialog(lobby, CSelfinfoLayer::create(), LobbyService::AccountCentre, z);
}

bool OpenFormalAccount(eng::Node& centre) {
    return dialogs::AddSubDialog(centre, CZhuanZheng::create(), SubDialog::FormalAccount);
}

}  // namespace

CSelfinfoLayer* CSelfinfoLayer::create() {
    return eng::makeAutoreleased<CSelfinfoLayer>();
}

// Both openers are local to this source file, so this registration is how the lobby and
// OpenSubDialog reach them. It has to run before either service is asked for.
void CSelfinfoLayer::Register() {
    CLobbyScene::RegisterService(LobbyService::AccountCentre, &OpenAccountCentre);
    dialogs::RegisterSubDialog(SubDialog::FormalAccount, &OpenFormalAccount);
}

// Fails only when the frame itself cannot be built. A missing picture or label is skipped and the
// rest of the panel still appears.
bool CSelfinfoLayer::init() {
    DialogFrameStyle style;
    style.panelSize = {kPanelWidth, kPanelHeight};
    style.scaleWhole = true;
    if (!initFrame(style)) {
        return false;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    // Turns an offset from the window centre into a layer position: in a 1280 by 720 window,
    // at(-245, 89) gives (395, 449).
    const auto at = [&](float dx, float dy) { return eng::Vec2(win.width / 2 + dx, win.height / 2 + dy); };
    // Accepts null so that the result of a create call can be passed in directly. Nodes become
    // children of this layer, not of the panel, which is why positions come from at().
    const auto place = [&](eng::Node* node, const eng::Vec2& where, int z = 1) {
        if (node != nullptr) {
            node->setPosition(where);
            addChild(node, z);
        }
        return node;
    };
    // The title is a child of the panel, so it uses panel coordinates instead of at(): x is 680 /
    // 2 = 340 and y is 460 - 47 = 413.
    if (eng::Sprite* title = eng::Sprite::create("image/selfinfo/wdxxtitle.png")) {
        title->setPosition({kPanelWidth / 2, kPanelHeight - kCentreTitleDrop});
        getPanel()->addChild(title);
    }
    if (auto* inner = eng::NineSlice::create("image/selfinfo/K.png", {0.f, 0.f, 84.f, 64.f},
                                             {36.f, 30.f, 12.f, 18.f})) {
        inner->setPreferredSize({620.f, 270.f});
        place(inner, at(0.f, 8.f));
    }
    // Portrait, frame and VIP mark overlap, so their z values 2, 3 and 4 set the drawing order.
    // The picture loaded here is replaced by onSetUserFaceByID once a user is known.
    m_pAvatar = eng::Sprite::create("image/selfinfo/rw0.png");
    if (m_pAvatar != nullptr) {
        m_pAvatar->setScale(0.85f);
        place(m_pAvatar, at(-245.f, 89.f), 2);
    }
    if (eng::Sprite* frame = eng::Sprite::create("image/selfinfo/2.png")) {
        frame->setScale(0.85f);
        place(frame, at(-245.f, 89.f), 3);
    }
    // Stays hidden until onUpdateUserInfo finds a member order other than 0.
    m_pVipMark = eng::Sprite::create("image/Lobby/VIP1.png");
    if (m_pVipMark != nullptr) {
        m_pVipMark->setScale(0.9f);
        m_pVipMark->setVisible(false);
        place(m_pVipMark, at(-261.f, 109.f), 4);
    }
    place(eng::Sprite::create("image/selfinfo/L.png"), at(-157.f, 114.f));
    place(eng::Sprite::create("image/selfinfo/xb.png"), at(-157.f, 65.f));
    const auto makeText = [&](const char* text, const eng::Vec2& where) {
        eng::Label* label = eng::Label::create(text, uikit::kUiFont, 26.f, {300.f, 36.f},
                                               eng::TextHAlignment::Left, eng::TextVAlignment::Center);
        if (label != nullptr) {
            label->setColor({4, 36, 71});
            // Anchored at the middle of the left edge, so the given point is where the text starts
            // and longer text grows to the right.
            label->setAnchorPoint({0.f, 0.5f});
            place(label, where, 2);
        }
        return label;
    };
    m_pNickName = makeText("", at(-117.f, 116.f));
    m_pGender = makeText(accountrules::kTextGuestGender, at(-117.f, 67.f));
    // Width and centre offset of one background strip; the height is 40 for each of them.
    struct Box {
        float w;
        float dx;
        float dy;
    };
    for (const Box& b : {Box{234.f, -132.f, -18.f}, Box{164.f, 164.f, -18.f}, Box{176.f, -152.f, -80.f}}) {
        if (auto* box = eng::NineSlice::create("image/selfinfo/jd.png", {0.f, 0.f, 58.f, 40.f},
                                               {20.f, 10.f, 6.f, 10.f})) {
            box->setPreferredSize({b.w, 40.f});
            place(box, at(b.dx, b.dy));
        }
    }
    place(eng::Sprite::create("image/selfinfo/ID.png"), at(17.f, 67.f));
    place(eng::Sprite::create("image/selfinfo/xxDJ.png"), at(-192.f, -81.f));
    place(eng::Sprite::create("image/selfinfo/LV.png"), at(-122.f, -81.f));
    place(eng::Sprite::create("image/selfinfo/6.png"), at(72.f, -79.f));
    if (eng::Sprite* bar = eng::Sprite::create("image/selfinfo/7.png")) {
        m_pProgress = eng::ProgressTimer::create(bar);
        if (m_pProgress != nullptr) {
            m_pProgress->setType(eng::ProgressType::Bar);
            // With the midpoint on the left edge and change only along x, the bar grows from left
            // to right at full height.
            m_pProgress->setMidpoint({0.f, 0.5f});
            m_pProgress->setBarChangeRate({1.f, 0.f});
            m_pProgress->setPercentage(kStartProgress);
            place(m_pProgress, at(72.f, -79.f), 2);
        }
    }
    place(eng::Sprite::create("image/Room/ScoreIcon.png"), at(-229.f, -18.f), 2);
    place(eng::Sprite::create("image/Room/JQIcon.png"), at(100.f, -17.f), 2);

    // The button is shown to guest accounts. For other accounts it is still created, then hidden,
    // so m_pFormalButton refers to a button in both cases.
    if (g_GlobalUnits.m_bGuestAccount != 0) {
        m_pFormalButton = AddButton(this, "image/selfinfo/zz.png", at(0.f, -173.f),
                                    BUTTON_CLICK(CSelfinfoLayer::onClickZhuanzheng), 0, 1);
    } else {
        m_pFormalButton = AddButton(this, "image/selfinfo/zz.png", at(0.f, -173.f),
                                    BUTTON_CLICK(CSelfinfoLayer::onClickZhuanzheng));
        if (m_pFormalButton != nullptr) {
            m_pFormalButton->setVisible(false);
        }
    }

    // The character map starts at '0' and each glyph is w by h pixels, so these labels are meant
    // for strings of digits.
    const auto digits = [&](const char* map, int w, int h, const eng::Vec2& where, const eng::Vec2& anchor) {
        eng::CharMapLabel* label = eng::CharMapLabel::create("0", map, w, h, U'0');
        if (label != nullptr) {
            label->setAnchorPoint(anchor);
            place(label, where, 2);
        }
        return label;
    };
    const eng::Vec2 centred{0.5f, 0.5f};
    m_pGameId = digits("image/selfinfo/S1.png", 15, 21, at(103.f, 69.f), centred);
    m_pScore = digits("image/selfinfo/S.png", 16, 23, at(-115.f, -18.f), centred);
    m_pTickets = digits("image/selfinfo/S.png", 16, 23, at(174.f, -18.f), centred);
    // Anchored on its left edge, unlike the three centred numbers, so a level with more digits
    // grows away from the LV picture instead of over it.
    m_pLevel = digits("image/selfinfo/SZ.png", 18, 23, at(-111.f, -80.f), {0.f, 0.5f});
    // Has to come last: the refresh skips null widgets, so one created after this call would keep
    // its initial content.
    onUpdateUserInfo();
    return true;
}

// The request waits until the enter transition is over. FindLobby may return null, and then
// nothing is asked.
void CSelfinfoLayer::onEnterTransitionDidFinish() {
    CDialogFrame::onEnterTransitionDidFinish();
    if (CLobbyScene* lobby = FindLobby()) {
        lobby->onRequestUserCenterFishLv();
    }
}

// Without a logged-on user the widgets keep what init gave them: zeros, the guest gender text and
// the half-filled bar.
void CSelfinfoLayer::onUpdateUserInfo() {
    if (!LoggedOn()) {
        return;
    }
    const auto setNumber = [](eng::CharMapLabel* label, long value) {
        if (label != nullptr) {
            // The longest 64-bit value, -9223372036854775808, takes 20 characters and a
            // terminator, so 24 bytes hold any long.
            char text[24];
            std::snprintf(text, sizeof(text), "%ld", value);
            label->setString(text);
        }
    };
    setNumber(m_pGameId, static_cast<long>(g_GlobalUnits.m_dwGameID));
    setNumber(m_pScore, static_cast<long>(g_GlobalUnits.m_lScore));
    setNumber(m_pTickets, static_cast<long>(g_GlobalUnits.m_lTickets));
    setNumber(m_pLevel, static_cast<long>(g_GlobalUnits.m_dwUserLevel));
    if (m_pProgress != nullptr) {
        m_pProgress->setPercentage(
            accountrules::LevelProgress(g_GlobalUnits.m_llCurExperience, g_GlobalUnits.m_llNextExperience));
    }
    if (m_pNickName != nullptr) {
        // The field size goes along with the stored name, and a2u converts the text for the label.
        // onRequestModifyUserAccount converts the other way with u2a.
        m_pNickName->setString(
            a2u(FieldText(g_GlobalUnits.m_szNickName, sizeof(g_GlobalUnits.m_szNickName)).c_str()));
    }
    if (m_pGender != nullptr) {
        m_pGender->setString(accountrules::GenderText(g_GlobalUnits.m_cbGender));
    }
    if (g_GlobalUnits.m_cbMemberOrder != 0) {
        // The picture is swapped before the mark becomes visible, so the initial VIP1 picture does
        // not show first for another level.
        updatevip(g_GlobalUnits.m_cbMemberOrder);
        if (m_pVipMark != nullptr) {
            m_pVipMark->setVisible(true);
        }
    }
    // Besides the built-in face this can start a download, so with a custom face URL set, each
    // refresh requests the picture again.
    onSetUserFaceByID(g_GlobalUnits.m_wFaceID);
}

// Leaves the current picture alone when VipPicture has no file for the level or the mark was never
// created.
void CSelfinfoLayer::updatevip(int level) {
    const std::string picture = accountrules::VipPicture(level);
    if (m_pVipMark == nullptr || picture.empty()) {
        return;
    }
    // The new sprite only supplies its frame. m_pVipMark itself stays, and with it the position,
    // scale and z value from init.
    if (eng::Sprite* mark = eng::Sprite::create(picture)) {
        m_pVipMark->setSpriteFrame(mark->getDisplayFrame());
    }
}

// Sets the built-in face at once, then asks for the custom picture if the user has one. If the
// download brings nothing usable, the built-in face remains.
void CSelfinfoLayer::onSetUserFaceByID(int face) {
    if (m_pAvatar == nullptr) {
        return;
    }
    if (eng::Sprite* picture = eng::Sprite::create(accountrules::FacePicture(face))) {
        m_pAvatar->setSpriteFrame(picture->getDisplayFrame());
    }
    if (LoggedOn() && g_GlobalUnits.m_szCustomFaceURL[0] != '\0') {
        // Builds the file name from the user id, so user 1234 gets face1234.png and accounts on
        // one device do not share a name.
        std::memset(g_GlobalUnits.m_szFaceFileName, 0, sizeof(g_GlobalUnits.m_szFaceFileName));
        std::snprintf(g_GlobalUnits.m_szFaceFileName, sizeof(g_GlobalUnits.m_szFaceFileName), "face%d.png",
                      g_GlobalUnits.m_dwUserID);
        const std::string url =
            FieldText(g_GlobalUnits.m_szCustomFaceURL, sizeof(g_GlobalUnits.m_szCustomFaceURL));
        if (CImageDownloader* downloader = CImageDownloader::create()) {
            // The avatar is handed over as the node that ImageDownLoad later receives together
            // with the loaded frame.
            downloader->SendHttpRequest(this, IMAGE_LOADED(CSelfinfoLayer::ImageDownLoad), url.c_str(),
                                        m_pAvatar, g_GlobalUnits.m_szFaceFileName);
        }
    }
}

// Completion callback of the request above. A node that is not a sprite, or a null frame, leaves
// the avatar as it is.
void CSelfinfoLayer::ImageDownLoad(eng::Node* node, eng::SpriteFrame* frame) {
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    if (sprite == nullptr || frame == nullptr) {
        return;
    }
    // The scale depends on the width of the downloaded picture, since its size is not fixed like
    // that of the built-in faces. It is checked before the sprite is touched, so a rejected width
    // changes nothing.
    const float scale = accountrules::CustomFaceScale(frame->getRect().size.width);
    if (scale <= 0.f) {
        return;
    }
    sprite->setSpriteFrame(frame);
    sprite->setScale(scale);
}

// Returns true when the action is refused, after telling the user with a toast; callers go on only
// when it returns false.
bool CSelfinfoLayer::refusedForWeChat() {
    if (g_GlobalUnits.m_bWeChatLogon == 0) {
        return false;
    }
    ShowToast(accountrules::kTextWeChatRefused, 1.0);
    return true;
}

void CSelfinfoLayer::onClickZhuanzheng() {
    if (!refusedForWeChat()) {
        dialogs::OpenSubDialog(SubDialog::FormalAccount, *this);
    }
}

// Finds the dialog by its tag among this layer's children. If it is not open, the lookup gives
// null, the cast stays null and nothing happens.
void CSelfinfoLayer::onDestroyZhuanZheng() {
    if (auto* formal = dynamic_cast<CZhuanZheng*>(getChildByTag(dialogs::kTagFormalAccount))) {
        formal->CloseDialog();
    }
}

void CSelfinfoLayer::onClickHuantouxiang() {
    if (!refusedForWeChat()) {
        dialogs::OpenSubDialog(SubDialog::AvatarChooser, *this);
    }
}

void CSelfinfoLayer::onClickXiugai() {
    if (!refusedForWeChat()) {
        dialogs::OpenSubDialog(SubDialog::NicknameGender, *this);
    }
}

void CSelfinfoLayer::onClickXiugaicode() {
    if (!refusedForWeChat()) {
        dialogs::OpenSubDialog(SubDialog::PasswordChange, *this);
    }
}

// Phone binding has no WeChat check, unlike the other four sub-dialogs opened from this layer's
// click handlers.
void CSelfinfoLayer::onClickBindphone() {
    dialogs::OpenSubDialog(SubDialog::PhoneBinding, *this);
}

// Asks the server to turn the account into a formal one. The record is built before any global
// changes, so a name that does not convert leaves an earlier pending password and flag untouched.
bool CSelfinfoLayer::onRequestAccountFormal(const char* account, const char* password) {
    if (!LoggedOn() || FindLobby() == nullptr || account == nullptr || password == nullptr) {
        return false;
    }
    const std::string digest = accountrules::PasswordDigest(password);
    CMD_GT_RequestAccountFormal request;
    if (!accountrules::BuildFormalRequest(TOOL_FORMAL_MAKE, static_cast<uint32_t>(g_GlobalUnits.m_dwUserID),
                                          account, digest, &request)) {
        ENG_LOGW(kTag, "the account name does not convert, nothing is sent");
        return false;
    }
    // Kept until the server accepts; only then does it become the password.
    std::memset(g_GlobalUnits.m_szNewPassword, 0, sizeof(g_GlobalUnits.m_szNewPassword));
    // Copies at most one byte less than the field; with the memset before it, the stored digest
    // always ends in a zero byte.
    std::memcpy(g_GlobalUnits.m_szNewPassword, digest.data(),
                std::min(digest.size(), sizeof(g_GlobalUnits.m_szNewPassword) - 1));
    g_GlobalUnits.m_bFormalPending = 1;
    return SendToolRequest(TOOL_ACCOUNT_FORMAL, &request, sizeof(request));
}

// Uses the same command as the formal request but with the check action and an empty digest.
// m_szNewPassword is not touched.
bool CSelfinfoLayer::onRequestCheckAccounts(const char* account) {
    if (!LoggedOn() || FindLobby() == nullptr || account == nullptr) {
        return false;
    }
    CMD_GT_RequestAccountFormal request;
    if (!accountrules::BuildFormalRequest(
            TOOL_FORMAL_CHECK_NAME, static_cast<uint32_t>(g_GlobalUnits.m_dwUserID), account, "", &request)) {
        ENG_LOGW(kTag, "the account name does not convert, nothing is sent");
        return false;
    }
    // The answer to a check never makes the account formal.
    g_GlobalUnits.m_bFormalPending = 0;
    return SendToolRequest(TOOL_ACCOUNT_FORMAL, &request, sizeof(request));
}

// The record carries face, gender, nickname and both digests whatever is being changed, and change
// says which change is meant. Callers therefore pass the current values for what should stay the
// same.
void CSelfinfoLayer::sendModify(uint32_t change, uint32_t face, uint32_t gender,
                                const std::string& nickNameGb, const std::string& oldDigest,
                                const std::string& newDigest) {
    accountrules::ModifyValues values;
    values.change = change;
    values.userId = static_cast<uint32_t>(g_GlobalUnits.m_dwUserID);
    values.face = face;
    values.gender = gender;
    values.nickNameGb = nickNameGb;
    values.oldDigest = oldDigest;
    values.newDigest = newDigest;
    CMD_GT_RequestModifyUserInfo request;
    accountrules::BuildModifyRequest(values, &request);
    SendToolRequest(TOOL_MODIFY_USER_INFO, &request, sizeof(request));
}

// A negative face, or the one already in use, sends nothing.
void CSelfinfoLayer::onRequestModifyUserFace(int face) {
    if (!LoggedOn() || face == g_GlobalUnits.m_wFaceID || face < 0) {
        return;
    }
    // m_szPassword already holds a digest, so it must not go through PasswordDigest again. Sending
    // it as both old and new leaves the password as it is.
    const std::string digest = FieldText(g_GlobalUnits.m_szPassword, sizeof(g_GlobalUnits.m_szPassword));
    sendModify(TOOL_MODIFY_FACE, static_cast<uint32_t>(face), g_GlobalUnits.m_cbGender,
               FieldText(g_GlobalUnits.m_szNickName, sizeof(g_GlobalUnits.m_szNickName)), digest, digest);
}

void CSelfinfoLayer::onRequestModifyUserPassWord(const char* oldPassword, const char* newPassword) {
    if (!LoggedOn() || oldPassword == nullptr || newPassword == nullptr) {
        return;
    }
    // Here both digests come from the typed texts, not from m_szPassword, so the server gets the
    // old password as the user entered it.
    sendModify(TOOL_MODIFY_PASSWORD, g_GlobalUnits.m_wFaceID, g_GlobalUnits.m_cbGender,
               FieldText(g_GlobalUnits.m_szNickName, sizeof(g_GlobalUnits.m_szNickName)),
               accountrules::PasswordDigest(oldPassword), accountrules::PasswordDigest(newPassword));
}

void CSelfinfoLayer::onRequestModifyUserAccount(const char* nickname, int gender) {
    if (!LoggedOn() || nickname == nullptr) {
        return;
    }
    const std::string gb = u2a(nickname);
    // An empty result from a non-empty name means that the conversion failed. A name that was
    // empty from the start passes this test and is sent.
    if (gb.empty() && nickname[0] != '\0') {
        ENG_LOGW(kTag, "the nickname does not convert, nothing is sent");
        return;
    }
    const std::string digest = FieldText(g_GlobalUnits.m_szPassword, sizeof(g_GlobalUnits.m_szPassword));
    // The gender comes from the argument and travels with the nickname, while the face and
    // password requests repeat the stored gender.
    sendModify(TOOL_MODIFY_NICKNAME, g_GlobalUnits.m_wFaceID, static_cast<uint32_t>(gender), gb, digest,
               digest);
}
