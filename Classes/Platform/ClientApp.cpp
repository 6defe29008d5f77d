/*
 * Carries the application from launch to teardown. Launch registers plug-ins, dialogs and chat
 * services, starts the voice kit and its per-frame pump, then runs the splash scene; the
 * background and foreground hooks halt and restart drawing and music. The pump node's scheduled
 * flag is shared by launch and destructor, so the scheduler entry is added once and removed before
 * the node is released.
 */
#include "Platform/ClientApp.h"

#include "Common/GlobalUnits.h"
#include "Common/StaticData.h"
#include "Game/SceneTrace.h"
#include "GameChat/GameChat.h"
#include "Platform/GameSoundManager.h"
#include "Platform/PluginChannel.h"
#include "Platform/VoiceKitBridge.h"
#include "Views/Dialogs/LobbyDialogs.h"
#include "Views/Scenes/Logonscene/SplashLayer.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/View.h"
#include "engine/services/Files.h"
#include "engine/services/Settings.h"

// ---- DispatchMsgNode ------------------------------------------------------------

DispatchMsgNode* DispatchMsgNode::create() {
    return eng::makeAutoreleased<DispatchMsgNode>();
}

bool DispatchMsgNode::init() {
    m_bScheduled = false;
    return eng::Node::init();
}

void DispatchMsgNode::update(float dt) {
    VoiceKitPump();
}

// ---- CClientApp -----------------------------------------------------------------

CClientApp::~CClientApp() {
    // A splash worker may still be filling the tables.
    SplashLayer::WaitForLoading();
    ReleaseSceneTrace();
    // Purging has to follow the wait above, or a worker could still write into tables being
    // cleared.
    StaticData::purge();
    if (m_pDispatchMsgNode != nullptr) {
        // Unscheduling comes before the release, so no later frame calls update through a node
        // given up here.
        if (m_pDispatchMsgNode->isScheduled()) {
            eng::Director::shared().getScheduler()->unschedule(ENG_SCHEDULE(DispatchMsgNode::update),
                                                               m_pDispatchMsgNode);
            m_pDispatchMsgNode->setScheduled(false);
        }
        m_pDispatchMsgNode->release();
        m_pDispatchMsgNode = nullptr;
    }
}

void CClientApp::LoadChannelPlugins() {
    PluginChannel::getInstance()->loadPlugins();
}

void CClientApp::ConfigureVoiceKit() {
    const int appId = eng::Settings::shared().getInt(VOICE_KIT_APP_ID_KEY, VOICE_KIT_DEFAULT_APP_ID);
    VoiceKitConfigure(appId, eng::Files::shared().writablePath());
    VoiceKitStart();
}

bool CClientApp::onLaunch() {
    LoadChannelPlugins();
    RegisterLobbyDialogs();
    RegisterChatServices();

    eng::Director& director = eng::Director::shared();
    director.attachView(&eng::View::shared());
    director.setAnimationInterval(1.0 / 60.0);

    // Once the node exists, a repeated launch neither configures the kit again nor schedules a
    // second pump.
    if (m_pDispatchMsgNode == nullptr) {
        ConfigureVoiceKit();
        m_pDispatchMsgNode = DispatchMsgNode::create();
        if (m_pDispatchMsgNode != nullptr) {
            // create() returns an autoreleased node; this reference keeps it alive until the
            // destructor releases it.
            m_pDispatchMsgNode->retain();
            if (!m_pDispatchMsgNode->isScheduled()) {
                m_pDispatchMsgNode->setScheduled(true);
                director.getScheduler()->schedule(ENG_SCHEDULE(DispatchMsgNode::update), m_pDispatchMsgNode,
                                                  0.0f, false);
            }
        }
    }

    // Without a splash scene the launch still reports success, with no scene started here.
    eng::Scene* splash = SplashLayer::scene();
    if (splash != nullptr) {
        director.runWithScene(splash);
    }
    return true;
}

void CClientApp::onBackground() {
    eng::Director::shared().stopAnimation();
    eng::Audio::shared().pauseBackgroundMusic();
}

void CClientApp::onForeground() {
    eng::Director::shared().startAnimation();
    // Music resumes only if the setting allows it; a setting never stored counts as on.
    if (eng::Settings::shared().getBool(SOUND_MUSIC_KEY, true)) {
        eng::Audio::shared().resumeBackgroundMusic();
    }
    g_GlobalUnits.m_bEnterForeground = 1;
}
