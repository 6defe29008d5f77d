// The controls' mission panel (the cannon manager fills it) and the left
// chat button that steps aside while the panel shows.
#include "Common/AutoScreenSize.h"
#include "Game/OperateUILayer.h"
#include "Widgets/SpriteButton.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "engine/text/CharMapLabel.h"

namespace {

float PanelScale() {
    return static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
}

// `first` is the character in the sheet's first cell, and (ax, ay) the anchor that decides which
// way the text grows. Returns null when the label cannot be made, so callers test the result
// before adding it to the panel.
eng::CharMapLabel* PanelDigits(const char* file, int w, int h, char32_t first, const char* text, float ax,
                               float ay, float x, float y) {
    eng::CharMapLabel* label = eng::CharMapLabel::create(text, file, w, h, first);
    if (label != nullptr) {
        label->setAnchorPoint(eng::Vec2(ax, ay));
        label->setPosition(x, y);
    }
    return label;
}

}  // namespace

// Called once from init(). Without the frame picture the time and count labels stay null, which
// the setters and getters below allow for, and the chat button is still built.
void COperateUILayer::buildMissionPanel() {
    const eng::Size win = eng::Director::shared().getWinSize();
    const float k = PanelScale();
    m_pMissionPanel = eng::Sprite::create("image/Task/TaskKuang.png");
    if (m_pMissionPanel != nullptr) {
        m_pMissionPanel->setAnchorPoint(eng::Vec2(0.f, 0.5f));
        // Anchored at the middle of its left side, the panel sits flush with the screen edge, its
        // centre 130 scaled units below the top.
        m_pMissionPanel->setPosition(0.f, win.height - 130.f * k);
        m_pMissionPanel->setScale(k);
        m_pMissionPanel->setVisible(false);
        addChild(m_pMissionPanel, 2);
        // Children are placed in the panel's own unscaled units, so offsets from `pw` need no
        // factor k; the panel's scale is applied to them.
        const float pw = m_pMissionPanel->getContentSize().width;
        // The time sheet holds "0123456789:", the fish counts "+,-./0123456789".
        m_pMissionTime =
            PanelDigits("image/Task/tasktime.png", 20, 30, U'0', "88:88:88", 0.5f, 0.f, pw / 2, 5.f);
        if (m_pMissionTime != nullptr) {
            m_pMissionTime->setScale(0.8f);
            m_pMissionPanel->addChild(m_pMissionTime);
        }
        struct Place {
            const char* file;
            int w, h;
            char32_t first;
            float ax, ay, x, y;
        };
        // The order is the index used by SetMissionLabels and MissionLabelText, so moving a row
        // here moves its value to another place. An ax of 1 pins the right end and lets longer
        // numbers grow leftward; 0 pins the left end.
        const Place places[6] = {
            {"image/Task/sz1.png", 12, 16, U'0', 1.f, 0.f, pw - 8.f, 102.f},
            {"image/Task/sz1.png", 12, 16, U'0', 1.f, 0.f, pw - 8.f, 54.f},
            {"image/Task/taskfishnum.png", 14, 17, U'+', 0.f, 0.f, pw - 34.f, 80.f},
            {"image/Task/taskfishnum.png", 14, 17, U'+', 0.f, 0.f, pw - 34.f, 32.f},
            {"image/Task/fzsz.png", 12, 15, U'0', 1.f, 0.f, pw - 55.f, 82.f},
            {"image/Task/fzsz.png", 12, 15, U'0', 1.f, 0.f, pw - 55.f, 34.f},
        };
        for (size_t i = 0; i < 6; ++i) {
            const Place& p = places[i];
            m_pMissionLabels[i] = PanelDigits(p.file, p.w, p.h, p.first, "0", p.ax, p.ay, p.x, p.y);
            if (m_pMissionLabels[i] != nullptr) {
                m_pMissionPanel->addChild(m_pMissionLabels[i]);
            }
        }
        // Each slash stands at pw - 50, between a right-aligned number ending at pw - 55 (entries
        // 4 and 5) and a left-aligned one starting at pw - 34 (entries 2 and 3). No pointer is
        // kept because the text never changes.
        for (float y : {80.f, 32.f}) {
            if (eng::CharMapLabel* slash =
                    PanelDigits("image/Task/taskfishnum.png", 14, 17, U'+', "/", 0.f, 0.f, pw - 50.f, y)) {
                m_pMissionPanel->addChild(slash);
            }
        }
    }
    m_pChatLeft = SpriteButton::createButtonSprite("image/Chat/btChat.png", k, -128);
    if (m_pChatLeft != nullptr) {
        m_pChatLeft->setScale(k);
        m_pChatLeft->setPosition(40.f * k, win.height / 2 + 180.f * k);
        m_pChatLeft->setOnClickListener(this, BUTTON_CLICK(COperateUILayer::onClickbtChat));
        m_pChatLeft->setVisible(!m_pHost->Restricted());
        addChild(m_pChatLeft, 1);
    }
}

void COperateUILayer::SetMissionLabels(const std::array<int32_t, 6>& values, const std::string& time) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (m_pMissionLabels[i] != nullptr) {
            m_pMissionLabels[i]->setString(std::to_string(values[i]));
        }
    }
    if (m_pMissionTime != nullptr) {
        m_pMissionTime->setString(time);
    }
}

// Indexes 0 to 5 are the counts and 6 is the time; other indexes and unbuilt labels give the empty
// text. That text is static because the method returns a reference, which must outlive the call.
const std::string& COperateUILayer::MissionLabelText(int index) const {
    static const std::string kNone;
    if (index == 6) {
        return m_pMissionTime != nullptr ? m_pMissionTime->getString() : kNone;
    }
    if (index < 0 || index > 5 || m_pMissionLabels[static_cast<size_t>(index)] == nullptr) {
        return kNone;
    }
    return m_pMissionLabels[static_cast<size_t>(index)]->getString();
}

void COperateUILayer::onMoveChatPostionX(bool aside) {
    // The ranking frame of a match keeps its own chat button.
    if (m_pChatLeft == nullptr || !m_pChatLeft->isVisible()) {
        return;
    }
    // Both places are absolute, so repeated calls do not add up, and 40 matches the place set in
    // buildMissionPanel. At a scale of 0.5 the button moves between x = 20 and x = 100.
    m_pChatLeft->setPositionX((aside ? 200.f : 40.f) * PanelScale());
}
