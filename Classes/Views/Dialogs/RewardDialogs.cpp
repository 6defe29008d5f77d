/*
 * Draws a two-ring turntable, a monthly sign-in calendar and a pop-up with two reward amounts. The
 * turntable and the calendar send tool requests, and their onUpdateInfo methods redraw from data
 * blocks the lobby keeps. A spin goes from request to result record, then through a stepped
 * pointer animation to a toast and a delayed close. The calendar works out a reward kind while it
 * counts the days and leaves it in the global state, where the pop-up reads it to pick its
 * particle effect; the count therefore has to come before the pop-up.
 */
#include "Views/Dialogs/RewardDialogs.h"

#include <cstdio>

#include "Common/AutoScreenSize.h"
#include "Common/GlobalUnits.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/text/CharMapLabel.h"
#include "engine/text/Label.h"
#include "engine/widgets/ParticleSystem.h"

namespace {

constexpr const char* kTag = "reward-dialogs";
constexpr const char* kFont = "simhei";

bool LoggedOn() {
    return g_GlobalUnits.m_dwUserID > 0;
}

float ScreenScale() {
    return static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
}

eng::Vec2 WindowCentre() {
    const eng::Size win = eng::Director::shared().getWinSize();
    return {win.width / 2.f, win.height / 2.f};
}

// Accepts a null node and hands it back, so a picture that fails to load ends up as null in the
// caller's member. The caller decides whether that is fatal, as with the turntable's pointers, or
// just skipped.
eng::Sprite* Place(eng::Node* parent, eng::Sprite* node, const eng::Vec2& at, int z = 1, float scale = 1.f,
                   const eng::Vec2& anchor = eng::Vec2(0.5f, 0.5f)) {
    if (parent == nullptr || node == nullptr) {
        return node;
    }
    node->setAnchorPoint(anchor);
    node->setPosition(at);
    node->setScale(scale);
    parent->addChild(node, z);
    return node;
}

// The anchor is the upper left corner, so the given point is where the text starts and it grows
// right and down. Unlike Place, it needs a parent that is not null.
eng::Label* PlaceLabel(eng::Node* parent, const char* text, float size, const eng::Vec2& at) {
    eng::Label* label = eng::Label::create(text, kFont, size);
    if (label != nullptr) {
        label->setAnchorPoint({0.f, 1.f});
        label->setPosition(at);
        parent->addChild(label, 2);
    }
    return label;
}

bool OpenTurntable(CLobbyScene& lobby, int zOrder) {
    return dialogs::AddLobbyDialog(lobby, LotteryLayer::create(), LobbyService::Turntable, zOrder);
}
bool OpenMonthSign(CLobbyScene& lobby, int zOrder) {
    return dialogs::AddLobbyDialog(lobby, CTotalReward::create(), LobbyService::MonthSign, zOrder);
}

// The alternating data load of every turntable.
bool g_bLotteryLoadFlag = false;

// A distance from the window's centre in unscaled units; the turntable's init multiplies it by the
// screen scale.
struct Offset {
    float x;
    float y;
};
// Both label tables run clockwise from the top sector, and the same index means the same sector in
// each ring. The ring values are stored in this order too, so reordering one table would put
// amounts on the wrong sectors.
constexpr Offset kInnerLabels[6] = {{-1, 90}, {102, 25}, {95, -82}, {0, -132}, {-91, -83}, {-102, 22}};
constexpr Offset kOuterLabels[6] = {{19, 185}, {190, 67}, {160, -128}, {41, -212}, {-151, -135}, {-193, 56}};
struct SectorPicture {
    const char* file;
    Offset at;
    // Multiplied by the screen scale, so 0.875 shrinks one picture relative to its neighbours on
    // any screen.
    float scale;
};
// Pictures come in pairs for each sector, first the outer ring's and then the inner ring's, again
// clockwise from the top.
constexpr SectorPicture kSectorPictures[] = {
    {"image/TurnTable/1.png", {-2, 212}, 1.f},   {"image/TurnTable/1.png", {-3, 126}, 1.f},
    {"image/TurnTable/2.png", {168, 110}, 1.f},  {"image/TurnTable/lh.png", {93, 63}, 1.f},
    {"image/TurnTable/jj.png", {190, -70}, 1.f}, {"image/TurnTable/jj.png", {100, -42}, 0.875f},
    {"image/TurnTable/z.png", {-5, -198}, 1.f},  {"image/TurnTable/3.png", {-4, -96}, 1.f},
    {"image/TurnTable/6.png", {-185, -77}, 1.f}, {"image/TurnTable/6.png", {-100, -42}, 1.f},
    {"image/TurnTable/7.png", {-175, 117}, 1.f}, {"image/TurnTable/7.png", {-97, 71}, 1.f},
};
constexpr Offset kVipBadges[6] = {{-26, 184}, {188, 88}, {183, -107}, {-27, -222}, {-177, -113}, {-195, 77}};

}  // namespace

// ---- Turntable ---------------------------------------------------------------------

void LotteryLayer::Register() {
    CLobbyScene::RegisterService(LobbyService::Turntable, &OpenTurntable);
}

void LotteryLayer::ResetLoadFlag() {
    // The flag lives outside the dialog objects, so its state carries over from one turntable to
    // the next until it is put back here.
    g_bLotteryLoadFlag = false;
}

bool LotteryLayer::init() {
    DialogFrameStyle style;
    style.closeButton = false;
    // This is the grid cell given to the start button below, so a remote's first confirm spins the
    // wheel.
    style.defaultFocus = {1, 1};
    if (!initFrame(style)) {
        return false;
    }
    const eng::Vec2 c = WindowCentre();
    const float s = ScreenScale();
    // With a scale of 1.5, the offset (102, 25) lands 153 right of the centre and 37.5 above it.
    const auto at = [&](const Offset& o) { return eng::Vec2(c.x + s * o.x, c.y + s * o.y); };
    Place(this, eng::Sprite::create("image/TurnTable/TurnTablebg.png"), c, 0, s);
    Place(this, eng::Sprite::create("image/TurnTable/wangge.png"), c, 5, s);
    // Both rings get a pointer with the same picture in the same place. The start button repeats
    // that picture above them at z 6, so what is seen turning is the frame fixed to each pointer.
    for (int ring = 0; ring < 2; ++ring) {
        m_pPointers[ring] = Place(this, eng::Sprite::create("image/TurnTable/btStart.png"), c, 3, s);
    }
    // The animation uses the pointers without a null test, so init must fail when either is
    // missing.
    if (m_pPointers[0] == nullptr || m_pPointers[1] == nullptr) {
        return false;
    }
    // The frames are children of the pointers and turn with them. The second one sits further out,
    // at 151 instead of 70, to reach the outer ring. Both stay hidden until a spin picks its ring.
    m_pNormalFrame = Place(m_pPointers[0], eng::Sprite::create("image/TurnTable/putongkuang.png"),
                           {70.f, 70.f}, 1, 1.f, {0.f, 0.f});
    m_pVipFrame = Place(m_pPointers[1], eng::Sprite::create("image/TurnTable/vipkuang.png"), {151.f, 70.f}, 1,
                        1.f, {0.f, 0.f});
    if (m_pNormalFrame != nullptr) {
        m_pNormalFrame->setVisible(false);
    }
    if (m_pVipFrame != nullptr) {
        m_pVipFrame->setVisible(false);
    }
    AddButton(this, "image/TurnTable/btStart.png", c, BUTTON_CLICK(LotteryLayer::onletoubt), 1, 1, s, 6);
    AddButton(this, "image/TurnTable/gb.png", {c.x + 222.f, c.y + 164.f},
              BUTTON_CLICK(LotteryLayer::onclosebt), 1, 0, s, 6);
    for (const SectorPicture& picture : kSectorPictures) {
        Place(this, eng::Sprite::create(picture.file), at(picture.at), 4, s * picture.scale);
    }
    for (const Offset& badge : kVipBadges) {
        Place(this, eng::Sprite::create("image/TurnTable/viptb.png"), at(badge), 4, s);
    }
    for (int ring = 0; ring < 2; ++ring) {
        const Offset* offsets = ring == 0 ? kInnerLabels : kOuterLabels;
        for (int k = 0; k < dialogrules::RING_SECTORS; ++k) {
            // The glyph strip starts at '/', the character just before '0' in ASCII, so the digits
            // begin at its second glyph.
            eng::CharMapLabel* label =
                eng::CharMapLabel::create("0", "image/TurnTable/number.png", 13, 18, U'/');
            if (label == nullptr) {
                // onUpdateInfo writes to these labels without testing them, so one missing label
                // has to fail the whole init.
                return false;
            }
            label->setAnchorPoint({0.5f, 0.5f});
            label->setPosition(at(offsets[k]));
            label->setScale(s);
            addChild(label, 5);
            m_pRingLabels[ring][k] = label;
        }
    }
    // The place is derived from the label table, 18 right of the label and 1 below it, so the sign
    // follows when the label is moved.
    Place(this, eng::Sprite::create("image/TurnTable/tian.png"),
          at({kInnerLabels[1].x + 18, kInnerLabels[1].y - 1}), 5, s);
    Place(this, eng::Sprite::create("image/TurnTable/tian.png"),
          at({kOuterLabels[3].x + 18, kOuterLabels[3].y - 1}), 5, s);
    m_bStartAllowed = true;
    return true;
}

void LotteryLayer::onEnter() {
    LoadLotteryData();
    CDialogFrame::onEnter();
}

void LotteryLayer::LoadLotteryData() {
    // The flag is passed by address because the rule changes it as well as reading it; calling it
    // an extra time would upset the alternation.
    if (!dialogrules::TurntableLoadsNow(&g_bLotteryLoadFlag)) {
        return;
    }
    CLobbyScene* lobby = FindLobby();
    if (lobby == nullptr) {
        return;
    }
    // The first ring value tells whether the lobby already holds the data. Non-zero redraws from
    // it at once, while zero means the server has to be asked.
    if (lobby->getLotteryData().nRingValue[0] != 0) {
        onUpdateInfo();
    } else {
        SendToolRequest(TOOL_LOTTERY_DATA, nullptr, 0, false);
    }
}

void LotteryLayer::onUpdateInfo() {
    CLobbyScene* lobby = FindLobby();
    if (lobby == nullptr) {
        return;
    }
    const CMD_GT_LotteryDataResult& block = lobby->getLotteryData();
    for (int ring = 0; ring < 2; ++ring) {
        for (int k = 0; k < dialogrules::RING_SECTORS; ++k) {
            // The block stores the inner ring's values first and the outer ring's after them: ring
            // 1 with sector 2 reads value 8.
            m_pRingLabels[ring][k]->setString(dialogrules::RingLabelText(k, block.nRingValue[ring * 6 + k]));
        }
    }
}

void LotteryLayer::onletoubt() {
    if (!m_bStartAllowed) {
        return;
    }
    // Cleared before the request goes out, so a second press cannot ask for another spin while one
    // is pending or turning. zhuanpanhuifu allows it again.
    m_bStartAllowed = false;
    if (LoggedOn()) {
        CMD_GT_RequestUserID record{static_cast<uint32_t>(g_GlobalUnits.m_dwUserID)};
        SendToolRequest(TOOL_LOTTERY_SPIN, &record, sizeof(record));
    }
}

void LotteryLayer::onLotterySpinResult(const CMD_GT_LotterySpinResult* record) {
    if (record == nullptr) {
        return;
    }
    // Any result other than zero is a refusal: its text is shown if there is one, the start button
    // is released and no animation runs.
    if (record->nResult != 0) {
        const std::string text = ToolWireText(record->szText, sizeof(record->szText));
        if (!text.empty()) {
            ShowToast(text.c_str());
        }
        zhuanpanhuifu();
        return;
    }
    // Copied because the animation runs over many later frames, and ShowResult still needs the
    // text when it ends. The ring is read from this copy too, so it must be stored before
    // onStartCartoon is called.
    m_SpinResult = *record;
    // The landing sector rides in the word after the user id.
    onStartCartoon(static_cast<int>(record->dwReserved % dialogrules::RING_SECTORS));
}

void LotteryLayer::onStartCartoon(int position) {
    m_nRing = dialogrules::TurntableRing(m_SpinResult.nRing);
    if (m_pVipFrame != nullptr) {
        // Both frames are set on every spin, so the one left from an earlier spin on the other
        // ring disappears.
        m_pVipFrame->setVisible(m_nRing == 1);
    }
    if (m_pNormalFrame != nullptr) {
        m_pNormalFrame->setVisible(m_nRing == 0);
    }
    m_Stepper.start(position);
    schedule(ENG_SCHEDULE(LotteryLayer::choujiangAction));
}

void LotteryLayer::choujiangAction(float /*dt*/) {
    // The callback runs every frame, but the stepper decides which frames move the pointer, and
    // that sets the pace of the spin.
    if (m_Stepper.frame()) {
        eng::Sprite* pointer = m_pPointers[m_nRing];
        pointer->setRotation(pointer->getRotation() + dialogrules::RING_STEP_DEGREES);
    }
    if (m_Stepper.finished()) {
        // Stopped before the result is shown, since another tick would show it a second time.
        unschedule(ENG_SCHEDULE(LotteryLayer::choujiangAction));
        ShowResult();
    }
}

void LotteryLayer::ShowResult() {
    zhuanpanhuifu();
    const std::string text = ToolWireText(m_SpinResult.szText, sizeof(m_SpinResult.szText));
    if (!text.empty()) {
        ShowToast(text.c_str());
    }
    // The delay leaves the toast readable for a second and a half before the dialog closes itself.
    scheduleOnce(ENG_SCHEDULE(LotteryLayer::onShowTotalReword), 1.5f);
}

// Makes the wheel usable again; both a refused spin and a finished one pass through here.
void LotteryLayer::zhuanpanhuifu() {
    setTouchEnabled(true);
    m_bStartAllowed = true;
}

void LotteryLayer::onShowTotalReword(float /*dt*/) {
    g_GlobalUnits.m_bLotteryShown = 1;
    // The lobby is looked up and called before CloseDialog, while the dialog is still attached to
    // it.
    if (CLobbyScene* lobby = FindLobby()) {
        lobby->onClickbtRank();
    }
    CloseDialog();
}

// ---- The reward pop-up ----------------------------------------------------------------------

const char* qiudoushow::EffectFile(int rewardKind) {
    switch (rewardKind) {
        case 0:
            return "effects/qiudou.plist";
        case 1:
            return "effects/jiangjuan.plist";
        case 2:
            return "effects/zizhuan.plist";
        // An unknown kind gives empty text and not null, so the caller can test the first
        // character directly.
        default:
            return "";
    }
}

bool qiudoushow::init() {
    DialogFrameStyle style;
    style.closeButton = false;
    style.listenKeys = false;
    if (!initFrame(style)) {
        return false;
    }
    const eng::Vec2 c = WindowCentre();
    eng::Sprite* frame = Place(this, eng::Sprite::create("image/TotalReward/k.png"), c, 1);
    // The frame is required because both amounts are its children and are placed by its size.
    if (frame == nullptr) {
        return false;
    }
    const eng::Size fs = frame->getContentSize();
    AddButton(this, "image/TotalReward/gb.png", {c.x + fs.width / 2.f - 35.f, c.y + fs.height / 2.f - 35.f},
              BUTTON_CLICK(qiudoushow::onClickClose), -1, -1, 1.f, 2);
    // Places are in the frame's own units, both 40 right of its middle, with the second amount 42
    // below the first.
    const eng::Vec2 places[2] = {{fs.width / 2.f + 40.f, fs.height / 2.f - 18.f},
                                 {fs.width / 2.f + 40.f, fs.height / 2.f - 60.f}};
    for (int i = 0; i < 2; ++i) {
        m_pAmounts[i] = eng::CharMapLabel::create("0", "image/TotalReward/000.png", 25, 31, U'0');
        // UpdateScore writes to both labels without a null test, so a missing one fails init.
        if (m_pAmounts[i] == nullptr) {
            return false;
        }
        m_pAmounts[i]->setPosition(places[i]);
        frame->addChild(m_pAmounts[i], 1);
    }
    return true;
}

void qiudoushow::UpdateScore(int amountA, int amountB) {
    m_pAmounts[0]->setString(std::to_string(amountA));
    m_pAmounts[1]->setString(std::to_string(amountB));
    // The kind is read from the global state and not passed in, so whoever opens the pop-up must
    // have set it beforehand. An unknown kind simply shows the amounts without particles.
    const char* effect = EffectFile(g_GlobalUnits.m_nRewardKind);
    if (effect[0] != '\0') {
        if (eng::ParticleSystem* particles = eng::ParticleSystem::create(effect)) {
            const eng::Size win = eng::Director::shared().getWinSize();
            particles->setPosition({win.width / 2.f, 20.f});
            addChild(particles, 10);
        }
    }
}

// ---- Monthly calendar -------------------------------------------------------------------------

namespace {
constexpr float kColumnX[7] = {-360, -283, -209, -132, -56, 19, 92};
constexpr float kRowY[6] = {99, 64, 31, -3, -37, -71};
constexpr float kWeekdayX[7] = {-361, -287, -211, -135, -59, 16, 92};
// Slot 0 holds the picture numbered 7, while slots 1 to 6 match their numbers. This fits the
// modulo 7 that onUpdateInfo applies to the weekday.
constexpr const char* kWeekdayPictures[7] = {
    "image/TotalReward/sign7.png", "image/TotalReward/sign1.png", "image/TotalReward/sign2.png",
    "image/TotalReward/sign3.png", "image/TotalReward/sign4.png", "image/TotalReward/sign5.png",
    "image/TotalReward/sign6.png",
};
constexpr const char* kTierPictures[8] = {
    "image/TotalReward/sign22.png", "image/TotalReward/sign21.png", "image/TotalReward/sign20.png",
    "image/TotalReward/sign19.png", "image/TotalReward/sign18.png", "image/TotalReward/sign17.png",
    "image/TotalReward/sign16.png", "image/TotalReward/sign15.png",
};
// The first six tiers stand in one row along the bottom; the last two, which getDayCount lights
// for 15 and 25 days, stand apart on the right. The pictures, places, amounts and server rewards
// share this index.
constexpr Offset kTierAt[8] = {{-345, -189}, {-258, -189}, {-171, -189}, {-85, -189},
                               {3, -189},    {90, -189},   {229, -119},  {336, -119}};
constexpr Offset kAmountAt[8] = {{-356, -232}, {-271, -232}, {-185, -232}, {-95, -232},
                                 {-6, -232},   {80, -232},   {217, -164},  {324, -164}};
constexpr eng::Color3B kTierGrey{166, 166, 166};
constexpr eng::Color3B kWhite{255, 255, 255};
}  // namespace

void CTotalReward::Register() {
    CLobbyScene::RegisterService(LobbyService::MonthSign, &OpenMonthSign);
}

bool CTotalReward::init() {
    // The kind is an input to the tier calculation as well as its output, so a value left by an
    // earlier opening must not carry over.
    g_GlobalUnits.m_nRewardKind = 0;
    DialogFrameStyle style;
    style.panelSize = {882.f, 570.f};
    style.title = "image/TotalReward/signqiandaot.png";
    // The frame scales the dialog as a whole, so the offsets below are added to the centre without
    // the screen scale that the turntable applies.
    style.scaleWhole = true;
    if (!initFrame(style)) {
        return false;
    }
    const eng::Vec2 c = WindowCentre();
    const auto at = [&](float dx, float dy) { return eng::Vec2(c.x + dx, c.y + dy); };
    const auto frame = [&](float w, float h, float dx, float dy) {
        if (eng::NineSlice* box =
                eng::NineSlice::create("image/TotalReward/dssz.png", {0, 0, 31, 35}, {8, 10, 15, 17})) {
            box->setContentSize({w, h});
            box->setPosition(at(dx, dy));
            addChild(box, 1);
        }
    };
    frame(552.f, 294.f, -133.f, 45.f);
    frame(256.f, 218.f, 284.f, 81.f);
    frame(552.f, 136.f, -133.f, -180.f);
    frame(256.f, 140.f, 284.f, -109.f);
    for (int w = 0; w < 7; ++w) {
        m_pWeekdays[w] = Place(this, eng::Sprite::create(kWeekdayPictures[w]), at(kWeekdayX[w], 129.f), 2);
    }
    for (int i = 0; i < dialogrules::CALENDAR_CELLS; ++i) {
        // Cells run row by row, seven to a row: cell 10 is column 3 of row 1, which is 132 left of
        // the centre and 64 above it.
        m_CellPositions[i] = at(kColumnX[i % 7], kRowY[i / 7]);
    }
    // Slot d belongs to day d + 1 and its text is fixed here. The position is provisional, because
    // onUpdateInfo moves each day under its weekday.
    for (int d = 0; d < dialogrules::MONTH_DAYS_MAX; ++d) {
        char text[8];
        std::snprintf(text, sizeof(text), "%d", d + 1);
        m_pDayLabels[d] = eng::CharMapLabel::create(text, "image/TotalReward/tianshuzi.png", 14, 18, U'0');
        if (m_pDayLabels[d] != nullptr) {
            m_pDayLabels[d]->setAnchorPoint({0.5f, 0.5f});
            m_pDayLabels[d]->setPosition(m_CellPositions[d]);
            addChild(m_pDayLabels[d], 2);
        }
        m_pDayMarks[d] =
            Place(this, eng::Sprite::create("image/TotalReward/signQ.png"), m_CellPositions[d], 3);
        if (m_pDayMarks[d] != nullptr) {
            m_pDayMarks[d]->setVisible(false);
        }
    }
    for (int t = 0; t < dialogrules::REWARD_TIERS; ++t) {
        m_pTiers[t] = Place(this, eng::Sprite::create(kTierPictures[t]), at(kTierAt[t].x, kTierAt[t].y), 2);
        if (m_pTiers[t] != nullptr) {
            // Tiers start grey, and getDayCount turns the reached ones white, which restores the
            // picture's own colours.
            m_pTiers[t]->setColor(kTierGrey);
        }
        m_pAmounts[t] = eng::CharMapLabel::create("0", "image/TotalReward/signdoushuzi.png", 11, 14, U'0');
        if (m_pAmounts[t] != nullptr) {
            m_pAmounts[t]->setPosition(at(kAmountAt[t].x, kAmountAt[t].y));
            addChild(m_pAmounts[t], 3);
        }
    }
    for (int k = 0; k < 6; ++k) {
        const bool beans = k % 2 == 0;
        // Pictures alternate in steps of 88, with the odd ones pulled 12 to the left: the first
        // three land at -325, -249 and -149.
        const float x = -325.f + 88.f * static_cast<float>(k) - (beans ? 0.f : 12.f);
        Place(this,
              eng::Sprite::create(beans ? "image/TotalReward/signdou.png" : "image/TotalReward/zhang.png"),
              at(x, -231.f), 3);
    }
    Place(this, eng::Sprite::create("image/TotalReward/zhang.png"), at(240.f, -164.f), 3);
    Place(this, eng::Sprite::create("image/TotalReward/tian.png"), at(347.f, -164.f), 3);

    m_pMonthLabel = PlaceLabel(this, "", 20.f, at(-396.f, 178.f));
    PlaceLabel(this, "已连续签到：", 20.f, at(-174.f, 178.f));
    m_pWeeklyCount = PlaceLabel(this, "", 20.f, at(-62.f, 178.f));
    PlaceLabel(this, "已累计签到：", 20.f, at(-15.f, 178.f));
    m_pMonthlyCount = PlaceLabel(this, "", 20.f, at(96.f, 178.f));
    if (eng::Label* left = PlaceLabel(this, "本轮累计清零剩余：", 20.f, at(-398.f, -100.f))) {
        left->setVisible(false);
    }
    PlaceLabel(this, "连续签到奖励", 20.f, at(-398.f, -122.f));
    PlaceLabel(this, "注：连续签到中断将重新开始：达到7天后清零重新开始", 14.f, at(-266.f, -124.f));
    PlaceLabel(this, "签到规则说明", 20.f, at(172.f, 178.f));
    PlaceLabel(this, "1、每天签到有概率获得", 16.f, at(169.f, 144.f));
    PlaceLabel(this, "2、VIP用户签到奖励翻倍", 16.f, at(169.f, 118.f));
    PlaceLabel(this, "3、连续签到可获得额外奖励", 16.f, at(169.f, 89.f));
    PlaceLabel(this, "4、每月积累达到15天、25天均", 16.f, at(169.f, 60.f));
    PlaceLabel(this, "可获得签到月奖励", 16.f, at(192.f, 32.f));
    PlaceLabel(this, "奖券和会员", 16.f, at(337.f, 144.f));
    PlaceLabel(this, "累计签到奖励", 20.f, at(173.f, -49.f));

    // The inactive picture and the claim button occupy the same spot at the same z order, so
    // ifcanget has to keep exactly one of them visible.
    m_pClaimOff = Place(this, eng::Sprite::create("image/TotalReward/qiandao1.png"), at(284.f, -226.f), 3);
    m_pClaimButton = AddButton(this, "image/TotalReward/btget.png", at(284.f, -226.f),
                               BUTTON_CLICK(CTotalReward::onClickGet), 0, 1, 1.f, 3);
    m_bWeeklyReady = false;
    m_bMonthlyReady = false;
    ifcanget(false);
    return true;
}

void CTotalReward::onEnter() {
    CDialogFrame::onEnter();
    if (LoggedOn() && FindLobby() != nullptr) {
        CMD_GT_RequestUserID record{static_cast<uint32_t>(g_GlobalUnits.m_dwUserID)};
        SendToolRequest(TOOL_MONTH_SIGN, &record, sizeof(record));
    }
}

const CMD_GT_MonthSignResult* CTotalReward::Block() const {
    CLobbyScene* lobby = FindLobby();
    // The pointer leads into the lobby's own block and is not a copy, so it must not be kept
    // beyond the lobby. Without a lobby it is null, which both callers test.
    return lobby != nullptr ? &lobby->getMonthSign() : nullptr;
}

// Does more than count: it also lights the reached tiers, raises the ready flags and stores the
// reward kind. onUpdateInfo relies on these effects, so it has to call this for both counts before
// it looks at the flags.
int CTotalReward::getDayCount(bool weekly) {
    const CMD_GT_MonthSignResult* block = Block();
    if (block == nullptr || !LoggedOn()) {
        return 0;
    }
    const dialogrules::CalendarTiers tiers = dialogrules::ComputeTiers(*block, g_GlobalUnits.m_nRewardKind);
    if (weekly) {
        // A negative index means that no weekly tier has been reached.
        if (tiers.weeklyLit >= 0 && m_pTiers[tiers.weeklyLit] != nullptr) {
            m_pTiers[tiers.weeklyLit]->setColor(kWhite);
        }
        if (tiers.weeklyReady) {
            m_bWeeklyReady = true;
            g_GlobalUnits.m_nRewardKind = tiers.rewardKind;
        }
        m_nConsecutive = tiers.consecutive;
        return m_nConsecutive;
    }
    // The monthly tiers alone decide the kind here.
    const dialogrules::CalendarTiers monthly = [&] {
        // The consecutive count is zeroed in a copy so that the weekly tiers cannot influence the
        // result, while the lobby's block stays as received.
        CMD_GT_MonthSignResult copy = *block;
        copy.nConsecutive = 0;
        return dialogrules::ComputeTiers(copy, g_GlobalUnits.m_nRewardKind);
    }();
    if (monthly.monthly15Lit && m_pTiers[6] != nullptr) {
        m_pTiers[6]->setColor(kWhite);
    }
    if (monthly.monthly25Lit && m_pTiers[7] != nullptr) {
        m_pTiers[7]->setColor(kWhite);
    }
    if (monthly.monthlyReady) {
        m_bMonthlyReady = true;
        g_GlobalUnits.m_nRewardKind = monthly.rewardKind;
    }
    m_nMonthly = monthly.monthly;
    return m_nMonthly;
}

void CTotalReward::onUpdateInfo() {
    // Everything is hidden first, so each early return below leaves an empty grid, and a shorter
    // month shows no leftover days from a longer one.
    for (int d = 0; d < dialogrules::MONTH_DAYS_MAX; ++d) {
        if (m_pDayLabels[d] != nullptr) {
            m_pDayLabels[d]->setVisible(false);
        }
        if (m_pDayMarks[d] != nullptr) {
            m_pDayMarks[d]->setVisible(false);
        }
    }
    const CMD_GT_MonthSignResult* block = Block();
    // The lobby's block may be empty or belong to another account, so its user id must match the
    // player who is logged on.
    if (block == nullptr || !LoggedOn() ||
        block->dwUserID != static_cast<uint32_t>(g_GlobalUnits.m_dwUserID)) {
        return;
    }
    // A month or day outside the calendar draws nothing.
    if (!dialogrules::MonthBlockValid(*block)) {
        ENG_LOGW(kTag, "calendar block of month %d day %d refused", block->nMonth, block->nToday);
        return;
    }
    if (m_pMonthLabel != nullptr) {
        m_pMonthLabel->setString(dialogrules::MonthTitle(block->nYear, block->nMonth));
    }
    char text[32];
    // The weekly count comes before the monthly one. When both have a reward ready, the monthly
    // call writes its kind last and so decides the pop-up's effect.
    std::snprintf(text, sizeof(text), "%d天", getDayCount(true));
    if (m_pWeeklyCount != nullptr) {
        m_pWeeklyCount->setString(text);
    }
    std::snprintf(text, sizeof(text), "%d天", getDayCount(false));
    if (m_pMonthlyCount != nullptr) {
        m_pMonthlyCount->setString(text);
    }
    if (m_bWeeklyReady || m_bMonthlyReady) {
        ifcanget(true);
    }
    // The modulo turns a weekday of 7 into slot 0, where the picture numbered 7 stands; a weekday
    // of 3 stays in slot 3.
    const int today = dialogrules::WeekdayOf(block->nYear, block->nMonth, block->nToday) % 7;
    if (m_pWeekdays[today] != nullptr) {
        m_pWeekdays[today]->setColor({255, 245, 0});
    }
    const int first = dialogrules::WeekdayOf(block->nYear, block->nMonth, 1);
    const int days = dialogrules::DaysInMonth(block->nYear, block->nMonth);
    for (int d = 1; d <= days; ++d) {
        // The cell depends on the weekday of the first of the month as well as on the day. Slots
        // count from 0, so day 5 uses label 4, mark 4 and the fifth sign-in entry.
        const eng::Vec2 at = m_CellPositions[dialogrules::CalendarCell(first, d)];
        if (m_pDayLabels[d - 1] != nullptr) {
            m_pDayLabels[d - 1]->setPosition(at);
            m_pDayLabels[d - 1]->setVisible(true);
        }
        if (m_pDayMarks[d - 1] != nullptr) {
            m_pDayMarks[d - 1]->setPosition(at);
            // Only a value of exactly 1 counts as signed; anything else leaves the day unmarked.
            m_pDayMarks[d - 1]->setVisible(block->nSigned[d - 1] == 1);
        }
    }
    for (int t = 0; t < dialogrules::REWARD_TIERS; ++t) {
        if (m_pAmounts[t] != nullptr) {
            m_pAmounts[t]->setString(std::to_string(block->nRewards[t]));
        }
    }
}

// Shows either the claim button or its inactive picture. Each is tested separately, because init
// tolerates either one being missing.
void CTotalReward::ifcanget(bool ready) {
    if (m_pClaimButton != nullptr) {
        m_pClaimButton->setVisible(ready);
    }
    if (m_pClaimOff != nullptr) {
        m_pClaimOff->setVisible(!ready);
    }
}

void CTotalReward::onClickGet() {
    if (CLobbyScene* lobby = FindLobby()) {
        lobby->onRequestContinuityAward();
    }
}

void CTotalReward::UpdateqiudouShow(int amountA, int amountB) {
    // One positive amount is enough: 0 and 5 open the pop-up, while 0 and 0 change nothing and
    // leave the claim button as it is.
    if (amountA < 1 && amountB < 1) {
        return;
    }
    ifcanget(false);
    qiudoushow* popup = qiudoushow::create();
    if (popup != nullptr) {
        // The pop-up becomes a child before its amounts are set, and its tag allows it to be found
        // again later.
        addChild(popup, 0, TAG_REWARD_POPUP);
        popup->UpdateScore(amountA, amountB);
    }
}
