// The game's own dialogs over the in-game controls: the rank list, the
// switch-room box and the cannon-level panel, each with its place (tag and z
// order) and its opener, registered with the controls' opener table.
#pragma once

#include "Game/OperateUILayer.h"

namespace gamedialogs {

struct DialogPlace {
    int tag;
    int z;
};
inline constexpr DialogPlace kRankListPlace{COperateUILayer::kRankTag, 1};
inline constexpr DialogPlace kTipRoomPlace{COperateUILayer::kTipRoomTag, 1};
inline constexpr DialogPlace kCannonLevelPlace{COperateUILayer::kCannonLevelTag, 1};

}  // namespace gamedialogs

// Registers the openers with COperateUILayer (once per process is enough;
// again does no harm).
void RegisterGameDialogs();
