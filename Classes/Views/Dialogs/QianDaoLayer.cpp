/*
 * Runs the sign-in prize wheel and the box that shows what was won. Entering the dialog requests
 * the wheel data; the winner rows are collected one by one, and onUpdateLotteryTime then turns
 * them into the scrolling text. A single draw's record turns the pointer, and the box opens when
 * the turn ends; a ten-draw record opens the box at once. After either result the data is
 * requested again. One timer drives both the blinking lamps and the scrolling winners, and
 * m_bSpinning blocks new draws while the pointer turns.
 */
#include "Views/Dialogs/QianDaoLayer.h"

#include <cstdio>
#include <string>

#include "Common/AutoScreenSize.h"
#include "Common/GlobalUnits.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Widgets/CustomActions.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "engine/text/CharMapLabel.h"
#include "engine/text/Label.h"
#include "engine/widgets/ClippingNode.h"
#include "engine/widgets/DrawNode.h"

namespace {

// 204 of 255 makes the dimming 80 percent opaque.
constexpr unsigned char kWheelDim = 204;
constexpr float kGlowTurnSeconds = 3.f;
// Measured from the prize picture's lower edge, so the negative value puts the amount below the
// picture.
constexpr float kAmountDrop = -50.f;
constexpr float kAmountGap = 10.f;

float UniformScale() {
    return static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
}

std::string Picture(const char* name) {
    return std::string(wheelrules::kPictureFolder) + name;
}

bool OpenWheel(CLobbyScene& lobby, int z) {
    return dialogs::AddLobbyDialog(lobby, CQianDaoLayer::create(), LobbyService::SignInWheel, z);
}

bool OpenPrizeBox(eng::Node& wheel) {
    return dialogs::AddSubDialog(wheel, CQianDaoResult::create(), SubDialog::WheelPrizeBox);
}

eng::Label* MakeLabel(const char* text, float size, const eng::Size& box, eng::TextHAlignment h,
                      eng::TextVAlignment v, const eng::Color3B& colour) {
    eng::Label* label = eng::Label::create(text, uikit::kUiFont, size, box, h, v);
    if (label != nullptr) {
        label->setColor(colour);
    }
    return label;
}

}  // namespace

// ---- CQianDaoLayer ----------------------------------------------------------------

CQianDaoLayer* CQianDaoLayer::create() {
    return eng::makeAutoreleased<CQianDaoLayer>();
}

// The prize box is registered together with the wheel, since ShowResult and onShowBatchResult open
// it by its SubDialog id.
void CQianDaoLayer::Register() {
    CLobbyScene::RegisterService(LobbyService::SignInWheel, &OpenWheel);
    dialogs::RegisterSubDialog(SubDialog::WheelPrizeBox, &OpenPrizeBox);
}

bool CQianDaoLayer::init() {
    DialogFrameStyle style;
    style.dimOpacity = kWheelDim;
    style.closeButton = false;
    // Cell {0, 2} is the single-draw button added below.
    style.defaultFocus = {0, 2};
    if (!initFrame(style)) {
        return false;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    eng::Sprite* wheel = eng::Sprite::create(Picture("mrqd_zhuanpan.png"));
    if (wheel == nullptr) {
        return false;
    }
    wheel->setPosition({win.width / 2 + 50.f, win.height / 2});
    wheel->setScale(UniformScale());
    addChild(wheel, 1);
    const eng::Size ws = wheel->getContentSize();

    AddButton(wheel, "image/QianDao/btClose.png", {ws.width - 14.f, ws.height - 26.f - 140.f},
              BUTTON_CLICK(CQianDaoLayer::onClickClose), 0, 1);
    // Created at the origin because its final height depends on its own size, which is known only
    // once the picture is loaded.
    SpriteButton* one = AddButton(wheel, "image/QianDao/mrqd_yilianzhuananniu.png", {0.f, 0.f},
                                  BUTTON_CLICK(CQianDaoLayer::onClickStart1), 0, 2);
    // This size also places the ten-draw button and its price label, so the two columns stay lined
    // up. If the button is missing, the size counts as 0 and the layout still works.
    const eng::Size oneSize = one != nullptr ? one->getContentSize() : eng::Size(0.f, 0.f);
    if (one != nullptr) {
        one->setPosition({0.f, oneSize.height / 2 + 30.f});
    }
    if (SpriteButton* ten = AddButton(wheel, "image/QianDao/mrqd_shilianzhuananniu.png", {0.f, 0.f},
                                      BUTTON_CLICK(CQianDaoLayer::onClickStart10), 0, 3)) {
        ten->setPosition({oneSize.width / 2 + 395.f, oneSize.height / 2 + 30.f});
    }

    const eng::Vec2 centre{250.f, ws.height / 2};
    const char* centrePictures[] = {"mrqd_xuanzhuanzhiz.png", "mrqd_xuanzhuanzhiz1.png", "mrqd_dengguang.png",
                                    "mrqd_dengguang1.png"};
    // The array starts out null and its order matters: index 0 is the part that turns, and 2 and 3
    // are the two lamp pictures. Index 1 is kept in no member because it is not changed after
    // this.
    eng::Sprite* made[4] = {};
    for (int i = 0; i < 4; ++i) {
        made[i] = eng::Sprite::create(Picture(centrePictures[i]));
        if (made[i] != nullptr) {
            made[i]->setPosition(centre);
            wheel->addChild(made[i], 2);
        }
    }
    m_pPointer = made[0];
    m_pLampA = made[2];
    m_pLampB = made[3];
    if (m_pLampB != nullptr) {
        // One lamp picture starts hidden and the timer flips both, so one of the two is showing at
        // any time.
        m_pLampB->setVisible(false);
    }

    const eng::Color3B white(255, 255, 255);
    m_pOnePrice = MakeLabel(wheelrules::kTextOnePrice, 18.f, {100.f, 24.f}, eng::TextHAlignment::Center,
                            eng::TextVAlignment::Center, white);
    m_pTenPrice = MakeLabel(wheelrules::kTextTenPrice, 18.f, {100.f, 24.f}, eng::TextHAlignment::Center,
                            eng::TextVAlignment::Center, white);
    if (m_pOnePrice != nullptr) {
        // Anchored at the bottom, the 24-high box covers y 5 to 29, which keeps it under the 30 by
        // which the button is raised.
        m_pOnePrice->setAnchorPoint({0.5f, 0.f});
        m_pOnePrice->setPosition({0.f, 5.f});
        wheel->addChild(m_pOnePrice, 3);
    }
    if (m_pTenPrice != nullptr) {
        m_pTenPrice->setAnchorPoint({0.5f, 0.f});
        m_pTenPrice->setPosition({oneSize.width / 2 + 395.f, 5.f});
        wheel->addChild(m_pTenPrice, 3);
    }
    m_pTitle = MakeLabel(wheelrules::kTextTitle, 24.f, {170.f, 32.f}, eng::TextHAlignment::Center,
                         eng::TextVAlignment::Center, eng::Color3B(255, 0, 0));
    if (m_pTitle != nullptr) {
        m_pTitle->setAnchorPoint({0.5f, 0.5f});
        m_pTitle->setPosition({620.f, 430.f});
        wheel->addChild(m_pTitle, 3);
    }
    // The winners' window is 280 wide while the label inside is 580 by 800; the stencil hides
    // whatever lies outside the window. If the stencil or the clip cannot be made, m_pWinners
    // stays null and later code skips the text.
    constexpr float kClipWidth = 280.f;
    const auto clipHeight = static_cast<float>(wheelrules::kWindowHeight);
    auto* stencil = eng::DrawNode::create();
    auto* clip = eng::ClippingNode::create();
    if (stencil != nullptr && clip != nullptr) {
        stencil->drawRect({0.f, 0.f, kClipWidth, clipHeight}, {255, 255, 255, 255});
        clip->setStencil(stencil);
        clip->setPosition({500.f, 170.f});
        wheel->addChild(clip, 3);
        m_pWinners = MakeLabel("", 20.f, {580.f, 800.f}, eng::TextHAlignment::Left, eng::TextVAlignment::Top,
                               eng::Color3B(255, 255, 0));
        if (m_pWinners != nullptr) {
            // With its top left corner as anchor and y at the window's height, the label shows its
            // first line at the top of the window. Raising y scrolls the text upwards.
            m_pWinners->setAnchorPoint({0.f, 1.f});
            m_pWinners->setPosition({0.f, clipHeight});
            clip->addChild(m_pWinners);
        }
    }
    schedule(ENG_SCHEDULE(CQianDaoLayer::UpdateDenGuang), wheelrules::kTickSeconds);
    return true;
}

void CQianDaoLayer::onEnter() {
    // The base class goes first, then the data is requested, so each time the dialog enters the
    // scene it asks for fresh data.
    CDialogFrame::onEnter();
    onRequestLoadData();
}

void CQianDaoLayer::onRequestLoadData() {
    CMD_GT_RequestUserID request{static_cast<uint32_t>(g_GlobalUnits.m_dwUserID)};
    SendToolRequest(TOOL_WHEEL_DATA, &request, sizeof(request), false);
}

void CQianDaoLayer::onRequestStartLottery(bool tenDraws) {
    CMD_GT_RequestStartLottery request;
    // The record is sent as raw bytes, so it is cleared first to keep stray stack contents out of
    // the message.
    std::memset(&request, 0, sizeof(request));
    request.cbTenDraws = tenDraws ? 1 : 0;
    request.dwUserID = static_cast<uint32_t>(g_GlobalUnits.m_dwUserID);
    SendToolRequest(TOOL_WHEEL_START, &request, sizeof(request));
}

void CQianDaoLayer::onClickStart1() {
    if (!m_bSpinning) {
        onRequestStartLottery(false);
    }
}

void CQianDaoLayer::onClickStart10() {
    if (!m_bSpinning) {
        onRequestStartLottery(true);
    }
}

void CQianDaoLayer::AddLotteryArrayInfo(const CMD_GP_RequestPCLotteryRecord* row) {
    if (row == nullptr) {
        return;
    }
    // A non-zero dwFirst marks the start of a new list. Rows marked 1, 0, 0 clear the old winners
    // once and then leave three; without the clearing, each reload would add to the previous list.
    if (row->dwFirst != 0) {
        m_Winners.clear();
    }
    m_Winners.push_back(wheelrules::WinnerOf(*row));
}

// Expects the winner rows to have been added already, as the text is built from m_Winners as it
// stands. The marquee is reset to the new overflow before its labelY is used, otherwise the new
// text would start at the old scroll position. An empty list leaves the label's text alone.
void CQianDaoLayer::onUpdateLotteryTime(int /*timeValue*/, bool free) {
    if (m_pOnePrice != nullptr) {
        m_pOnePrice->setString(free ? wheelrules::kTextFree : wheelrules::kTextOnePrice);
    }
    const wheelrules::WinnersText winners = wheelrules::BuildWinnersText(m_Winners);
    m_Marquee.Reset(winners.overflow);
    if (!winners.text.empty() && m_pWinners != nullptr) {
        m_pWinners->setString(winners.text);
        m_pWinners->setPosition({0.f, m_Marquee.labelY});
    }
}

void CQianDaoLayer::onStartRollLottery(const CMD_GP_RequestDaZhuanPanInfo* record) {
    if (record == nullptr) {
        return;
    }
    // The result is stored because the prize box opens only after the turn and the pause, when the
    // record may be gone.
    m_lAmount = wheelrules::PrizeAmount(record->lAmount1, record->lAmount2);
    m_nPrizeType = record->nPrizeType;
    onShowResult(m_nPrizeType);
}

void CQianDaoLayer::onShowResult(int prizeType) {
    if (m_pPointer == nullptr) {
        return;
    }
    m_bSpinning = true;
    // Stopping the old sequence also drops its pending ShowResult, so one spin cannot open the box
    // for another.
    m_pPointer->stopAllActions();
    // RotateBy adds to the current angle, so the pointer must start from 0 to stop at the prize.
    // After a stop at 90, another turn of 90 would otherwise end at 180.
    m_pPointer->setRotation(0.f);
    m_pPointer->runAction(
        eng::Sequence::create({eng::EaseExponentialInOut::create(eng::RotateBy::create(
                                   wheelrules::kSpinSeconds, wheelrules::StopAngleOf(prizeType))),
                               eng::DelayTime::create(wheelrules::kPauseSeconds),
                               eng::CallFunc::create(this, &CQianDaoLayer::ShowResult)}));
}

// Runs at the end of the pointer's sequence. OpenSubDialog reports just success, so the box is
// found again by its tag to be filled. The reload and the clearing of m_bSpinning happen even if
// the box did not open, so the draw buttons work again.
void CQianDaoLayer::ShowResult() {
    if (dialogs::OpenSubDialog(SubDialog::WheelPrizeBox, *this)) {
        if (auto* box = dynamic_cast<CQianDaoResult*>(getChildByTag(dialogs::kTagWheelPrizeBox))) {
            box->onShowResult(m_lAmount, m_nPrizeType);
        }
    }
    onRequestLoadData();
    m_bSpinning = false;
}

// The pointer does not turn for ten draws, so m_bSpinning is left untouched.
void CQianDaoLayer::onShowBatchResult(const CMD_GP_RequestLotteryBatchInfo* record) {
    if (record == nullptr) {
        return;
    }
    if (dialogs::OpenSubDialog(SubDialog::WheelPrizeBox, *this)) {
        if (auto* box = dynamic_cast<CQianDaoResult*>(getChildByTag(dialogs::kTagWheelPrizeBox))) {
            box->onShowBatchResult(record);
        }
    }
    onRequestLoadData();
}

void CQianDaoLayer::UpdateDenGuang(float) {
    if (m_pLampA != nullptr && m_pLampB != nullptr) {
        m_pLampA->setVisible(!m_pLampA->isVisible());
        m_pLampB->setVisible(!m_pLampB->isVisible());
    }
    // The marquee works out the new position from the number of winners, and the label merely
    // follows it.
    if (m_pWinners != nullptr) {
        m_Marquee.Tick(m_Winners.size());
        m_pWinners->setPositionY(m_Marquee.labelY);
    }
}

void CQianDaoLayer::TVkeyArrowClicked(int code) {
    // A key that closes the prize box does only that: enter would otherwise
    // press the focused draw button and pay for another draw.
    if (eng::Node* box = getChildByTag(dialogs::kTagWheelPrizeBox)) {
        // A child with this tag but of another type is not closed; the key then goes to the frame
        // as usual.
        if (auto* result = dynamic_cast<CQianDaoResult*>(box)) {
            result->CloseDialog();
            return;
        }
    }
    CDialogFrame::TVkeyArrowClicked(code);
}

// ---- CQianDaoResult --------------------------------------------------------------

CQianDaoResult* CQianDaoResult::create() {
    return eng::makeAutoreleased<CQianDaoResult>();
}

bool CQianDaoResult::init() {
    DialogFrameStyle style = DialogFrameStyle::WithoutClose();
    // The box takes no keys itself. The wheel below still gets them, and its TVkeyArrowClicked
    // closes the box.
    style.listenKeys = false;
    return initFrame(style);
}

void CQianDaoResult::onShowResult(long amount, int prizeType) {
    const eng::Size win = eng::Director::shared().getWinSize();
    const float s = UniformScale();
    if (eng::Sprite* glow = eng::Sprite::create("image/QianDao/ResultGuangBg.png")) {
        glow->setPosition({win.width / 2, win.height / 2});
        glow->setScale(s);
        // 360 degrees in 3 seconds, repeated, gives a steady 120 degrees a second with no visible
        // jump.
        glow->runAction(eng::RepeatForever::create(eng::RotateBy::create(kGlowTurnSeconds, 360.f)));
        addChild(glow, 1);
    }
    const wheelrules::PrizeLook look = wheelrules::LookOf(prizeType);
    // A prize type with no box picture leaves just the turning glow on screen.
    if (look.boxPicture == nullptr) {
        return;
    }
    eng::Sprite* picture = eng::Sprite::create(Picture(look.boxPicture));
    if (picture == nullptr) {
        return;
    }
    picture->setPosition({win.width / 2, win.height / 2});
    picture->setScale(s);
    addChild(picture, 2);
    if (!wheelrules::ShowsAmount(prizeType, amount)) {
        return;
    }
    const float pw = picture->getContentSize().width;
    // A 64-bit long needs at most 20 characters with its sign, plus the ending zero, so 24 is
    // enough.
    char text[24];
    std::snprintf(text, sizeof(text), "%ld", amount);
    eng::CharMapLabel* digits = eng::CharMapLabel::create(text, "image/QianDao/shuzi.png", 24, 29, U'0');
    // The digits sit in the middle, and the times sign and the unit stand against their edges. If
    // three digits are 72 wide, the sign ends at pw / 2 - 46 and the unit starts at pw / 2 + 46.
    // With no digit label the width counts as 0 and the two stand 20 apart.
    const float dw = digits != nullptr ? digits->getContentSize().width : 0.f;
    if (digits != nullptr) {
        digits->setAnchorPoint({0.5f, 0.f});
        digits->setPosition({pw / 2, kAmountDrop});
        picture->addChild(digits);
    }
    if (eng::Sprite* times = eng::Sprite::create("image/QianDao/x.png")) {
        times->setAnchorPoint({1.f, 0.f});
        times->setPosition({pw / 2 - dw / 2 - kAmountGap, kAmountDrop});
        picture->addChild(times);
    }
    if (eng::Sprite* unit = eng::Sprite::create(Picture(look.unitPicture))) {
        unit->setAnchorPoint({0.f, 0.f});
        unit->setPosition({pw / 2 + dw / 2 + kAmountGap, kAmountDrop});
        picture->addChild(unit);
    }
}

void CQianDaoResult::onShowBatchResult(const CMD_GP_RequestLotteryBatchInfo* record) {
    if (record == nullptr) {
        return;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    eng::Sprite* frame = eng::Sprite::create("image/QianDao/dikuang.png");
    if (frame == nullptr) {
        return;
    }
    frame->setPosition({win.width / 2, win.height / 2});
    frame->setScale(UniformScale());
    addChild(frame, 1);
    // The loop indexes nPrizeType and szPrizeName with 0 to 9, so this count must not exceed the
    // length of those arrays.
    constexpr int kDraws = 10;
    for (int i = 0; i < kDraws; ++i) {
        eng::Sprite* tile =
            eng::Sprite::create(Picture(wheelrules::LookOf(record->nPrizeType[i]).tilePicture));
        if (tile == nullptr) {
            // Each place is worked out from i, so a missing picture leaves a gap and the other
            // tiles do not move up.
            continue;
        }
        tile->setAnchorPoint({0.5f, 0.5f});
        tile->setPosition(wheelrules::TilePosition(i, frame->getContentSize(), tile->getContentSize()));
        frame->addChild(tile);
        // The field's full size is passed along with its text, so the conversion knows where the
        // field ends.
        const std::string name = ToolWireText(record->szPrizeName[i], sizeof(record->szPrizeName[i]));
        if (eng::Label* label = MakeLabel(name.c_str(), 17.f, {150.f, 24.f}, eng::TextHAlignment::Center,
                                          eng::TextVAlignment::Center, eng::Color3B(255, 255, 255))) {
            label->setAnchorPoint({0.5f, 0.5f});
            label->setPosition({60.5f, 15.f});
            tile->addChild(label);
        }
    }
}

// The touch position is not looked at: a touch on the prize closes the box just like one beside
// it.
bool CQianDaoResult::onTouchBegan(eng::Touch*) {
    CloseDialog();
    return true;
}
