#pragma once

#include <cstddef>

// The bounds that both ends know. A client that keeps within them is never cut off.
namespace protocol {

constexpr int kMaxDepth = 32;
constexpr size_t kMaxPathBytes = 1024;
constexpr size_t kMaxTextBytes = 256 * 1024;
constexpr size_t kMaxValuesPerWrite = 20'000;
constexpr size_t kMaxValuesPerRead = 250'000;

constexpr size_t kMaxRequestBytes = 1024 * 1024;
constexpr size_t kMaxReplyBytes = 16 * 1024 * 1024;
constexpr size_t kMaxRequestsInFlight = 32;
constexpr size_t kMaxListeners = 64;

// Of one request of the relay's stream, such as an event.
constexpr size_t kMaxRelayRequestBytes = 16 * 1024;

} // namespace protocol
