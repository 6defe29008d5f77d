// The engine and the game without a window, for programs that drive the game
// manager by hand (benches, fuzz targets): a 1366 x 768 view (the server's
// game space), a fixed-step clock, settings in memory, the recording audio
// backend, optionally the resources and path files, and the room side of the
// game frame with four seated chairs.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Common/UserManager.h"
#include "Game/CMD_Fish.h"
#include "Game/GameDefs.h"
#include "Game/GameManager.h"
#include "Game/PathManager.h"
#include "Platform/GameSoundManager.h"
#include "Views/Scenes/Gamescene/GameFrame.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"
#include "engine/services/Files.h"
#include "engine/services/Settings.h"

namespace headless {

inline constexpr float kWidth = 1366.f;
inline constexpr float kHeight = 768.f;
inline constexpr uint16_t kOwnChair = 2;

struct EngineOptions {
    // Resource root with the path files; null keeps the engine's default and
    // loads no paths.
    const char* resourceRoot = nullptr;
    // Sound effects and music switched off in the settings, so that the
    // recording backend keeps no call of a long run.
    bool silent = true;
};

// Sets the engine up once per process. False when a resource root was given
// but holds no fish paths.
inline bool StartEngine(const EngineOptions& options) {
    eng::setLogToStderr(false);
    eng::setLogLevel(eng::LogLevel::Error);
    eng::View::shared().setFrameSize(eng::Size(kWidth, kHeight));
    eng::Director::shared().attachView(&eng::View::shared());
    eng::Director::shared().setClock(std::make_unique<eng::FixedStepClock>());
    eng::Settings::shared().useMemory();
    eng::Audio::shared().setBackend(nullptr);
    if (options.silent) {
        eng::Settings::shared().setBool(SOUND_EFFECT_KEY, false);
        eng::Settings::shared().setBool(SOUND_MUSIC_KEY, false);
    }
    if (options.resourceRoot == nullptr) {
        return true;
    }
    eng::Files::shared().setResourceRoot(options.resourceRoot);
    CPathManager::GetInstance()->InitialisePath("path/", kWidth, kHeight);
    return CPathManager::GetInstance()->PathCount(FISH_PATH_SMALL) > 0;
}

// The room side of the frame: four chairs with user ids from `firstUserId`,
// the own player at kOwnChair. Every send is checked against the channel's
// limits (a broken one aborts, so a fuzzer reports it); game messages to the
// server reach OnGameSend.
class Room : public CGameFrameHost {
public:
    explicit Room(uint32_t firstUserId = 100) {
        for (uint16_t c = 0; c < 4; ++c) {
            std::memset(&users[c], 0, sizeof(tagUserData));
            users[c].dwUserID = firstUserId + c;
            users[c].wChairID = c;
        }
    }
    bool SendProcessData(uint16_t channel, uint16_t sub, void* data, uint16_t size) override {
        if (data == nullptr || size < IPC_HEAD_SIZE || size > IPC_BUFFER_SIZE) {
            std::abort();
        }
        if (channel == IPC_MAIN_SOCKET && sub == IPC_SUB_SOCKET_SEND) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            uint16_t gameMain = 0;
            uint16_t gameSub = 0;
            std::memcpy(&gameMain, bytes, 2);
            std::memcpy(&gameSub, bytes + 2, 2);
            OnGameSend(gameMain, gameSub, bytes + IPC_HEAD_SIZE, static_cast<uint16_t>(size - IPC_HEAD_SIZE));
        }
        return true;
    }
    const tagUserData* GetMeUserItem() const override { return &users[kOwnChair]; }
    tagUserData* GetUserInfo(uint16_t chair) override { return chair < 4 ? &users[chair] : nullptr; }
    tagUserData* SearchUserItem(uint32_t) override { return nullptr; }
    uint8_t GetGameStatus() const override { return status; }
    void SetGameStatus(uint8_t s) override { status = s; }
    void SetGameFrame(CGameFrame*) override {}
    void StartGameViewSuccess() override {}
    void CloseGameClient(bool) override {}
    void ResetData() override {}
    bool SendUserReady(void*, uint16_t) override { return true; }
    bool SendSetTableScore(void*, uint16_t) override { return true; }
    bool SendLeaveGame() override { return true; }
    uint16_t GetMeTableID() const override { return 0; }

    tagUserData users[4];
    uint8_t status = 0;

protected:
    virtual void OnGameSend(uint16_t gameMain, uint16_t gameSub, const uint8_t* payload, uint16_t size) {}
};

// A configuration with every fish kind 60 x 40 at speed value 4, multiples
// by kind, bullets at speed 10 with nets of radius 60, multiples 1..1000.
inline CMD_S_GameConfig GameConfig() {
    CMD_S_GameConfig c;
    gamecmd::ZeroRecord(&c);
    c.min_mulriple = 1;
    c.max_mulriple = 1000;
    for (int k = 0; k < gamecmd::kFishKindCount; ++k) {
        c.fish_mulriple[k] = 2 + k;
        c.fish_speed[k] = 4;
        c.fish_width[k] = 60;
        c.fish_height[k] = 40;
        c.fish_size[k] = 1;
    }
    for (int b = 0; b < gamecmd::kBulletKindCount; ++b) {
        c.bullet_speed[b] = 10;
        c.net_radius[b] = 60;
    }
    return c;
}

// A scene on stage (one frame stepped), so that the actions of what is
// added to it run when the action manager steps.
inline eng::Scene* StageScene() {
    eng::Scene* scene = eng::Scene::create();
    eng::Director::shared().replaceScene(scene);
    eng::Director::shared().stepFrame();
    return scene;
}

// A manager over `room`, retained by the caller; in `scene` when one is given,
// with the four players entered when `seatPlayers` is set.
inline CGameManager* NewGame(Room& room, eng::Scene* scene = nullptr, bool seatPlayers = false) {
    CGameManager* game = CGameManager::gameManager(&room, false);
    if (game == nullptr) {
        return nullptr;
    }
    game->retain();
    if (scene != nullptr) {
        scene->addChild(game, GAME_LAYER_Z, GAME_LAYER_TAG);
    }
    if (seatPlayers) {
        for (uint16_t c = 0; c < 4; ++c) {
            game->OnEventUserEnter(&room.users[c], c, false);
        }
    }
    return game;
}

// Takes a manager from NewGame down and frees what it let go of.
inline void DropGame(CGameManager*& game) {
    if (game == nullptr) {
        return;
    }
    game->removeFromParent();
    game->cleanup();
    game->release();
    game = nullptr;
    eng::AutoreleasePool::shared().drain();
}

}  // namespace headless
