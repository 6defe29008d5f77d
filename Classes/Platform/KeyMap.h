// The remote control's key map: Android key codes become the seven keypad
// messages (back, menu, enter and the four arrows), and the native key entry
// hands each message to every keypad listener.
#pragma once

// Remote key codes the focus code uses (the keypad message numbers).
inline constexpr int TV_KEY_BACK = 1;
inline constexpr int TV_KEY_MENU = 2;
inline constexpr int TV_KEY_ENTER = 3;
inline constexpr int TV_KEY_LEFT = 4;
inline constexpr int TV_KEY_UP = 5;
inline constexpr int TV_KEY_RIGHT = 6;
inline constexpr int TV_KEY_DOWN = 7;

// Android key codes the map knows.
namespace androidkey {
inline constexpr int kBack = 4;
inline constexpr int kCentreAlt = 10;
inline constexpr int kUp = 19;
inline constexpr int kDown = 20;
inline constexpr int kLeft = 21;
inline constexpr int kRight = 22;
inline constexpr int kCentre = 23;
inline constexpr int kEnter = 66;
inline constexpr int kMenu = 82;
inline constexpr int kButtonA = 96;
inline constexpr int kButtonB = 97;
inline constexpr int kButtonX = 99;
}  // namespace androidkey

// The keypad message of an Android key code; 0 when the map has none.
int KeypadMessageForAndroidKey(int androidKeyCode);

// The native key entry: maps the code and dispatches the message to every
// keypad listener. False for a code the map lacks, so the app's side handles
// the key itself.
bool ClientKeyEntry(int androidKeyCode);
