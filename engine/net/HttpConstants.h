// Limits of the HTTP client, in one place.
#pragma once

#include <cstddef>

namespace eng::http {

// Time allowed to open a connection, and for the whole transfer.
constexpr long kConnectTimeoutMs = 30000;
constexpr long kTotalTimeoutMs = 60000;
// A reply body above this size is refused (the transfer is cut off).
constexpr size_t kMaxBodyBytes = 16u * 1024u * 1024u;
// Scripted replies arrive this many frames after send unless a rule says
// otherwise.
constexpr int kDefaultScriptedDelayFrames = 1;

}  // namespace eng::http
