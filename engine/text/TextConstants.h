// Fixed values of the text layer, in one place.
#pragma once

#include <cstdint>

namespace eng::text {

// Every font name resolves to this one bundled CJK-capable font (relative to
// the resource root; the build copies it there).
inline constexpr const char* kBundledFontFile = "fonts/wqy-microhei.ttc";
// The proportional face of the collection (1 is its monospaced twin).
inline constexpr int kBundledFaceIndex = 0;

// Stand-in for text that is not valid UTF-8.
inline constexpr char32_t kReplacementChar = 0xFFFD;

// Sizes above this are clamped before rasterising (layout is not clamped).
inline constexpr float kMaxRasterFontSize = 512.f;
// A rendered text block larger than this many pixels is not rasterised (it
// is still measured); this bounds the memory one label can take.
inline constexpr int64_t kMaxTextBitmapPixels = int64_t(16) * 1024 * 1024;

// Size of the bundled font standing in for a glyph-sheet font whose
// description or page picture cannot be loaded.
inline constexpr float kBitmapFallbackSize = 16.f;

}  // namespace eng::text
