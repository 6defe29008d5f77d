// Shared values of the fishing game: the update step, fish and bullet kinds,
// fish states, fire models and the places of the game's layers.
#pragma once

#include <cstdint>

#include "Game/GameCmd.h"

// The game moves every fish, cannon and bullet once per step; waits, stops
// and delays are counted in steps (40 make one second).
inline constexpr float kGameStepSeconds = 0.025f;
inline constexpr int kGameStepsPerSecond = 40;

using FishKind = int;
inline constexpr FishKind FISH_KIND_COUNT = gamecmd::kFishKindCount;
inline constexpr FishKind FISH_KIND_NONE = gamecmd::kFishKindNone;

enum FishStatus : int { FISH_STATUS_DEAD = 0, FISH_STATUS_SWIMMING = 1, FISH_STATUS_DYING = 2 };

// 0..3 normal bullets by multiple bracket, 4..7 the ion bullets of the same brackets.
using BulletKind = int;
inline constexpr BulletKind BULLET_KIND_COUNT = gamecmd::kBulletKindCount;

enum FireModel : int { FIRE_MODEL_CANNON = 0, FIRE_MODEL_BLADE = 1 };

inline constexpr uint16_t INVALID_GAME_CHAIR = 0xFFFF;
inline constexpr int GAME_CHAIR_COUNT = gamecmd::kChairCount;

inline bool IsGameChair(unsigned chair) {
    return chair < static_cast<unsigned>(GAME_CHAIR_COUNT);
}
inline bool IsFishKind(int kind) {
    return kind >= 0 && kind < FISH_KIND_COUNT;
}
inline bool IsBulletKind(int kind) {
    return kind >= 0 && kind < BULLET_KIND_COUNT;
}

// Fish kinds with their own behaviour.
inline constexpr FishKind FISH_KIND_SCREEN_BOMB = 23;
inline constexpr FishKind FISH_KIND_DISH_FIRST = 24;
inline constexpr FishKind FISH_KIND_DISH_LAST = 29;
inline constexpr FishKind FISH_KIND_KING_FIRST = 30;
inline constexpr FishKind FISH_KIND_KING_LAST = 39;
inline constexpr FishKind FISH_KIND_LOCAL_BOMB = 51;
inline constexpr FishKind FISH_KIND_COIN_SHOWER = 60;
inline constexpr FishKind FISH_KIND_TICKET = 71;
// Lock-on takes fish of this kind and above.
inline constexpr FishKind FISH_KIND_LOCKABLE_FIRST = 15;

inline bool IsBossFishKind(FishKind kind) {
    return kind == 20 || kind == 44 || kind == 48 || kind == 54 || kind == 66 || kind == 68;
}
inline bool IsDishFishKind(FishKind kind) {
    return kind >= FISH_KIND_DISH_FIRST && kind <= FISH_KIND_DISH_LAST;
}
inline bool IsKingFishKind(FishKind kind) {
    return kind >= FISH_KIND_KING_FIRST && kind <= FISH_KIND_KING_LAST;
}

// The bracket of a cannon multiple: 0 below 25, 1 for 25..199, 2 for
// 200..699, 3 from 700.
inline int MultipleBracket(int64_t multiple) {
    return multiple < 25 ? 0 : (multiple < 200 ? 1 : (multiple < 700 ? 2 : 3));
}
// The kind of the same group (normal or ion) for a multiple's bracket.
inline BulletKind KindForMultiple(BulletKind kind, int64_t multiple) {
    return kind / 4 * 4 + MultipleBracket(multiple);
}

// Places of the game's layers: the game manager is the room's child with
// this tag and z order; inside the scene layer the fish, bullets and cannons.
inline constexpr int GAME_LAYER_TAG = 10;
inline constexpr int GAME_LAYER_Z = 10;
inline constexpr int GAME_FISH_Z = 1;
inline constexpr int GAME_BULLET_Z = 2;
inline constexpr int GAME_CANNON_Z = 3;
inline constexpr int GAME_LOCK_LINE_Z = 4;
inline constexpr int GAME_COIN_Z = 5;
inline constexpr int GAME_CONTROLS_Z = 6;
inline constexpr int GAME_NOTICE_TAG = 100;
inline constexpr int GAME_NOTICE_Z = 100;
inline constexpr int GAME_MESSAGE_BOX_TAG = 11;
