/*
 * Turns taps on the controls into rule checks and requests, and the game's answers back into
 * button states. Click handlers with a condition ask playrules first, show the refusal as a toast,
 * and otherwise send through COperateHost or open a dialog. Skills and blade mode take two steps:
 * the press only sends, and the change is made later in startSkill or onUpdateSwitchCutMode. The
 * fire switches live in the cannon manager: flags() copies them out, a rule edits the copy and
 * setFlags() writes it back. init() must succeed first, since the other methods use the game and
 * host pointers without testing them.
 */
#include "Game/OperateUILayer.h"

#include <cstring>
#include <memory>

#include "Common/AutoScreenSize.h"
#include "Common/GlobalUnits.h"
#include "Common/UserManager.h"
#include "Common/UtilexTools.h"
#include "Game/CMD_Fish.h"
#include "Game/CannonManager.h"
#include "Game/GameArt.h"
#include "Game/GameManager.h"
#include "Game/RankList.h"
#include "Views/Dialogs/BankLayer.h"
#include "Views/Dialogs/DialogRegistry.h"
#include "Views/Dialogs/GameBank.h"
#include "Views/Dialogs/ShopLayer.h"
#include "Views/Scenes/Gamescene/GameClientBridge.h"
#include "Views/Scenes/Gamescene/GameFrame.h"
#include "Views/Scenes/Gamescene/RoomGameLink.h"
#include "Widgets/NoticeLayer.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/TVFocus.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionProgress.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/text/Label.h"
#include "engine/widgets/ProgressTimer.h"

namespace {

constexpr const char* kTag = "OperateUI";
constexpr int kButtonPriority = -128;
constexpr int kDialZ = 10;
constexpr int kBoxZ = 10;
constexpr int kQuitOkTag = 0;
constexpr int kQuitCloseTag = 1;

using playrules::Control;

// The table is a local static, so it exists from the first call, even one made while other statics
// are being set up. It returns a reference so that RegisterOpener can write the same slot the
// other callers read. The index is not checked here: callers must pass a value below Count.
GameDialogOpener& Opener(GameDialog dialog) {
    static GameDialogOpener openers[static_cast<size_t>(GameDialog::Count)] = {};
    return openers[static_cast<size_t>(dialog)];
}

float ScreenScale() {
    return static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
}

// The game's own answers to the controls.
class CGameOperateHost : public COperateHost {
public:
    explicit CGameOperateHost(CGameManager* game) : m_pGame(game) {}
    int ServerType() const override {
        // A frame host that is not a room gives 0, so callers need not tell the two cases apart.
        const CRoomGameHost* room = RoomOfGame(m_pGame->GetFrameHost());
        return room != nullptr ? room->GetServerType() : 0;
    }
    bool Restricted() const override { return g_GlobalUnits.m_bRestrictedMode != 0; }
    int64_t NowSeconds() const override {
        return static_cast<int64_t>(CUtilexTools::getCurrentTime() / 1000);
    }
    void SendSkill(int skill) override { m_pGame->onSendUserSkill(skill); }
    void SendSwitchCut() override { m_pGame->SendSwitchCut(); }
    void SendGiftRequest() override { m_pGame->SendRequestGift(); }
    void ExitGame() override { m_pGame->GetCannonManager()->exitGame(false); }
    void SendContinueChallenge() override { m_pGame->onSendContinueChallenge(); }

private:
    CGameManager* m_pGame;
};

// The in-game bank sends over the game session.
class CGameSessionChannel : public CGameBankChannel {
public:
    explicit CGameSessionChannel(CGameManager* game) : m_pGame(game) {}
    // The cannon manager's SendData takes a non-const pointer, hence the cast, and its result
    // counts as success only above 0.
    bool SendData(uint16_t main, uint16_t sub, const void* data, uint16_t size) override {
        return m_pGame->GetCannonManager()->SendData(main, sub, const_cast<void*>(data), size) > 0;
    }

private:
    CGameManager* m_pGame;
};

constexpr int kShopPayType = 6;

}  // namespace

void COperateUILayer::RegisterOpener(GameDialog dialog, GameDialogOpener opener) {
    // Keeps Count itself out of the table, where it would index one past the end. Registering
    // again replaces the opener, and a null one brings back the behaviour of an unregistered
    // dialog.
    if (dialog < GameDialog::Count) {
        Opener(dialog) = opener;
    }
}

// The layer comes back autoreleased, so the caller must add it to a parent to keep it. The host is
// only borrowed: it has to outlive the layer unless OwnHost hands it over.
COperateUILayer* COperateUILayer::OperateUILayer(CGameManager* game, COperateHost* host) {
    COperateUILayer* layer = new COperateUILayer();
    if (!layer->init(game, host)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Fails only when the base layer fails or the game or host is null. A missing picture costs just
// that one control.
bool COperateUILayer::init(CGameManager* game, COperateHost* host) {
    if (!eng::Layer::init() || game == nullptr || host == nullptr) {
        return false;
    }
    m_pGame = game;
    m_pHost = host;
    const eng::Size win = eng::Director::shared().getWinSize();
    const float k = ScreenScale();
    // Indexed by Control, so the order must be that of the enum. The assert below catches a
    // missing or extra entry, but not two entries swapped.
    static constexpr SEL_ButtonClick kHandlers[] = {
        BUTTON_CLICK(COperateUILayer::onClickCz),       BUTTON_CLICK(COperateUILayer::onClickShoudong),
        BUTTON_CLICK(COperateUILayer::onClickCutMode),  BUTTON_CLICK(COperateUILayer::onClickLockfish),
        BUTTON_CLICK(COperateUILayer::onClickDingp),    BUTTON_CLICK(COperateUILayer::onClickJisu),
        BUTTON_CLICK(COperateUILayer::onClickKuangbao), BUTTON_CLICK(COperateUILayer::onClickMore),
        BUTTON_CLICK(COperateUILayer::onClickRank),     BUTTON_CLICK(COperateUILayer::onClickBank),
        BUTTON_CLICK(COperateUILayer::onClickQuite),    BUTTON_CLICK(COperateUILayer::menuRequestGift),
    };
    static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == static_cast<size_t>(Control::Count));
    const bool restricted = m_pHost->Restricted();
    for (int i = 0; i < static_cast<int>(Control::Count); ++i) {
        const Control c = static_cast<Control>(i);
        const playrules::ControlSpec& spec = playrules::ControlInfo(c);
        SpriteButton* button = SpriteButton::createButtonSprite(spec.picture, k, kButtonPriority);
        // The slot in m_pButtons stays null, which is why users of Button() test the result.
        if (button == nullptr) {
            ENG_LOGW(kTag, "no picture for %s", spec.handler);
            continue;
        }
        button->setScale(k);
        const FPoint at = playrules::ControlPlace(c, win.width, win.height, k);
        button->setPosition(at.x, at.y);
        button->setVisible(playrules::ControlShownAtStart(c, restricted));
        button->setOnClickListener(this, kHandlers[i]);
        addChild(button);
        m_pButtons[static_cast<size_t>(i)] = button;
    }
    // The position here is also the index into m_pSkillLabels and m_nSkillCount: frozen 0, lock 1,
    // rage 2, top speed 3. A new order would show counts on the wrong buttons.
    static constexpr Control kSkillButtons[4] = {Control::Frozen, Control::Lock, Control::Rage,
                                                 Control::TopSpeed};
    for (size_t s = 0; s < 4; ++s) {
        SpriteButton* button = Button(kSkillButtons[s]);
        eng::Label* label = eng::Label::create("0", "simhei", 20);
        if (button == nullptr || label == nullptr) {
            continue;
        }
        const bool round = s < 2;  // lock and frozen carry their count elsewhere
        label->setPosition(round ? 80.f : 52.5f, round ? 80.f : 59.5f);
        button->addChild(label, 1);
        m_pSkillLabels[s] = label;
    }
    buildMissionPanel();
    // The marquee, the remote control's focus list and its help overlay.
    buildMarquee();
    buildFocusList();
    buildHelpOverlay();
    return true;
}

COperateUILayer::~COperateUILayer() {
    // The focus tool is shared and not owned by the layer, so a layer still listening must take
    // itself off the list before it goes.
    if (m_bListening) {
        CTVFocusTool::GetTVFocusTool()->removeNodeListener(this);
    }
}

uint16_t COperateUILayer::localChair() const {
    return m_pGame->GetMeChairID();
}

bool COperateUILayer::bladeMode() const {
    return m_pGame->GetCannonManager()->GetFireModel(localChair()) == 1;
}

void COperateUILayer::showToast(const char* text) {
    // Removing the previous toast first keeps one on screen at a time, with the latest text. The
    // tag also serves as the z order, 100, above the dialogs and boxes added at kBoxZ.
    removeChildByTag(kToastTag, true);
    if (CNoticeLayer* toast = CNoticeLayer::Show(this, NOTICE_TOAST, text, ScreenScale())) {
        toast->setTag(kToastTag);
        toast->setLocalZOrder(kToastTag);
    }
}

bool COperateUILayer::open(GameDialog dialog) {
    // False covers both a dialog without an opener, after the notice, and an opener that could not
    // build its dialog.
    GameDialogOpener opener = Opener(dialog);
    if (opener == nullptr) {
        showToast(dialogs::kTextNotOpenYet);
        return false;
    }
    return opener(*this);
}

// Copies only these four switches. lockState and sendFrozen keep the defaults of SkillFlags, so a
// caller that wants the present lock state kept must fill lockState before setFlags().
playrules::SkillFlags COperateUILayer::flags() const {
    const CCannonManager* cannons = m_pGame->GetCannonManager();
    playrules::SkillFlags f;
    f.autoFire = cannons->m_bAutoFire;
    f.fastFire = cannons->m_bFastFire;
    f.lockSelect = cannons->m_bLockSelect;
    f.tripleFire = cannons->m_bTripleFire;
    return f;
}

void COperateUILayer::setFlags(const playrules::SkillFlags& f) {
    CCannonManager* cannons = m_pGame->GetCannonManager();
    // Read before the switches are overwritten, because the comparison below needs the old value.
    // SetLockFishState is then called only when the wanted state differs from it.
    const bool lockWas = cannons->m_bLockSelect;
    cannons->m_bAutoFire = f.autoFire;
    cannons->m_bFastFire = f.fastFire;
    cannons->m_bLockSelect = f.lockSelect;
    cannons->m_bTripleFire = f.tripleFire;
    if (f.lockState != lockWas) {
        m_pGame->SetLockFishState(f.lockState);
    }
    if (f.sendFrozen) {
        m_pGame->onRequestFrozen();
    }
}

// ---- More, rank, bank, recharge, quit, gift, chat --------------------------

void COperateUILayer::onClickMore() {
    // The rule changes m_More and the three buttons just follow it, so m_More stays the one record
    // of what is open.
    playrules::ToggleMore(m_More, m_pHost->Restricted());
    if (SpriteButton* b = Button(Control::Rank)) {
        b->setVisible(m_More.rank);
    }
    if (SpriteButton* b = Button(Control::Back)) {
        b->setVisible(m_More.back);
    }
    if (SpriteButton* b = Button(Control::Bank)) {
        b->setVisible(m_More.bank);
    }
}

void COperateUILayer::onClickRank() {
    if (const char* refusal = playrules::RankRefusal(m_bRankListEnabled)) {
        showToast(refusal);
        return;
    }
    open(GameDialog::RankList);
}

void COperateUILayer::UpdateRankList(const CMD_S_RankList& record) {
    // The cast gives null both when nothing carries the tag and when another kind of node does;
    // the record is then dropped.
    if (auto* list = dynamic_cast<CFishRankList*>(getChildByTag(kRankTag))) {
        list->UpdateRankList(record);
    }
}

void COperateUILayer::onShowTipRoomDlg(bool limitReached, int serverId) {
    // onClickShoudong is a toggle, so it is called only while auto fire is on; otherwise it would
    // switch it on. This comes before the test for an open box, so a repeated offer still stops
    // the firing.
    if (m_pGame->GetCannonManager()->m_bAutoFire && !bladeMode()) {
        onClickShoudong();
    }
    if (getChildByTag(kTipRoomTag) != nullptr) {
        return;
    }
    // Stored before open(), because an opener receives only the node and the box has to fetch
    // these values through PendingTipRoom().
    m_TipRoom.limitReached = limitReached;
    m_TipRoom.serverId = serverId;
    open(GameDialog::SwitchRoom);
}

void COperateUILayer::onClickBank() {
    if (const char* refusal = playrules::BankRefusal(m_pHost->ServerType())) {
        showToast(refusal);
        return;
    }
    // A registered opener goes first; without one the button opens the built-in bank, not the
    // notice.
    if (Opener(GameDialog::Bank) != nullptr) {
        open(GameDialog::Bank);
        return;
    }
    // Made on first use and then kept by the layer, since the bank is handed only a raw pointer to
    // it.
    if (!m_pBankChannel) {
        m_pBankChannel = std::make_unique<CGameSessionChannel>(m_pGame);
    }
    if (getChildByTag(kBankTag) == nullptr) {
        CBankLayer::OpenInGame(*this, m_pBankChannel.get());
    }
}

void COperateUILayer::onUpdateBankScore() {
    if (auto* bank = dynamic_cast<CBankLayer*>(getChildByTag(kBankTag))) {
        bank->UpdateBankScoreInfo();
    }
}

bool COperateUILayer::bBankIsShow() const {
    // A bank that is present but hidden counts as not shown.
    const eng::Node* bank = getChildByTag(kBankTag);
    return bank != nullptr && bank->isVisible();
}

void COperateUILayer::onClickCz() {
    const tagUserData* me =
        m_pGame->GetFrameHost() != nullptr ? m_pGame->GetFrameHost()->GetMeUserItem() : nullptr;
    // Without a user record or with user id 0 the tap does nothing, not even a toast.
    if (me == nullptr || me->dwUserID == 0) {
        return;
    }
    if (Opener(GameDialog::Shop) != nullptr) {
        open(GameDialog::Shop);
    } else if (CShopLayer* shop = CShopLayer::create(kShopPayType)) {
        addChild(shop, kBoxZ);
    }
}

void COperateUILayer::onClickbtChat() {
    open(GameDialog::Chat);
}

void COperateUILayer::onClickQuite() {
    ShowMessageBox(playrules::kQuitText);
}

// One box at a time: while one is open, a further call is ignored and its text is not shown.
void COperateUILayer::ShowMessageBox(const char* text) {
    if (getChildByTag(kQuitBoxTag) != nullptr) {
        return;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    const float k = ScreenScale();
    eng::Sprite* box = eng::Sprite::create("image/UI/Msgbk.png");
    if (box == nullptr) {
        // Without the frame picture an empty sprite stands in, so the text and the buttons still
        // have a parent.
        box = eng::Sprite::create();
    }
    box->setPosition(win.width / 2, win.height / 2);
    box->setScale(k);
    const eng::Size size = box->getContentSize();
    if (eng::Label* label = eng::Label::create(text, "simhei", 32)) {
        label->setPosition(size.width / 2, size.height / 2 + 20.f);
        box->addChild(label);
    }
    struct BoxButton {
        const char* picture;
        int tag;
        float x;
        SEL_ButtonClick click;
    };
    const BoxButton buttons[] = {
        {"image/UI/btOk.png", kQuitOkTag, size.width / 2, BUTTON_CLICK(COperateUILayer::onQuitOk)},
        {"image/UI/btClose.png", kQuitCloseTag, size.width - 20.f,
         BUTTON_CLICK(COperateUILayer::onQuitClose)},
    };
    for (const BoxButton& b : buttons) {
        if (SpriteButton* button = SpriteButton::createButtonSprite(b.picture, 1.0, kButtonPriority - 1)) {
            // OK sits centred 40 above the bottom edge; close sits in the top right corner, 20 in
            // from both sides.
            button->setPosition(b.x, b.tag == kQuitOkTag ? 40.f : size.height - 20.f);
            button->setTag(b.tag);
            button->setOnClickListener(this, b.click);
            box->addChild(button);
        }
    }
    addChild(box, kBoxZ, kQuitBoxTag);
}

// Click handlers get no argument, so each button has its own small method that passes on the tag.
void COperateUILayer::onQuitOk() {
    ModalDialogbuttonCallback(kQuitOkTag);
}
void COperateUILayer::onQuitClose() {
    ModalDialogbuttonCallback(kQuitCloseTag);
}

void COperateUILayer::ModalDialogbuttonCallback(int buttonTag) {
    // Either button removes the box, and this happens before ExitGame so that nothing of the layer
    // is touched after the game is told to leave.
    removeChildByTag(kQuitBoxTag, true);
    if (buttonTag == kQuitOkTag) {
        m_pHost->ExitGame();
    }
}

void COperateUILayer::menuRequestGift() {
    // The rule receives the address of the last request time, so it can both compare with it and
    // update it. A request is sent only when no refusal comes back.
    if (const char* refusal = playrules::GiftRequest(m_pHost->NowSeconds(), &m_llLastGiftSeconds)) {
        showToast(refusal);
        return;
    }
    m_pHost->SendGiftRequest();
}

// ---- Auto fire and blade mode ----------------------------------------------

void COperateUILayer::onClickShoudong() {
    // The rule works on a copy, so a refusal returns with the cannon manager's switches untouched.
    playrules::SkillFlags f = flags();
    const char* picture = nullptr;
    if (const char* refusal = playrules::ToggleAutoFire(bladeMode(), f, &picture)) {
        showToast(refusal);
        return;
    }
    setFlags(f);
    if (SpriteButton* b = Button(Control::AutoFire); b != nullptr && picture != nullptr) {
        b->setTexture(eng::TextureCache::getInstance().addImage(picture));
    }
}

void COperateUILayer::onClickCutMode() {
    if (const char* refusal = playrules::CutModeRefusal(m_pGame->GetCurrentBulletKind())) {
        showToast(refusal);
        return;
    }
    // Only asks for the switch. The fire model and the button picture change in
    // onUpdateSwitchCutMode.
    m_pHost->SendSwitchCut();
}

void COperateUILayer::onUpdateSwitchCutMode() {
    CCannonManager* cannons = m_pGame->GetCannonManager();
    const uint16_t me = localChair();
    if (!IsGameChair(me)) {
        return;
    }
    // Auto fire has to go off before the fire model changes, because bladeMode() reads that model
    // and the toggle rule depends on it. flags() below then already sees the new state.
    if (cannons->m_bAutoFire && !bladeMode()) {
        onClickShoudong();
    }
    playrules::TouchState touch;
    touch.armed = cannons->m_bTouchArmed;
    touch.held = cannons->m_bTouchHeld;
    playrules::SkillFlags f = flags();
    f.lockState = cannons->m_bLockSelect;
    const char* picture = nullptr;
    const int model = playrules::SwitchCutMode(cannons->GetFireModel(me), touch, f, &picture, nullptr);
    cannons->m_bTouchArmed = touch.armed;
    cannons->m_bTouchHeld = touch.held;
    // Model 1 is blade mode, which drops fast fire and the fish lock. They are written straight to
    // the cannon manager because `f` is not passed to setFlags() here.
    if (model == 1) {
        cannons->m_bFastFire = false;
        cannons->m_bLockSelect = false;
        m_pGame->SetLockFishState(false);
    }
    cannons->SetFireModel(me, static_cast<FireModel>(model));
    cannons->UpdateUserFireModel(me);
    if (SpriteButton* b = Button(Control::Blade); b != nullptr && picture != nullptr) {
        b->setSpriteImageWithFile(picture);
    }
}

// ---- Skills ----------------------------------------------------------------

void COperateUILayer::pressSkill(int skill) {
    playrules::SkillContext ctx;
    ctx.blade = bladeMode();
    ctx.sceneLocked = m_pGame->IsSceneLock();
    ctx.formation = m_pGame->IsFormation();
    ctx.superShown = false;
    const playrules::SkillPress press = playrules::PressSkill(skill, ctx);
    if (press.toast != nullptr) {
        showToast(press.toast);
    }
    if (press.send) {
        m_pHost->SendSkill(skill);
    }
}

void COperateUILayer::onClickDingp() {
    pressSkill(playrules::kSkillFrozen);
}
void COperateUILayer::onClickLockfish() {
    pressSkill(playrules::kSkillLock);
}
void COperateUILayer::onClickKuangbao() {
    pressSkill(playrules::kSkillRage);
}
void COperateUILayer::onClickJisu() {
    pressSkill(playrules::kSkillTopSpeed);
}

namespace {
Control SkillControl(int skill) {
    switch (skill) {
        case playrules::kSkillFrozen:
            return Control::Frozen;
        case playrules::kSkillLock:
            return Control::Lock;
        case playrules::kSkillRage:
            return Control::Rage;
        // Top speed, and also any number that is not one of the other three skills.
        default:
            return Control::TopSpeed;
    }
}
}  // namespace

void COperateUILayer::startSkill(int skill) {
    SpriteButton* button = Button(SkillControl(skill));
    if (button != nullptr) {
        const int tag = playrules::SkillDialTag(skill);
        // A skill started again while its dial runs gets a fresh full dial instead of a second one
        // on top.
        button->removeChildByTag(tag, true);
        eng::Sprite* picture = eng::Sprite::create(playrules::SkillDialPicture(skill));
        if (eng::ProgressTimer* dial = picture != nullptr ? eng::ProgressTimer::create(picture) : nullptr) {
            dial->setType(eng::ProgressType::Radial);
            dial->setReverseDirection(true);
            dial->setPercentage(100.f);
            const eng::Size size = button->getContentSize();
            dial->setPosition(size.width / 2, size.height / 2);
            button->addChild(dial, kDialZ, tag);
            const float seconds = static_cast<float>(m_pGame->SkillSeconds(skill));
            // The dial falls from 100 to 0 over the skill's seconds, 10 points a second for a
            // skill of 10 seconds, and then the callback ends the skill. The dial itself is the
            // timer, so removing it early means callbackRemovePt is not reached through this
            // sequence.
            dial->runAction(eng::Sequence::create(
                {eng::ProgressFromTo::create(seconds, 100.f, 0.f),
                 eng::CallFunc::create([this](eng::Node* node) { callbackRemovePt(node); })}));
        }
        // Blocks further taps during the cool-down; callbackRemovePt turns them on again.
        button->setTouchable(false);
    }
    playrules::SkillFlags f = flags();
    // Starting from the present lock state makes setFlags() call SetLockFishState only if the rule
    // really changes it. callbackRemovePt does the same for the end of a skill.
    f.lockState = f.lockSelect;
    playrules::SkillStart(skill, !bladeMode(), f);
    setFlags(f);
}

// The skill is worked out from the dial's tag, the reverse of SkillDialTag in startSkill. A tag
// that belongs to no skill gives 0, and the node is then only removed.
void COperateUILayer::callbackRemovePt(eng::Node* dial) {
    if (dial == nullptr) {
        return;
    }
    const int skill = playrules::SkillFromDialTag(dial->getTag());
    if (skill != 0) {
        if (SpriteButton* button = Button(SkillControl(skill))) {
            button->setTouchable(true);
        }
        playrules::SkillFlags f = flags();
        f.lockState = f.lockSelect;
        playrules::SkillEnd(dial->getTag(), f);
        setFlags(f);
    }
    // Comes last because the tag is still read from the dial above.
    dial->removeFromParentAndCleanup(true);
}

void COperateUILayer::onSetUserFrozen() {
    startSkill(playrules::kSkillFrozen);
}
void COperateUILayer::onSetUserLockFish() {
    startSkill(playrules::kSkillLock);
}
void COperateUILayer::onSetUserRage() {
    startSkill(playrules::kSkillRage);
}
void COperateUILayer::onSetUserTopSpeed() {
    startSkill(playrules::kSkillTopSpeed);
}

// Copies m_nSkillCount to the labels; a change to the counts does not show until this is called.
void COperateUILayer::updateskillNum() {
    for (size_t s = 0; s < m_pSkillLabels.size(); ++s) {
        if (m_pSkillLabels[s] != nullptr) {
            m_pSkillLabels[s]->setString(gameart::Format("%d", m_nSkillCount[s]));
        }
    }
}

COperateUILayer* InstallOperateUILayer(CGameManager* game) {
    if (game == nullptr) {
        return nullptr;
    }
    // The host must exist before the layer, because init() already asks it whether the mode is
    // restricted. Ownership moves only once the layer stands; the move keeps the object's address,
    // so the pointer given to init() stays valid. If the layer fails, the host is destroyed on
    // return and the caller gets null.
    auto host = std::make_unique<CGameOperateHost>(game);
    COperateUILayer* layer = COperateUILayer::OperateUILayer(game, host.get());
    if (layer != nullptr) {
        layer->OwnHost(std::move(host));
        game->addChild(layer, GAME_CONTROLS_Z);
    }
    return layer;
}
