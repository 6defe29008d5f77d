// Numbers shared by the controls in this folder.
#pragma once

namespace eng {

// Menus (and the widget kit's groups in the chat) sit before ordinary
// handlers and swallow what they claim.
inline constexpr int kMenuTouchPriority = -128;
// Scroll and table views and edit boxes take touches at the default level.
inline constexpr int kDefaultWidgetTouchPriority = 0;
// Scroll and table views swallow the touches they claim: a layer at the same
// level that registered earlier does not see them.
inline constexpr bool kScrollViewSwallowsTouches = true;

// A touch that moved no further than this from its start is a tap.
inline constexpr float kTapSlop = 8.f;

// Animated offsets and the spring back after a drag past an edge.
inline constexpr float kScrollAnimationDuration = 0.2f;
// Tag of the container's offset animation.
inline constexpr int kScrollAnimationTag = 0x5C01;

// Slider range when none is given.
inline constexpr float kSliderDefaultMin = 0.f;
inline constexpr float kSliderDefaultMax = 100.f;

// The code point a password shows for each of its characters.
inline constexpr char32_t kPasswordDot = U'\u25CF';

}  // namespace eng
