// Arbitrary game and game-frame messages (mains 100, 101 and 102), with a few
// game steps after each. The first input byte picks the main command (low
// bits) and the road (high bit): straight into the game manager's handlers,
// or in at the room's hand-over point and through the room-to-game bridge's
// channels and its own frame handling. The formation tables are built as
// at start-up, so formation waves bring their fish. The game's dialogs stand
// open over its controls (the rank list from the start, the cannon-level
// panel once the player has a chair), so their messages fill them; a bit of
// the first byte steps the cannon level up or down and each input ticks the
// switch-room box by a second. The second byte picks the sub (from
// the subs the game and the bridge know, or taken raw from the next two
// bytes), the rest is the payload; bit 0x40 also works the match frame's
// toggle; on the room's road a second byte 0xFE hands the payload to the
// room's level-up instead (level and four awards). The prize wheel is
// registered, so treasure boxes open it. Every message the game sends back,
// on the channel or to the room, is checked against its limits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/FishManager.h"
#include "Game/GameCmd.h"
#include "Game/GameDialogs.h"
#include "Game/GameScene.h"
#include "Game/OperateUILayer.h"
#include "Game/PrizeWheel.h"
#include "Game/SceneTrace.h"
#include "Game/TipRoomDlg.h"
#include "Game/UpCannonLv.h"
#include "GlobalDef/CMD_RoomServer.h"
#include "HeadlessGame.h"
#include "Views/Scenes/Gamescene/GameClientBridge.h"
#include "Views/Scenes/Gamescene/RoomGameLink.h"

namespace {

// The room's side of the hand-over point: the player at chair 2 and three
// others at the table, one of them on a chair outside it.
class RoomHost : public CRoomGameHost {
public:
    RoomHost() {
        for (uint16_t c = 0; c < 4; ++c) {
            std::memset(&users[c], 0, sizeof(tagUserData));
            users[c].dwUserID = 20 + c;
            users[c].wChairID = c == 3 ? 7 : c;
            users[c].cbUserStatus = 2;
        }
    }
    bool SendGameData(uint16_t main, uint16_t sub, const void* data, uint16_t size) override {
        if ((size > 0 && data == nullptr) || size > ROOM_GAME_PAYLOAD_MAX) {
            abort();
        }
        return true;
    }
    void AttachGame(CRoomGameSink* s) override {
        sink = s;
        s->OnRoomTableUser(users[2]);
        for (uint16_t c : {0, 1, 3}) {
            s->OnRoomTableUser(users[c]);
        }
    }
    void DetachGame(CRoomGameSink* s) override {
        if (sink == s) {
            sink = nullptr;
        }
    }
    void CloseGameClient() override {}
    void LeaveRoom(int, const std::string&) override {}
    void onSwitchRoom(int, int) override {}
    const tagUserData* GetMeUserData() const override { return &users[2]; }
    const tagUserData* GetTableUserData(uint16_t chair) const override {
        return chair < 3 ? &users[chair] : nullptr;
    }
    uint16_t GetServerType() const override { return ROOM_TYPE_TABLE; }
    bool GetHideUserInfo() const override { return false; }

    tagUserData users[4];
    CRoomGameSink* sink = nullptr;
};

constexpr size_t kMaxFish = 800;
constexpr uint16_t kFrameSubs[] = {2, 3, 100, 101, 200, 300, 301, 404, 556, 557};

struct World {
    World() {
        headless::EngineOptions options;
        options.silent = false;
        headless::StartEngine(options);
        RegisterPrizeWheel();
        // The formation tables, as the splash builds them.
        BuildSceneKind1Trace(headless::kWidth, headless::kHeight);
        BuildSceneKind2Trace(headless::kWidth, headless::kHeight);
        BuildSceneKind3Trace(headless::kWidth, headless::kHeight);
        BuildSceneKind4Trace(headless::kWidth, headless::kHeight);
        BuildSceneKind5Trace(headless::kWidth, headless::kHeight);
        BuildSceneKind6Trace(headless::kWidth, headless::kHeight);
    }
    // The manager straight over the frame host, or one that the room's game
    // factory built over its bridge.
    CGameManager* Game(bool bridged) {
        // A fresh one now and then, and before formations pile up fish.
        if (game == nullptr || bridged != viaBridge || ++uses > 2000 ||
            game->GetFishManager()->Fishes().size() + game->GetGameScene()->WaitingFishCount() > kMaxFish) {
            Drop();
            if (bridged) {
                game = dynamic_cast<CGameManager*>(StartGameClient(host, false));
                if (game != nullptr) {
                    game->retain();
                }
            } else {
                game = headless::NewGame(room);
            }
            if (game == nullptr || (bridged && host.sink == nullptr)) {
                abort();
            }
            viaBridge = bridged;
            uses = 0;
            RegisterGameDialogs();
            game->GetOperateUILayer()->OpenDialog(GameDialog::RankList);
        }
        return game;
    }
    // The dialogs the input reached play along.
    void StepDialogs(uint8_t first) {
        COperateUILayer* ui = game->GetOperateUILayer();
        if (ui->getChildByTag(COperateUILayer::kCannonLevelTag) == nullptr) {
            ui->OpenDialog(GameDialog::CannonLevel);
        }
        if (auto* panel = dynamic_cast<CUpCannonLv*>(ui->getChildByTag(COperateUILayer::kCannonLevelTag))) {
            (first & 0x40) != 0 ? panel->onClickUp() : panel->onClickDown();
            panel->ccFireOver(nullptr);
        }
        if (auto* box = dynamic_cast<CTipRoomDlg*>(ui->getChildByTag(COperateUILayer::kTipRoomTag))) {
            box->onUpdateTime(CTipRoomDlg::kTickSeconds);
        }
    }
    void Drop() { headless::DropGame(game); }
    headless::Room room{10};
    RoomHost host;
    CGameManager* game = nullptr;
    bool viaBridge = false;
    int uses = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 2) {
        return 0;
    }
    const bool bridged = (data[0] & 0x80) != 0;
    CGameManager* game = world.Game(bridged);
    if (bridged && data[1] == 0xFE) {
        uint32_t level[5] = {};
        std::memcpy(level, data + 2, std::min(sizeof level, size - 2));
        if (world.host.sink != nullptr) {
            const uint32_t awards[4] = {level[1], level[2], level[3], level[4]};
            world.host.sink->OnRoomLevelUp(level[0], awards);
        }
        eng::AutoreleasePool::shared().drain();
        return 0;
    }
    const uint8_t pick = (data[0] & 0x7F) % 3;
    const uint16_t main = static_cast<uint16_t>(100 + pick);
    uint16_t sub = 0;
    size_t at = 2;
    if (data[1] == 0xFF && size >= 4) {
        std::memcpy(&sub, data + 2, 2);
        at = 4;
    } else if (main == MDM_GF_GAME) {
        sub = static_cast<uint16_t>(gamecmd::GAME_S_FIRST +
                                    data[1] % (gamecmd::GAME_S_LAST - gamecmd::GAME_S_FIRST + 1));
    } else {
        sub = kFrameSubs[data[1] % (sizeof(kFrameSubs) / sizeof(kFrameSubs[0]))];
    }
    const size_t length = size - at;
    if (length > IPC_MAX_PAYLOAD) {
        return 0;
    }
    // The payload in its own buffer, so reads past it are caught.
    std::vector<uint8_t> payload(data + at, data + size);
    const void* bytes = payload.empty() ? nullptr : payload.data();
    const uint16_t n = static_cast<uint16_t>(length);
    if (bridged) {
        if (world.host.sink != nullptr) {
            world.host.sink->OnRoomGameMessage(main, sub, bytes, n);
        }
    } else if (main == MDM_GF_GAME) {
        game->OnGameMessage(sub, bytes, n);
    } else if (main == MDM_GF_FRAME) {
        if (!game->OnFrameMessage(sub, bytes, n) && sub == gamecmd::FRAME_GAME_SCENE) {
            game->OnGameSceneMessage(world.room.status, false, bytes, n);
        }
    }
    world.StepDialogs(data[0]);
    for (int i = 0; i < 3; ++i) {
        game->OnGameUpdate(kGameStepSeconds);
    }
    // The controls' frame steps: the banner's scroll and the match frame's
    // slide; every other input also opens or closes the match frame.
    if (COperateUILayer* controls = game->GetOperateUILayer()) {
        if ((data[0] & 0x40) != 0) {
            controls->onClickpaiwei();
        }
        for (int i = 0; i < 3; ++i) {
            controls->RollText(1.f / 60.f);
            controls->updatepositionx(1.f / 60.f);
        }
    }
    // What the step let go of goes at the end of the frame, as in the game.
    eng::AutoreleasePool::shared().drain();
    return 0;
}
