// The in-game controls' match panels: the ranking frame on the left edge with
// its info strip, the red count-down of the last seconds and the challenge
// result panel, filled from the room's timed and challenge match records.
#include <cstring>
#include <string>

#include "Common/AutoScreenSize.h"
#include "Game/GameCmd.h"
#include "Game/GameManager.h"
#include "Game/OperateUILayer.h"
#include "Game/PlayLayers.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/TVFocus.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/NineSlice.h"
#include "engine/render/Sprite.h"
#include "engine/text/CharMapLabel.h"

namespace {

constexpr const char* kTag = "MatchPanels";
constexpr const char* kFramePicture = "image/bisai/dk.png";
constexpr const char* kTogglePicture = "image/bisai/pmxx.png";
constexpr const char* kStripPicture = "image/bisai/dqpm.png";
constexpr const char* kRedBoxPicture = "image/bisai/bsdjs.png";
constexpr const char* kRedDigits = "image/bisai/szred.png";
constexpr const char* kResultPicture = "image/bisai/tzk.png";
constexpr const char* kQuitPicture = "image/bisai/tc.png";
constexpr const char* kContinuePicture = "image/bisai/jxyx.png";
constexpr const char* kChatPicture = "image/Chat/btChat.png";
// Orders the toggle inside the match frame, above the info strip, which is added there at 0.
constexpr int kToggleZ = 10;
constexpr int kRedBoxZ = 10;
constexpr int kResultZ = 5;
constexpr int kMatchButtonPriority = -129;

float Scale() {
    return static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
}

// Returns null when the label can't be made, after logging the sheet, so callers must check before
// they place or store it. The first argument after the cell size is the character in the sheet's
// first cell.
eng::CharMapLabel* DigitLabel(const char* sheet, int w, int h, char first, const std::string& text) {
    eng::CharMapLabel* label = eng::CharMapLabel::create(text, sheet, w, h, static_cast<char32_t>(first));
    if (label == nullptr) {
        ENG_LOGW(kTag, "no digits %s", sheet);
    }
    return label;
}

}  // namespace

// Fills the strip and the red count-down from a timed record. Labels that the current panel type
// doesn't have are null and skipped, and so are empty texts.
void COperateUILayer::SetMatchInfo(const CMD_GF_MatchOverLeftTime* record) {
    if (record == nullptr) {
        return;
    }
    // Both record handlers share this flag, so the kind of the first record decides the panel type
    // and later records only update texts. The frame is built even if this record has negative
    // seconds; its labels then show their initial texts.
    if (!m_Match.shown) {
        m_Match.shown = true;
        showpaiweiUI(matchpanel::kTypeTimed);
    }
    const matchpanel::RecordTexts texts = matchpanel::TimedTexts(*record);
    matchpanel::Apply(texts, &m_Match);
    for (int i = 0; i < matchpanel::kStripLabelCount; ++i) {
        if (m_pStripLabels[i] != nullptr && !texts.strip[i].empty()) {
            m_pStripLabels[i]->setString(texts.strip[i]);
        }
    }
    // A record with more than kRedSeconds left doesn't reach this block, so it neither shows nor
    // hides the box.
    if (texts.showRed) {
        if (m_pRedLabel != nullptr) {
            m_pRedLabel->setString(texts.red);
        }
        showredtime(true);
    }
}

// Does for challenge records what SetMatchInfo does for timed ones, and also fills the result
// panel while that is still hidden, so its numbers are ready when ShowChallengeResult is called.
void COperateUILayer::SetChallengeMatchInfo(const CMD_GF_ChallengeMatchOverLeftTime* record) {
    if (record == nullptr) {
        return;
    }
    if (!m_Match.shown) {
        m_Match.shown = true;
        showpaiweiUI(matchpanel::kTypeChallenge);
        // The result panel is built only here, so it exists only if the first record to arrive was
        // a challenge record.
        addresultUI();
    }
    const matchpanel::RecordTexts texts = matchpanel::ChallengeTexts(*record);
    matchpanel::Apply(texts, &m_Match);
    for (int i = 0; i < matchpanel::kStripLabelCount; ++i) {
        if (m_pStripLabels[i] != nullptr && !texts.strip[i].empty()) {
            m_pStripLabels[i]->setString(texts.strip[i]);
        }
    }
    for (int i = 0; i < matchpanel::kResultLabelCount; ++i) {
        eng::CharMapLabel* label = m_pResultLabels[i];
        if (label == nullptr || texts.result[i].empty()) {
            continue;
        }
        label->setString(texts.result[i]);
        // Award labels start hidden and appear with the first award above zero. This loop never
        // hides them again, so a later record without that award leaves the old number on view.
        if (i < 3 && texts.showAward[i]) {
            label->setVisible(true);
        }
    }
    if (texts.showRed) {
        if (m_pRedLabel != nullptr) {
            m_pRedLabel->setString(texts.red);
        }
        showredtime(true);
    }
}

// Builds the frame once, with its toggle and chat button, and leaves it hidden for showpaiweiUI to
// show. If the picture can't be loaded, m_pMatchFrame stays null and the methods that use the
// frame skip their work on it; a later call tries again.
void COperateUILayer::buildMatchFrame() {
    if (m_pMatchFrame != nullptr) {
        return;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    m_pMatchFrame =
        eng::NineSlice::create(kFramePicture, eng::Rect(0, 0, 102, 90), eng::Rect(20, 20, 62, 50));
    if (m_pMatchFrame == nullptr) {
        ENG_LOGW(kTag, "no picture %s", kFramePicture);
        return;
    }
    m_pMatchFrame->setPreferredSize(eng::Size(160.f, matchpanel::kFrameHeight));
    // With the anchor at the left middle, x is the left edge and a change of width moves only the
    // right one. FrameFor's numbers depend on this.
    m_pMatchFrame->setAnchorPoint(eng::Vec2(0.f, 0.5f));
    m_pMatchFrame->setPosition(-20.f, win.height * 4.f / 5.f);
    m_pMatchFrame->setScale(Scale());
    m_pMatchFrame->setVisible(false);
    addChild(m_pMatchFrame);
    m_pMatchToggle = SpriteButton::createButtonSprite(kTogglePicture, 1.0, kMatchButtonPriority);
    if (m_pMatchToggle != nullptr) {
        m_pMatchToggle->setPosition(90.f, 45.f);
        m_pMatchToggle->setOnClickListener(this, BUTTON_CLICK(COperateUILayer::onClickpaiwei));
        m_pMatchFrame->addChild(m_pMatchToggle, kToggleZ);
        if (m_pFocusList) {
            // The focus entry calls the same handler as a click, so both ways of input toggle the
            // frame alike.
            m_pFocusList->AddTVFocusItemArray(0, 0, this, m_pMatchToggle,
                                              TV_CALLFUNC_SELECTOR(COperateUILayer::onClickpaiwei));
        }
    }
    // The frame's own chat button, in place of the left one.
    SpriteButton* chat = SpriteButton::createButtonSprite(kChatPicture, 1.0, kMatchButtonPriority);
    if (chat != nullptr) {
        chat->setOnClickListener(this, BUTTON_CLICK(COperateUILayer::onClickbtChat));
        chat->setVisible(!m_pHost->Restricted());
        m_pMatchFrame->addChild(chat);
        m_pMatchChat = chat;
    }
    // The chat button has no position until this call sets it.
    placeMatchFrame();
}

// Brings the frame, its two buttons and the strip in line with m_Match.type and m_Match.expanded.
// For an expanded frame it sets the x from which the slide starts, not the resting one, so
// updatepositionx has to run afterwards.
void COperateUILayer::placeMatchFrame() {
    if (m_pMatchFrame == nullptr) {
        return;
    }
    const matchpanel::FrameGeometry g = matchpanel::FrameFor(m_Match.type, m_Match.expanded);
    m_pMatchFrame->setPreferredSize(eng::Size(g.width, matchpanel::kFrameHeight));
    m_pMatchFrame->setPositionX(g.x);
    if (m_pMatchToggle != nullptr) {
        m_pMatchToggle->setPositionX(g.toggleX);
    }
    if (m_pMatchChat != nullptr) {
        m_pMatchChat->setPosition(g.chatX, g.chatY);
    }
    // The strip carries its panel type as its tag, so looking up both tags finds whichever one was
    // built.
    for (int tag : {matchpanel::kTypeTimed, matchpanel::kTypeChallenge}) {
        if (eng::Node* strip = m_pMatchFrame->getChildByTag(tag)) {
            strip->setVisible(g.stripShown);
        }
    }
}

// Sets up the panels for a type. The order matters: the type is stored first because
// placeMatchFrame reads it, and the frame is built before the strip, which becomes its child. With
// kTypeNone nothing is built; only the mission panel and an existing frame are placed.
void COperateUILayer::showpaiweiUI(int type) {
    m_Match.type = type;
    if (type != matchpanel::kTypeNone) {
        buildMatchFrame();
        if (m_pMatchFrame != nullptr) {
            m_pMatchFrame->setVisible(true);
        }
        addpaiweiUI(type);
        if (m_pRedBox == nullptr) {
            const eng::Size win = eng::Director::shared().getWinSize();
            m_pRedBox = eng::Sprite::create(kRedBoxPicture);
            if (m_pRedBox != nullptr) {
                m_pRedBox->setPosition(win.width / 2, win.height / 2);
                m_pRedBox->setVisible(false);
                addChild(m_pRedBox, kRedBoxZ, kRedTimeTag);
                // The label is a child of the box, so it is placed in the box's own coordinates:
                // centred across and 40 below the middle.
                const eng::Size box = m_pRedBox->getContentSize();
                m_pRedLabel = DigitLabel(kRedDigits, 52, 64, '0', "10");
                if (m_pRedLabel != nullptr) {
                    m_pRedLabel->setPosition(box.width / 2, box.height / 2 - 40.f);
                    m_pRedBox->addChild(m_pRedLabel);
                }
            }
        }
        // The frame has its own chat button, so the left one would be a second.
        if (m_pChatLeft != nullptr && m_pChatLeft->isVisible()) {
            m_pChatLeft->setVisible(false);
        }
    }
    if (m_pMissionPanel != nullptr) {
        const eng::Size win = eng::Director::shared().getWinSize();
        const float k = Scale();
        // The offsets from the top right corner grow with the screen scale.
        m_pMissionPanel->setPosition(win.width - 160.f * k, win.height - 130.f * k);
    }
    placeMatchFrame();
}

// Builds the info strip once, for the first type asked for; a second call returns at once, even
// with another type.
void COperateUILayer::addpaiweiUI(int type) {
    if (m_pMatchFrame == nullptr || m_pMatchStrip != nullptr) {
        return;
    }
    m_pMatchStrip = eng::Sprite::create(kStripPicture);
    if (m_pMatchStrip == nullptr) {
        ENG_LOGW(kTag, "no picture %s", kStripPicture);
        return;
    }
    m_pMatchStrip->setAnchorPoint(eng::Vec2(0.f, 0.5f));
    m_pMatchStrip->setPosition(163.f, 65.f);
    m_pMatchStrip->setVisible(m_Match.expanded);
    // The type doubles as the tag by which placeMatchFrame finds the strip.
    m_pMatchFrame->addChild(m_pMatchStrip, 0, type);
    for (int i = 0; i < matchpanel::kStripLabelCount; ++i) {
        const matchpanel::StripLabelSpec& spec = matchpanel::StripLabelInfo(i);
        const matchpanel::Place at = matchpanel::PlaceFor(spec.timed, spec.challenge, type);
        // A label without a place for this type gets no node and no entry in m_pStripLabels. A
        // timed strip, for example, has no used and allowed counters.
        if (!at.present) {
            continue;
        }
        eng::CharMapLabel* label =
            DigitLabel(spec.sheet, spec.cellWidth, spec.cellHeight, spec.first, spec.initial);
        if (label == nullptr) {
            continue;
        }
        label->setAnchorPoint(eng::Vec2(spec.anchorX, 0.5f));
        label->setPosition(at.x, at.y);
        m_pMatchStrip->addChild(label);
        m_pStripLabels[i] = label;
    }
    for (int i = 0; i < matchpanel::kStripPictureCount; ++i) {
        const matchpanel::StripPicture& spec = matchpanel::StripPictureInfo(i);
        const matchpanel::Place at = matchpanel::PlaceFor(spec.timed, spec.challenge, type);
        if (!at.present) {
            continue;
        }
        if (eng::Sprite* picture = eng::Sprite::create(spec.picture)) {
            picture->setPosition(at.x, at.y);
            m_pMatchStrip->addChild(picture);
        }
    }
}

void COperateUILayer::addresultUI(int) {
    if (m_Match.resultBuilt) {
        return;
    }
    // Set before the picture is loaded, so a failed load isn't tried again.
    m_Match.resultBuilt = true;
    const eng::Size win = eng::Director::shared().getWinSize();
    m_pResultPanel = eng::Sprite::create(kResultPicture);
    if (m_pResultPanel == nullptr) {
        ENG_LOGW(kTag, "no picture %s", kResultPicture);
        return;
    }
    m_pResultPanel->setPosition(win.width / 2, win.height / 2);
    m_pResultPanel->setScale(Scale());
    m_pResultPanel->setVisible(false);
    addChild(m_pResultPanel, kResultZ, kResultTag);
    for (int i = 0; i < matchpanel::kResultLabelCount; ++i) {
        const matchpanel::ResultLabelSpec& spec = matchpanel::ResultLabelInfo(i);
        eng::CharMapLabel* label = DigitLabel(spec.sheet, spec.cellWidth, spec.cellHeight, spec.first, "0");
        if (label == nullptr) {
            // One missing digit sheet costs only its own label; the rest of the panel is still
            // built.
            continue;
        }
        label->setAnchorPoint(eng::Vec2(spec.anchorX, 0.5f));
        label->setPosition(spec.x, spec.y);
        label->setVisible(!spec.hidden);
        m_pResultPanel->addChild(label);
        m_pResultLabels[i] = label;
    }
    const eng::Size panel = m_pResultPanel->getContentSize();
    struct PanelButton {
        const char* picture;
        float dx;
        SEL_ButtonClick click;
    };
    const PanelButton buttons[] = {
        {kQuitPicture, -150.f, BUTTON_CLICK(COperateUILayer::onClickQuitetz)},
        {kContinuePicture, 150.f, BUTTON_CLICK(COperateUILayer::onClickcontinustz)},
    };
    for (const PanelButton& b : buttons) {
        if (SpriteButton* button = SpriteButton::createButtonSprite(b.picture, 1.0, kMatchButtonPriority)) {
            // The buttons sit 150 to either side of the panel's middle, on one height.
            button->setPosition(panel.width / 2 + b.dx, panel.height / 5 - 50.f);
            button->setOnClickListener(this, b.click);
            m_pResultPanel->addChild(button);
        }
    }
}

// Does nothing when there is no result panel, as when no challenge record has come yet.
void COperateUILayer::ShowChallengeResult() {
    if (m_pResultPanel != nullptr) {
        m_pResultPanel->setVisible(true);
    }
}

// Changes only the node; m_Match.redShown is kept by Apply.
void COperateUILayer::showredtime(bool show) {
    if (m_pRedBox != nullptr) {
        m_pRedBox->setVisible(show);
    }
}

// Switches between collapsed and expanded. placeMatchFrame must come first, since it puts the
// widened frame at the left start of the slide. Collapsing stops a slide under way, which would
// otherwise go on moving the collapsed frame.
void COperateUILayer::onClickpaiwei() {
    m_Match.expanded = !m_Match.expanded;
    placeMatchFrame();
    if (m_Match.expanded) {
        m_Match.sliding = true;
        schedule(ENG_SCHEDULE(COperateUILayer::updatepositionx));
    } else {
        m_Match.sliding = false;
        unschedule(ENG_SCHEDULE(COperateUILayer::updatepositionx));
    }
}

// Moves the frame 30 units per call and ignores the elapsed time, so the slide's speed follows the
// frame rate. It unschedules itself in the call in which SlideStep clears the sliding flag.
void COperateUILayer::updatepositionx(float) {
    if (m_pMatchFrame == nullptr || !m_Match.sliding) {
        unschedule(ENG_SCHEDULE(COperateUILayer::updatepositionx));
        return;
    }
    m_pMatchFrame->setPositionX(matchpanel::SlideStep(&m_Match));
    if (!m_Match.sliding) {
        unschedule(ENG_SCHEDULE(COperateUILayer::updatepositionx));
    }
}

void COperateUILayer::onClickQuitetz() {
    if (m_pResultPanel != nullptr) {
        m_pResultPanel->setVisible(false);
    }
    m_pHost->ExitGame();
}

void COperateUILayer::onClickcontinustz() {
    if (m_pResultPanel != nullptr) {
        m_pResultPanel->setVisible(false);
    }
    // Uses the count from the last challenge record that Apply accepted: with 1 left the request
    // is sent, with 0 or fewer the button leaves the game just like quit.
    if (matchpanel::ContinueSends(m_Match)) {
        m_pHost->SendContinueChallenge();
    } else {
        m_pHost->ExitGame();
    }
}

// ---- What the game core asks of the panels and the marquee -----------------

namespace {
// Gives null for a missing game as well as for a game without controls, so the hooks below need
// one check only.
COperateUILayer* ControlsOf(CGameManager* game) {
    return game != nullptr ? game->GetOperateUILayer() : nullptr;
}
}  // namespace

int CPlayLayerHooks::ChallengeContinueCount() const {
    const COperateUILayer* controls = ControlsOf(m_pGame);
    return controls != nullptr ? controls->ChallengeContinueCount() : 0;
}

void CPlayLayerHooks::ShowChallengeResult() {
    if (COperateUILayer* controls = ControlsOf(m_pGame)) {
        controls->ShowChallengeResult();
    }
}

// Passes a match record on only if its sub-command and its exact size agree; anything else is
// dropped without a message.
void CPlayLayerHooks::OnMatchInfo(uint16_t sub, const void* data, uint16_t size) {
    COperateUILayer* controls = ControlsOf(m_pGame);
    if (controls == nullptr || data == nullptr) {
        return;
    }
    if (sub == gamecmd::FRAME_MATCH_OVER_LEFT_TIME && size == sizeof(CMD_GF_MatchOverLeftTime)) {
        CMD_GF_MatchOverLeftTime record;
        // The bytes are copied into a local record because the buffer need not be aligned for the
        // struct. The handlers use the record only during the call, so a local one is enough.
        std::memcpy(&record, data, sizeof record);
        controls->SetMatchInfo(&record);
    } else if (sub == gamecmd::FRAME_CHALLENGE_MATCH_OVER_LEFT_TIME &&
               size == sizeof(CMD_GF_ChallengeMatchOverLeftTime)) {
        CMD_GF_ChallengeMatchOverLeftTime record;
        std::memcpy(&record, data, sizeof record);
        controls->SetChallengeMatchInfo(&record);
    }
}

void CPlayLayerHooks::ShowSystemMessage(const char* text) {
    if (COperateUILayer* controls = ControlsOf(m_pGame)) {
        controls->ShowSystemMessage(text);
    }
}
