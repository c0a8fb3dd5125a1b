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
// Listeners of one account on all its links together.
constexpr size_t kMaxListenersPerAccount = 64;

// What the server lets one link and all links have on the way to them, and how much one commit's answers may read. A
// link with more answers on the way than its budget gets no further answers until it has taken those in.
constexpr size_t kMaxLinkBytesInFlight = 8 * 1024 * 1024;
constexpr size_t kMaxQueuedBytesOfAllLinks = 256 * 1024 * 1024;
constexpr size_t kMaxBatchReadBytes = 4 * 1024 * 1024;
// A link past its budget that takes in nothing for this long is closed.
constexpr std::chrono::seconds kMaxSendStall{10};

// Of one request of the relay's stream, such as an event.
constexpr size_t kMaxRelayRequestBytes = 16 * 1024;

// Events, entries and leaves that one link may send to its rooms a second, on average, and at once. In a four-player
// game that its test runs four times faster than it is played, a player sent at most 84 events in a second and 60 in a
// quarter of one.
constexpr int kMaxRelayEventsPerSecond = 200;
constexpr int kMaxRelayEventBurst = 400;
// Rooms that one account may make in a minute; the game makes one for each search that finds nobody.
constexpr int kMaxRoomsMadePerMinute = 30;
// Rooms in which one account may keep a place to come back to. The game never keeps one.
constexpr int kMaxKeptPlaces = 4;
// Rooms that the relay holds at once, for all accounts together.
constexpr size_t kMaxRooms = 50'000;

// Rooms that a random search finds: those made within this time, as long as the game waits in a room before it
// searches again, and of them the oldest so many that have a property that it asks for.
constexpr std::chrono::seconds kRoomOfferTime{60};
constexpr size_t kMaxRoomsLookedAt = 64;

// Lines that what comes from one network address may add to the server's log a second, on average and at once; what
// is left out is counted in the next line.
constexpr int kMaxLogLinesPerSecond = 10;
constexpr int kMaxLogLineBurst = 40;

// A link on which nobody has signed in for this long is closed.
constexpr std::chrono::seconds kSignInDeadline{30};
// Sign-ins that an account keeps; a new one revokes the oldest beyond them.
constexpr int kMaxTokensPerAccount = 16;
// Wrong passwords, or tries with an unknown e-mail address, allowed within a minute: for one account from one network
// address, and for one address in all.
constexpr int kMaxPasswordAttemptsPerAccount = 5;
constexpr int kMaxPasswordAttemptsPerAddress = 60;
// The defaults of the server's settings for each network address, which many players behind one router share: links
// open at once, and device sign-ins a minute.
constexpr int kDefaultLinksPerAddress = 64;
constexpr int kDefaultDeviceSignInsPerAddress = 30;
// Addresses are also counted by network: the first 24 bits of an IPv4 address, the first 64 of an IPv6 one. A network
// may do as much as this many addresses, in each of the bounds of an address.
constexpr int kDefaultNetworkBits4 = 24;
constexpr int kDefaultNetworkBits6 = 64;
constexpr int kDefaultAddressesPerNetwork = 8;
// E-mail accounts that one address may make in an hour; making one forgives nothing.
constexpr int kMaxSignUpsPerAddressPerHour = 30;
// Password checks for one e-mail address from one network that may wait for the hasher at once; and passwords that
// may wait to be hashed or checked, from one network and in all. Networks take turns.
constexpr int kMaxPasswordChecksWaiting = 2;
constexpr size_t kMaxPasswordHashesWaitingFromOneNetwork = 32;
constexpr size_t kMaxPasswordHashesWaiting = 128;
// A message that has begun to arrive must have arrived whole within this time, before sign-in and after.
constexpr std::chrono::seconds kMessageDeadline{20};

// What a player's own record, /users/<uid>, may hold: the bytes of every value's path and text. A full inventory
// of the game takes about 190 KB in 3,300 values; this is the server's default, which --record-quota changes.
constexpr size_t kDefaultRecordQuotaBytes = 4 * 1024 * 1024;

// What a player may add outside the record, in all: best-list entries, join logs, logs and the league counters that
// they make. The server's default, which --outside-quota changes.
constexpr size_t kDefaultOutsideQuotaBytes = 1024 * 1024;
// Values that one write may hold outside the writer's own record; the game writes one to three there at a time.
constexpr size_t kMaxValuesOutsideRecordPerWrite = 1'000;
// Writers (each run of a client) whose last write an account's receipts tell; the oldest beyond them are forgotten.
constexpr int kMaxReceiptsPerAccount = 16;

// What a player may write outside the record. A best-list entry, /ranking/ri<n>/best/<uid>, holds a whole "score"
// within 32 bits, a "nick" and a "data" text; a join log and a log entry hold one text each.
constexpr size_t kMaxNickBytes = 64;
constexpr size_t kMaxBestDataBytes = 1024;
constexpr size_t kMaxJoinLogBytes = 64;
constexpr size_t kMaxLogBytes = 1024;
// A log's category: letters, digits and underscores.
constexpr size_t kMaxLogCategoryBytes = 32;
// The rankings ri0 to ri99 and their score buckets bi0 to bi999.
constexpr int kRankingCount = 100;
constexpr int kRankingBucketCount = 1000;
// The leagues li0 to li2 of each kind, each with a tree of counters of up to 9 levels below it, over the scores up to
// 3^9: the key of a level numbers a branch or a score.
constexpr int kLeagueCount = 3;
constexpr int kLeagueTreeDepth = 9;
constexpr int kLeagueTopScore = 19'683;

} // namespace protocol
