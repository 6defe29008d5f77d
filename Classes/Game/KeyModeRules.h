// The remote control's key modes in the game: in cannon mode the keys aim,
// fire and step the local cannon's multiple; in menu mode they move the focus
// over the controls. The menu key switches between them; the first key after
// the game opens only hides the help overlay.
#pragma once

namespace keymode {

inline constexpr int kKeyBack = 1;
inline constexpr int kKeyEnter = 3;
inline constexpr int kKeyLeft = 4;
inline constexpr int kKeyUp = 5;
inline constexpr int kKeyRight = 6;
inline constexpr int kKeyDown = 7;

inline constexpr const char* kTextMenuMode = "当前为菜单模式,按键操作用于菜单操作!";
inline constexpr const char* kTextCannonMode = "当前为炮台模式，按键操作用于炮台操作!";
// The focus that menu mode starts on (the recharge button).
inline constexpr int kDefaultFocusX = 0;
inline constexpr int kDefaultFocusY = 1;

enum class Route { HideHelp, FocusList, Cannon };
struct KeyStep {
    Route route;
    bool quit;  // the back key also asks to quit
};
KeyStep RouteKey(bool helpVisible, bool cannonMode, int key);

enum class CannonAction { None, Turn, MultipleUp, MultipleDown, Fire };
CannonAction CannonActionFor(int key);

struct ModeSwitch {
    bool cannonMode;
    const char* toast;
};
ModeSwitch ToggleMode(bool cannonMode);

}  // namespace keymode
