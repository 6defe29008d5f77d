#include "Views/Scenes/Lobbyscene/LobbyScene.h"

#include <cstring>

#include "Common/Convert.h"
#include "Common/GlobalUnits.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/text/Label.h"

namespace {
constexpr const char* kTag = "lobby";
constexpr float kNickNameFontSize = 32.f;
}  // namespace

eng::Scene* CLobbyScene::scene(const tagQuitRoomInfo& info) {
    eng::Scene* scene = eng::Scene::create();
    if (scene == nullptr) {
        return nullptr;
    }
    CLobbyScene* layer = CLobbyScene::create();
    if (layer != nullptr) {
        std::memcpy(&layer->m_QuitRoomInfo, &info, sizeof(info));
        layer->m_QuitRoomInfo.szMessage[sizeof(info.szMessage) - 1] = '\0';
        scene->addChild(layer);
    }
    return scene;
}

CLobbyScene* CLobbyScene::create() {
    return eng::makeAutoreleased<CLobbyScene>();
}

bool CLobbyScene::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    const eng::Size size = eng::Director::shared().getWinSize();
    addChild(eng::LayerColor::create({16, 48, 96, 255}, size.width, size.height), -1);
    char nickName[sizeof(g_GlobalUnits.m_szNickName) + 1] = {};
    std::memcpy(nickName, g_GlobalUnits.m_szNickName, sizeof(g_GlobalUnits.m_szNickName));
    const std::string text = a2u(nickName);
    auto* label = eng::Label::create(text, "simhei", kNickNameFontSize);
    if (label != nullptr) {
        label->setPosition({size.width / 2, size.height / 2});
        addChild(label, 1, kNickNameTag);
    }
    return true;
}

void CLobbyScene::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    char nickName[sizeof(g_GlobalUnits.m_szNickName) + 1] = {};
    std::memcpy(nickName, g_GlobalUnits.m_szNickName, sizeof(g_GlobalUnits.m_szNickName));
    ENG_LOGI(kTag, "placeholder lobby entered: user %d, nickname %s, entry kind %d", g_GlobalUnits.m_dwUserID,
             a2u(nickName).c_str(), m_QuitRoomInfo.nMsgType);
}
