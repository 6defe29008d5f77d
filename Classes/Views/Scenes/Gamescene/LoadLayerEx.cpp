/*
 * Preloads the room's pictures and turns the number of finished requests into a moving progress
 * bar. init builds the widgets, queues one asynchronous request per entry of PictureList and
 * schedules onUpdateLoadingBar. overLoadingCallBack only raises a counter; the scheduled update
 * compares it with the total, moves the bar and its marker, and ends the layer once the two are
 * equal. The layer ends through that update or through onClickClose, and both set m_bFinished
 * first, so whichever runs first shuts out the other.
 */
#include "Views/Scenes/Gamescene/LoadLayerEx.h"

#include <cstdio>
#include <cstdlib>

#include "Common/AutoScreenSize.h"
#include "Views/Scenes/Gamescene/GameRoomScene.h"
#include "Widgets/SpriteButton.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/text/Label.h"
#include "engine/widgets/ProgressTimer.h"

namespace {

constexpr const char* kTag = "CLoadLayerEx";
constexpr const char* kCaption = "游戏资源加载中,不耗费流量";
constexpr int kClosePriority = -128;
// The bar's half width in its own units: the marker runs from -265 to +265.
constexpr float kBarHalfWidth = 265.f;

}  // namespace

namespace loadrules {

// The strings must match kTipCount in number: init picks an index below that count, and with fewer
// strings the last entries would be null pointers.
const char* const kTips[kTipCount] = {
    "捕鱼分数=死亡鱼的倍数X使用炮弹的分数X炮筒等级",
    "能量炮可以让你加快捕鱼速度,捕获的鱼得分翻倍",
    "BOSS鱼可通过不断劈鱼将自己倍率从40增长到300倍",
    "定海神针炸弹，可以随机定住全屏部分鱼",
    "双炮管开屏，300炮以上三炮三网，700炮以上四炮四网",
    "发出去的子弹会无限反弹,不用担心浪费",
    "不同鱼的倍率也不同,倍率高的鱼难度也大",
    "完成捕鱼任务会获得相应的奖券,可兑换话费哦",
    "鱼阵到来时尽情宣泄你的炮弹吧",
    "使用高分数炮弹可以获得更高的鱼币奖励",
};

// The list is built on the first call and the same vector is returned afterwards, so init can walk
// it for the requests and then take its size as the total without the two differing. It holds 174
// paths, 74 of them fish pictures and 27 gift pictures.
const std::vector<std::string>& PictureList() {
    static const std::vector<std::string> pictures = [] {
        std::vector<std::string> list;
        // One buffer serves all numbered names; the longest, such as
        // image/effects/effect_1/Effect100.png, has 36 characters and fits with its terminator.
        // emplace_back copies the text into a string, so the buffer can be overwritten on the next
        // pass.
        char name[64];
        for (int i = 1; i <= 7; ++i) {
            std::snprintf(name, sizeof(name), "image/Scene/bg%d.jpg", i);
            list.emplace_back(name);
        }
        list.emplace_back("image/Scene/water1.png");
        const char* fish[] = {
            "dish.png",     "fish1.png",    "fish1_d.png",  "fish2.png",    "fish2_d.png",  "fish3.png",
            "fish3_d.png",  "fish4.png",    "fish4_d.png",  "fish5.png",    "fish5_d.png",  "fish6.png",
            "fish6_d.png",  "fish7.png",    "fish8.png",    "fish8_d.png",  "fish9.png",    "fish9_d.png",
            "fish10.png",   "fish10_d.png", "fish11.png",   "fish11_d.png", "fish12.png",   "fish12_d.png",
            "fish13.png",   "fish13_d.png", "fish14.png",   "fish14_d.png", "fish15.png",   "fish15_d.png",
            "fish16.png",   "fish16_d.png", "fish17.png",   "fish17_d.png", "fish18.png",   "fish18_d.png",
            "fish19.png",   "fish20.png",   "fish21.png",   "fish22.png",   "fish23.png",   "fish24.png",
            "fish41.png",   "fish42.png",   "fish42_d.png", "fish43.png",   "fish43_d.png", "fish44.png",
            "fish44_d.png", "fish45.png",   "fish45_d.png", "fish46.png",   "fish47.png",   "fish48.png",
            "fish49.png",   "fish49_d.png", "fish50.png",   "fish51.png",   "fish52.png",   "fish53.png",
            "fish54.png",   "fish55.png",   "fish56.png",   "fish57.png",   "fish58.png",   "fish59.png",
            "fish59_d.png", "fish60.png",   "fish61.png",   "fish70.png",   "fish71.png",   "fish71_d.png",
            "fish72.png",   "halo.png",
        };
        for (const char* f : fish) {
            list.emplace_back(std::string("image/Fish/") + f);
        }
        // Both ends are included here and in the next loop: 100 to 121 gives 22 names, 200 to 220
        // gives 21.
        for (int i = 100; i <= 121; ++i) {
            std::snprintf(name, sizeof(name), "image/effects/effect_1/Effect%d.png", i);
            list.emplace_back(name);
        }
        for (int i = 200; i <= 220; ++i) {
            std::snprintf(name, sizeof(name), "image/effects/effect_2/Effect%d.png", i);
            list.emplace_back(name);
        }
        for (int i = 1; i <= 12; ++i) {
            std::snprintf(name, sizeof(name), "image/net/net%d.png", i);
            list.emplace_back(name);
        }
        list.emplace_back("image/prize/bingo.png");
        list.emplace_back("image/prize/bingo_num.png");
        const char* gifts[] = {
            "d.png",    "dierceng.png", "disanceng.png", "dyk.png",   "gunag.png", "jqyxg.png", "mz9.png",
            "mz16.png", "mz17.png",     "mz19.png",      "mz20.png",  "mz23.png",  "mz40.png",  "mz53.png",
            "mz54.png", "mz55.png",     "mz56.png",      "mz58.png",  "mz69.png",  "mz70.png",  "mz71.png",
            "nan.png",  "sd.png",       "wzsm0.png",     "wzsm1.png", "y.png",     "y2.png",
        };
        for (const char* g : gifts) {
            list.emplace_back(std::string("image/Sendgift/") + g);
        }
        const char* rest[] = {
            "image/Message/outtimeleave.png",
            "image/effects/ding.png",
            "image/effects/formationWaiting.png",
            "image/Scene/wave.png",
            "image/coin/coin_gold.png",
            "image/coin/coin_silver.png",
            "image/coin/coin1.png",
            "image/coin/coin2.png",
        };
        for (const char* r : rest) {
            list.emplace_back(r);
        }
        return list;
    }();
    return pictures;
}

// With 87 of 174 pictures done this gives 50. The count is multiplied as a float, so no integer
// division drops the fraction: 43 of 174 gives about 24.7 and not 24.
float Percent(int loaded, int total) {
    // A total of zero or less would divide by zero or turn the sign, so it counts as no progress.
    if (total < 1) {
        return 0.f;
    }
    const float percent = static_cast<float>(loaded) * 100.f / static_cast<float>(total);
    return percent > 100.f ? 100.f : percent;
}

// The factor 5.3 is the bar's full width of 530 units divided by 100 percent, so it has to change
// together with kBarHalfWidth. At scale 1, 0 percent gives -265, 25 percent gives -132.5, 50
// percent gives 0 and 100 percent gives 265.
float MarkerOffset(float percent, float scale) {
    return (5.3f * percent - kBarHalfWidth) * scale;
}

}  // namespace loadrules

CLoadLayerEx* CLoadLayerEx::create() {
    return eng::makeAutoreleased<CLoadLayerEx>();
}

// Fails only when the base layer fails. A widget whose picture or label can't be made is left out,
// and the loading goes on without it.
bool CLoadLayerEx::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    const CAutoScreenSize* screen = CAutoScreenSize::init();
    // The widgets and their distances from the screen edges use s; only the background picture is
    // scaled by t.
    const float s = static_cast<float>(screen->m_dUniformScale);
    const float t = static_cast<float>(screen->m_dOtherScale);
    const eng::Size win = eng::Director::shared().getWinSize();
    const float w = win.width;
    const float h = win.height;

    if (auto* dim = eng::LayerColor::create({0, 0, 0, 153}, w, h)) {
        addChild(dim, 0);
    }
    // The counters are cleared before any request is queued, so that a callback arriving early is
    // not wiped out again.
    m_nLoadedCount = 0;
    m_nTotalCount = 0;
    m_nTipIndex = std::rand() % loadrules::kTipCount;
    if (auto* background = eng::Sprite::create("image/Lobby/roombg.jpg")) {
        background->setPosition({w / 2, h / 2});
        background->setScale(t);
        addChild(background, 0);
    }
    if (auto* logo = eng::Sprite::create("image/Lobby/Logo.png")) {
        // The height is a share of the window: 364 in a window 640 high, 409.5 in one 720 high.
        logo->setPosition({w / 2, h * 364.f / 640.f});
        logo->setScale(s);
        addChild(logo, 0);
    }
    if (SpriteButton* close =
            SpriteButton::createButtonSprite("image/Room/btclose.png", 1.0, kClosePriority)) {
        close->setPosition({w - 50.f * s, h - 50.f * s});
        close->setScale(s);
        close->setOnClickListener(this, BUTTON_CLICK(CLoadLayerEx::onClickClose));
        addChild(close, 1);
    }
    if (auto* back = eng::Sprite::create("image/Room/di.png")) {
        back->setPosition({w / 2, 75.f * s});
        back->setScale(s);
        addChild(back, 0);
    }
    if (auto* fill = eng::Sprite::create("image/Room/li.png")) {
        if (auto* bar = eng::ProgressTimer::create(fill)) {
            bar->setType(eng::ProgressType::Bar);
            bar->setAnchorPoint({0.5f, 0.5f});
            // With the midpoint at x 0 and a change rate along x only, the bar is uncovered from
            // its left edge to the right. The marker's path from left to right relies on this.
            bar->setMidpoint({0.f, 0.f});
            bar->setBarChangeRate({1.f, 0.f});
            bar->setPercentage(0.f);
            bar->setPosition({w / 2, 75.f * s});
            bar->setScale(s);
            // The tag is how onUpdateLoadingBar finds the bar again, as no member keeps it. The z
            // values put the bar (1) over its backing (0) and the marker (2) over the bar.
            addChild(bar, 1, TAG_BAR);
        }
    }
    if (auto* marker = eng::Sprite::create("image/Room/jdtxy.png")) {
        // Starts at the offset for 0 percent, the bar's left end, so the marker stands correctly
        // before the first update.
        marker->setPosition({w / 2 + loadrules::MarkerOffset(0.f, s), 75.f * s});
        marker->setScale(s);
        addChild(marker, 2, TAG_MARKER);
    }
    if (auto* caption = eng::Label::create(kCaption, "simhei", 24.f)) {
        caption->setColor({255, 255, 255});
        caption->setAnchorPoint({0.5f, 0.5f});
        caption->setPosition({w / 2, 75.f * s});
        caption->setScale(s);
        addChild(caption, 1);
    }
    m_pTipLabel = eng::Label::create(loadrules::kTips[m_nTipIndex], "", 20.f);
    if (m_pTipLabel != nullptr) {
        m_pTipLabel->setAnchorPoint({0.5f, 0.5f});
        m_pTipLabel->setPosition({w / 2, 20.f * s});
        m_pTipLabel->setScale(s);
        addChild(m_pTipLabel, 1);
    }
    if (eng::Node* host = eng::Director::shared().getNotificationNode()) {
        host->setVisible(false);
    }
    eng::TextureCache& cache = eng::TextureCache::getInstance();
    for (const std::string& picture : loadrules::PictureList()) {
        // Each request reports back to this layer once it is done, and the total set below counts
        // on one callback per path.
        cache.addImageAsync(picture, this, &CLoadLayerEx::overLoadingCallBack);
    }
    // Until this is set the total is 0 and onUpdateLoadingBar returns at once, so an unfilled
    // total can't be taken for a finished load.
    m_nTotalCount = static_cast<int>(loadrules::PictureList().size());
    schedule(ENG_SCHEDULE(CLoadLayerEx::onUpdateLoadingBar), 0.f);
    return true;
}

void CLoadLayerEx::overLoadingCallBack(eng::Texture*) {
    // A picture that failed counts as well, or the loading would never end.
    if (!m_bFinished) {
        // Without the check, a late callback would raise the counter that was set back to zero at
        // the end.
        ++m_nLoadedCount;
    }
}

// Runs from the scheduler and compares totals instead of reacting to single pictures, so several
// callbacks between two updates simply make the bar jump further.
void CLoadLayerEx::onUpdateLoadingBar(float) {
    if (m_bFinished || m_nTotalCount < 1) {
        return;
    }
    const float percent = loadrules::Percent(m_nLoadedCount, m_nTotalCount);
    // The marker is moved only when the bar exists, because its position is worked out from the
    // bar's centre.
    if (auto* bar = dynamic_cast<eng::ProgressTimer*>(getChildByTag(TAG_BAR))) {
        bar->setPercentage(percent);
        if (eng::Node* marker = getChildByTag(TAG_MARKER)) {
            const float s = static_cast<float>(CAutoScreenSize::init()->m_dUniformScale);
            marker->setPositionX(bar->getPositionX() + loadrules::MarkerOffset(percent, s));
        }
    }
    // The bar is drawn before this test, so it is set to 100 percent in the same update that ends
    // the layer.
    if (m_nLoadedCount < m_nTotalCount) {
        return;
    }
    unschedule(ENG_SCHEDULE(CLoadLayerEx::onUpdateLoadingBar));
    // Set before the room is called, so that a close click or another update arriving during that
    // call finds the layer finished and returns.
    m_bFinished = true;
    m_nLoadedCount = 0;
    m_nTotalCount = 0;
    ENG_LOGI(kTag, "pictures loaded");
    // Removal can drop the last reference to the layer while its own method still runs. The extra
    // reference keeps it alive until release, after which no member may be touched.
    retain();
    // The room is reached through the parent, so this has to come before the removal. Under a
    // parent of another type the layer still goes away, but nothing is connected.
    if (auto* room = dynamic_cast<CGameRoomScene*>(getParent())) {
        room->ConnectGameServer();
    }
    removeFromParentAndCleanup(true);
    release();
}

void CLoadLayerEx::onClickClose() {
    auto* room = dynamic_cast<CGameRoomScene*>(getParent());
    // Without a room there is nothing to leave, so the click is ignored and the layer stays. The
    // same goes for a click after the loading has ended.
    if (room == nullptr || m_bFinished) {
        return;
    }
    m_bFinished = true;
    unschedule(ENG_SCHEDULE(CLoadLayerEx::onUpdateLoadingBar));
    retain();
    // The socket is closed before the room is told to go back to the lobby, and both calls come
    // before the layer detaches itself.
    room->DestroyGameSocket();
    room->onReturnLobbyScene(0, "");
    removeFromParentAndCleanup(true);
    release();
}
