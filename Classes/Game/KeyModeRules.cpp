/*
 * Maps keys and the current mode to a route, a cannon action or the next mode; no state is kept
 * here, so the caller stores the mode that ToggleMode returns.
 */
#include "Game/KeyModeRules.h"

namespace keymode {

KeyStep RouteKey(bool helpVisible, bool cannonMode, int key) {
    // Help comes first: while it shows, even back asks no quit.
    if (helpVisible) {
        return {Route::HideHelp, false};
    }
    return {cannonMode ? Route::Cannon : Route::FocusList, key == kKeyBack};
}

CannonAction CannonActionFor(int key) {
    switch (key) {
        case kKeyLeft:
        case kKeyRight:
            return CannonAction::Turn;
        case kKeyUp:
            return CannonAction::MultipleUp;
        case kKeyDown:
            return CannonAction::MultipleDown;
        case kKeyEnter:
            return CannonAction::Fire;
        default:
            return CannonAction::None;
    }
}

ModeSwitch ToggleMode(bool cannonMode) {
    return cannonMode ? ModeSwitch{false, kTextMenuMode} : ModeSwitch{true, kTextCannonMode};
}

}  // namespace keymode
