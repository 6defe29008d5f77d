/*
 * Shows one short text at a time on the visible chat panel and takes itself off when its animation
 * ends. The instance from getSingletonPtr is retained, so it outlives each removal from the panel
 * and is filled afresh for the next text.
 */
#include "GameChat/MsgPopup.h"

#include "Common/AutoScreenSize.h"
#include "GameChat/ChatDefs.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/render/NineSlice.h"
#include "engine/text/Label.h"

MsgPopup* MsgPopup::pMsgPopup = nullptr;

MsgPopup* MsgPopup::getSingletonPtr() {
    if (pMsgPopup == nullptr) {
        pMsgPopup = create();
        if (pMsgPopup != nullptr) {
            // create returns an autoreleased object; without this extra reference it would be
            // freed once no panel held it, and pMsgPopup would dangle.
            pMsgPopup->retain();
        }
    }
    return pMsgPopup;
}

MsgPopup* MsgPopup::create() {
    return eng::makeAutoreleased<MsgPopup>();
}

void MsgPopup::CreatMsgPopup(const char* text) {
    eng::Node* host = eng::Director::shared().getNotificationNode();
    eng::Node* panel = host != nullptr ? host->getChildByTag(chatdefs::TAG_CHAT_BOX) : nullptr;
    if (panel == nullptr || !panel->isVisible()) {
        return;
    }
    // The toast found here is usually this same object. It must leave the panel before addChild
    // below, since a node can have only one parent, and the cleanup stops an animation still
    // running.
    if (eng::Node* old = panel->getChildByTag(chatdefs::TAG_POPUP)) {
        old->removeAllChildrenWithCleanup(true);
        old->removeFromParentAndCleanup(true);
    }
    // Tested after the removal, so a null text serves to clear the toast that is showing.
    if (text == nullptr) {
        return;
    }
    removeAllChildrenWithCleanup(true);
    panel->addChild(this, chatdefs::Z_POPUP, chatdefs::TAG_POPUP);
    setVisible(true);
    const float s = static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
    eng::NineSlice* box =
        eng::NineSlice::create("image/UI/notice9Sprite.png", {0, 0, 38, 38}, {10, 10, 10, 10});
    if (box == nullptr) {
        return;
    }
    box->setPreferredSize({280.f, 80.f});
    box->setScale(s);
    box->setPosition({270.f * s, eng::Director::shared().getWinSize().height / 2});
    // Lets the label inside fade together with the box, since the fade actions run on the box
    // alone.
    box->setCascadeOpacityEnabled(true);
    addChild(box);
    if (auto* label = eng::Label::create(text, chatdefs::kFont, 20.f, {260.f, 60.f},
                                         eng::TextHAlignment::Center, eng::TextVAlignment::Center)) {
        label->setPosition({140.f, 40.f});
        box->addChild(label);
    }
    // The spawn lasts as long as its longest part, the delay of 1.0 s, so the box rises and fades
    // in during the first 0.2 s and then rests for 0.8 s. With the fade-out of 0.2 s, hide runs
    // after about 1.2 s.
    box->runAction(
        eng::Sequence::create({eng::Spawn::create({eng::MoveBy::create(0.2f, {0.f, 50.f}),
                                                   eng::FadeIn::create(0.2f), eng::DelayTime::create(1.0f)}),
                               eng::FadeOut::create(0.2f), eng::CallFunc::create(this, &MsgPopup::hide)}));
}

void MsgPopup::hide(eng::Node*) {
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
}
