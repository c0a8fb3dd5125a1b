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

// What a player's own record, /users/<uid>, may hold: the bytes of every value's path and text. A full inventory
// of the game takes about 190 KB in 3,300 values; this is the server's default, which --record-quota changes.
constexpr size_t kDefaultRecordQuotaBytes = 4 * 1024 * 1024;

// What a player may write outside the record. A best-list entry, /ranking/ri<n>/best/<uid>, holds a whole "score"
// within 32 bits, a "nick" and a "data" text; a join log and a log entry hold one text each.
constexpr size_t kMaxNickBytes = 64;
constexpr size_t kMaxBestDataBytes = 1024;
constexpr size_t kMaxJoinLogBytes = 64;
constexpr size_t kMaxLogBytes = 1024;
// The rankings ri0 to ri99 and their score buckets bi0 to bi999.
constexpr int kRankingCount = 100;
constexpr int kRankingBucketCount = 1000;
// The leagues li0 to li2 of each kind, each with a tree of counters of up to 9 levels below it, over the scores up to
// 3^9: the key of a level numbers a branch or a score.
constexpr int kLeagueCount = 3;
constexpr int kLeagueTreeDepth = 9;
constexpr int kLeagueTopScore = 19'683;

} // namespace protocol
