/*
 * Builds the dialogs in which a player changes the password, nickname, gender, avatar or bound
 * phone. Each dialog registers an opener under a SubDialog value, and its init lays the controls
 * out on a shared kind of framed panel. On submit the entries go to dialogrules for a verdict; an
 * accepted change becomes a record built from the logged-on user's data, is sent as a tool
 * request, and the dialog closes. Phone binding works over HTTP instead: a code request brings
 * back a token and phone number, which the later bind request needs. The account data is read from
 * g_GlobalUnits throughout.
 */
#include "Views/Dialogs/AccountDialogs.h"

#include <cstdio>
#include <cstring>

#include "Common/AutoScreenSize.h"
#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "Common/Utf8Text.h"
#include "Common/UtilexTools.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Scenes/Lobbyscene/LobbyWeb.h"
#include "Views/Scenes/Lobbyscene/ToolReply.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/ScrollView.h"

namespace {

constexpr const char* kTag = "account-dialogs";
constexpr eng::Color3B kPlaceholderColour{120, 131, 136};
constexpr const char* kFont = "simhei";

// A user id of 0 or below means that nobody is logged on.
bool LoggedOn() {
    return g_GlobalUnits.m_dwUserID > 0;
}

// Edit boxes work in UTF-8 while the stored nickname is in the wire encoding, so it is converted
// before being shown or compared.
std::string StoredNickUtf8() {
    return ToolWireText(g_GlobalUnits.m_szNickName, sizeof(g_GlobalUnits.m_szNickName));
}

// A null parent or node is skipped, so callers may pass the result of a create() unchecked; a
// missing picture then leaves a gap instead of stopping the dialog. The position is that of the
// anchor point, by default the node's centre.
void Place(eng::Node* parent, eng::Node* node, const eng::Vec2& at, int z = 1,
           const eng::Vec2& anchor = eng::Vec2(0.5f, 0.5f)) {
    if (parent == nullptr || node == nullptr) {
        return;
    }
    node->setAnchorPoint(anchor);
    node->setPosition(at);
    parent->addChild(node, z);
}

// An edit box on a nine-slice background, delegate `owner`.
eng::EditBox* MakeBox(eng::EditBoxDelegate* owner, const eng::Size& size, eng::NineSlice* back,
                      const char* placeholder, float fontSize, const eng::Color3B& colour, int maxLength) {
    eng::EditBox* box = eng::EditBox::create(size, back);
    if (box == nullptr) {
        return nullptr;
    }
    box->setFont(kFont, fontSize);
    box->setFontColor(colour);
    box->setPlaceHolder(placeholder);
    box->setPlaceholderFontColor(kPlaceholderColour);
    box->setMaxLength(maxLength);
    box->setDelegate(owner);
    box->setTouchPriority(uikit::kModalTouchPriority);
    return box;
}

// Logs the box's address and the event but not its text, so the password boxes can use it too.
void LogBoxEvent(const char* what, eng::EditBox* box) {
    ENG_LOGD(kTag, "editBox %p %s", static_cast<void*>(box), what);
}

// `title` is the path of a picture, not text to be drawn.
DialogFrameStyle PanelStyle(float width, float height, const char* title) {
    DialogFrameStyle style;
    style.panelSize = {width, height};
    style.title = title;
    return style;
}

// The openers share one signature so that the registry can hold their addresses; each returns what
// AddSubDialog reports.
bool OpenPasswordChange(eng::Node& parent) {
    return dialogs::AddSubDialog(parent, CXgmm::create(), SubDialog::PasswordChange);
}
bool OpenBankPasswordChange(eng::Node& parent) {
    return dialogs::AddSubDialog(parent, Xgyhmm::create(), SubDialog::BankPasswordChange);
}
bool OpenNicknameGender(eng::Node& parent) {
    return dialogs::AddSubDialog(parent, CXgxx::create(), SubDialog::NicknameGender);
}
bool OpenPhoneBinding(eng::Node& parent) {
    return dialogs::AddSubDialog(parent, bangding::create(), SubDialog::PhoneBinding);
}
bool OpenAvatarChooser(eng::Node& parent) {
    return dialogs::AddSubDialog(parent, CHuanTouXiang::create(4), SubDialog::AvatarChooser);
}

}  // namespace

// The record builders take their account fields from this one snapshot, so a change request
// repeats the current face, gender and nickname besides the part being changed.
dialogrules::UserSnapshot CurrentUser() {
    dialogrules::UserSnapshot user;
    // An id that is not positive becomes 0 before the cast; without the test, -1 would turn into
    // 4294967295.
    user.userId = static_cast<uint32_t>(g_GlobalUnits.m_dwUserID > 0 ? g_GlobalUnits.m_dwUserID : 0);
    user.face = g_GlobalUnits.m_wFaceID;
    user.gender = g_GlobalUnits.m_cbGender;
    user.nickGb = g_GlobalUnits.m_szNickName;
    // m_szPassword holds the digest, not the typed password; the old-password check goes through
    // PasswordMatchesDigest for that reason.
    user.digest = g_GlobalUnits.m_szPassword;
    return user;
}

// ---- Password change ---------------------------------------------------------------

void CXgmm::Register() {
    // The opener is found by its SubDialog value, so this must have run before the dialog is asked
    // for.
    dialogs::RegisterSubDialog(SubDialog::PasswordChange, &OpenPasswordChange);
}

void Xgyhmm::Register() {
    dialogs::RegisterSubDialog(SubDialog::BankPasswordChange, &OpenBankPasswordChange);
}

// The three edit boxes are required, because the submit handler reads them without a null test; a
// missing one makes init fail. The mismatch label may be null and is tested where it is used.
bool CXgmm::init() {
    if (!initFrame(PanelStyle(640.f, 510.f, "image/Logon/xg.png"))) {
        return false;
    }
    eng::Node* panel = getPanel();
    const eng::Size ps = panel->getContentSize();
    // Nodes placed with this anchor are positioned by their bottom-left corner, the others by
    // their centre.
    const eng::Vec2 corner(0.f, 0.f);
    Place(panel, eng::Sprite::create("image/Logon/ymm.png"), {40.f, 360.f}, 1, corner);
    Place(panel, eng::Sprite::create("image/Logon/xmm.png"), {40.f, 260.f}, 1, corner);
    Place(panel, eng::Sprite::create("image/Logon/cmm.png"), {40.f, 140.f}, 1, corner);
    // Makes a dimmed label (opacity 100 of 255) and returns it, so that the caller can keep the
    // one that is shown and hidden later.
    const auto hint = [&](const char* text, const eng::Vec2& at) {
        eng::Label* label = eng::Label::create(text, kFont, 21.f, {350.f, 30.f}, eng::TextHAlignment::Left,
                                               eng::TextVAlignment::Center);
        if (label != nullptr) {
            label->setOpacity(100);
            Place(panel, label, at);
        }
        return label;
    };
    hint("6-16长度,字母,数字,符号", {410.f, 330.f});
    hint("密码强度:", {360.f, 230.f});
    m_pMismatchLabel = hint(dialogrules::TEXT_PASSWORD_MISMATCH, {440.f, 110.f});
    if (m_pMismatchLabel != nullptr) {
        // Hidden until an edit makes the two new entries differ; editBoxTextChanged decides.
        m_pMismatchLabel->setVisible(false);
    }
    // The strength gauge is fixed.
    Place(panel, eng::Sprite::create("image/Logon/2.png"), {400.f, 230.f});
    Place(panel, eng::Sprite::create("image/Logon/1.png"), {477.f, 230.f});
    Place(panel, eng::Sprite::create("image/Logon/1.png"), {554.f, 230.f});

    // The three boxes differ in hint and position alone; each has this dialog as its delegate, so
    // their edits all arrive in editBoxTextChanged.
    const auto box = [&](const char* placeholder, const eng::Vec2& at) {
        eng::EditBox* edit =
            MakeBox(this, {350.f, 60.f}, eng::NineSlice::create("image/UI/Res_Inputbk.png"), placeholder,
                    30.f, {0, 0, 0}, static_cast<int>(dialogrules::PASSWORD_MAX_BYTES));
        if (edit != nullptr) {
            // Every box is masked, the old password too.
            edit->setInputFlag(eng::EditBoxInputFlag::Password);
            edit->setInputMode(eng::EditBoxInputMode::SingleLine);
            Place(panel, edit, at, 2, corner);
        }
        return edit;
    };
    m_pOldBox = box("点击输入原始密码", {210.f, 345.f});
    if (m_pOldBox != nullptr) {
        m_pOldBox->setReturnType(eng::EditBoxReturnType::Done);
    }
    m_pNewBox = box("点击输入密码", {210.f, 245.f});
    m_pConfirmBox = box("点击输入确认密码", {250.f, 125.f});
    Place(panel, eng::Sprite::create("image/selfinfo/qrdk.png"), {ps.width / 2.f, 60.f});
    AddButton(panel, "image/selfinfo/qd.png", {ps.width / 2.f, 60.f}, BUTTON_CLICK(CXgmm::onClicktijiao), -1,
              -1, 1.f, 2);
    return m_pOldBox != nullptr && m_pNewBox != nullptr && m_pConfirmBox != nullptr;
}

void CXgmm::editBoxTextChanged(eng::EditBox* box, const std::string& /*text*/) {
    // Passwords never reach the log.
    LogBoxEvent("TextChanged", box);
    // The tick or cross beside the old password is worked out anew at each edit of that box. The
    // former mark is removed by its tag first, or marks would pile up on one another. Edits of the
    // other two boxes leave it as it is.
    if (box == m_pOldBox) {
        m_pOldBox->removeChildByTag(TAG_OLD_MARK);
        const bool right =
            dialogrules::PasswordMatchesDigest(m_pOldBox->getText(), g_GlobalUnits.m_szPassword);
        const char* picture = right ? "image/Logon/V.png" : "image/Logon/X.png";
        // Remembers which picture applies even if the sprite below cannot be made.
        m_sOldMark = picture;
        if (eng::Sprite* mark = eng::Sprite::create(picture)) {
            mark->setPosition({370.f, 40.f});
            m_pOldBox->addChild(mark, 1, TAG_OLD_MARK);
        }
    }
    // Runs for an edit of whichever box, since either new entry can change the result.
    // MismatchLabelVisible may return no value, and the label then stays as it was.
    if (m_pMismatchLabel != nullptr && m_pNewBox != nullptr && m_pConfirmBox != nullptr) {
        if (auto shown = dialogrules::MismatchLabelVisible(m_pNewBox->getText(), m_pConfirmBox->getText())) {
            m_pMismatchLabel->setVisible(*shown);
        }
    }
}

void CXgmm::editBoxEditingBegan(eng::EditBox* box) {
    LogBoxEvent("DidBegin !", box);
}
void CXgmm::editBoxEditingEnded(eng::EditBox* box) {
    LogBoxEvent("DidEnd !", box);
}
void CXgmm::editBoxReturned(eng::EditBox* box) {
    LogBoxEvent("was returned !", box);
}

// Without a logon this returns silently, and a refused entry gives a toast; in both cases the
// dialog stays open with its text. Only an accepted change is sent and closes the dialog.
void CXgmm::onClicktijiao() {
    const std::string oldPassword = m_pOldBox->getText();
    const std::string newPassword = m_pNewBox->getText();
    const dialogrules::PasswordVerdict verdict = dialogrules::CheckPasswordChange(
        LoggedOn(), oldPassword, newPassword, m_pConfirmBox->getText(), g_GlobalUnits.m_szPassword);
    if (verdict == dialogrules::PasswordVerdict::NotLoggedOn) {
        return;
    }
    if (verdict != dialogrules::PasswordVerdict::Accepted) {
        ShowToast(dialogrules::PasswordVerdictText(verdict));
        return;
    }
    // The remembered digest is rewritten when the server has taken the
    // change (the lobby's reply 193), for this account's entries only.
    const CMD_GT_RequestModifyUserInfo record =
        dialogrules::BuildPasswordChange(CurrentUser(), oldPassword, newPassword);
    // The record goes out as the raw bytes of the struct, so its layout is part of the protocol.
    SendToolRequest(TOOL_MODIFY_USER_INFO, &record, sizeof(record));
    CloseDialog();
}

// ---- Nickname and gender -----------------------------------------------------------------

void CXgxx::Register() {
    dialogs::RegisterSubDialog(SubDialog::NicknameGender, &OpenNicknameGender);
}

// The nickname box and both gender marks are required, since the handlers use them without a null
// test.
bool CXgxx::init() {
    if (!initFrame(PanelStyle(570.f, 380.f, "image/selfinfo/xgxx.png"))) {
        return false;
    }
    eng::Node* panel = getPanel();
    const eng::Size ps = panel->getContentSize();
    // Positions follow the panel's size. On a 570 x 380 panel this row is at y 253.3, and the
    // 311-wide box is centred at x 367, so it spans 211.5 to 522.5.
    Place(panel, eng::Sprite::create("image/selfinfo/nc.png"), {100.f, ps.height * 2.f / 3.f});
    m_pNickBox = MakeBox(
        this, {311.f, 51.f}, eng::NineSlice::create("image/selfinfo/d1.png", {0, 0, 85, 51}, {20, 10, 6, 10}),
        "点击输入昵称", 30.f, {255, 255, 255}, static_cast<int>(dialogrules::NICKNAME_BOX_BYTES));
    if (m_pNickBox == nullptr) {
        return false;
    }
    m_pNickBox->setReturnType(eng::EditBoxReturnType::Go);
    Place(panel, m_pNickBox, {ps.width * 3.f / 5.f + 25.f, ps.height * 2.f / 3.f}, 2);
    Place(panel, eng::Sprite::create("image/selfinfo/nan.png"), {100.f, 150.f});
    Place(panel, eng::Sprite::create("image/selfinfo/nv.png"), {ps.width / 2.f + 40.f, 150.f});
    Place(panel, eng::Sprite::create("image/Setting/3.png"), {180.f, 150.f});
    Place(panel, eng::Sprite::create("image/Setting/3.png"), {ps.width / 2.f + 120.f, 150.f});
    // Both marks are the same picture laid over their empty frames. The choice is held in their
    // opacity: 255 is chosen, 0 is not. A hidden mark stays in place as a button, so a click on
    // the empty frame still reaches it.
    m_pMaleMark = AddButton(panel, "image/Setting/bt_on.png", {180.f, 150.f},
                            BUTTON_CLICK(CXgxx::onClicksexMan), -1, -1, 0.75f, 2);
    m_pFemaleMark = AddButton(panel, "image/Setting/bt_on.png", {ps.width / 2.f + 120.f, 150.f},
                              BUTTON_CLICK(CXgxx::onClicksexWoman), -1, -1, 0.75f, 2);
    AddButton(panel, "image/UI/btOk.png", {ps.width / 2.f, 50.f}, BUTTON_CLICK(CXgxx::onClicktijiao));
    if (m_pMaleMark == nullptr || m_pFemaleMark == nullptr) {
        return false;
    }
    // Hides the mark of the gender the player does not have; a stored value other than
    // GENDER_FEMALE counts as male.
    if (LoggedOn()) {
        (g_GlobalUnits.m_cbGender != dialogrules::GENDER_FEMALE ? m_pFemaleMark : m_pMaleMark)->setOpacity(0);
        m_pNickBox->setText(StoredNickUtf8());
    }
    return true;
}

// The chosen gender has no field of its own, so the marks' opacity must keep to 0 or 255: a value
// in between would read as not chosen.
bool CXgxx::femaleChosen() const {
    return m_pFemaleMark->getOpacity() == 255;
}

void CXgxx::onClicksexMan() {
    // Acts only when the other mark is on, so a click on the gender already chosen changes
    // nothing. Both opacities change together, which keeps the two marks opposite.
    if (m_pFemaleMark->getOpacity() == 255) {
        m_pFemaleMark->setOpacity(0);
        m_pMaleMark->setOpacity(255);
    }
}

void CXgxx::onClicksexWoman() {
    if (m_pMaleMark->getOpacity() == 255) {
        m_pMaleMark->setOpacity(0);
        m_pFemaleMark->setOpacity(255);
    }
}

void CXgxx::editBoxTextChanged(eng::EditBox* box, const std::string& text) {
    // Cut on a character boundary: half a character would not convert.
    const std::string cut = CutUtf8(text, dialogrules::NICKNAME_BOX_BYTES);
    // The text is written back only if something was cut off, so ordinary typing leaves the box
    // alone. If the limit were 8 bytes, three 3-byte characters (9 bytes) would become two (6
    // bytes), not two and a broken third.
    if (cut != text) {
        box->setText(cut);
    }
    ENG_LOGD(kTag, "editBox %p TextChanged, text: %s ", static_cast<void*>(box), cut.c_str());
}

void CXgxx::editBoxEditingBegan(eng::EditBox* box) {
    LogBoxEvent("DidBegin !", box);
}
void CXgxx::editBoxEditingEnded(eng::EditBox* box) {
    LogBoxEvent("DidEnd !", box);
}
void CXgxx::editBoxReturned(eng::EditBox* box) {
    LogBoxEvent("was returned !", box);
}

// The verdict decides how this ends. Not logged on, empty and bad names return early and leave the
// dialog open; Send and Unchanged break out of the switch and reach CloseDialog, Unchanged without
// sending anything.
void CXgxx::onClicktijiao() {
    const std::string text = m_pNickBox->getText();
    const dialogrules::NicknameDecision decision = dialogrules::DecideNickname(
        LoggedOn(), text, StoredNickUtf8(), femaleChosen(), g_GlobalUnits.m_cbGender);
    switch (decision.verdict) {
        case dialogrules::NicknameVerdict::NotLoggedOn:
            return;
        case dialogrules::NicknameVerdict::Empty:
        case dialogrules::NicknameVerdict::BadName:
            ShowToast(dialogrules::NicknameVerdictText(decision.verdict));
            return;
        // strnlen stops at the array's size, so a stored name that fills m_szNickName with no
        // terminator is still read within its bounds.
        case dialogrules::NicknameVerdict::Send: {
            // An unchanged name goes back as it is stored; a new one passed
            // the test, so it converts.
            const std::string nickGb =
                text == StoredNickUtf8()
                    ? std::string(g_GlobalUnits.m_szNickName,
                                  strnlen(g_GlobalUnits.m_szNickName, sizeof(g_GlobalUnits.m_szNickName)))
                    : u2a(text.c_str());
            // Name and gender travel in one record, so a change of gender alone still carries the
            // name, which is why the stored bytes are reused above.
            const CMD_GT_RequestModifyUserInfo record =
                dialogrules::BuildNicknameChange(CurrentUser(), nickGb, decision.gender);
            SendToolRequest(TOOL_MODIFY_USER_INFO, &record, sizeof(record));
            break;
        }
        case dialogrules::NicknameVerdict::Unchanged:
            break;
    }
    CloseDialog();
}

// ---- Phone binding --------------------------------------------------------------------------

void bangding::Register() {
    dialogs::RegisterSubDialog(SubDialog::PhoneBinding, &OpenPhoneBinding);
}

// Both boxes, the code button and the countdown label are required, because the click and timer
// handlers use them without a null test.
bool bangding::init() {
    if (!initFrame(PanelStyle(679.f, 374.f, "image/selfinfo/bdtittle.png"))) {
        return false;
    }
    eng::Node* panel = getPanel();
    const eng::Size ps = panel->getContentSize();
    eng::NineSlice* frame = eng::NineSlice::create("image/selfinfo/K.png", {0, 0, 84, 64}, {36, 30, 12, 18});
    if (frame == nullptr) {
        return false;
    }
    // The size is set before it is read back into fs, which places the controls inside the frame.
    // With 615 x 196 the code box is at y 56, the phone box at y 140, and both are centred at x
    // 163.75.
    frame->setContentSize({615.f, 196.f});
    Place(panel, frame, {ps.width / 2.f, 90.f}, 2, {0.5f, 0.f});
    const eng::Size fs = frame->getContentSize();
    const auto box = [&](const char* placeholder, float y) {
        eng::EditBox* edit =
            MakeBox(this, {311.f, 51.f},
                    eng::NineSlice::create("image/selfinfo/jd.png", {0, 0, 58, 40}, {20, 10, 6, 10}),
                    placeholder, 30.f, {255, 255, 255}, 200);
        if (edit != nullptr) {
            edit->setReturnType(eng::EditBoxReturnType::Go);
            Place(frame, edit, {fs.width / 4.f + 10.f, y}, 2);
        }
        return edit;
    };
    m_pCodeBox = box("点击输入验证信息", fs.height * 2.f / 7.f);
    m_pPhoneBox = box("点击输入手机号码", fs.height * 5.f / 7.f);
    m_pCodeButton =
        AddButton(frame, "image/selfinfo/dianjihuoquyanzhengma.png",
                  {fs.width * 3.f / 4.f, fs.height * 5.f / 7.f}, BUTTON_CLICK(bangding::onClickhuoqu));
    // The label shares the code button's place, and the two take turns: the button is hidden while
    // the countdown shows. The text given here is not seen, as onClickhuoqu sets the current value
    // before showing the label.
    m_pCountdownLabel = eng::Label::create("91", kFont, 26.f, {480.f, 200.f}, eng::TextHAlignment::Left,
                                           eng::TextVAlignment::Center);
    if (m_pCountdownLabel != nullptr) {
        m_pCountdownLabel->setVisible(false);
        Place(frame, m_pCountdownLabel, {fs.width * 3.f / 4.f, fs.height * 5.f / 7.f}, 2, {0.f, 0.f});
    }
    if (eng::Label* hint = eng::Label::create("验证码只能使用一次30分钟内有效", kFont, 26.f, {210.f, 60.f})) {
        hint->setColor({255, 255, 255});
        Place(frame, hint, {fs.width / 2.f + 50.f, fs.height / 2.f - 15.f}, 2, {0.f, 1.f});
    }
    AddButton(panel, "image/GameHelp/anniu.png", {ps.width / 2.f, 55.f},
              BUTTON_CLICK(bangding::onClickTijiao));
    return m_pCodeBox != nullptr && m_pPhoneBox != nullptr && m_pCodeButton != nullptr &&
           m_pCountdownLabel != nullptr;
}

void bangding::onClickhuoqu() {
    // A number that fails the check stops here, before a request goes out or the countdown starts.
    if (!CUtilexTools::CheckPhoneNo(m_pPhoneBox->getText())) {
        ShowToast(dialogrules::TEXT_PHONE_BAD);
        return;
    }
    onSendReqeustCode();
    m_Countdown.start();
    m_pCountdownLabel->setString(std::to_string(m_Countdown.value()));
    m_pCountdownLabel->setVisible(true);
    // The sent toast waits for the service's answer.
    ShowWaiting(TOOL_TEXT_SENDING);
    // One tick a second. The button stays hidden until the countdown ends, so a second code cannot
    // be asked for in the meantime.
    schedule(ENG_SCHEDULE(bangding::updatedajishi), 1.0f);
    m_pCodeButton->setVisible(false);
}

// Sends the number now in the phone box. The answer arrives in onHttpRequestCompletedBindCode,
// which takes down the waiting box and keeps the token.
void bangding::onSendReqeustCode() {
    if (!LoggedOn()) {
        return;
    }
    const std::string body = dialogrules::PhoneCodeBody(
        g_GlobalUnits.m_dwGameID, m_pPhoneBox->getText(),
        ToolWireText(g_GlobalUnits.m_szAccounts, sizeof(g_GlobalUnits.m_szAccounts)),
        g_GlobalUnits.m_szPassword);
    lobbyweb::Send(this, lobbyweb::UserServiceUrl() + dialogrules::PHONE_PATH_SEND_CODE,
                   dialogrules::PHONE_HTTP_TAG, body.c_str(), &bangding::onHttpRequestCompletedBindCode);
}

// The phone and token come from the accepted code reply, not from the phone box, so editing the
// box after asking for a code does not change which number is bound. Not being logged on is the
// one refusal without a toast.
void bangding::onClickTijiao() {
    const std::string code = m_pCodeBox->getText();
    const dialogrules::PhoneSubmitVerdict verdict =
        dialogrules::CheckPhoneSubmit(code, m_sToken, m_sPhone, LoggedOn());
    if (verdict == dialogrules::PhoneSubmitVerdict::Send) {
        onSendPhoneBind(static_cast<int>(g_GlobalUnits.m_dwGameID), m_sPhone.c_str(), m_sToken.c_str(),
                        code.c_str());
    } else if (verdict != dialogrules::PhoneSubmitVerdict::NotLoggedOn) {
        ShowToast(dialogrules::PhoneSubmitText(verdict));
    }
}

void bangding::onSendPhoneBind(int gameId, const char* phone, const char* token, const char* code) {
    // gameId serves only as a guard here; the id in the body is read from g_GlobalUnits.
    if (gameId < 1) {
        return;
    }
    const std::string body = dialogrules::PhoneBindBody(
        g_GlobalUnits.m_dwGameID, phone, token, code,
        ToolWireText(g_GlobalUnits.m_szAccounts, sizeof(g_GlobalUnits.m_szAccounts)),
        g_GlobalUnits.m_szPassword);
    // This waiting box is taken down in onHttpRequestCompletedBindResult.
    ShowWaiting(TOOL_TEXT_SENDING);
    lobbyweb::Send(this, lobbyweb::UserServiceUrl() + dialogrules::PHONE_PATH_BIND,
                   dialogrules::PHONE_HTTP_TAG, body.c_str(), &bangding::onHttpRequestCompletedBindResult);
}

// Asks for the binding state; depending on the answer, onHttpRequestCompletedBindState goes on to
// request a code by itself.
void bangding::onSendCheckBindState() {
    if (!LoggedOn()) {
        return;
    }
    const std::string body = dialogrules::PhoneStateBody(g_GlobalUnits.m_dwGameID);
    lobbyweb::Send(this, lobbyweb::UserServiceUrl() + dialogrules::PHONE_PATH_STATE,
                   dialogrules::PHONE_HTTP_TAG, body.c_str(), &bangding::onHttpRequestCompletedBindState);
}

// On the last tick the timer is removed, the label is hidden and reset to the start value, and the
// code button returns for another request.
void bangding::updatedajishi(float /*dt*/) {
    const bool ended = m_Countdown.tick();
    m_pCountdownLabel->setString(std::to_string(m_Countdown.value()));
    if (ended) {
        unschedule(ENG_SCHEDULE(bangding::updatedajishi));
        m_pCountdownLabel->setVisible(false);
        m_pCountdownLabel->setString(std::to_string(dialogrules::SMS_COUNTDOWN_START));
        m_pCodeButton->setVisible(true);
    }
}

void bangding::onClickClose() {
    // A running countdown is unscheduled and stopped before the dialog goes, and the notice is
    // cleared so that a waiting box is not left behind without its dialog.
    if (m_Countdown.running()) {
        unschedule(ENG_SCHEDULE(bangding::updatedajishi));
        m_Countdown.stop();
    }
    ClearNotice();
    CloseDialog();
}

// Shared first step of the three reply handlers. It returns false for a null response, one that
// LogReply turns down, or a body that does not parse; the null test comes first because LogReply
// is handed the pointer. After false the contents of *reply are not to be used.
bool bangding::ReadReply(eng::HttpResponse* response, dialogrules::UserServiceReply* reply) {
    if (response == nullptr || !lobbyweb::LogReply(response)) {
        return false;
    }
    *reply = dialogrules::ParseUserServiceReply(response->bodyView());
    if (!reply->parsed) {
        ENG_LOGD(kTag, "GetParseError %s\n", "not a JSON object");
        return false;
    }
    if (reply->message) {
        ENG_LOGD(kTag, "result:%s", reply->message->c_str());
    }
    return true;
}

void bangding::onHttpRequestCompletedBindCode(eng::HttpClient* /*client*/, eng::HttpResponse* response) {
    // The waiting box ends with every answer, a failed one too.
    ClearNotice();
    dialogrules::UserServiceReply reply;
    if (!ReadReply(response, &reply)) {
        return;
    }
    const dialogrules::CodeReplyEffect effect = dialogrules::OnCodeReply(reply);
    // Token and phone are replaced together and only by an accepted reply, so a refused second
    // request leaves the earlier pair usable. The toast does not depend on acceptance.
    if (effect.accepted) {
        m_sToken = effect.token;
        m_sPhone = effect.phone;
    }
    if (!effect.toast.empty()) {
        ShowToast(effect.toast.c_str());
    }
}

void bangding::onHttpRequestCompletedBindResult(eng::HttpClient* /*client*/, eng::HttpResponse* response) {
    ClearNotice();
    dialogrules::UserServiceReply reply;
    // The service's own message is shown whatever the result code, and the dialog stays open.
    if (ReadReply(response, &reply) && reply.message) {
        ShowToast(reply.message->c_str());
    }
}

void bangding::onHttpRequestCompletedBindState(eng::HttpClient* /*client*/, eng::HttpResponse* response) {
    dialogrules::UserServiceReply reply;
    if (!ReadReply(response, &reply)) {
        return;
    }
    // The fields are optional, so each is tested before it is read. Result 0 with bind state 0 or
    // 2 goes on to request a code; result 0 with state 1, or with no state at all, shows the
    // message if there is one.
    if (reply.resultCode && *reply.resultCode == 0 && reply.bindState &&
        (*reply.bindState == 0 || *reply.bindState == 2)) {
        onSendReqeustCode();
    } else if (reply.message) {
        ShowToast(reply.message->c_str());
    }
}

void bangding::editBoxTextChanged(eng::EditBox* box, const std::string& text) {
    ENG_LOGD(kTag, "editBox %p TextChanged, text: %s ", static_cast<void*>(box), text.c_str());
}
void bangding::editBoxEditingBegan(eng::EditBox* box) {
    LogBoxEvent("DidBegin !", box);
}
void bangding::editBoxEditingEnded(eng::EditBox* box) {
    LogBoxEvent("DidEnd !", box);
}
void bangding::editBoxReturned(eng::EditBox* box) {
    LogBoxEvent("was returned !", box);
}

// ---- Avatar chooser ------------------------------------------------------------------------------

namespace {
// Height of the avatar grid, used both as the container's size and for turning rows upside down
// below; the two must agree.
constexpr float kGridHeight = 210.f;
// Cells are measured downwards from the top, node positions upwards from the bottom, so y is
// flipped: a cell at y 0 lands at 210 - 55 = 155, one at y 100 at 55.
eng::Vec2 GridToContainer(const dialogrules::GridPoint& p) {
    // Row 0 on top, each avatar on its frame.
    return {p.x, kGridHeight - 55.f - p.y};
}
}  // namespace

void CHuanTouXiang::Register() {
    dialogs::RegisterSubDialog(SubDialog::AvatarChooser, &OpenAvatarChooser);
}

// Fails without the inner panel, the scroll view or the menu. The selection frame is optional and
// is tested before use.
bool CHuanTouXiang::init(int level) {
    if (!initFrame(PanelStyle(691.f, 474.f, "image/selfinfo/gt.png"))) {
        return false;
    }
    m_nLevel = level;
    ENG_LOGD(kTag, "level view ...");
    eng::Node* panel = getPanel();
    const eng::Size ps = panel->getContentSize();
    eng::NineSlice* inner = eng::NineSlice::create("image/selfinfo/d01.png", {0, 0, 121, 71}, {50, 50, 5, 5});
    if (inner == nullptr) {
        return false;
    }
    inner->setContentSize({652.f, 316.f});
    // On a 691 x 474 panel the 316-high inner area is centred at y 235 and spans 77 to 393, which
    // leaves room for the submit button at y 47.
    Place(panel, inner, {ps.width / 2.f, ps.height / 2.f - 2.f}, 1);
    m_pGrid = eng::Node::create();
    m_pGrid->setContentSize({652.f, kGridHeight});
    eng::ScrollView* scroll = eng::ScrollView::create({652.f, 305.f}, m_pGrid);
    if (scroll == nullptr) {
        return false;
    }
    scroll->setDirection(eng::ScrollDirection::Vertical);
    scroll->setContentSize({652.f, kGridHeight});
    scroll->setContentOffset({0.f, 100.f});
    scroll->setPosition({0.f, 10.f});
    // The grid fits its view: the avatar buttons take the touches.
    scroll->setTouchEnabled(false);
    inner->addChild(scroll, 1);
    std::vector<eng::MenuItem*> items;
    // For avatar k the frame goes into the grid at z 1 and the button into a menu at z 2 above it,
    // both at the same point; k = 3 loads "image/selfinfo/rw3.png". The tag k is what
    // OnClickItemID reads back and what is sent as the face id. If a button cannot be made it is
    // left out, and the others keep their numbers.
    for (int k = 0; k < dialogrules::AVATAR_COUNT; ++k) {
        const eng::Vec2 at = GridToContainer(dialogrules::AvatarCell(k));
        Place(m_pGrid, eng::Sprite::create("image/selfinfo/kkk.png"), at, 1);
        char picture[64];
        std::snprintf(picture, sizeof(picture), "image/selfinfo/rw%d.png", k);
        if (eng::PictureItem* item = eng::PictureItem::create(
                picture, picture, this, ENG_MENU_HANDLER(CHuanTouXiang::OnClickItemID))) {
            item->setTag(k);
            item->setPosition(at);
            items.push_back(item);
        }
    }
    eng::Menu* menu = eng::Menu::createWithArray(items);
    if (menu == nullptr) {
        return false;
    }
    // With the menu at the grid's origin, the positions given to its items are grid positions and
    // match the frames.
    menu->setPosition({0.f, 0.f});
    m_pGrid->addChild(menu, 2);
    // One marker serves the whole grid. It stays hidden until the first pick and is then moved
    // from avatar to avatar, drawn above the buttons.
    m_pSelection = eng::Sprite::create("image/selfinfo/kk.png");
    if (m_pSelection != nullptr) {
        m_pSelection->setVisible(false);
        m_pGrid->addChild(m_pSelection, 3);
    }
    AddButton(panel, "image/GameHelp/anniu.png", {ps.width / 2.f, 47.f},
              BUTTON_CLICK(CHuanTouXiang::onClickTijiao));
    return true;
}

void CHuanTouXiang::OnClickItemID(eng::Ref* sender) {
    auto* item = dynamic_cast<eng::Node*>(sender);
    if (item == nullptr) {
        return;
    }
    // The tag is the avatar's number from init. The pick is only remembered here; nothing is sent
    // until the submit button is clicked.
    m_nPicked = item->getTag();
    m_nLevel = m_nPicked;
    // AvatarPicked guards the cell lookup, so the marker moves only for a number that counts as a
    // pick.
    if (m_pSelection != nullptr && dialogrules::AvatarPicked(m_nPicked)) {
        m_pSelection->setPosition(GridToContainer(dialogrules::AvatarCell(m_nPicked)));
        m_pSelection->setVisible(true);
    }
    ENG_LOGD(kTag, "xuanzhong id=%d", m_nPicked);
}

void CHuanTouXiang::onClickTijiao() {
    // Without a pick the dialog stays open. The test also protects the casts below, which treat
    // m_nPicked as an unsigned face id.
    if (!dialogrules::AvatarPicked(m_nPicked)) {
        ShowToast(dialogrules::TEXT_AVATAR_NONE);
        return;
    }
    // Nothing is sent for the avatar the player has.
    if (LoggedOn() && static_cast<uint32_t>(m_nPicked) != g_GlobalUnits.m_wFaceID) {
        const CMD_GT_RequestModifyUserInfo record =
            dialogrules::BuildFaceChange(CurrentUser(), static_cast<uint32_t>(m_nPicked));
        SendToolRequest(TOOL_MODIFY_USER_INFO, &record, sizeof(record));
    }
    // Reached as well when nothing was sent, so choosing the present avatar simply closes the
    // dialog.
    CloseDialog();
}
