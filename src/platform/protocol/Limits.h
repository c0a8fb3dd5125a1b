#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

// The bounds that both ends know. A client that keeps within them is never cut off.
namespace protocol {

constexpr int kMaxDepth = 32;
constexpr size_t kMaxPathBytes = 1024;
constexpr size_t kMaxTextBytes = 256 * 1024;
constexpr size_t kMaxValuesPerWrite = 20'000;
constexpr size_t kMaxValuesPerRead = 250'000;
// A read of more values than this is carried out in parts of so many, each in a turn of its own, so that others' work
// goes on between them. Parts of reads of this many accounts go on at once, one
// read for each, each in a snapshot of the store on a connection of its own, and the others wait for their places,
// accounts in turn.
constexpr size_t kMaxValuesPerPart = 5'000;
// And no more of them than weigh this much of what a read holds once decoded (see kHeldBytesPerReadValue): 5,000 rows
// each 28 levels below nodes of their own weighed 28 MB and held the store's thread 10 to 30 ms.
constexpr size_t kMaxBytesPerPart = 4 * 1024 * 1024;
constexpr size_t kMaxReadsInParts = 4;
// While a read in parts holds its snapshot, SQLite cannot fold the writes committed since it began back into the file,
// and its log of them grows. Once the log holds this much, no new snapshot is taken until those open have ended and
// the log is folded back whole; the log then holds no more than this and what is written while they end.
constexpr size_t kMaxUnfoldedLogBytes = 64 * 1024 * 1024;
// A fold that finds the log being copied into the file beside the commits is made in a turn of its own once that copy
// has ended, which no other copy follows until then, and has only what was committed since left to copy, rather than
// have the store's thread wait for the copy; once the log holds this much, the fold waits for it.
constexpr size_t kMaxLogBytesWhileCopied = 2 * kMaxUnfoldedLogBytes;
// The rows of the tree that one write may touch: each value that it stores, or one for a node that it empties; each
// level above the nodes that it names, where a value that stood in the way is removed; and each row that it removes
// below them. Twice the values of the largest write, each under a parent of its own; a write of chains as deep as a
// path may go touches a row for each of their levels, and is held to far fewer values.
constexpr size_t kMaxRowsPerWrite = 50'000;

constexpr size_t kMaxRequestBytes = 1024 * 1024;
// The values that one request may be made of, each map and list among them, for what decoding it costs however few
// bytes each takes: room for the values of the largest write, each with a map of its own above it.
constexpr size_t kMaxValuesPerRequest = 50'000;
// A message of more bytes than this is decoded apart from the network thread that read it, on a thread of its own for
// the links of all threads, whose turns the links of each network share as they share a network thread's. Decoding
// one of this size takes well under a millisecond, so a network thread handles the others in its own turns, every
// relay event among them.
constexpr size_t kMaxMessageBytesDecodedInTurn = 16 * 1024;
constexpr size_t kMaxReplyBytes = 16 * 1024 * 1024;
constexpr size_t kMaxRequestsInFlight = 32;
constexpr size_t kMaxListeners = 64;
// Requests that a link may have unanswered on the server, which leave room for a first value of each listener beside
// what the client keeps on the way, and the bytes that they may take; a link past either is closed.
constexpr size_t kMaxOpenRequests = kMaxRequestsInFlight + kMaxListeners;
constexpr size_t kMaxOpenRequestBytes = 4 * kMaxRequestBytes;
// What a request that waits for the store holds once it is decoded, beside its bytes as they came, for each of its
// values, each map and list among them: the value and its key as they are decoded, and its path as the store is handed
// it. Writes of 20,000 values in 700 KB held about 7.8 MB of the server's memory each while they waited, eleven times
// their bytes; one of a few long texts holds little more than its bytes. Beyond this, each change and each plain value
// is weighed by the bytes of the path that it keeps: 20,000 values at the end of a path of 1,000 bytes, sent in
// 220 KB, hold 43 MB.
constexpr size_t kHeldBytesPerWaitingValue = 384;
// What the requests that wait for the store may hold, weighed so, of all the links of one account together, and of all
// those of one address together; a network may have as many as its share of addresses. And of all links together,
// past which the requests of a network that has more than an even share of it among the networks with links are
// refused, unless what it has waiting beside its largest is no more than one request's bytes: so that a newcomer's are
// not, nor a household's one large save however much it holds, nor the small saves of its network beside it. Those
// exceptions reach no further than so many times the whole, past which every network with more than an even share of
// that is refused: a newcomer for each of 40 networks would otherwise hold several times the whole.
constexpr size_t kMaxOpenRequestBytesPerAccount = 64 * 1024 * 1024;
constexpr size_t kMaxOpenRequestBytesOfAllLinks = 96 * 1024 * 1024;
constexpr size_t kOpenRequestOverrunOfAllLinks = 2;
// A write that the store may take in has at most 20,000 plain values or removals, each a change that keeps its path
// and a value that keeps it again.
static_assert(kMaxRequestBytes + kMaxValuesPerRequest * kHeldBytesPerWaitingValue +
                      2 * kMaxValuesPerWrite * kMaxPathBytes <
                  kMaxOpenRequestBytesPerAccount,
              "an address's one request always waits");
// Listeners of one account on all its links together.
constexpr size_t kMaxListenersPerAccount = 64;
// Listeners of all the accounts on one network address together, and a network holds as many as its share of
// addresses; the game itself listens only in its operators' tools.
constexpr size_t kMaxListenersPerAddress = kMaxListenersPerAccount;
// Where a change reaches more listened paths below it than this, one round reads the changed node for all the
// listeners below it and tells each of them its part, rather than a round for each path.
constexpr size_t kMaxRoundsBelowChange = 8;
// The look of each server of a shared store for what the others wrote begins the rounds of one owner's listened paths
// this many to a job, in one statement that reads at most two rows for each path.
constexpr size_t kMaxRoundsTogether = 256;
// A look begins once every round that the looks before it posted has begun to read, or once the last look began this
// long ago, whichever comes first: a round of one owner whose turns are slow to come delays every other listener's
// news of the other servers by no more than this, and a round that has not begun is not posted again.
constexpr std::chrono::milliseconds kMaxLookWaitForRounds{1'500};
static_assert(2 * kMaxRoundsTogether <= kMaxValuesPerPart);

// What the server lets one link and all links have on the way to them, and how much one commit's answers may read. A
// link with more answers on the way than its budget gets no further answers until it has taken those in.
constexpr size_t kMaxLinkBytesInFlight = 8 * 1024 * 1024;
// The same for all the links of one account together, and for those of one network, where the account holding the
// most waits. A value that many links are sent counts for each of them, though the server holds it once.
constexpr size_t kMaxAccountBytesInFlight = 24 * 1024 * 1024;
constexpr size_t kMaxNetworkBytesInFlight = 64 * 1024 * 1024;
// The links' memory, of all links in one whole: what waits to be sent on them, what their buffers hold of what comes
// in, what their requests that wait for the store hold, weighed as above, and what each link costs of its own
// (`kLinkOwnBytes`, `kTlsLinkOwnBytes`). Past it, the network that holds the most of it gives way: its newest request
// is refused, unless it has no more than that one or one request's bytes waiting, and its link that holds the most is
// closed. Those exceptions reach an eighth past the whole and no further. Each part alone had a whole of its own, and
// together they took the server past 512 MB: 10,240 links stalled partway into a message beside writes of 40 networks
// that waited. The other wholes of memory come beside it, and the ledger of what the server shares sums them: this
// one is sized so that, an eighth past it, with the answers' whole, the rooms', the owners' addresses, the sizes of
// records' values and the pairs who met, all at their most, and the server's own base, they stay within 512 MB. Of it,
// all the links that the server takes by default cost at most 128 MiB of their own, and 32 MiB more for the buffers
// that they keep idle, which leaves 48 MiB for their queues, messages coming in and requests, and 74 MiB with the
// eighth past it. A server with more memory raises it with --send-budget.
constexpr size_t kMaxLinkMemoryOfAllLinks = 208 * 1024 * 1024;
constexpr size_t kLinkMemoryOverrunPart = 8;
// What all links together may have on the way, as the budgets above count it: past it, the links of each network that
// holds more than an even share of it among the networks with links wait, so that links that never read, of a few
// networks, cannot have the server hold what each account and network may, all at once. A read of more than one part
// begins only while it has room for what that read will weigh, however little its network holds. Half of it is still
// twice the largest answer (`kMaxReplyBytes`), which a read of more than one part is weighed as at most.
constexpr size_t kMaxAnswerBytesOfAllLinks = 64 * 1024 * 1024;
static_assert(kMaxAnswerBytesOfAllLinks / 2 >= 2 * kMaxReplyBytes, "half the whole holds two of the largest answers");
// A link that has taken in nothing of what it was sent for this long is not counted on to give back soon what it holds
// of that whole: the oldest large read that found no room is kept room for, ahead of those that come after it, only
// while what such links hold leaves it room, for links that never read would otherwise keep every read behind it
// waiting until they are closed (an honest read of 9,000 values beside 8 such links waited 8.2 s, 27 ms without the
// line); the reads behind one that waits on them go on as they would with no line.
constexpr auto kSilentLinkAfter = std::chrono::seconds(1);
// What a value that is read holds beside its path's and its text's bytes until it is encoded, for which it is counted
// so: a map's entry, its key and its text as they are decoded; and so does each node above it that it is the first to
// make. A record of 9,000 texts of 300 bytes held about 5 MB so, counted as 3 MB by its bytes alone; 2,000 leaves 26
// levels deep below nodes of their own held 10.2 MB, counted as 0.53 MB by their values alone.
constexpr size_t kHeldBytesPerReadValue = 192;
constexpr size_t kMaxBatchReadBytes = 4 * 1024 * 1024;
// A link past its budget that takes in nothing for this long is closed, and so is one that has this much queued.
constexpr std::chrono::seconds kMaxSendStall{10};
constexpr size_t kMaxLinkQueuedBytes = 2 * kMaxReplyBytes;
// A link's buffer for what comes in keeps so much between messages; a read of a message takes at first so much, and
// then as much again as has come of it, up to the last: so a few bytes that announce a large message hold little.
constexpr size_t kMaxKeptBufferBytes = 4 * 1024;
constexpr size_t kFirstReadBytes = 4 * 1024;
constexpr size_t kMaxReadBytes = 64 * 1024;
// The server takes each block of memory of so many bytes or more from the system apart, and gives it back as it is
// freed: the allocator would otherwise, once it has freed a few large blocks, keep those that come later in its pools,
// so that links which each brought a message of 1 MiB and went held the server past 700 MB, what they were let hold
// and more again that was free.
constexpr size_t kMinBlockBytesGivenBack = 128 * 1024;
// The small blocks that a large read or a large value is made of are freed into the allocator's pools, which keep what
// they grew to: 160 links reading a best list of 60,000 entries in orders of their own left the server at 207 MB once
// all was answered, 47 MB before, though it held no more than before. Once the encoder of large answers, which frees
// what they were made of, has had nothing to do for this long, the free pages of the pools go back to the system. Not
// sooner: giving them back holds each pool for as long as it takes to walk it, tens of milliseconds at such a size.
constexpr auto kQuietBeforeMemoryGiveBack = std::chrono::seconds(1);
// Whatever frees them, the pools keep no more free pages than this past what they kept after they were last given
// back, looked at so often: the decoded writes that the store has made are freed into the pools of the threads that
// decoded and copied them, where they stayed while the links' memory filled again with what comes in (writes of 20,000
// values from 320 accounts of 40 networks, 1,280 at a time every 2 s, beside 7,680 links stopped partway into messages
// of 1 MB: the server at 499 to 505 MB, of which 271 MB free in the pools of three threads, where the allocator handed
// out 208 MB; 340 MB with this at the same load, the honest saves' p99 35 ms as without it). A walk of the pools is
// paid for only where they keep that much.
constexpr size_t kMaxFreeMemoryKept = 16 * 1024 * 1024;
constexpr auto kFreeMemoryLookInterval = std::chrono::milliseconds(100);
// A link's handshakes, TLS and WebSocket, end within this time of its opening; a link on which nothing at all comes
// for the other time is closed.
constexpr std::chrono::seconds kHandshakeTimeout{10};
constexpr std::chrono::seconds kSilenceTimeout{20};
// The request that asks for a WebSocket, its line and headers; the game's is about 250 bytes. Until it ends, what has
// come of it is held in a buffer of the link's, which this keeps within what a plain link may cost of its own.
constexpr size_t kMaxUpgradeRequestBytes = 2 * 1024;
// TLS handshakes under way at once from one address; a network may have as many as its addresses' share. Each costs
// the server a few milliseconds of a network thread, and takes a turn of it for at most the other time: by then the
// costly step is done, and the rest waits for the client.
constexpr int kMaxHandshakesPerAddress = 8;
constexpr std::chrono::milliseconds kMaxHandshakeTurn{10};
// Times that a link over TLS 1.3 may ask for new keys in a minute, once its handshake is done. Each request is a
// record of a few bytes that costs the network thread a derivation of keys, two where it asks for the server's too,
// outside the turns of messages; the game never asks. Past it, nothing more that the link sends is read, and it is
// closed, naming the bound.
constexpr int kMaxTlsKeyUpdatesPerMinute = 8;
// Links that the server takes in at once, each time that it comes to accept them, so that a newcomer waits for at
// most one other network turn, not one for each link that came before it, and accepting holds its thread so long.
constexpr int kMaxAcceptedAtOnce = 256;
// Connections that the system may hold for the server, made and not taken in yet, as it is asked for when listening
// (the system may hold fewer, as it is set to). Past them it drops a newcomer's first packet, which is sent again only
// a second later.
constexpr int kListenBacklog = 4096;
// The network threads that take connections in, each from the same queue, the first ones. One takes in more than
// 20,000 a second that end before their first byte; on two, the flood's turns held back more of the links' messages,
// and a newcomer over TLS was refused where the server sheds half-open links for it.
constexpr unsigned kAcceptingNetworkThreads = 1;

// The server's threads that move the bytes of all links: half the cores that it may run on, and at most this many.
constexpr unsigned kMaxNetworkThreads = 8;
// Turns of a network thread that run one after another within one handler, before its other work has its own turn;
// and how long such a run goes on starting turns, so that the thread's other work waits no longer than this and one
// turn.
constexpr int kMaxTurnsInARun = 32;
constexpr std::chrono::microseconds kMaxRunTime = std::chrono::milliseconds(1);

// Of one request of the relay's stream, such as an event.
constexpr size_t kMaxRelayRequestBytes = 16 * 1024;

// Events, entries and leaves that one link may send to its rooms a second, on average, and at once. In a four-player
// game that its test runs four times faster than it is played, a player sent at most 84 events in a second and 60 in a
// quarter of one.
constexpr int kMaxRelayEventsPerSecond = 200;
constexpr int kMaxRelayEventBurst = 400;
// What one link's events may make the relay send a second, on average and at once: each event's bytes and this fixed
// cost, for a socket's write, for each player that it goes to; a switch, an entry (with the bytes of the newcomer's
// names) and a leave cost the same, for they are told to each player of the room. Its account may send as much on all
// its links, which hold one seat together; the accounts of an address, by default, twice as much
// (--relay-bytes-per-address), and a network as much as its share of addresses. Past a share, the event is not passed
// on and its link is closed. In the four-player game that its test runs four times faster than it is played, a player
// made it send at most 100 KB in a second, 92 KB of them in a quarter.
constexpr size_t kRelayDeliveryBytes = 512;
constexpr size_t kMaxRelayBytesPerSecond = 512 * 1024;
constexpr size_t kMaxRelayByteBurst = 2 * kMaxRelayBytesPerSecond;
constexpr size_t kDefaultRelayBytesPerAddress = 2 * kMaxRelayBytesPerSecond;
// The default of what the events, entries and leaves of all links together may make it send a second
// (--relay-bytes-in-all), counted in quarters of a second so that it comes evenly. Past it in a quarter, the refusal
// falls on the network that has made it send the most in it, and within that network on its address, and within the
// address on its link, that have made it send the most; an event of a network within an even share of the quarter's,
// among the networks that made it send anything in it (200 KiB for each of 41 networks), or of any network that holds
// less than the most, is passed on. Past this many times the whole, the refusal falls on every network past an even
// share, among as many networks as made it send in the quarter before if they were more, so that what the networks
// below the most add stays bounded: networks coming one after another bring a quarter that follows one of as many
// networks to three times the whole at most.
constexpr size_t kDefaultRelayBytesInAll = 32 * 1024 * 1024;
constexpr std::chrono::milliseconds kRelayShareOfAllTime{250};
constexpr int kRelayOverrunOfAll = 2;
// Rooms that one account may make in a minute; the game makes one for each search that finds nobody.
constexpr int kMaxRoomsMadePerMinute = 30;
// Rooms in which one account may keep a place to come back to. The game never keeps one.
constexpr int kMaxKeptPlaces = 4;
// The default of the rooms that the relay holds at once, for all accounts together (--max-rooms). Past it, a new room
// is refused to the network that holds the most rooms, counted by who made them, and to the address that holds the
// most, while one that holds fewer still gets its room; past this many times as many, to every network past an even
// share of them among the networks that hold any. More than the links of all (kDefaultMaxLinks), each in a room of its
// own, for a room of the game lives only while one of its players is in it; and rooms of the game's shape, each with
// its maker, reach it before the bytes below: 12,000 of them count 32.4 MB, 97 % of those, and the links of all, four
// to a room, fill 2,048 of them, 8.6 MB.
constexpr size_t kDefaultMaxRooms = 12'000;
constexpr int kMaxRoomsOverrun = 2;
// What a room holds in memory beside the names and the keys and texts that it keeps, as measured and a little more:
// the room, its timer and the tables that find it and count it (790 bytes for a room without properties and places),
// each value of its properties (215 bytes); each place of a player, present or kept for one who left, with the seat
// or the kept place that finds it (at most 440 bytes beside the player's account and name); and while random searches
// may find it, its offer to them with the key of a search that asks for nothing (230 bytes), and each key of its
// properties that they find it under (270 bytes beside its text, which it holds twice, once in a copy that may be twice
// as long); a room made by a random search, that search's filter besides, counted as its properties are. A room at the
// property bound, whose name has 128 bytes, holds 5.2 KB, and 21 KB more while it is offered with texts that become six
// times as long in the index; a room of the game, whose two properties hold 52 bytes, held 1.8 KB with its maker and
// 3 KB with four players of names of 36 bytes before it kept its search's filter of 47 bytes, and is counted with it as
// 2.7 and 4.2 KB.
constexpr size_t kRoomHeldBytes = 1024;
constexpr size_t kRoomPropertyValueHeldBytes = 256;
constexpr size_t kRoomPlaceHeldBytes = 512;
constexpr size_t kRoomOfferHeldBytes = 512;
constexpr size_t kRoomOfferKeyHeldBytes = 320;
// The default of the bytes that all rooms hold at once, counting for each its name, the keys and texts of its
// properties, its players' accounts and names, its keys in the index of random searches while they may find it, and
// what it holds beside them, above (--max-room-bytes): 4,250 rooms at the property bound, each with a player of a name
// of 128 bytes, or 2,850 rooms each with 16 such players; rooms of the game's shape, 2.7 KB with their maker, reach it
// at 12,400, past the links that the server takes by default, each in a room of its own. Past it, as past those, a new
// room, or a new place in a room, is refused to the network that made the most bytes of rooms and within it to the
// address; past kMaxRoomsOverrun times as many, to every network past an even share: so rooms stay within an eighth of
// the server's 512 MB.
constexpr size_t kDefaultMaxRoomBytes = 32 * 1024 * 1024;
// The players that a room holds at most, and so the most that an event may name as its targets; the bytes of a room's
// name and of a player's, which the room keeps; and the longest that a room keeps a player's place, or itself once
// empty: a minute.
constexpr uint8_t kMaxPlayersPerRoom = 16;
constexpr size_t kMaxRoomNameBytes = 128;
constexpr int kMaxRoomTtlMs = 60'000;
// The properties that a room keeps, and those that a random search asks for: so many values, maps and lists among
// them, and so many bytes of keys and texts. A room lives in memory for a minute after its last player has left, and a
// search compares its filter with each room that it looks at under the lock that all rooms share; the game sets two.
constexpr size_t kMaxRoomPropertyValues = 16;
constexpr size_t kMaxRoomPropertyBytes = 1024;

// Rooms that a random search finds: those made within this time, as long as the game waits in a room before it
// searches again, and of them the oldest so many that have a property that it asks for.
constexpr std::chrono::seconds kRoomOfferTime{60};
constexpr size_t kMaxRoomsLookedAt = 64;
// Rooms that a random search passes over besides those, for their network's rooms have been found from outside as often
// as a minute allows, or their kind has met the search's as often: counted apart, so that rooms kept older than any
// honest one by bots on more networks than the search looks at do not hide the honest rooms behind them.
constexpr size_t kMaxRoomsPassedOver = 4 * kMaxRoomsLookedAt;
// The default of the random searches that the accounts of one address may make a second, on average, and twice as many
// at once (--random-searches-per-address); those of a network as many as its share of addresses. Each compares its
// filter with up to the rooms above under the lock that all rooms share, so that free accounts do not multiply the
// searches of one link: past its share, a search is refused before it looks, naming the bound. The game searches once
// in 15 seconds at most, each of its players behind one router as well.
constexpr int kDefaultRandomSearchesPerAddress = 10;
// The default of the rooms whose masters are on one network, and so on one address, that random searches find at a
// time: the newest. A network's own players find its room as soon as they search, so honest ones seldom wait in more.
constexpr int kDefaultRoomsOfferedPerNetwork = 1;
// The default of the rooms of one network into which random searches from other networks bring players in a minute, and
// may fill it; past it they find only other networks' rooms, or make their own, which the network's players find in
// turn. Searches from the network itself are not counted, so its players always find each other, and nor are those of
// a player who met the room's master this minute; and each game that its own players played in a room of another
// network that they found so earns it one more (kMinGameEarningAFind).
constexpr int kDefaultRoomsFoundPerNetwork = 1;
// Rooms of other networks into which the random searches of the accounts of one address may bring players in a minute,
// and those of a network as many as its share of addresses; past them a search finds only its own network's rooms, or
// makes one, so that bots that search from a few addresses cannot sit or keep places in the rooms of every honest
// network in turn. The game searches once in 15 seconds at most, so this is what one player behind a router may need.
// Besides, a network that has come into more of them this minute than an even share of those that the searches of all
// networks came into, among the networks that searched and so came into another's room or had theirs come into, finds
// only its own network's until the others catch up, so that bots spread over the addresses of a network, or over a few
// networks, come into about as many as a network of players, and networks that only search make no share smaller; a
// room that a search from outside has come into this minute may still be filled, as players behind one address do.
// Players who met in such a room this minute may play again once, counted in neither the even share nor the rooms
// found from outside below, so that players of a few networks on a quiet server have a quick game and a rematch.
constexpr int kMaxRoomsEnteredOutsidePerAddress = 4;
// The players whom searches from other networks bring into a room found from outside before it counts as one more room
// of its network found so: the three who fill the game's room of four beside its master. A search finds a room
// whatever its size, and a room of 16 that one bot made by the game's own kind of search, filled past the bound as one
// room found, caught 15 of 20 honest searches (all 20 with such a bot on each of two servers).
constexpr int kMaxEntriesFromOutsidePerFoundRoom = 3;
// How long a player who came into a room of another network that its search found stays there before its network is
// owed the find: one more of its own rooms may then be found from outside that minute. Honest players are hosts and
// guests in turn, game after game, and with one room of a network found a minute the later rooms of a player who had
// been a host were found by nobody (24 of 103 searches of 20 players in 75 s met nobody); bots that leave a room as
// soon as they come in, or sit where they came in, earn nothing. A stay caught the host's search, and the find that it
// earned another, and the rematch of each player whom they met a third, so that bots that stayed in each honest room
// that they came into caught 12 honest searches a minute from one address; so an address meets other networks' players,
// in their rooms or in its own, rematches among them, as often as the rooms of other networks that it may come into and
// the rooms of its network found a minute together, and its network its addresses' share of those: past it, its
// searches find only its own network's rooms, and others' pass over its. An address of which one account alone has met
// them this minute is one player, host as often as guest: it meets twice as many rooms of other networks as it may come
// into, and one of its rooms found besides, for a player whose games last 10 s spent the share of an address on its own
// games and the bots' entries into its rooms, and then met nobody (9 to 11 of 106 honest searches).
// A player who leaves such a room sooner than this, while one whom it came to is still in it and nobody else has
// closed it, walked out, which the game never does: the room may be found from outside again, its master keeps the
// meeting and the walker's address and network what it cost them, and the walker's network and its entries stand in the
// whole of all networks no more that minute, so that bots on 160 addresses of 40 networks that left each room as soon
// as they were in it, and met each other often enough to keep every network within its even share, no longer came into
// each honest room as it was made (0 to 2 of 20 honest players met each other; 16 to 20 now).
constexpr std::chrono::milliseconds kMinGameEarningAFind{5'000};
// Rooms of other networks in which random searches of the game's kind, which make a room when they find none, meet
// rooms made otherwise, or in which rooms made by such searches meet searches that would make none, in a minute for all
// networks together; a room made by such a search whose filter the searcher's own room would not have is of another
// kind too. The game makes and finds its rooms only by such searches, each asking for what all its rooms have, so that
// accounts that sit in rooms made outright, or made by a search that asked for something of its own and so found none,
// or that search only to sit in the rooms of others, catch this many of its searches a minute at most, on however many
// networks; searches and rooms of other kinds meet each other as before. Past it the game's searches pass
// over such rooms, and such searches over the game's rooms. Filling a room found from outside this minute, and a
// rematch, are not counted.
constexpr int kMaxRoomsOfOtherKindsFoundPerMinute = 2;
// The pairs of players who met so that the relay remembers in all this minute, about 150 bytes each, 7.5 MB: the
// players of the links that the server takes by default, four to a game, make 12,288 pairs in a minute of a game each.
// Past them a new meeting is not remembered, and its players get no rematch past the shares.
constexpr size_t kMaxMetPairs = 50'000;

// Lines that what comes from one network address may add to the server's log a second, on average and at once; what
// is left out is counted in the next line.
constexpr int kMaxLogLinesPerSecond = 10;
constexpr int kMaxLogLineBurst = 40;
// Lines that what comes from outside may add to the log a second in all, on average and at once: ten thousand players
// who each sign in, enter or leave a room twice a minute take a third of it; the server's own lines are not counted.
// Once its burst is spent, and until half of it is back, a line is left out where its network has had more than an
// even share of it in the last second, among those that logged in it: the network that logs the most gives way, and
// one that logs little or comes last still gets through; where that share is less than a line a second, a network
// waits as long after its last line as its share takes to earn one. Lines within their shares take the whole one burst
// below nothing at most, and past that only a line that keeps its network within its share goes, so that many
// networks, each within its share, add no more than the whole between them, and one that logs little still gets
// through.
constexpr int kMaxLogLinesPerSecondOfAll = 1'000;
constexpr int kMaxLogLineBurstOfAll = 4'000;

// A link on which nobody has signed in for this long is closed.
constexpr std::chrono::seconds kSignInDeadline{30};
// Sign-ins that an account keeps; a new one revokes those used least lately beyond them.
constexpr int kMaxTokensPerAccount = 16;
// Where servers share the store, each tells the others of the tokens that it ends, by a sign-out or by a sign-in that
// takes the place of the link's earlier one or of the account's oldest, in a row of the store that the others look at
// about once a second, each closing its own links that hold one. A look reads the rows whose transactions had not
// committed by the last, whatever the clocks of the servers say, and a row is kept for a minute by the database's
// clock, past which the server that wrote it removes it. There an address ends 30 tokens a minute so on each server
// in rows of their own, and a network 8 addresses' share, so that the rows stay few: past them, the tokens that it ends
// are told in one row for each account, which the others read as a word to close their links of the account whose
// tokens it no longer holds, so that a token ends on every server however many end, and nobody is refused for it.
// Sign-outs of tokens that no account holds count for none.
constexpr std::chrono::milliseconds kSignOutLookInterval{1'000};
// Where servers share the store, a token that a link uses is marked used there once it has been used this long after
// its issue, and then this often at most, so that past the sign-ins that an account keeps, a sign-in on any server ends
// those used least lately, not a device that is in use on another server. Each link in use costs the database a row
// written a minute, beside one for its sign-in: a mark is at most a minute behind the device's use, and the sign-ins
// that stay idle are far older than that.
constexpr std::chrono::milliseconds kTokenFirstUseMark{5'000};
constexpr std::chrono::milliseconds kTokenUseMarkInterval{60'000};
constexpr std::chrono::milliseconds kSignOutRowLife{60'000};
constexpr int kMaxSignOutsPerAddress = 30;
// A look reads so many of those rows at most, and goes on with the rest in turns of its own, a page each; and so many
// tokens of the links of the accounts that it tells of are looked up in one turn. 40 networks whose accounts, as many
// as their addresses may make in an hour (9,600), all end tokens past their share at once, write a row for each
// account: read in one look with the tokens of their links, they once held the other server's store thread for
// 20 ms and then 10 ms; a page of 1,000 takes about 2 ms.
constexpr size_t kMaxSignOutRowsPerLook = 1'000;
// Wrong passwords, or tries with an unknown e-mail address, allowed within a minute: for one account from one network
// address, and for one address in all.
constexpr int kMaxPasswordAttemptsPerAccount = 5;
constexpr int kMaxPasswordAttemptsPerAddress = 60;
// The addresses from which the owners of accounts have signed in, whose tries at their own accounts count as their
// own and not as their networks' guesses: an account keeps as many as the sign-ins that it keeps, and the server so
// many in all, past which the network that holds the most loses its oldest. Each takes about 1.5 KiB at most, with an
// e-mail address of the longest: 24 MiB in all.
constexpr size_t kMaxOwnerAddresses = 16'384;
// The server's maps of signed-in links, by account and by sign-in, forget the links that have closed once they have
// grown to twice what they held after the last such sweep, and never below so many, so that however many links the
// server holds, a sign-in scans them now and then rather than each time.
constexpr size_t kMinLinksBeforeSweep = 10'000;
// The same addresses of each account kept in the database, so that every server of it, and each after a restart, knows
// them: the newest so many of each account, written only once its password was right.
constexpr size_t kMaxOwnerAddressesKeptPerAccount = 16;
// An address that the server does not know as the owner's is looked up among those marks only where that may change
// what its try is told: not where its network's shares would let it through anyway on a store of one server, nor where
// the address is past its own share. What the store answered, whether the owner's or not, is kept for a minute, so
// many answers in all (each about 1.5 KiB at most, with an e-mail address of the longest: 6 MiB, so that the server's
// wholes of memory together stay within 512 MB), and so many of one network, past which the oldest goes, so that an
// address costs at most one look at each account a minute. A network's looks are so many a minute, past which its
// tries count as the network's without one.
constexpr size_t kMaxOwnerAnswersKept = 4'096;
constexpr size_t kMaxOwnerAnswersKeptPerNetwork = 256;
constexpr int64_t kSecondsOwnerAnswersKept = 60;
constexpr int kMaxOwnerAddressLooksPerNetwork = 128;
// Past its network's share of them, an address of the network that has tried less than an equal part of the share
// among the network's addresses that tried, or not at all, still tries, so that an owner beside a crowd in their own
// network is not refused for the crowd's tries: so many such tries a minute from one network. Besides them, an address
// none of whose tries waits or has failed still tries, up to as many that fail as a /24 has addresses, so that the
// crowd cannot spend the owner's: so many such tries too. Past both, an address that has failed once, as an owner who
// mistyped, still tries once more on trial, told as refused unless it is right: half as many such tries, 128, and in
// all, for one whose one failure was at the account that it tries again, first as many of that account's, so that a
// network's trials in all are no more than its addresses that failed once: 256 in a /24. The trials at the accounts of
// one network together are so many a minute at most, as many as a /24 has addresses, so that a /24 loses none of them
// and a wider network, whose addresses that fail once are those of its share and its first tries, has 384 trials in
// all at most where it would have 736.
constexpr int kMaxPasswordAttemptsPastShare = 256;
constexpr int kMaxPasswordTrialsAtAccountsOfNetwork = 256;
// Past its network's share of device sign-ins, or of new accounts, an address of the network still goes on as it does
// past the share of sign-ins with a password: within its equal part, in room for so many addresses' shares of the
// window, or at its first, in room for as many firsts as a /24 has addresses, so that however many of the other
// addresses of a newcomer's /24 come first, the newcomer still signs in and makes its account. So a network makes at
// most its share, so many addresses' shares and 256 more.
constexpr int kAddressSharesPastNetworkShare = 4;
constexpr int kFirstsPastNetworkShare = 256;
// An e-mail address's bytes; and the sign-ins that may fail on one link, past which it is closed.
constexpr size_t kMaxEmailBytes = 254;
constexpr int kMaxFailedSignInsPerLink = 30;
// The defaults of the server's settings for each network address, which many players behind one router share: links
// open at once, and device sign-ins a minute.
constexpr int kDefaultLinksPerAddress = 64;
constexpr int kDefaultDeviceSignInsPerAddress = 30;
// Links on which one account may be signed in at once; a sign-in past them closes the account's link idle longest, not
// one that the player is using however long ago it signed in. A player with many devices keeps far fewer.
constexpr int kDefaultLinksPerAccount = 32;
// Links open at once on the server, for all networks together. The server takes no more than the file descriptors that
// the process may open, read at start, less those kept for the store, the log and accepting; past them, a new link is
// let in and the network that holds the most links loses one. As many as cost the server the last figure below of
// their own, plain, for that is what the links' memory is sized for.
constexpr int kDefaultMaxLinks = 8'192;
constexpr int kReservedFileDescriptors = 256;
// Of the links that may be open past the server's while those told to go close, the last part (1/this) is kept for the
// newcomers of networks that have no link still closing that gave way to a newcomer of theirs: a few networks that open
// links as fast as the server tells others to go fill the rest, and the newcomers of the others still come in.
constexpr int kClosingRoomPartOfQuietNetworks = 2;
// What a link costs the server of its own, besides what it holds of the send budget, as measured idle and signed in,
// also while links come and go: its socket, stream and session, and over TLS besides the stream's two record buffers,
// its BIO pair and OpenSSL's state, whose own record buffers it gives back while idle, and takes again, about 14 KiB,
// while a record is coming in: 1,719 signed-in TLS links each stopped partway into a record cost 93 KiB each, 80 KiB
// idle, and links that come and go about 10 KiB more. The server takes no more links than cost the last figure in all,
// whatever the transport: all of `kDefaultMaxLinks` plain, 1,260 over TLS. That is the default of --link-own-memory,
// which a server with the memory for more links raises, and --send-budget with it.
constexpr size_t kLinkOwnBytes = 16 * 1024;
constexpr size_t kTlsLinkOwnBytes = 104 * 1024;
constexpr size_t kMaxOwnBytesOfAllLinks = 128 * 1024 * 1024;
static_assert(kDefaultMaxLinks * kLinkOwnBytes == kMaxOwnBytesOfAllLinks, "the default links cost the last figure");
// The links that the server takes by default, each idle and keeping its buffer for what comes in between messages,
// leave room in the links' memory for a household's save of as many values as a write may have, at the end of paths
// of 64 bytes, counted twice while the store copies it to make it in slices, within the seven eighths of the whole
// down to which links are let go, and 26 MiB more before the whole, so that no idle link gives way to it: idle, they
// count 160 MiB of the 208, and the save 21.5 MiB (10,000 links came to up to 195 MiB, and beside two such saves at
// once 2,226 of 9,984 idle links went).
static_assert(kDefaultMaxLinks * (kLinkOwnBytes + kMaxKeptBufferBytes) +
                      2 * (kMaxRequestBytes + kMaxValuesPerWrite * (kHeldBytesPerWaitingValue + 2 * 64)) <=
                  kMaxLinkMemoryOfAllLinks - kMaxLinkMemoryOfAllLinks / 8,
              "idle links at the default cap and a household's largest save fit in the links' memory");
// The default of the rooms that the accounts on one network address may make in a minute together.
constexpr int kDefaultRoomsMadePerAddress = 60;
// Addresses are also counted by network: the first 24 bits of an IPv4 address, the first 64 of an IPv6 one. A network
// may do as much as this many addresses, in each of the bounds of an address.
constexpr int kDefaultNetworkBits4 = 24;
constexpr int kDefaultNetworkBits6 = 64;
constexpr int kDefaultAddressesPerNetwork = 8;
// The default of the accounts that one address may make in an hour, with an e-mail address or by the first sign-in of
// a device; making one forgives nothing.
constexpr int kDefaultSignUpsPerAddressPerHour = 30;
// Password checks for one e-mail address from one network that may wait for the hasher at once; and passwords that
// may wait to be hashed or checked, from one network and in all. Networks take turns.
constexpr int kMaxPasswordChecksWaiting = 2;
constexpr size_t kMaxPasswordHashesWaitingFromOneNetwork = 32;
constexpr size_t kMaxPasswordHashesWaiting = 128;
// Wrong passwords from one network, and for one account from it, fading by half every 30 seconds, below which the
// hasher takes them for a player's typos and not for guesses, which wait behind every check of an account at which
// nobody guessed: a typo must not put its owner, or their network, behind everyone else's right passwords.
constexpr double kWrongPasswordsForgiven = kMaxPasswordAttemptsPerAccount;
// How fast the hasher forgets those wrong passwords, and the work that it did for each network: by half in this time.
constexpr std::chrono::milliseconds kPasswordCostHalfLife{30'000};
// The threads that hash and check passwords, each of which takes 64 MB while it works; and a password's length.
constexpr int kPasswordHasherThreads = 2;
constexpr size_t kMinPasswordBytes = 8;
constexpr size_t kMaxPasswordBytes = 256;
// The store's batch of work before others take their turn, as it expects the batch's jobs to take.
constexpr std::chrono::milliseconds kStoreBatchTime{50};
// Once the reads of a batch have taken so long together, its later reads wait for the next batch while its writes go
// on, so that a save shares its commit with little more than one part of a read, however many wait.
constexpr std::chrono::milliseconds kMaxReadTimeInBatch{5};
// Jobs in one batch, however little each costs, so that one commit answers no more; past as many owners, those with
// no work waiting are forgotten.
constexpr size_t kMaxJobsInBatch = 1024;
// Accounts, addresses and networks whose recent costs the store remembers, to give them turns; past them, those that
// have cost less than a batch's time lately are forgotten, losing nothing by it.
constexpr size_t kMaxStoreCostsKept = 30'000;
// Networks, addresses and accounts whose last win at a shared counter the store remembers, at all counters together,
// so that the swaps at one counter in a batch go in turns; past them, those whose last win, or the last win that they
// were told of, is oldest are forgotten until half are left, so that a counter that many move keeps its turns.
constexpr size_t kMaxSwapTurnsKept = 30'000;
// Once a swap at a shared counter loses, and its network has waited there longer than any other whose swap lost, the
// counter waits so long for that network's next swap, taking no other network's, so that it comes back to the value
// that it was told: a player whose answers take a few milliseconds to come back otherwise found the counter moved by
// a crowd that answers at once, and lost again and again. A network is waited for once between two of its wins.
constexpr std::chrono::milliseconds kMaxSwapHold{20};
// How long one shared counter waits for its networks' swaps each second at most, all of them together, each wait
// counted as long as it lasted: networks that are waited for and never come cost the others no more than this.
constexpr std::chrono::milliseconds kMaxSwapHoldsEachSecond{100};
// Where servers share the store, a network whose swaps at a shared counter paused this long before one that lost is
// owed such a wait, however few wins this server counted there meanwhile, and the counter's claim is kept for it.
constexpr std::chrono::milliseconds kSwapPauseOwed{100};
// Swaps that the accounts of one network may have waiting for the store at one shared counter at once: a batch takes
// one of them, and past a few the others only wait longer, holding their links' places while the counter moves no
// faster for them; past these a swap of the address that holds the most of them is refused, not one of an address that
// holds fewer. Players of one network rarely step one counter together.
constexpr size_t kMaxSwapsWaitingOfNetwork = 8;
// The addresses of a network at a shared counter whose last refusal is kept.
constexpr size_t kMaxRefusedKept = 4'096;
// The addresses of a network whose swaps brought to a shared counter are counted, past which those that brought fewer
// than one lately are forgotten, and then those that brought least until half are left.
constexpr size_t kMaxBroughtKept = 16'384;
// How long it takes what an address brought to a shared counter to count for half as much.
constexpr std::chrono::milliseconds kBroughtHalfLife{1'000};
// The addresses counted of the networks that have no swap waiting at a shared counter, kept past their last swap,
// those whose last went longest ago forgotten first.
constexpr size_t kMaxAddressesKeptEmpty = 16'384;
// An answer of more than so many values, or more than so many bytes of keys and texts, is encoded on a thread of its
// own, not on the one that sends every answer: a few values of large texts cost that thread as much as many small ones.
constexpr size_t kMinValuesEncodedApart = 2'000;
constexpr size_t kMinBytesEncodedApart = 16 * 1024;
// An encoded copy that many links hold counts once for their accounts, networks and all only from so many bytes: each
// message that holds one so costs the server about 250 bytes of its own besides, more than a small copy would save.
constexpr size_t kMinBytesOfCopyCountedOnce = 16 * 1024;
// Network addresses whose log budgets the server remembers; past them, those that have their whole budget again are
// forgotten, a new source's first line looking at so many of those that logged least lately, which is all that a line
// costs; where none of those has, its line is left out and it is not remembered.
constexpr size_t kMaxLogSources = 100'000;
constexpr size_t kMaxLogSourcesLookedAt = 16;
// Accounts whose refused writes the server remembers having logged this second; past them, all are forgotten.
constexpr size_t kMaxRefusalLoggers = 10'000;
// A message that has begun to arrive must have arrived whole within this time, before sign-in and after.
constexpr std::chrono::seconds kMessageDeadline{20};

// What a player's own record, /users/<uid>, may hold: the bytes of every value's path and text. A full inventory
// of the game takes about 190 KB in 3,300 values; this is the server's default, which --record-quota changes.
constexpr size_t kDefaultRecordQuotaBytes = 4 * 1024 * 1024;
// What the server remembers of the sizes of the plain values that its writes put in records, so that a save need not
// look up what it replaces: so much memory for one record, more than a full inventory takes, and for all. Past the
// first, that record's sizes are not kept; past the second, all are forgotten and looked up again.
constexpr size_t kMaxValueSizesOfRecordBytes = 1024 * 1024;
constexpr size_t kMaxValueSizesBytes = 32 * 1024 * 1024;
// All the accounts that write from one network address hold as much in their own records together as so many
// accounts may; those of one network as much as its share of addresses (--addresses-per-network) may.
constexpr size_t kRecordQuotasPerAddress = 8;
// What writes bring to the store over time: the bytes of every value's path and text that they write, replaced or
// not, and of every path that they remove, for the quotas count what a write leaves, not what it costs the disk (an
// account that replaced 1 MiB of texts of its record over and over grew a PostgreSQL database by 76 MB a second, whose
// old rows autovacuum never caught up with). An account's writes bring by default this a second
// (--written-bytes-per-account), the accounts of an address 8 accounts' share (--written-bytes-per-address), and those
// of a network its share of addresses, each with so many seconds' worth at once: an account's, eight default record
// quotas, for a player's devices may rewrite a large record of theirs whole several times in a row (three that rewrote
// one of 850 KB back to back, until a reader and a listener had each seen eight of those writes, were refused with two
// quotas at once). A write that is refused or fails in the store, and so brings
// nothing but its receipt, gives back what it took. The game writes far less: a save a few hundred bytes, the largest,
// a full inventory, about 190 KB. Past a share, the write is refused before any work.
constexpr size_t kDefaultWrittenBytesPerAccount = 256 * 1024;
constexpr int kWrittenByteBurstSeconds = 128;
static_assert(kDefaultWrittenBytesPerAccount * kWrittenByteBurstSeconds == 8 * kDefaultRecordQuotaBytes);
constexpr size_t kDefaultWrittenBytesPerAddress = 8 * kDefaultWrittenBytesPerAccount;
// What the writes of all accounts bring to one server's store a second (--written-bytes-in-all), each server of one
// database counting its own (in the database, it would cost each batch of writes a statement more), in quarters of a
// second, so that it comes evenly. Past it in a quarter, the refusal falls on the network, and in it the address and
// account, that have written the most in it; a write of any network that holds less, or is within an even share of the
// quarter's among the networks that wrote in it, is made. Past this many times the whole, every network past an even
// share is refused, among as many networks as wrote in the quarter before if they were more, so that networks coming
// one after another bring a quarter that follows one of as many networks to three times the whole at most.
constexpr size_t kDefaultWrittenBytesInAll = 32 * 1024 * 1024;
constexpr std::chrono::milliseconds kWrittenShareOfAllTime{250};
constexpr int kWrittenOverrunOfAll = 2;
// What a network leaves of its even shares of the quarters of this time, among the networks that wrote in them, it
// may write beside its share of the present quarter, so that a household's full save about every other quarter, which
// may fall in two quarters in a row, is made while its network stays within its shares of a second; a network that has
// written nothing for this long carries nothing.
constexpr std::chrono::milliseconds kWrittenShareCarriedTime{1'000};
static_assert(kWrittenShareCarriedTime % kWrittenShareOfAllTime == std::chrono::milliseconds(0));
// Records, and addresses and networks, whose quota tallies the server keeps in memory; past them, they are forgotten
// and counted again from the records and the database, so that their memory stays bounded.
constexpr size_t kMaxQuotaTallies = 100'000;

// What a player may add outside the record, in all: best-list entries, join logs, logs and the league counters that
// they make. The server's default, which --outside-quota changes.
constexpr size_t kDefaultOutsideQuotaBytes = 1024 * 1024;
// All the accounts that write from one network address hold as much outside their records together as so many
// accounts may; those of one network as much as its share of addresses (--addresses-per-network) may.
constexpr size_t kOutsideQuotasPerAddress = 8;
// Past its network's share of records, or of what is outside them, an address whose accounts hold no more than this
// part of one account's quota there still writes there, as many such addresses' worth as a /24 has addresses
// (kFirstsPastNetworkShare), so that however much the other addresses of a newcomer's /24 hold, the newcomer still
// saves: a sixteenth of the default record quota is 256 KiB, more than a full inventory (about 190 KB) and a player's
// saves of a few hundred bytes, and of the outside quota 64 KiB, more than its best entries, join logs and logs take.
constexpr size_t kQuotaPartsOfAFirst = 16;
// Values that one write may hold outside the writer's own record; the game writes one to three there at a time.
constexpr size_t kMaxValuesOutsideRecordPerWrite = 1'000;
// Writers (each run of a client) whose last write an account's receipts tell; the oldest beyond them are forgotten.
constexpr int kMaxReceiptsPerAccount = 16;
// A writer's id, which its receipt is kept under: far more than the random id a client makes.
constexpr size_t kMaxClientIdBytes = 64;
// Writers' last receipts that a server which writes its store alone remembers, to answer without reading them back;
// past them, all are forgotten and read from the store again until they are known anew.
constexpr size_t kMaxKnownReceipts = 100'000;

// Where servers share a database, a write claims the paths that it changes: its writer's record, and beside it up to
// so many places of its own outside it (a best entry, a join log, the logs of one category) or counters, past which a
// player's write is refused, for the node that holds them all would hold up everyone's writes there; an operator's
// deepest paths claim their parents instead. One transaction holds at most so many claims, which the
// database keeps in a table of fixed size; and a write whose claims another server holds tries again after a while,
// that server holding them for one batch.
constexpr size_t kMaxClaimsPerWrite = 16;
// Shared counters that one write may move, so that each is claimed on its own beside the writer's record: a write of
// more would claim the node that holds them, a whole league, and hold up everyone's steps in it while it ran. The game
// moves one at a time.
constexpr size_t kMaxCountersPerWrite = kMaxClaimsPerWrite - 1;
constexpr size_t kMaxClaimsPerBatch = 1024;
constexpr std::chrono::milliseconds kClaimRetry{5};
// A server's write transaction on PostgreSQL that waits so long for its next statement is ended by the database, so
// that a server which stops or hangs with one open holds the claims and rows of the others' writes no longer: while
// it could, a hung server held its players' saves through the other server for as long as it hung.
constexpr std::chrono::milliseconds kMaxWriteIdleInDatabase{1'000};
// A server's connection to PostgreSQL that keeps a shared counter's claim between its transactions, and waits so long
// outside one for its next statement, is ended by the database, and the claim with it: a server that froze while it
// kept one, but did not crash, held the other servers' swaps at that counter for as long as it was frozen. A server
// that runs gives it back within a wait for a swap (kMaxSwapHold) and the batch that follows.
constexpr std::chrono::milliseconds kMaxClaimKeptIdleInDatabase{250};
// Statements sent to PostgreSQL, and their bytes, before their answers are read, so that neither side's buffers fill
// while the other waits: a batch of more costs a round trip more for each so many.
constexpr size_t kMaxPipelineStatements = 512;
constexpr size_t kMaxPipelineBytes = 256 * 1024;
// There, a write that touches more rows than this, or whose writer's jobs have lately taken longer, runs on a
// connection of its own beside the store's thread, so that no save waits for it; and the writes of one batch that
// touch more than kMaxRowsOfSmallWrite touch no more than this together, but for its first, for each waits on the
// database while it runs and a save waits for all of them to commit: 320 addresses of 40 networks writing 400 values
// at a time through two servers held a batch for 60 to 450 ms in three or four of those writes, and honest saves of
// one server at a median of 120 to 130 ms.
constexpr size_t kMaxRowsInTurn = 500;
// The rows of a small write, which the writes of a batch do not count against kMaxRowsInTurn: a save of three values
// touches 12 rows with the levels above them, so a batch held to the 500 rows of all its writes took about 41 such
// saves and two servers sharing a store saved about 40 % less a second; writes of this many rows or fewer are still
// held by the batch's expected time and its number of jobs, while a crowd of large writes is counted from its first
// one past this.
constexpr size_t kMaxRowsOfSmallWrite = 64;
// What a swap compares, of values and of the bytes of their keys below its path and their texts: as many values as a
// write that a turn holds, and what a request may bring. A swap reads what it compares in the turn of a write, and
// is answered with it where it differs; while it compared a part of a read, 5,000 values and some MB, the accounts of
// 40 networks new to the store, each swapping at such a node as it came, each took a turn before an honest save,
// which waited 0.8 s on SQLite and 1.7 to 2.7 s on two servers sharing PostgreSQL.
constexpr size_t kMaxValuesPerSwap = kMaxRowsInTurn;
constexpr size_t kMaxSwapBytes = kMaxRequestBytes;
constexpr std::chrono::milliseconds kMaxJobTimeInTurn{5};
// The rows in which each server counts what the accounts of an address or a network hold, in their records and outside
// them, are folded by one server at a time into a row for all servers, and those at nothing removed: a pass over both
// tables begins on start and then once in each interval, and goes on one turn in each pace, of so many rows a turn.
// Without it each start of each server left a row more for each address and network that wrote, and each address
// that wrote once and gave it back a row for ever.
constexpr std::chrono::seconds kSourceUsageFoldInterval{60};
constexpr std::chrono::milliseconds kSourceUsageFoldPace{100};
constexpr size_t kSourceUsageFoldRows = 256;
// Rows that outlive their use, receipts of writers unheard of for a month and counts of events in windows long past,
// are removed in turns of the server's own, on start and then once in each interval, one turn in each pace while more
// are left, so many rows of each table a turn. Found by the time that they were written, or page by page along the
// names of one kind of event, no turn reads the rest of the table. On start, a server once removed them all in the
// transaction that holds the whole tree, and a month's receipts of an attacker's accounts then held up every save of
// the other servers (see docs/server.md).
constexpr std::chrono::seconds kOldRowsInterval{60};
constexpr std::chrono::milliseconds kOldRowsPace{50};
constexpr size_t kOldRowsPerTurn = 500;
// On a store that this server alone writes, what a write's checks count below its nodes is counted in turns of
// about so long each, so that a removal of a large node does not hold the store's thread while they count.
constexpr std::chrono::milliseconds kCountTime{2};
// Each part of such a count takes at most so many rows, so that a turn ends soon after its time.
constexpr size_t kMaxRowsInCountPart = 500;
// A write of more paths than this has the rows within them found in one scan, not a look-up for each path, which
// would cost more; the scan names its paths in parts of the other number, each within a turn's time.
constexpr size_t kMaxPathsLookedUpOneByOne = 64;
constexpr size_t kMaxPathsNamedInPart = 1'000;
// The copy of a write's changes that its slices keep is made in parts of so many changes, each within a turn's time.
constexpr size_t kMaxChangesCopiedInPart = 256;
// A slice that fails in a way that may pass is tried so many times in all, the first again after so long and each
// after twice as long as the one before: about 1.5 seconds in all, past a moment's lock. An undoing is tried again for
// as long as it fails, at least as often as the last: nothing may touch what its write changed until it is done.
constexpr int kSliceTries = 6;
constexpr std::chrono::milliseconds kFirstSliceRetry{50};
constexpr std::chrono::milliseconds kLongestSliceRetry{2000};
// What a slice keeps of what it removes or replaces, and what goes of that in one slice once the write is whole, so
// that a slice's own writes stay within its turn.
constexpr size_t kMaxKeptBytesInSlice = 256 * 1024;
// The longest top list that the index of the scores serves; a longer one reads the whole node, in parts.
constexpr size_t kMaxIndexedLimit = 1000;
// Top lists that the index served which the store's thread keeps for those who ask for them again before a write
// changes them; past them, it forgets all. Each holds at most a thousand entries.
constexpr size_t kMaxTopListsKept = 8;
// Reads whose answers the store's thread keeps in sight, for those who make the same read while a link still holds its
// answer; each is a path, an order and a limit, and what it holds is held by the links that hold its answer. So many
// of their encoded copies are kept in sight across views, for a read of a later view that encodes the same.
constexpr size_t kMaxSharedReadsKept = 1024;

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
