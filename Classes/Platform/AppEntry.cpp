#include "Platform/AppEntry.h"

#include <memory>

#include "Platform/ClientApp.h"
#include "Platform/KeyMap.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/View.h"
#include "engine/render/TextureCache.h"
#include "engine/services/NotificationCenter.h"
#include "platform/PlatformConstants.h"

namespace {

std::unique_ptr<CClientApp>& application() {
    static std::unique_ptr<CClientApp> app;
    return app;
}

}  // namespace

int ClientLoadEntry() {
    // The engine and the channel SDK reach the app's side through the
    // platform layer directly; nothing has to be handed over here.
    return platform::kLoadEntryVersion;
}

void ClientRendererInit(int width, int height) {
    eng::Director& director = eng::Director::shared();
    if (!director.hasView()) {
        eng::View::shared().setFrameSize(eng::Size(static_cast<float>(width), static_cast<float>(height)));
        if (!application()) {
            application() = std::make_unique<CClientApp>();
        }
        application()->run();
        return;
    }
    // The drawing context was made anew while the process lived. Pictures live
    // in memory and the drawing state is rebuilt each frame, so reloading the
    // textures is all that drawing needs before the notification.
    eng::TextureCache::getInstance().reloadAllTextures();
    eng::NotificationCenter::shared().postNotification(eng::kNotificationComeToForeground);
}

CClientApp* ClientApplication() {
    return application().get();
}

void ClientShutdown() {
    application().reset();
}

platform::HostEntries ClientHostEntries() {
    platform::HostEntries entries;
    entries.load = [] { return ClientLoadEntry(); };
    entries.rendererInit = [](int width, int height) { ClientRendererInit(width, height); };
    entries.key = [](int androidKeyCode) { return ClientKeyEntry(androidKeyCode); };
    return entries;
}
