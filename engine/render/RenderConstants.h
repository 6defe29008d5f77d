// Limits and defaults of the picture and drawing layer, in one place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace eng::render {

// Pictures larger than this on a side, or than this many decoded bytes, are
// refused before any pixel memory is taken (a hostile or broken file could
// otherwise ask for gigabytes).
inline constexpr uint32_t kMaxImageSide = 8192;
inline constexpr size_t kMaxImageBytes = size_t(64) * 1024 * 1024;

// Picture files larger than this are not read at all.
inline constexpr uintmax_t kMaxImageFileBytes = uintmax_t(128) * 1024 * 1024;

// JPEG decoding: the scan count of a progressive file, and the working
// memory of the decoder (coefficient buffers) beyond which it gives up.
inline constexpr int kMaxJpegScans = 256;
inline constexpr size_t kMaxJpegWorkBytes = size_t(160) * 1024 * 1024;

// The stand-in drawn for a picture missing from the resource root.
inline constexpr int kPlaceholderSide = 64;

// Frame size when no view has set one.
inline constexpr int kDefaultFrameWidth = 960;
inline constexpr int kDefaultFrameHeight = 640;

// Initial room of a batch node's sprite list.
inline constexpr size_t kDefaultBatchCapacity = 29;

}  // namespace eng::render
