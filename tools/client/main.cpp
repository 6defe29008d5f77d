// hall_client: the hall's client on the desktop. It runs against whatever
// config_data.plist names.
//
//   hall_client [--headless] [--size WxH] [--frames N] [--screenshot FILE]
//               [--resources DIR] [--writable DIR]
//               [--script FILE] [--screenshot-dir DIR]
//
// --script plays a file of player steps (see Platform/ScriptPlayer.h) and
// ends the run with 0 when every step passed, 1 otherwise. Its "call" steps
// stand in for the lobby dialogs that are not there yet:
//   lobby-refresh-score     the score refresh a closing shop asks for
//   lobby-take-daily-gift   the daily gift dialog's take button
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AccountActions.h"
#include "ChatActions.h"
#include "Common/GlobalUnits.h"
#include "DialogActions.h"
#include "GameActions.h"
#include "GameDialogActions.h"
#include "MoneyActions.h"
#include "Platform/AppEntry.h"
#include "Platform/ScriptHandlers.h"
#include "Platform/ScriptPlayer.h"
#include "SeatActions.h"
#include "Views/Scenes/Gamescene/GameRoomScene.h"
#include "Views/Scenes/Gamescene/MatchAwardLayer.h"
#include "Views/Scenes/Gamescene/MatchRewardList.h"
#include "Views/Scenes/Gamescene/TableLayer.h"
#include "Views/Scenes/Lobbyscene/LobbyScene.h"
#include "Widgets/ModalDialogLayer.h"
#include "Widgets/NoticeLayer.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Animation.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/services/Files.h"
#include "engine/services/NotificationCenter.h"
#include "platform/LocalVoiceKit.h"
#include "platform/desktop/Desktop.h"

namespace {

struct ClientOptions {
    std::string resources;
    std::string writable;
    std::string script;
    std::string screenshotDir;
};

// The running lobby, or null.
CLobbyScene* RunningLobby() {
    return dynamic_cast<CLobbyScene*>(ScriptPlayer::FindNode("CLobbyScene"));
}

// A number of the process's status, as the kernel counts it ("VmRSS:",
// "Threads:"; 0 when unknown).
long ProcessStatus(const char* key) {
    std::ifstream status("/proc/self/status");
    const size_t keyLength = std::strlen(key);
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0) {
            return std::strtol(line.c_str() + keyLength, nullptr, 10);
        }
    }
    return 0;
}

// One line of what the process holds: resident memory, the heap's bytes in
// use and the engine's live objects and stores, so that a long run tells a
// growing store from a growing heap or from memory outside the heap.
void ReportMemory() {
    std::printf("script: memory rss_kb=%ld threads=%ld", ProcessStatus("VmRSS:"), ProcessStatus("Threads:"));
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 heap = mallinfo2();
    std::printf(" heap_used_kb=%zu heap_free_kb=%zu heap_mapped_kb=%zu", heap.uordblks / 1024,
                heap.fordblks / 1024, heap.hblkhd / 1024);
#endif
    eng::Director& director = eng::Director::shared();
    std::printf(
        " refs=%zu textures=%zu frames=%zu animations=%zu scheduled=%zu acting=%zu observers=%zu "
        "touch_delegates=%zu\n",
        eng::Ref::liveCount(), eng::TextureCache::getInstance().textureCount(),
        eng::SpriteFrameCache::getInstance().frameCount(),
        eng::AnimationCache::getInstance().animationCount(), director.getScheduler()->targetCount(),
        director.getActionManager()->targetCount(), eng::NotificationCenter::shared().observerCount(),
        director.getTouchDispatcher()->delegateCount());
    std::fflush(stdout);
}

void RegisterLobbyActions() {
    // Prints the resident memory, so that a long run compares it at the
    // same point of its loop every time.
    ScriptPlayer::RegisterAction("report-memory", [] {
        ReportMemory();
        return true;
    });
    // After a fault: the client must have come back to the lobby or to
    // logon by itself; from the lobby it goes on to logon through the
    // return box, as a player would.
    ScriptPlayer::RegisterAction("back-to-logon", [] {
        if (ScriptPlayer::FindNode("LogonScene") != nullptr) {
            std::printf("script: back at logon\n");
            std::fflush(stdout);
            return true;
        }
        CLobbyScene* lobby = RunningLobby();
        if (lobby == nullptr) {
            std::printf("script: neither at logon nor in the lobby\n");
            std::fflush(stdout);
            return false;
        }
        lobby->onClickbtReturn();
        auto* box = dynamic_cast<ModalDialogLayer*>(lobby->getChildByTag(CLobbyScene::TAG_RETURN_BOX));
        if (box == nullptr) {
            return false;
        }
        std::printf("script: back from the lobby to logon\n");
        std::fflush(stdout);
        box->listenCallBackOK();
        return true;
    });
    ScriptPlayer::RegisterAction("lobby-refresh-score", [] {
        CLobbyScene* lobby = RunningLobby();
        if (lobby == nullptr) {
            return false;
        }
        g_GlobalUnits.m_bShopRefreshScore = 1;
        lobby->onRequestRefrushScore();
        return true;
    });
    ScriptPlayer::RegisterAction("lobby-take-daily-gift", [] {
        CLobbyScene* lobby = RunningLobby();
        if (lobby == nullptr) {
            return false;
        }
        lobby->onRequestGetPayGift();
        return true;
    });
}

CGameRoomScene* RunningRoom() {
    return dynamic_cast<CGameRoomScene*>(ScriptPlayer::FindNode("CGameRoomScene"));
}

// A tap on the first free chair of the tables in sight (the last one with
// fromEnd: several players that tapped the same chair at once, and were
// refused all but one, do not meet again). A tap the room would not take
// (its controls hidden, no link) is said, so that a run's record shows why
// no game came.
bool SitAtAFreeChair(bool fromEnd = false) {
    CGameRoomScene* room = RunningRoom();
    CTableLayer* tables = room != nullptr ? room->GetTableLayer() : nullptr;
    if (tables == nullptr) {
        return false;
    }
    if (!room->IsControlsVisible() || room->GetGameSocket() == nullptr) {
        std::printf("script: the room takes no tap now (controls %s, link %s)\n",
                    room->IsControlsVisible() ? "shown" : "hidden",
                    room->GetGameSocket() != nullptr ? "up" : "down");
        std::fflush(stdout);
    }
    const unsigned places = unsigned(tables->GetTableCount()) * ROOM_CHAIR_COUNT;
    for (unsigned i = 0; i < places; ++i) {
        const unsigned place = fromEnd ? places - 1 - i : i;
        const auto table = static_cast<uint16_t>(place / ROOM_CHAIR_COUNT);
        const auto chair = static_cast<uint16_t>(place % ROOM_CHAIR_COUNT);
        if (tables->GetUserInfo(table, chair) == nullptr) {
            tables->onClickChair(table, chair);
            return true;
        }
    }
    return false;
}

void RegisterRoomActions() {
    // The first room of the lobby's list, as a tap on it enters it.
    ScriptPlayer::RegisterAction("lobby-enter-room", [] {
        CLobbyScene* lobby = RunningLobby();
        if (lobby == nullptr) {
            return false;
        }
        lobby->OnEnterRoom(0);
        return true;
    });
    // A tap on the first free chair of the tables in sight.
    ScriptPlayer::RegisterAction("room-sit-free-chair", [] { return SitAtAFreeChair(); });
    // Sits again when the first tap brought no game and no sit is on its
    // way (nothing while a game shows or a waiting box is up).
    ScriptPlayer::RegisterAction("room-sit-again", [] {
        CGameRoomScene* room = RunningRoom();
        if (room == nullptr) {
            return false;
        }
        auto* notice = dynamic_cast<CNoticeLayer*>(room->getChildByTag(CGameRoomScene::TAG_NOTICE));
        if (ScriptPlayer::FindNode("CGameScene") != nullptr || room->IsGameViewVisible() ||
            (notice != nullptr && notice->isBlockingTouches())) {
            return true;
        }
        std::printf("script: no game after the first tap, sitting again\n");
        std::fflush(stdout);
        // Whether the game comes is for the next step to see.
        SitAtAFreeChair(true);
        return true;
    });
    // The second room of the lobby's list (the match room).
    ScriptPlayer::RegisterAction("lobby-enter-match-room", [] {
        CLobbyScene* lobby = RunningLobby();
        if (lobby == nullptr) {
            return false;
        }
        lobby->OnEnterRoom(1);
        return true;
    });
    // The match panel's sign-up button (sign up, or enter once the match began).
    ScriptPlayer::RegisterAction("match-sign-up", [] {
        CGameRoomScene* room = RunningRoom();
        if (room == nullptr || !room->HasMatchPanel()) {
            return false;
        }
        room->onClickbaoming();
        return true;
    });
    // Waits for the button to say enter, then presses it.
    ScriptPlayer::RegisterAction("match-enter", [] {
        CGameRoomScene* room = RunningRoom();
        if (room == nullptr || room->GetSignUpAction() != 2) {
            return false;
        }
        room->onClickbaoming();
        return true;
    });
    ScriptPlayer::RegisterAction("match-rewards", [] {
        CGameRoomScene* room = RunningRoom();
        if (room == nullptr || !room->HasMatchPanel()) {
            return false;
        }
        room->onClickMatchAwardInfo();
        return room->getChildByTag(CGameRoomScene::TAG_REWARD_TABLE) != nullptr;
    });
    ScriptPlayer::RegisterAction("match-rewards-close", [] {
        CGameRoomScene* room = RunningRoom();
        auto* list =
            room != nullptr
                ? dynamic_cast<MatchRewardList*>(room->getChildByTag(CGameRoomScene::TAG_REWARD_TABLE))
                : nullptr;
        if (list == nullptr) {
            return false;
        }
        list->onClickClose();
        return true;
    });
    // The award box's save button; passes when its picture was written.
    ScriptPlayer::RegisterAction("match-award-save", [] {
        auto* box = dynamic_cast<CMatchAwardLayer*>(ScriptPlayer::FindNode("CMatchAwardLayer"));
        if (box == nullptr) {
            return false;
        }
        box->onClickSave();
        return !box->getSavedFile().empty() &&
               eng::Files::shared().exists(eng::Files::shared().writablePath() + box->getSavedFile());
    });
    ScriptPlayer::RegisterAction("match-award-leave", [] {
        auto* box = dynamic_cast<CMatchAwardLayer*>(ScriptPlayer::FindNode("CMatchAwardLayer"));
        if (box == nullptr) {
            return false;
        }
        box->onClickQuitbs();
        return true;
    });
    // The game's quit: stand up.
    // After a step failed in the room (or its game): stands up and leaves
    // for the lobby, as the room's return button does; elsewhere nothing.
    ScriptPlayer::RegisterAction("leave-room", [] {
        CGameRoomScene* room = RunningRoom();
        if (room != nullptr) {
            std::printf("script: leaving the room for the lobby\n");
            std::fflush(stdout);
            room->CloseGameClient();
            room->onReturnLobbyScene(MSG_TYPE_NONE, "");
        }
        return true;
    });
    ScriptPlayer::RegisterAction("room-stand-up", [] {
        CGameRoomScene* room = RunningRoom();
        if (room == nullptr) {
            return false;
        }
        room->CloseGameClient();
        return true;
    });
}

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--headless] [--size WxH] [--frames N] [--screenshot FILE] [--resources DIR]\n"
                 "          [--writable DIR] [--script FILE] [--screenshot-dir DIR]\n",
                 program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    ClientOptions client;
    std::vector<char*> desktopArgs{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--resources" && hasValue) {
            client.resources = argv[++i];
        } else if (arg == "--writable" && hasValue) {
            client.writable = argv[++i];
        } else if (arg == "--script" && hasValue) {
            client.script = argv[++i];
        } else if (arg == "--screenshot-dir" && hasValue) {
            // Absolute: a relative name would land in the writable folder.
            std::error_code error;
            client.screenshotDir = std::filesystem::absolute(argv[++i], error).string();
        } else {
            desktopArgs.push_back(argv[i]);
        }
    }
    const std::optional<platform::DesktopOptions> desktop =
        platform::parseDesktopOptions(static_cast<int>(desktopArgs.size()), desktopArgs.data());
    if (!desktop) {
        return Usage(argv[0]);
    }
    if (!client.resources.empty()) {
        eng::Files::shared().setResourceRoot(client.resources);
    }
    if (!client.writable.empty()) {
        eng::Files::shared().setWritablePath(client.writable);
    }

    // The desktop's kit with other people in it.
    auto kit = std::make_unique<platform::LocalVoiceKit>();
    kit->setPeopleActive(true);
    platform::setVoiceKit(std::move(kit));

    std::vector<ScriptPlayer::Step> steps;
    if (!client.script.empty()) {
        RegisterLobbyActions();
        RegisterScriptHandlers();
        RegisterChatActions();
        RegisterRoomActions();
        RegisterGameActions();
        RegisterSeatActions();
        RegisterGameDialogActions();
        RegisterMoneyActions();
        RegisterDialogActions();
        RegisterAccountActions();
        std::ifstream in(client.script);
        if (!in) {
            std::fprintf(stderr, "cannot read the script %s\n", client.script.c_str());
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!ScriptPlayer::Parse(text.str(), &steps, &error)) {
            std::fprintf(stderr, "%s: %s\n", client.script.c_str(), error.c_str());
            return 2;
        }
    }

    platform::HostEntries entries = ClientHostEntries();
    eng::RefPtr<ScriptPlayer> player;
    if (!client.script.empty()) {
        const auto init = entries.rendererInit;
        entries.rendererInit = [init, &player, &steps, &client](int width, int height) {
            init(width, height);
            player = eng::RefPtr<ScriptPlayer>(new ScriptPlayer(steps, client.screenshotDir));
            player->release();  // the RefPtr holds the one reference
            player->start();
        };
    }
    const int code = platform::runDesktop(*desktop, entries);
    player.reset();
    ClientShutdown();
    return code;
}
