// The in-game system-message banner (a text scrolled once through a clipped
// strip in the upper half of the screen) and the in-game first-recharge
// request.
#include <cstdio>
#include <cstring>
#include <list>
#include <numeric>

#include "Common/AutoScreenSize.h"
#include "Common/GlobalUnits.h"
#include "Game/OperateUILayer.h"
#include "Platform/PluginChannel.h"
#include "Views/Dialogs/ChoiceRecharge.h"
#include "Views/Dialogs/ShopLayer.h"
#include "Views/Scenes/Lobbyscene/LobbyWeb.h"
#include "Widgets/Analysis.h"
#include "Widgets/NoticeLayer.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "engine/text/Label.h"
#include "engine/widgets/ClippingNode.h"
#include "engine/widgets/DrawNode.h"

namespace {

constexpr const char* kTag = "Marquee";
constexpr const char* kBannerPicture = "image/Message/gamesysmsg.png";
constexpr int kOfferZ = 10;
constexpr int kShopPayType = 6;

}  // namespace

// Builds the hidden banner with a clipped strip that holds two nodes: an invisible label, used
// only to measure a text, and m_pMarqueeText, which carries the visible text and is what RollText
// moves. If the picture fails to load, m_pMarqueeBanner stays null, ShowSystemMessage does nothing
// and a later call tries again.
void COperateUILayer::buildMarquee() {
    if (m_pMarqueeBanner != nullptr) {
        return;
    }
    const eng::Size win = eng::Director::shared().getWinSize();
    m_pMarqueeBanner = eng::Sprite::create(kBannerPicture);
    if (m_pMarqueeBanner == nullptr) {
        ENG_LOGW(kTag, "no picture %s", kBannerPicture);
        return;
    }
    m_pMarqueeBanner->setPosition(win.width / 2, win.height * 3.f / 4.f);
    m_pMarqueeBanner->setScale(static_cast<float>(CAutoScreenSize::init()->m_dUniformScale));
    m_pMarqueeBanner->setVisible(false);
    addChild(m_pMarqueeBanner, 0, kMarqueeTag);
    const eng::Size banner = m_pMarqueeBanner->getContentSize();
    // The strip is narrower than the picture by kClipInset: a picture 600 wide gives a strip of
    // 554 by 46.
    const eng::Size clipSize(banner.width - marquee::kClipInset, marquee::kClipHeight);
    eng::DrawNode* stencil = eng::DrawNode::create();
    stencil->drawRect(eng::Rect(0.f, 0.f, clipSize.width, clipSize.height), eng::Color4B(255, 255, 255, 255));
    stencil->setContentSize(clipSize);
    eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
    clip->setContentSize(clipSize);
    clip->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    clip->setPosition(banner.width / 2 + 20.f, 25.f);
    clip->setInverted(false);
    m_pMarqueeBanner->addChild(clip);
    m_pMarqueeLabel = eng::Label::create("", marquee::kFont, static_cast<float>(marquee::kFontSize));
    if (m_pMarqueeLabel != nullptr) {
        m_pMarqueeLabel->setColor(eng::Color3B(255, 255, 0));
        m_pMarqueeLabel->setAnchorPoint(eng::Vec2(0.f, 0.5f));
        m_pMarqueeLabel->setPosition(marquee::kLabelX, marquee::kTextY);
        m_pMarqueeLabel->setVisible(false);
        clip->addChild(m_pMarqueeLabel);
    }
    m_pMarqueeText = eng::Node::create();
    m_pMarqueeText->setAnchorPoint(eng::Vec2(0.f, 0.5f));
    m_pMarqueeText->setPosition(marquee::kLabelX, marquee::kTextY);
    clip->addChild(m_pMarqueeText);
}

// Replaces whatever is scrolling: the old content goes, the new text is measured through the label
// and laid out in m_pMarqueeText, and the scroll starts again from kStartX. A null text is taken
// as an empty one.
void COperateUILayer::ShowSystemMessage(const char* text) {
    if (m_pMarqueeBanner == nullptr || m_pMarqueeLabel == nullptr || m_pMarqueeText == nullptr) {
        return;
    }
    const std::string shown = marquee::BannerText(text);
    m_pMarqueeLabel->setString("");
    m_pMarqueeText->removeAllChildren();
    m_pMarqueeText->setPositionX(marquee::kStartX);
    m_pMarqueeLabel->setString(shown);
    if (!m_pMarqueeBanner->isVisible()) {
        m_pMarqueeBanner->setVisible(true);
    }
    m_pMarqueeText->setPositionX(marquee::kStartX);
    m_pMarqueeText->setContentSize(m_pMarqueeLabel->getContentSize());
    // The label's width becomes the scroll width, from which Step knows when the right end has
    // left.
    const float width = m_pMarqueeText->getContentSize().width;
    std::string measured = shown;
    std::list<int> widths;
    // Two passes over copies, so that shown stays whole: the first yields the widths whose sum is
    // the text's own units, the second counts again for the line width chosen from them. With a
    // node 330 wide, 330 / 11 gives 30 units; if the widths add up to 34, the line is laid out for
    // 34.
    strNumCount(measured, widths, 0);
    const int units = marquee::BannerLineUnits(width, std::accumulate(widths.begin(), widths.end(), 0));
    std::string laid = shown;
    widths.clear();
    strNumCount(laid, widths, units);
    AdvancedStringInfo info{};
    info.nWidth = static_cast<int16_t>(units);
    // One byte less than the field, so the zero from info{} remains as the terminator.
    std::strncpy(info.szFontName, marquee::kFont, sizeof(info.szFontName) - 1);
    info.nFontSize = static_cast<int16_t>(marquee::kFontSize);
    info.position = eng::Vec2(0.f, 23.f);
    CAnalysis::TextAnalysis(m_pMarqueeText, laid.c_str(), widths, info);
    marquee::Start(&m_Scroll, width);
    schedule(ENG_SCHEDULE(COperateUILayer::RollText));
}

// Moves the text by one step per call, ignoring the frame time, until Step reports the end; then
// it hides the banner, unschedules itself and empties the nodes for the next message.
void COperateUILayer::RollText(float) {
    if (m_pMarqueeBanner == nullptr || !m_pMarqueeBanner->isVisible() || m_pMarqueeText == nullptr) {
        return;
    }
    if (marquee::Step(&m_Scroll)) {
        m_pMarqueeText->setPositionX(m_Scroll.x);
        return;
    }
    m_pMarqueeBanner->setVisible(false);
    unschedule(ENG_SCHEDULE(COperateUILayer::RollText));
    if (m_pMarqueeLabel != nullptr) {
        m_pMarqueeLabel->setString("");
    }
    m_pMarqueeText->removeAllChildren();
    m_pMarqueeText->setPositionX(marquee::kStartX);
}

// ---- First recharge ---------------------------------------------------------

void COperateUILayer::onRequestFirstRecharge() {
    // Nothing is sent while an offer is visible or without a user id of at least 1.
    const eng::Node* open = getChildByTag(marquee::kFirstRechargeGuardTag);
    if ((open != nullptr && open->isVisible()) || g_GlobalUnits.m_dwUserID < 1) {
        return;
    }
    // Seven characters of prefix, up to 11 for a 32-bit number and the terminator make 19, which
    // fits in 32.
    char body[32];
    std::snprintf(body, sizeof(body), "UserID=%d", g_GlobalUnits.m_dwUserID);
    // The request keeps the layer until its reply has been handled.
    lobbyweb::Send(this, lobbyweb::PayServiceUrl() + marquee::kFirstPayPath, marquee::kFirstPayTag, body,
                   &COperateUILayer::onHttpRequestFirstCompleted);
}

void COperateUILayer::onHttpRequestFirstCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    const bool ok = lobbyweb::LogReply(response);
    // The body is read only when LogReply accepted the response; a failure passes on an empty
    // string.
    onFirstRechargeReply(ok, ok ? std::string(response->bodyView()) : std::string());
}

void COperateUILayer::onFirstRechargeReply(bool succeeded, const std::string& body) {
    // Stands before the checks, so a toast still showing goes away on a failed reply too.
    removeChildByTag(kToastTag, true);
    if (!succeeded || body.empty()) {
        return;
    }
    const marquee::FirstPayReply reply = marquee::ReadFirstPayReply(body);
    if (reply.answer == marquee::FirstPayAnswer::Toast) {
        showToast(reply.text.c_str());
        return;
    }
    if (reply.answer != marquee::FirstPayAnswer::Open) {
        return;
    }
    const eng::Node* open = getChildByTag(marquee::kFirstRechargeGuardTag);
    // Looked at again because the request's check ran before the reply: two requests sent close
    // together can both pass it.
    if (open != nullptr && open->isVisible()) {
        return;
    }
    eng::Node* offer = nullptr;
    if (PluginChannel::getInstance()->getCustomParam() == marquee::kChoiceChannel) {
        offer = ChoiceRecharge::create();
    } else {
        offer = CShopLayer::create(kShopPayType);
    }
    if (offer != nullptr) {
        // Under the tag the request's guard looks for, so that a second
        // reply opens no second offer.
        addChild(offer, kOfferZ, marquee::kFirstRechargeGuardTag);
    }
}
