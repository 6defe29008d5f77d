// The application object that the engine drives (launch, background and
// foreground), and the node that pumps the voice and messaging kit on every
// frame.
#pragma once

#include "engine/core/Application.h"
#include "engine/core/Node.h"

// Stored setting of the kit's application id (a 7-digit number given by the
// deployment); the default stands until one is stored.
inline constexpr const char* VOICE_KIT_APP_ID_KEY = "VoiceKitAppID";
inline constexpr int VOICE_KIT_DEFAULT_APP_ID = 1000001;

// Pumps the kit so that its queued results arrive on the main thread.
class DispatchMsgNode : public eng::Node {
public:
    static DispatchMsgNode* create();
    bool init() override;

    // The per-frame pump.
    void update(float dt) override;

    bool isScheduled() const { return m_bScheduled; }
    void setScheduled(bool scheduled) { m_bScheduled = scheduled; }

    DispatchMsgNode() = default;

protected:
    ~DispatchMsgNode() override = default;

private:
    bool m_bScheduled = false;
};

class CClientApp : public eng::Application {
public:
    CClientApp() = default;
    ~CClientApp() override;

    DispatchMsgNode* getDispatchMsgNode() const { return m_pDispatchMsgNode; }

protected:
    bool onLaunch() override;
    void onBackground() override;
    void onForeground() override;

    // Loads the channel SDK's plug-ins: the first step of the launch.
    virtual void LoadChannelPlugins();
    // Configures and starts the voice and messaging kit (once per process).
    virtual void ConfigureVoiceKit();

private:
    DispatchMsgNode* m_pDispatchMsgNode = nullptr;  // one reference held
};
