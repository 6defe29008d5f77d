// The cannon manager's seat display: every seat's board, cannon, plate,
// buttons, face frame and state sprites, the layer-wide overlays, faces and
// their downloads, VIP badges, cannon levels, missions, catch pop-ups, the
// count-downs, the start marker, the rotated view and the prize wheel.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Common/AutoScreenSize.h"
#include "Common/Convert.h"
#include "Common/UserManager.h"
#include "Game/CMD_Fish.h"
#include "Game/CannonManager.h"
#include "Game/GameArt.h"
#include "Game/GameCmd.h"
#include "Game/GameManager.h"
#include "Game/OperateUILayer.h"
#include "Widgets/ImageDownloader.h"
#include "Widgets/ResourcesManager.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/TVFocus.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Files.h"
#include "engine/text/CharMapLabel.h"
#include "engine/text/Label.h"
#include "engine/widgets/MotionStreak.h"

namespace {

constexpr const char* kTag = "CannonSeats";
// Tag of the sign over the local player's own seat. kaijujiantou removes a node with this tag
// before adding a new one, and callbackRemove takes the sign away when the start marker ends.
constexpr int kLocalSeatTag = 301;
// Paired by index with kMissionFishY: the first mission fish has tag 10 and sits at y 93, the
// second has tag 11 and sits at y 45. ShowGameMission replaces the fish by these tags and
// DestroyGameMission removes them.
constexpr int kMissionFishTags[2] = {10, 11};
constexpr float kMissionFishY[2] = {93.f, 45.f};
// Fixed scale for the numbered and default faces. A downloaded face can have any size, so
// ImageDownLoad works out its scale from kFaceWidth instead. The two agree for a picture 84 wide:
// 84 * 7 / 12 = 49.
constexpr float kFaceScale = 7.f / 12.f;
constexpr float kFaceWidth = 49.f;

// One factory for the whole program, not one per manager. While it is null, ShowSuperTurnTable
// does nothing, so it has to be registered before the wheel is asked for.
CCannonManager::TurnTableFactory g_turnTable = nullptr;

// Handed to the seatrules picture functions as their test for whether a file exists, which keeps
// the file system out of those rules.
bool ResourceExists(const std::string& name) {
    return eng::Files::shared().exists(name);
}

// The uniform scale for nodes added straight to the layer. Children of a scaled board, plate or
// face frame inherit it from their parent, so they are placed in the parent's own coordinates and
// do not get it again.
float Scale() {
    return static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
}

// Maps a point of the 960 by 640 design to the window, each axis by its own ratio. In a 1920 by
// 1080 window, (480, 320) becomes (960, 540). Use it for children of the layer, not for children
// of a board or plate.
eng::Vec2 Design(FPoint p) {
    const eng::Size win = eng::Director::shared().getWinSize();
    return eng::Vec2(p.x * win.width / 960.f, p.y * win.height / 640.f);
}

// A sprite of the picture, or a bare one when the picture is missing, so
// every seat node exists.
eng::Sprite* Picture(const std::string& file) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    if (sprite == nullptr) {
        ENG_LOGW(kTag, "no picture %s", file.c_str());
        sprite = eng::Sprite::create();
    }
    return sprite;
}

// Swaps the picture of an existing sprite. When the name is empty or the texture does not load,
// the old picture stays. The rectangle is set along with the texture so that a picture of another
// size is shown whole.
void SetPicture(eng::Sprite* sprite, const std::string& file) {
    if (sprite == nullptr || file.empty()) {
        return;
    }
    if (eng::Texture* texture = eng::TextureCache::getInstance().addImage(file)) {
        const eng::Size size = texture->getContentSize();
        sprite->setTexture(texture);
        sprite->setTextureRect(eng::Rect(0, 0, size.width, size.height));
    }
}

void SetAnchor(eng::Node* node, seatrules::Anchor a) {
    if (node != nullptr) {
        node->setAnchorPoint(eng::Vec2(a.x, a.y));
    }
}

// A label whose glyphs are w by h cells of one picture, the first cell holding the character
// first. With U'0' the strip starts at the digits; with U'+' the digit 0 is the sixth cell, after
// + , - . and /. The result can be null, so callers test it before use.
eng::CharMapLabel* Digits(const char* file, int w, int h, char32_t first, const std::string& text) {
    eng::CharMapLabel* label = eng::CharMapLabel::create(text, file, w, h, first);
    if (label != nullptr) {
        label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    }
    return label;
}

SpriteButton* Button(const char* file, eng::Ref* target, SEL_ButtonClick click) {
    SpriteButton* button = SpriteButton::createButtonSprite(file, 1.0, -128);
    if (button != nullptr) {
        button->setOnClickListener(target, click);
    }
    return button;
}

}  // namespace

// A later call replaces the earlier factory, and passing null switches the wheel off.
void CCannonManager::RegisterTurnTable(TurnTableFactory factory) {
    g_turnTable = factory;
}

// ---------------------------------------------------------------- building

void CCannonManager::buildSeat(uint16_t chair) {
    // Builds the seat in its empty state: the waiting picture shows, while board, cannon, plate
    // and face frame stay hidden until ShowUserCannon swaps them. It has to run for a chair before
    // the other seat methods, since they use the board, waiting picture, cannon and face without a
    // null test. Picture supplies a bare sprite for a missing file for that reason.
    const eng::Size win = eng::Director::shared().getWinSize();
    const float s = Scale();
    const bool top = seatrules::TopChair(chair);
    SeatNodes& seat = m_Seats[chair];
    const eng::Vec2 boardAt = Design(seatrules::BoardPlace(chair));

    seat.board = Picture("image/cannon/board.png");
    seat.board->setPosition(boardAt);
    seat.board->setScale(s);
    SetAnchor(seat.board, seatrules::BoardAnchor(chair));
    seat.board->setFlipY(top);
    seat.board->setVisible(false);
    addChild(seat.board, 0);

    // Blinks in a two-second cycle for as long as the seat exists. ShowUserCannon only switches
    // its visibility, so the action is never restarted.
    seat.waiting = Picture("image/cannon/waituser.png");
    seat.waiting->setPosition(boardAt);
    seat.waiting->setScale(s);
    SetAnchor(seat.waiting, seatrules::BoardAnchor(chair));
    seat.waiting->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::FadeOut::create(1.f), eng::FadeIn::create(1.f)})));
    addChild(seat.waiting, 0);

    // Drawn at order 1, between the board at 0 and the plate at 2, so the plate with the multiple
    // covers the foot of the gun. UpdateUserCannonLv later replaces this first picture.
    eng::Sprite* cannon = Picture("image/cannon/gun1_0.png");
    cannon->setPosition(Design(seatrules::CannonPlace(chair)));
    cannon->setScale(s);
    SetAnchor(cannon, seatrules::CannonAnchor(chair));
    cannon->setFlipY(top);
    cannon->setVisible(false);
    addChild(cannon, 1);
    m_pCannon[chair] = cannon;

    seat.plate = Picture("image/UpCannonLv/pg.png");
    seat.plate->setPosition(boardAt);
    seat.plate->setScale(s);
    SetAnchor(seat.plate, seatrules::BoardAnchor(chair));
    seat.plate->setFlipY(top);
    seat.plate->setVisible(false);
    addChild(seat.plate, 2);
    // Starts at "1" to match the initial m_nCurrentMultiple. As a child of the plate, it is placed
    // in plate coordinates and appears and disappears with the plate.
    m_pMultipleLabel[chair] = Digits("image/cannon/ptsz.png", 13, 15, U'0', "1");
    if (m_pMultipleLabel[chair] != nullptr) {
        const FPoint at = seatrules::MultipleLabelPlace(chair);
        m_pMultipleLabel[chair]->setPosition(at.x, at.y);
        seat.plate->addChild(m_pMultipleLabel[chair]);
    }

    // A child of the board at order -1, so it is drawn behind the board and is hidden with it. Its
    // own visibility is switched together with plus and minus in setGunMutipleButtonVisible.
    seat.base = Picture("image/cannon/paodi.png");
    const FPoint baseAt = seatrules::BasePlace(chair);
    seat.base->setPosition(baseAt.x, baseAt.y);
    seat.base->setFlipY(top);
    seat.base->setVisible(false);
    seat.board->addChild(seat.base, -1);

    seat.plus = Button("image/cannon/jia.png", this, BUTTON_CLICK(CCannonManager::onClickUpCannon));
    seat.minus = Button("image/cannon/jian.png", this, BUTTON_CLICK(CCannonManager::onClickDownCannon));
    const FPoint plusAt = seatrules::PlusPlace(chair);
    const FPoint minusAt = seatrules::MinusPlace(chair);
    // Both buttons start hidden, because showing a seat must not offer them to other players. Only
    // setGunMutipleButtonVisible turns them on.
    for (auto [button, at] : {std::pair{seat.plus, plusAt}, std::pair{seat.minus, minusAt}}) {
        if (button != nullptr) {
            button->setPosition(at.x, at.y);
            button->setFlipY(top);
            button->setVisible(false);
            seat.board->addChild(button);
        }
    }
    // A click handler gets no chair argument, so each seat has its own small method that supplies
    // the number. The order of this table must follow the chair numbers.
    static constexpr SEL_ButtonClick kLevelClicks[GAME_CHAIR_COUNT] = {
        BUTTON_CLICK(CCannonManager::onListenUpCannonLv_0),
        BUTTON_CLICK(CCannonManager::onListenUpCannonLv_1),
        BUTTON_CLICK(CCannonManager::onListenUpCannonLv_2),
        BUTTON_CLICK(CCannonManager::onListenUpCannonLv_3)};
    // Unlike plus and minus, this button is not hidden, so it shows on every occupied seat along
    // with the board. listenUpCannonLv drops the clicks on seats that are not the local player's.
    seat.level = Button("image/UI/btUpCannon1.png", this, kLevelClicks[chair]);
    if (seat.level != nullptr) {
        const FPoint at = seatrules::LevelButtonPlace(chair);
        seat.level->setPosition(at.x, at.y);
        // Turned rather than flipped, so the badge added as its child turns with it.
        seat.level->setRotation(top ? 180.f : 0.f);
        seat.board->addChild(seat.level);
        seat.levelBadge = Picture(seatrules::kDefaultLevelBadge);
        seat.levelBadge->setPosition(24.f, 23.f);
        seat.level->addChild(seat.levelBadge);
    }

    // The halo and the super state sprite are children of the layer, not of the board. Hiding the
    // board does not hide them, so ShowUserCannon has to do it separately when a seat empties.
    m_pIonHalo[chair] = Picture("image/teshuwanfa/wfitem5.png");
    m_pIonHalo[chair]->setPosition(Design(seatrules::IonHaloPlace(chair)));
    SetAnchor(m_pIonHalo[chair], seatrules::StateSpriteAnchor(chair));
    m_pIonHalo[chair]->setVisible(false);
    addChild(m_pIonHalo[chair], 1);
    m_pSuperState[chair] = Picture("image/teshuwanfa/wfitem4.png");
    m_pSuperState[chair]->setPosition(Design(seatrules::SuperStatePlace(chair)));
    SetAnchor(m_pSuperState[chair], seatrules::StateSpriteAnchor(chair));
    m_pSuperState[chair]->setVisible(false);
    addChild(m_pSuperState[chair], 1);

    seat.frozenMark = Picture("image/cannon/bingdongFont.png");
    seat.frozenMark->setPosition(boardAt.x, win.height * seatrules::FrozenMarkHeightFraction(chair));
    SetAnchor(seat.frozenMark, seatrules::BoardAnchor(chair));
    seat.frozenMark->setVisible(false);
    addChild(seat.frozenMark, 3);

    seat.faceFrame = Picture("image/cannon/touxiangkuang.png");
    // The sideways offset from the board grows with the uniform scale, as the board does, while
    // the height follows the window: at a window height of 1280 the design y is doubled.
    seat.faceFrame->setPosition(boardAt.x + seatrules::FaceFrameOffsetX(chair) * s,
                                seatrules::FaceFrameDesignY(chair) * win.height / 640.f);
    seat.faceFrame->setScale(s);
    seat.faceFrame->setVisible(false);
    addChild(seat.faceFrame, 2);
    seat.face = Picture(seatrules::kDefaultFace);
    seat.face->setScale(kFaceScale);
    seat.face->setPosition(27.f, 26.f);
    // Order -1 puts the face behind its frame, so the frame's border lies over the edges of the
    // picture.
    seat.faceFrame->addChild(seat.face, -1);
    seat.nickname = eng::Label::create("", "simhei", 16, eng::Size(108, 20));
    if (seat.nickname != nullptr) {
        seat.nickname->setPosition(108.f, 39.f);
        seat.faceFrame->addChild(seat.nickname, 2);
    }
    m_pScoreLabel[chair] = Digits("image/cannon/userscorenum.png", 11, 15, U'0', "0");
    if (m_pScoreLabel[chair] != nullptr) {
        // Replaces the centred anchor from Digits with the left edge, so a longer score grows to
        // the right and its first digit stays in place.
        m_pScoreLabel[chair]->setAnchorPoint(eng::Vec2(0.f, 0.5f));
        m_pScoreLabel[chair]->setPosition(69.f, 16.f);
        seat.faceFrame->addChild(m_pScoreLabel[chair]);
    }
    seat.vip = Picture(seatrules::kDefaultVip);
    seat.vip->setPosition(17.f, 37.f);
    seat.vip->setVisible(false);
    seat.faceFrame->addChild(seat.vip);

    // The whole layer is turned for a player at the top edge, so the number is turned back to read
    // upright. This is read once, here, and UpdateViewPoint does not repeat it, so the rotation
    // must be known before the seats are built.
    if (m_pGame != nullptr && m_pGame->IsRotated() && m_pMultipleLabel[chair] != nullptr) {
        m_pMultipleLabel[chair]->setRotation(180.f);
    }
}

// Builds the nodes that belong to no single seat. Their order relative to the seats matters: the
// frozen overlay lies at -1 under the boards, the streak at 5 and count-downs at 6 lie over them,
// and the two centred panels at 10 cover the rest.
void CCannonManager::buildLayerNodes() {
    const eng::Size win = eng::Director::shared().getWinSize();
    const float s = Scale();
    m_pStreak = eng::MotionStreak::create(0.3f, 1.f, 15.f, eng::Color3B(), "image/cannon/linecannon.png");
    if (m_pStreak != nullptr) {
        addChild(m_pStreak, 5);
    }
    m_pFrozenLayer = Picture("image/cannon/bingdong.png");
    m_pFrozenLayer->setPosition(win.width / 2, win.height / 2);
    // Stretched separately on each axis, not by the uniform scale, so the overlay follows the
    // window's shape. A 1920 by 1080 window gives 2 across and 1.6875 up.
    m_pFrozenLayer->setScaleX(win.width / 960.f);
    m_pFrozenLayer->setScaleY(win.height / 640.f);
    m_pFrozenLayer->setVisible(false);
    addChild(m_pFrozenLayer, -1);

    m_pFormationWaiting = Picture("image/effects/formationWaiting.png");
    m_pFormationWaiting->setPosition(win.width / 2, win.height / 2);
    m_pFormationWaiting->setScale(s);
    m_pFormationWaiting->setVisible(false);
    addChild(m_pFormationWaiting, 10);

    m_pIdlePanel = Picture("image/Message/outtimeleave.png");
    m_pIdlePanel->setPosition(win.width / 2, win.height / 2);
    m_pIdlePanel->setScale(s);
    m_pIdlePanel->setVisible(false);
    m_pIdleLabel = Digits("image/Message/leavetimenum.png", 23, 30, U'0', "30");
    if (m_pIdleLabel != nullptr) {
        const eng::Size size = m_pIdlePanel->getContentSize();
        // Measured from the right edge of the panel, so the number keeps its distance from that
        // edge if the picture's width changes.
        m_pIdleLabel->setPosition(size.width - 345.f, size.height / 2);
        m_pIdlePanel->addChild(m_pIdleLabel);
    }
    addChild(m_pIdlePanel, 10);

    // The loop takes references so that the new labels land in the array. Slot 0 serves type 1 and
    // slot 1 serves type 2, as GetCountDownLabel reads them.
    for (eng::CharMapLabel*& label : m_pCountDown) {
        label = Digits("image/Task/taskfishnum.png", 14, 17, U'+', "0");
        if (label != nullptr) {
            label->setVisible(false);
            addChild(label, 6);
        }
    }
}

// ---------------------------------------------------------------- seats

void CCannonManager::SetUserIDArray(uint16_t chair, uint32_t userId) {
    if (!IsGameChair(chair)) {
        return;
    }
    // Stored before the face is set, because onSetUserFaceByID starts a download only when the
    // user's record carries the same id as this array.
    m_dwUserID[chair] = userId;
    ShowUserCannon(chair, true);
    // The array is indexed by server chair and the user records by view chair, so the number is
    // converted first and masked to 0..3. If there is no record, or it belongs to another id, the
    // cannon is shown but name, face and badge are left untouched.
    const tagUserData* user = m_pGame != nullptr
                                  ? m_pGame->CGameFrame::GetUserInfo(m_pGame->SwitchViewChairID(chair) & 3)
                                  : nullptr;
    if (user == nullptr || user->dwUserID != userId) {
        return;
    }
    if (m_Seats[chair].nickname != nullptr) {
        // One byte longer than the field and zero-filled, so the text is terminated even when the
        // nickname fills its whole array.
        char nick[sizeof(user->szNickName) + 1] = {};
        std::memcpy(nick, user->szNickName, sizeof(user->szNickName));
        m_Seats[chair].nickname->setString(a2u(nick));
    }
    onSetUserFaceByID(user->wFaceID, chair);
    if (user->cbMemberOrder != 0) {
        setVipStatus(chair, true, user->cbMemberOrder);
    }
}

// Looks the seat up by user id and returns it to its empty look, stopping at the first match. Id 0
// is refused because the array starts out as zeros, so 0 would match a seat nobody has taken.
void CCannonManager::ResetUserIDArray(uint32_t userId) {
    if (userId == 0) {
        return;
    }
    for (uint16_t chair = 0; chair < GAME_CHAIR_COUNT; ++chair) {
        if (m_dwUserID[chair] != userId) {
            continue;
        }
        ShowUserCannon(chair, false);
        setVipStatus(chair, false, 0);
        SetCannonMulriple(chair, 1);
        if (m_pGame != nullptr) {
            m_pGame->Hooks().ReleaseJettons(chair);
        }
        return;
    }
}

// Switches a seat between occupied and empty. The waiting picture always gets the opposite
// visibility of the board, plate, cannon and face frame. Emptying also clears what belonged to the
// player: halo, super state, pending face and score.
void CCannonManager::ShowUserCannon(uint16_t chair, bool show) {
    if (!IsGameChair(chair)) {
        return;
    }
    SeatNodes& seat = m_Seats[chair];
    // The casts give all four pointers one type, which the braced list needs for the loop to
    // compile.
    for (eng::Node* node :
         {static_cast<eng::Node*>(seat.board), static_cast<eng::Node*>(seat.plate),
          static_cast<eng::Node*>(m_pCannon[chair]), static_cast<eng::Node*>(seat.faceFrame)}) {
        node->setVisible(show);
    }
    seat.waiting->setVisible(!show);
    if (!show) {
        m_pIonHalo[chair]->setVisible(false);
        m_pSuperState[chair]->setVisible(false);
        m_bSuperCard[chair] = false;
        // A zero request makes ImageDownLoad discard a face still on its way, so it cannot appear
        // on the emptied seat.
        m_nFaceRequest[chair] = 0;
        ResetFishScore(chair);
        return;
    }
    // In the turned view the frame is turned back as a whole, which sets face, name, score and
    // badge upright together.
    if (m_pGame != nullptr && m_pGame->IsRotated()) {
        seat.faceFrame->setRotation(180.f);
    }
    comingCannon(chair);
}

// Plays the arrival effect once over the cannon, at order 4 above the plate and the frozen mark.
// Both branches end in callbackRemovetx.
void CCannonManager::comingCannon(uint16_t chair) {
    if (!IsGameChair(chair)) {
        return;
    }
    eng::Sprite* effect = eng::Sprite::create();
    effect->setPosition(m_pCannon[chair]->getPosition());
    if (seatrules::TopChair(chair)) {
        effect->setRotation(180.f);
    }
    addChild(effect, 4);
    if (eng::Animate* animate = gameart::Once("Animation texiaodonghua")) {
        effect->runAction(
            eng::Sequence::create({animate, eng::CallFunc::create(this, &CCannonManager::callbackRemovetx)}));
    } else {
        // Without the animation the callback is run directly. Otherwise m_bTouchArmed would never
        // be set by this arrival.
        callbackRemovetx(effect);
    }
}

void CCannonManager::callbackRemovetx(eng::Node* node) {
    // The effect stays on the layer with nothing to show once it has run.
    if (node != nullptr) {
        node->setVisible(false);
    }
    // Set at the end of an arrival effect whichever chair it belonged to.
    m_bTouchArmed = true;
}

// Ends the start marker. It also removes the local seat sign, because the sign's own blinking
// action stops without removing it.
void CCannonManager::callbackRemove(eng::Node* node) {
    if (node != nullptr) {
        node->removeFromParentAndCleanup(true);
    }
    removeChildByTag(kLocalSeatTag, true);
}

void CCannonManager::CallbackAction(eng::Node* node) {
    if (node != nullptr) {
        node->stopAllActions();
    }
}

void CCannonManager::callbackRemoveAction(eng::Node* node) {
    if (node != nullptr) {
        node->removeFromParentAndCleanup(true);
    }
}

// The board's visibility serves as the record of whether a seat is occupied. The chair is tested
// first, so a bad number never reaches the array.
bool CCannonManager::IsCannonShow(uint16_t chair) const {
    return IsGameChair(chair) && m_Seats[chair].board->isVisible();
}

eng::Vec2 CCannonManager::GetMuzzlePosExcusion(uint16_t chair) const {
    return GetCannonPos(chair);
}

// ---------------------------------------------------------------- faces and VIP

std::string CCannonManager::Gettouxiang(int index) const {
    return seatrules::FaceIndexPicture(index);
}

void CCannonManager::onSetUserFaceByID(int faceId, uint16_t chair) {
    if (!IsGameChair(chair)) {
        return;
    }
    eng::Sprite* face = m_Seats[chair].face;
    SetPicture(face, seatrules::FacePicture(faceId, ResourceExists));
    // Set again on each call because a downloaded face may have left a scale fitted to its own
    // width.
    face->setScale(kFaceScale);
    // Cancels an earlier download before deciding on a new one. If the user has no custom face, a
    // late picture then finds 0 and is dropped.
    m_nFaceRequest[chair] = 0;
    const tagUserData* user = m_pGame != nullptr
                                  ? m_pGame->CGameFrame::GetUserInfo(m_pGame->SwitchViewChairID(chair) & 3)
                                  : nullptr;
    if (user == nullptr || user->szCustomFaceURL[0] == '\0' || user->dwUserID != m_dwUserID[chair]) {
        return;
    }
    char url[sizeof(user->szCustomFaceURL) + 1] = {};
    std::memcpy(url, user->szCustomFaceURL, sizeof(user->szCustomFaceURL));
    char file[32];
    // Named by user id, so each player's picture has its own file. The longest name, with a
    // ten-digit id, takes 18 characters and fits the buffer.
    std::snprintf(file, sizeof file, "face%u.png", static_cast<unsigned>(user->dwUserID));
    // The user id doubles as the request number, so ImageDownLoad can compare it with the seat's
    // present holder. It is set before the request is sent, so a picture delivered during the call
    // already matches.
    m_nFaceRequest[chair] = user->dwUserID;
    if (CImageDownloader* downloader = CImageDownloader::create()) {
        // The request holds the face and this layer; once the game has let go
        // of both, the picture is not delivered.
        if (!downloader->SendHttpRequest(this, IMAGE_LOADED(CCannonManager::ImageDownLoad), url, face,
                                         file)) {
            m_nFaceRequest[chair] = 0;
        }
    }
}

void CCannonManager::ImageDownLoad(eng::Node* node, eng::SpriteFrame* frame) {
    // The width is tested because it is the divisor of the scale below. Written as a negated
    // comparison, the test also turns away a width that is not a number.
    if (node == nullptr || frame == nullptr || !(frame->getRect().size.width > 0.f)) {
        return;  // an unreadable picture keeps the numbered face
    }
    for (uint16_t chair = 0; chair < GAME_CHAIR_COUNT; ++chair) {
        SeatNodes& seat = m_Seats[chair];
        if (seat.face != node) {
            continue;
        }
        // The chair may hold another player (or nobody) by now.
        if (m_nFaceRequest[chair] == 0 || m_nFaceRequest[chair] != m_dwUserID[chair]) {
            return;
        }
        seat.face->setSpriteFrame(frame);
        // Fits the width to 49 whatever the picture's size: 98 wide gives 0.5, 196 wide gives
        // 0.25. The height follows the same factor, so the proportions are kept.
        seat.face->setScale(kFaceWidth / frame->getRect().size.width);
        return;
    }
}

void CCannonManager::setVipStatus(uint16_t chair, bool show, int level) {
    if (!IsGameChair(chair)) {
        return;
    }
    eng::Sprite* vip = m_Seats[chair].vip;
    // Visibility and picture are set independently: a level for which no file name comes back
    // leaves the previous picture in place.
    vip->setVisible(show);
    SetPicture(vip, seatrules::VipPicture(level, ResourceExists));
}

// ---------------------------------------------------------------- local buttons and level

void CCannonManager::setGunMutipleButtonVisible(uint16_t chair, bool visible) {
    if (!IsGameChair(chair)) {
        return;
    }
    SeatNodes& seat = m_Seats[chair];
    for (eng::Node* node : {static_cast<eng::Node*>(seat.plus), static_cast<eng::Node*>(seat.minus),
                            static_cast<eng::Node*>(seat.base)}) {
        if (node != nullptr) {
            node->setVisible(visible);
        }
    }
    // Showing the buttons is also what names this chair as the local one. Hiding them leaves
    // m_wMeChairID as it is.
    if (visible) {
        m_wMeChairID = chair;
        COperateUILayer* controls = m_pGame != nullptr ? m_pGame->GetOperateUILayer() : nullptr;
        if (CTVFocusItem* focus = controls != nullptr ? controls->FocusList() : nullptr) {
            // Puts the three controls in places 0, 1 and 2 of one focus group. The level entry
            // calls onClickUpCannonLv directly, without the chair test of the touch button,
            // because only the local seat's controls are entered here.
            focus->AddTVFocusItemArray(4, 0, this, seat.minus,
                                       static_cast<SEL_TVCallFunc>(&CCannonManager::onClickDownCannon));
            focus->AddTVFocusItemArray(4, 1, this, seat.plus,
                                       static_cast<SEL_TVCallFunc>(&CCannonManager::onClickUpCannon));
            focus->AddTVFocusItemArray(4, 2, this, seat.level,
                                       static_cast<SEL_TVCallFunc>(&CCannonManager::onClickUpCannonLv));
        }
        // Plays the marker once. If the layer is not running yet, the flag stays false and a later
        // call can still show it.
        if (!m_bStartMarkerShown && isRunning()) {
            kaijujiantou();
        }
    }
    Switch(chair, m_eCurrentBulletKind[chair]);
}

// Stores levels 1 to 3 and ignores anything else, keeping the old level. Nothing on screen changes
// until UpdateUserCannonLv is called.
void CCannonManager::SetCannonLevel(uint16_t chair, int level) {
    if (IsGameChair(chair) && level >= 1 && level <= 3) {
        m_nCannonLevel[chair] = level;
    }
}

void CCannonManager::UpdateUserCannonLv(uint16_t chair) {
    if (!IsGameChair(chair)) {
        return;
    }
    const int level = m_nCannonLevel[chair];
    SetPicture(m_Seats[chair].levelBadge, seatrules::LevelBadgePicture(level, ResourceExists));
    // In the blade model only the badge follows the level; the cannon's picture is left alone.
    if (m_eFireModel[chair] == FIRE_MODEL_BLADE) {
        return;
    }
    // The remainder folds the bullet kind into 0..3, so kinds that differ by 4 share a still
    // picture: a value of 6 uses the one for 2.
    const std::string name = seatrules::CannonStillPicture(m_eCurrentBulletKind[chair] % 4, level);
    if (eng::Texture* texture = GetResourcesManager()->getTexture(name)) {
        const eng::Size size = texture->getContentSize();
        m_pCannon[chair]->setTexture(texture);
        m_pCannon[chair]->setTextureRect(eng::Rect(0, 0, size.width, size.height));
    }
}

// Does not change the level itself. The rule returns a refusal text to show, or null when the
// change is allowed, and then the dialog is opened.
void CCannonManager::onClickUpCannonLv() {
    if (m_pGame == nullptr) {
        return;
    }
    if (const char* refusal = playrules::CannonLevelRefusal(m_pGame->GetCurrentBulletKind())) {
        showToast(refusal);
        return;
    }
    if (COperateUILayer* controls = m_pGame->GetOperateUILayer()) {
        controls->OpenDialog(GameDialog::CannonLevel);
    }
}

void CCannonManager::listenUpCannonLv(uint16_t chair) {
    if (chair == localChair()) {
        onClickUpCannonLv();
    }
}

void CCannonManager::onListenUpCannonLv_0() {
    listenUpCannonLv(0);
}
void CCannonManager::onListenUpCannonLv_1() {
    listenUpCannonLv(1);
}
void CCannonManager::onListenUpCannonLv_2() {
    listenUpCannonLv(2);
}
void CCannonManager::onListenUpCannonLv_3() {
    listenUpCannonLv(3);
}

// ---------------------------------------------------------------- state sprites

void CCannonManager::UpdateUserSuperCard(uint16_t chair, bool on) {
    if (!IsGameChair(chair)) {
        return;
    }
    // Flag and sprite are changed together so that GetUserSuperCard agrees with what the seat
    // shows.
    m_bSuperCard[chair] = on;
    m_pSuperState[chair]->setVisible(on);
}

// Shows the remaining time beside the local player's halo (type 1) or super state sprite (type 2).
// Other types have no label and do nothing. The label is hidden when the time rule says so or when
// the local chair is not known.
void CCannonManager::onUpdateCountDownTimer(int type, int seconds) {
    eng::CharMapLabel* label = GetCountDownLabel(type);
    const uint16_t me = localChair();
    if (label == nullptr) {
        return;
    }
    const seatrules::CountDownText text = seatrules::CountDown(seconds);
    label->setString(text.text);
    if (!text.visible || !IsGameChair(me)) {
        label->setVisible(false);
        return;
    }
    const eng::Sprite* sprite = type == 1 ? m_pIonHalo[me] : m_pSuperState[me];
    const bool rotated = m_pGame != nullptr && m_pGame->IsRotated();
    // The content size can stand for the drawn size because buildSeat leaves both sprites
    // unscaled.
    const eng::Size size = sprite->getContentSize();
    const FPoint at = seatrules::CountDownPlace(FPoint{sprite->getPositionX(), sprite->getPositionY()},
                                                size.width, size.height, rotated);
    label->setPosition(at.x, at.y);
    label->setRotation(rotated ? 180.f : 0.f);
    label->setVisible(true);
}

// Turning the overlay off clears the marks of all four chairs. Turning it on shows no marks; those
// are set chair by chair through ShowFrozenMark.
void CCannonManager::ShowFrozenLayer(bool show) {
    m_pFrozenLayer->setVisible(show);
    for (uint16_t chair = 0; chair < GAME_CHAIR_COUNT; ++chair) {
        if (!show) {
            m_Seats[chair].frozenMark->setVisible(false);
        }
    }
}

void CCannonManager::ShowFrozenMark(uint16_t chair, bool show) {
    if (IsGameChair(chair)) {
        m_Seats[chair].frozenMark->setVisible(show);
    }
}

// ---------------------------------------------------------------- missions

eng::Sprite* CCannonManager::missionFish(int fishKind) const {
    const std::string name = seatrules::MissionFishAnimation(fishKind);
    CResAnimate* entry = name.empty() ? nullptr : GetResourcesManager()->getResAnimate(name);
    // A missing entry also ends in a null texture, so the one test below covers both cases and
    // entry is valid when its rectangle is read. Callers treat a null result as no fish to draw.
    eng::Texture* texture =
        entry != nullptr ? eng::TextureCache::getInstance().addImage(entry->m_strTexture) : nullptr;
    if (texture == nullptr) {
        return nullptr;
    }
    return eng::Sprite::createWithTexture(texture, entry->m_rect);
}

void CCannonManager::ShowGameMission(bool withFish) {
    if (!seatrules::MissionShows(m_Mission) || m_pGame == nullptr) {
        return;
    }
    COperateUILayer* controls = m_pGame->GetOperateUILayer();
    eng::Sprite* panel = controls != nullptr ? controls->GetMissionPanel() : nullptr;
    if (panel == nullptr) {
        return;
    }
    // Passing false refreshes only the labels and the time, and keeps the fish already on the
    // panel, which suits a repeated update of the same mission.
    if (withFish) {
        const int kinds[2] = {m_Mission.kind1, m_Mission.kind2};
        for (int i = 0; i < 2; ++i) {
            // The old fish goes before the new one is looked up, so a kind without a picture
            // leaves its row empty instead of showing the previous mission's fish.
            panel->removeChildByTag(kMissionFishTags[i], true);
            eng::Sprite* fish = missionFish(kinds[i]);
            if (fish == nullptr) {
                continue;
            }
            fish->setAnchorPoint(eng::Vec2(0.f, 0.5f));
            fish->setPosition(2.f, kMissionFishY[i]);
            fish->setScale(seatrules::MissionFishScale(fish->getContentSize().height));
            panel->addChild(fish, 1, kMissionFishTags[i]);
        }
    }
    controls->SetMissionLabels(seatrules::MissionLabels(m_Mission),
                               seatrules::MissionTime(m_Mission.seconds));
    panel->setVisible(true);
    controls->onMoveChatPostionX(true);
}

void CCannonManager::DestroyGameMission() {
    COperateUILayer* controls = m_pGame != nullptr ? m_pGame->GetOperateUILayer() : nullptr;
    eng::Sprite* panel = controls != nullptr ? controls->GetMissionPanel() : nullptr;
    if (panel == nullptr) {
        return;
    }
    // Only the time is cleared; the other mission values stay stored. With no panel the method has
    // already returned, and the time is unchanged.
    m_Mission.seconds = 0;
    for (int tag : kMissionFishTags) {
        panel->removeChildByTag(tag, true);
    }
    panel->setVisible(false);
    controls->onMoveChatPostionX(false);
}

void CCannonManager::ShowMissionSuccess(int fishKind, int reward) {
    if (reward <= 0) {
        return;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    eng::Sprite* box = Picture("image/Task/TaskFinsh.png");
    box->setPosition(win.width / 2, win.height / 2);
    box->setScale(Scale());
    if (m_pGame != nullptr && m_pGame->IsRotated()) {
        box->setRotation(180.f);
    }
    const eng::Size size = box->getContentSize();
    if (eng::Sprite* fish = missionFish(fishKind)) {
        fish->setPosition(175.f, 48.f);
        const float w = fish->getContentSize().width;
        // Shrinks a wide fish to 80 but never enlarges a small one: 160 wide gives 0.5, 40 wide
        // stays at 1. The width test avoids dividing by zero.
        fish->setScale(w > 0.f ? std::min(1.f, 80.f / w) : 1.f);
        box->addChild(fish);
    }
    if (eng::CharMapLabel* digits =
            Digits("image/Task/taskfishnum.png", 14, 17, U'+', gameart::Format("%d", reward))) {
        digits->setPosition(size.width - 120.f, 48.f);
        box->addChild(digits);
    }
    // Starts invisible, so the fade-in has something to raise. The box rises by 50 in 0.2 seconds,
    // stands for 1.4, fades in 0.2 and removes itself, 1.8 seconds in all.
    box->setOpacity(0);
    box->runAction(eng::Sequence::create(
        {eng::Spawn::create({eng::MoveBy::create(0.2f, eng::Vec2(0.f, 50.f)), eng::FadeIn::create(0.2f)}),
         eng::DelayTime::create(1.4f), eng::FadeOut::create(0.2f), eng::RemoveSelf::create()}));
    addChild(box, 6);
}

// ---------------------------------------------------------------- catch pop-ups

void CCannonManager::xiaoyufenshu(int64_t score, uint16_t chair, int fishKind) {
    if (!IsGameChair(chair)) {
        return;
    }
    eng::Sprite* popup = Picture(seatrules::CatchPopupBackground(fishKind));
    const eng::Size size = popup->getContentSize();
    const float w = size.width;
    const float h = size.height;
    eng::Sprite* name = Picture(seatrules::FishNamePicture(fishKind, ResourceExists));
    name->setPosition(w / 2, h / 2 + 15.f);
    popup->addChild(name, 1);
    eng::Sprite* glow = Picture("image/Sendgift/y.png");
    glow->setPosition(w / 2, h + 35.f);
    glow->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.f, 360.f)));
    popup->addChild(glow, -1);
    eng::Sprite* banner = Picture(seatrules::CatchPopupBanner(fishKind));
    banner->setPosition(w / 2, h + 101.f);
    popup->addChild(banner, -1);
    if (eng::CharMapLabel* digits = Digits("image/Sendgift/xysz.png", 33, 37, U'0',
                                           gameart::Format("%lld", static_cast<long long>(score)))) {
        digits->setPosition(w / 2, h + 35.f);
        // The swing goes to 10 degrees, then between -10 and 10, and ends at 0, since the turns
        // add up to zero. Its parts last 0.3 + 4 * 0.6 + 0.3 = 3 seconds, the same as the pop-up's
        // life, so change the two together.
        digits->runAction(
            eng::Sequence::create({eng::RotateBy::create(0.3f, 10.f), eng::RotateBy::create(0.6f, -20.f),
                                   eng::RotateBy::create(0.6f, 20.f), eng::RotateBy::create(0.6f, -20.f),
                                   eng::RotateBy::create(0.6f, 20.f), eng::RotateBy::create(0.3f, -10.f)}));
        popup->addChild(digits, 2);
    }
    const seatrules::BoardPopup place = seatrules::CatchPopupPlace(chair);
    popup->setAnchorPoint(eng::Vec2(0.5f, 0.f));
    popup->setPosition(place.at.x, place.at.y);
    popup->setRotation(place.rotation);
    popup->setScale(0.75f);
    popup->runAction(eng::Sequence::create({eng::DelayTime::create(3.f), eng::RemoveSelf::create()}));
    // Added to the board, so the place from seatrules is in board coordinates and the pop-up
    // vanishes with the seat.
    m_Seats[chair].board->addChild(popup, 5, place.tag);
}

void CCannonManager::ShowCatchPopup(uint16_t chair, int fishKind, int64_t score, int64_t extra) {
    if (!IsGameChair(chair) || m_pGame == nullptr) {
        return;
    }
    // The rule picks both the kind of pop-up and the number to print, so choice.value is passed on
    // rather than score. Any kind other than small or big shows nothing.
    const seatrules::CatchPopupChoice choice = seatrules::ChooseCatchPopup(
        fishKind, chair == localChair(), score, extra, m_pGame->TicketPopupMin(), m_pGame->BigScorePopup());
    if (choice.kind == seatrules::CatchPopup::Small) {
        xiaoyufenshu(choice.value, chair, fishKind);
    } else if (choice.kind == seatrules::CatchPopup::Big) {
        dayufenshu(choice.value);
    }
}

void CCannonManager::dayufenshu(int64_t score) {
    const eng::Size win = eng::Director::shared().getWinSize();
    eng::Sprite* panel = Picture("image/Sendgift/dyk.png");
    panel->setPosition(win.width / 2, win.height / 2);
    panel->setScale(Scale());
    if (m_pGame != nullptr && m_pGame->IsRotated()) {
        panel->setRotation(180.f);
    }
    const eng::Size size = panel->getContentSize();
    const float w = size.width;
    const float h = size.height;
    eng::Sprite* title = Picture(gameart::Format("image/Sendgift/wzsm%d.png", GameRandom() % 2));
    title->setPosition(w / 2, h / 2 + 29.f);
    panel->addChild(title, 1);
    eng::Sprite* ray = Picture("image/Sendgift/gunag.png");
    ray->setPosition(w / 2, h / 2);
    ray->runAction(eng::Repeat::create(eng::RotateBy::create(4.f, 360.f), 10));
    panel->addChild(ray, -1);
    if (eng::CharMapLabel* digits = Digits("image/Sendgift/sz.png", 34, 45, U'0',
                                           gameart::Format("%lld", static_cast<long long>(score)))) {
        digits->setPosition(w / 2, h / 2 - 62.f);
        panel->addChild(digits, 2);
    }
    eng::Sprite* reward = eng::Sprite::create();
    reward->setPosition(w / 2, h / 2 - 63.f);
    panel->addChild(reward, 3, 100);
    // The panel lives as long as six runs of the reward animation: at 1.5 seconds a run, 9
    // seconds. If the animation is missing, the time stays 0 and the panel removes itself without
    // a wait. The turning ray is a child and goes with it.
    float seconds = 0.f;
    if (eng::Animate* animate = gameart::Once("Animation dayujiangli")) {
        seconds = animate->getDuration() * 6.f;
        reward->runAction(eng::Repeat::create(animate, 6));
    }
    panel->runAction(eng::Sequence::create({eng::DelayTime::create(seconds), eng::RemoveSelf::create()}));
    addChild(panel, 4);
}

// ---------------------------------------------------------------- start marker and view

void CCannonManager::kaijujiantou() {
    const uint16_t me = localChair();
    if (!IsGameChair(me)) {
        return;  // shown once the local chair is known
    }
    // Set only after the chair test, so a call that comes too early does not use up the single
    // showing.
    m_bStartMarkerShown = true;
    const eng::Size win = eng::Director::shared().getWinSize();
    const seatrules::BoardPopup place = seatrules::StartMarkerPlace(me);
    eng::Sprite* marker = Picture("image/cannon/zs.png");
    marker->setAnchorPoint(eng::Vec2(0.5f, 0.f));
    marker->setPosition(place.at.x, place.at.y);
    marker->setRotation(place.rotation);
    // Six rounds of one second each, shrinking and dimming and then growing back. callbackRemove
    // then takes away both this marker and the local seat sign, so the sign's six one-second
    // rounds below must keep the same total.
    marker->runAction(eng::Sequence::create(
        {eng::Repeat::create(
             eng::Sequence::create(
                 {eng::Spawn::create({eng::ScaleTo::create(0.5f, 0.8f), eng::FadeTo::create(0.5f, 60)}),
                  eng::Spawn::create({eng::ScaleTo::create(0.5f, 1.f), eng::FadeTo::create(0.5f, 255)})}),
             6),
         eng::CallFunc::create(this, &CCannonManager::callbackRemove)}));
    m_Seats[me].board->addChild(marker, 6, place.tag);

    // Clears a sign left from an earlier call, so that two never lie on top of each other.
    removeChildByTag(kLocalSeatTag, true);
    eng::Sprite* local = Picture("image/cannon/wdpt.png");
    local->setPosition(win.width / 960.f * seatrules::BoardPlace(me).x,
                       win.height * seatrules::LocalSeatHeightFraction(me));
    local->setScale(Scale());
    if (m_pGame != nullptr && m_pGame->IsRotated()) {
        local->setRotation(180.f);
    }
    local->runAction(eng::Repeat::create(
        eng::Sequence::create({eng::FadeTo::create(0.5f, 60), eng::FadeTo::create(0.5f, 255)}), 6));
    addChild(local, 6, kLocalSeatTag);
}

// Adjusts the seats for the turned view, so buildSeat must have run first. It sets fixed values
// rather than adding to the old ones, so calling it again changes nothing more. In the normal view
// it returns at once.
void CCannonManager::UpdateViewPoint() {
    if (m_pGame == nullptr || !m_pGame->IsRotated()) {
        return;
    }
    for (uint16_t chair = 0; chair < GAME_CHAIR_COUNT; ++chair) {
        SeatNodes& seat = m_Seats[chair];
        // A half turn goes around the anchor, so a sprite anchored at its bottom edge would swing
        // to the other side of its point. The rotated anchors make up for this before the turn
        // below.
        SetAnchor(seat.waiting, seatrules::RotatedWaitingAnchor(chair));
        SetAnchor(m_pIonHalo[chair], seatrules::RotatedStateSpriteAnchor(chair));
        SetAnchor(m_pSuperState[chair], seatrules::RotatedStateSpriteAnchor(chair));
        SetAnchor(seat.frozenMark, seatrules::RotatedFrozenMarkAnchor(chair));
        for (eng::Node* node :
             {static_cast<eng::Node*>(seat.waiting), static_cast<eng::Node*>(m_pIonHalo[chair]),
              static_cast<eng::Node*>(m_pSuperState[chair]), static_cast<eng::Node*>(seat.frozenMark)}) {
            node->setRotation(180.f);
        }
    }
    const uint16_t me = localChair();
    if (!IsGameChair(me)) {
        return;
    }
    SeatNodes& seat = m_Seats[me];
    for (auto [button, at] : {std::pair{seat.plus, seatrules::kRotatedPlusPlace},
                              std::pair{seat.minus, seatrules::kRotatedMinusPlace}}) {
        if (button != nullptr) {
            button->setPosition(at.x, at.y);
            // Flipping on both axes equals a half turn of the picture. Only the local seat's
            // buttons are changed, since other seats do not show theirs.
            button->setFlipX(true);
            button->setFlipY(true);
        }
    }
}

// ---------------------------------------------------------------- prize wheel

void CCannonManager::ShowSuperTurnTable() {
    COperateUILayer* controls = m_pGame != nullptr ? m_pGame->GetOperateUILayer() : nullptr;
    // The tag lookup allows one wheel at a time: while one is still among the controls, another
    // request is ignored.
    if (controls == nullptr || g_turnTable == nullptr || controls->getChildByTag(kTurnTableTag) != nullptr) {
        return;
    }
    // The factory receives this layer, giving the wheel access to m_nTurnTableIndex and a way to
    // report through onCallBackTurnTableResult. A null result adds nothing.
    if (eng::Node* wheel = g_turnTable(*this)) {
        controls->addChild(wheel, kTurnTableZ, kTurnTableTag);
    }
}

void CCannonManager::onCallBackTurnTableResult(int index) {
    if (m_pGame != nullptr) {
        m_pGame->onCallBackTurnTableResult(index);
    }
}
