// The controls' gift buttons: the waiting one with the time left, the ready
// one (the controls' Gift button) once the time is up.
#include "Common/AutoScreenSize.h"
#include "Game/GameArt.h"
#include "Game/OperateUILayer.h"
#include "Widgets/SpriteButton.h"
#include "engine/text/CharMapLabel.h"

namespace {

constexpr const char* kWaitingPicture = "image/Sendgift/SendGift.png";
constexpr const char* kTimeDigits = "image/Sendgift/SendTimeNum.png";
constexpr int kTimeCellW = 14;
constexpr int kTimeCellH = 20;
constexpr float kTimeX = 43.f;
constexpr float kTimeY = 8.f;
constexpr int kButtonPriority = -128;

}  // namespace

// Meant to be called again and again with the time left: a positive time builds the waiting button
// on first use, later calls only switch visibility and rewrite the text. Below 1 second the ready
// button takes over.
void COperateUILayer::ShowGiftTime(int seconds) {
    SpriteButton* ready = Button(playrules::Control::Gift);
    if (seconds < 1) {
        if (m_pGiftWaiting != nullptr && m_pGiftWaiting->isVisible()) {
            m_pGiftWaiting->setVisible(false);
        }
        if (ready != nullptr && !ready->isVisible()) {
            ready->setVisible(true);
        }
        return;
    }
    if (m_pGiftWaiting == nullptr) {
        const float k = static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
        m_pGiftWaiting = SpriteButton::createButtonSprite(kWaitingPicture, k, kButtonPriority);
        // Leaving here keeps the ready button as it was, and the next positive time tries the
        // build again.
        if (m_pGiftWaiting == nullptr) {
            return;
        }
        m_pGiftWaiting->setScale(k);
        if (ready != nullptr) {
            // The place is copied once, at build time, so the two buttons swap on the same spot.
            m_pGiftWaiting->setPosition(ready->getPosition());
        }
        m_pGiftWaiting->setOnClickListener(this, BUTTON_CLICK(COperateUILayer::menuRequestGift));
        addChild(m_pGiftWaiting);
        m_pGiftTime = eng::CharMapLabel::create("00:00", kTimeDigits, kTimeCellW, kTimeCellH, U'0');
        if (m_pGiftTime != nullptr) {
            m_pGiftTime->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            m_pGiftTime->setPosition(eng::Vec2(kTimeX, kTimeY));
            m_pGiftWaiting->addChild(m_pGiftTime, 1);
        }
    }
    m_pGiftWaiting->setVisible(true);
    if (ready != nullptr) {
        ready->setVisible(false);
    }
    if (m_pGiftTime != nullptr) {
        // 125 seconds gives "02:05". Minutes are not split into hours, so 3600 gives "60:00".
        m_pGiftTime->setString(gameart::Format("%02d:%02d", seconds / 60, seconds % 60));
    }
}
