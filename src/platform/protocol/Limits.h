#pragma once

#include <chrono>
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

// What the server lets one link and all links have on the way to them, and how much one commit's answers may read. A
// link with more answers on the way than its budget gets no further answers until it has taken those in.
constexpr size_t kMaxLinkBytesInFlight = 8 * 1024 * 1024;
constexpr size_t kMaxQueuedBytesOfAllLinks = 256 * 1024 * 1024;
constexpr size_t kMaxBatchReadBytes = 4 * 1024 * 1024;
// A link past its budget that takes in nothing for this long is closed.
constexpr std::chrono::seconds kMaxSendStall{10};

// Of one request of the relay's stream, such as an event.
constexpr size_t kMaxRelayRequestBytes = 16 * 1024;

} // namespace protocol
