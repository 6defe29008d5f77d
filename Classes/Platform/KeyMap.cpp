/*
 * Finds the keypad message for a key code by a linear scan of a constant table, then passes it to
 * the engine's dispatcher.
 */
#include "Platform/KeyMap.h"

#include "engine/core/Director.h"
#include "engine/input/KeypadDispatcher.h"

namespace {

struct KeyMapping {
    int androidCode;
    int message;
};

// Several keys may share a message: codes 4 and 97 both give 1.
constexpr KeyMapping kKeyMap[] = {
    {androidkey::kBack, TV_KEY_BACK},       {androidkey::kButtonB, TV_KEY_BACK},
    {androidkey::kMenu, TV_KEY_MENU},       {androidkey::kButtonX, TV_KEY_MENU},
    {androidkey::kCentreAlt, TV_KEY_ENTER}, {androidkey::kCentre, TV_KEY_ENTER},
    {androidkey::kEnter, TV_KEY_ENTER},     {androidkey::kButtonA, TV_KEY_ENTER},
    {androidkey::kLeft, TV_KEY_LEFT},       {androidkey::kUp, TV_KEY_UP},
    {androidkey::kRight, TV_KEY_RIGHT},     {androidkey::kDown, TV_KEY_DOWN},
};

}  // namespace

int KeypadMessageForAndroidKey(int androidKeyCode) {
    for (const KeyMapping& mapping : kKeyMap) {
        if (mapping.androidCode == androidKeyCode) {
            return mapping.message;
        }
    }
    // Zero is free to mean no match, since the messages run from 1 to 7.
    return 0;
}

bool ClientKeyEntry(int androidKeyCode) {
    const int message = KeypadMessageForAndroidKey(androidKeyCode);
    if (message == 0) {
        return false;
    }
    eng::KeypadDispatcher* keypad = eng::Director::shared().getKeypadDispatcher();
    // A mapped key counts as handled even when the director has no dispatcher.
    if (keypad) {
        keypad->dispatchKeypadMessage(message);
    }
    return true;
}
