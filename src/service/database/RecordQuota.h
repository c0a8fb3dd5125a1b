#pragma once

#include "platform/protocol/Limits.h"
#include "service/database/PathBytes.h"
#include "service/store/Change.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace service {

class Store;
class Tree;

// Why a write may not add `added` bytes to what all addresses hold in the database, past `wholeBytes` in all: the
// refusal falls on `holder`, the writer's network (or its address, where that is no network's), should it hold more
// than an even share of the whole among the networks that hold any, unless the writer's address holds no more than
// `firstBytes` in and outside records; `heldBefore` is what the holder held in the place being written, records or
// outside them.
std::optional<std::string> pastDatabaseWhole(Store& store, int64_t wholeBytes, const std::string& holder,
                                             int64_t heldBefore, int64_t added, const std::string& address,
                                             int64_t firstBytes);

// Holds each player's own record, /users/<uid>, to a number of bytes: those of every value's path and text, as the
// tree stores them. It keeps for each record a figure that is never below what the record holds, less what each write
// replaces and plus what it adds, and reads the record whole only when that figure would pass the quota; from then on
// it follows that record exactly, so that a record that stays near its quota is never read whole again.
//
// What all the accounts write into their records from one network address is held to so many accounts' quotas
// together, and what they write from one network to its share of addresses, so that free accounts give no more room
// than one address's few. Each write counts at the address that it came from, what it adds less what it replaces or
// removes, never going below nothing; so rewriting a record costs nothing more, and removing it gives its bytes back.
// The store keeps the figures of addresses and networks in the same transaction as the write, so that they hold over
// restarts and for all the servers of one database; where several servers share one database, each record's figure
// is kept in it too, beside the record, with the server whose write it counted last.
//
// What a save replaces, it finds mostly in what this process knows of the plain values that its own writes left in
// the record, without a look: so where servers share the database, only while the record's figure says that this
// server wrote it last. A save through another server looks up what it replaces, and makes the record its own. It is
// used on the store's thread, but `forgetAll` may come from any.
class RecordQuota {
public:
    // Where the write comes from: the address and network of its link; an address that is not one of IP is its own
    // network, and a write with no address counts for its record alone.
    struct Source {
        const std::string& address;
        const std::string& network;
    };

    // What a write that was let through would make of the figures, kept once nothing else refuses it.
    class Count {
    public:
        Count() = default;

    private:
        friend class RecordQuota;

        std::string _record;
        std::span<const Change> _changes;
        size_t _bytes = 0;
        bool _isFollowed = false;
        std::string _address;
        int64_t _addressBytes = 0;
        int64_t _addressAdded = 0;
        std::string _network;
        int64_t _networkBytes = 0;
        int64_t _networkAdded = 0;
        // What the write adds to the database's whole, and to the networks that hold any in records.
        int64_t _wholeAdded = 0;
        int64_t _networksAdded = 0;
    };

    RecordQuota(size_t bytes, int addressesPerNetwork, size_t databaseBytes = protocol::kDefaultDatabaseBytes);

    size_t bytes() const { return _bytes; }

    // What the changes put within the record, /users/<uid>, in bytes; nothing when none lies within it.
    static std::optional<size_t> bytesAdded(const std::string& record, std::span<const Change> changes);
    // Why the changes, which put `added` bytes within the record, may not be made from `source`; if they may, `count`
    // tells what they count, for `keep`.
    std::optional<std::string> admit(Store& store, const Source& source, const std::string& record,
                                     std::span<const Change> changes, size_t added, Count& count);
    void keep(Store& store, const Count& count);
    // No less than the record holds, where that is known without a look that costs more than the quota's own; else
    // nothing.
    std::optional<size_t> heldAtMost(Store& store, const std::string& record);
    // For changes made past the quota, by operators or tools.
    void forget(Store& store, std::span<const Change> changes);
    // After a rollback, when what was counted did not happen.
    void forgetAll();

    // The record that a path lies in, or "" outside every record.
    static std::string recordOf(std::string_view path);
    // Whether records lie below the path: it is the node that holds them all, or one above it.
    static bool holdsRecords(std::string_view path);

private:
    struct Leaves;
    using LeavesEntry = std::pair<const std::string, Leaves>;

    struct Tally {
        // Never less than what the record holds.
        size_t bytes = 0;
        // Whether `bytes` follows the record exactly, but for the odd plain value that a write put a map in the place
        // of, which it still counts.
        bool isFollowed = false;
        // Where the record's values are remembered, once found, as of the values forgotten then: a save finds them
        // through the tally that it looked at first, without a second look into all records.
        LeavesEntry* leaves = nullptr;
        uint64_t leavesForgotten = 0;
    };

    // Of this process's own tallies; under the lock.
    Tally& tallyOf(Tree& tree, const std::string& record);
    Tally* knownTally(const std::string& record);
    void forgetTallies();
    std::optional<std::string> countRecord(Tree& tree, Tally& tally, const std::string& record, size_t added,
                                           size_t replaced, Count& count) const;
    std::optional<std::string> countSources(Store& store, int64_t added, Count& count) const;
    size_t knownReplaced(const std::string& record, std::span<const Change> changes,
                         std::vector<std::string_view>& unknown);
    static std::vector<std::string_view> pathsWithin(const std::string& record, std::span<const Change> changes);
    void followLeaves(const std::string& record, std::span<const Change> changes);
    void forgetLeaves(const std::string& record);
    void forgetAllLeaves();

    size_t _bytes;
    int64_t _bytesPerAddress;
    int64_t _bytesPerNetwork;
    // What an address may hold past its network's share, and the room for all such addresses of a network.
    int64_t _bytesOfAFirst;
    int64_t _bytesPastNetworkShare;
    // What all addresses may hold in the database together.
    int64_t _databaseBytes;
    std::mutex _mutex;
    std::unordered_map<std::string, Tally> _tallies;
    // Where this process has the store to itself, what it knows of the figures of addresses and networks, which are
    // as the store keeps them.
    std::unordered_map<std::string, int64_t> _sources;
    // The bytes of the plain values that this process's writes put in each record, by their paths, as the tree holds
    // them while no other process writes the record: a write that replaces one of them need not look it up. With what
    // remembering them costs, for each record and for all.
    struct Leaves {
        // By their paths within the record.
        PathBytes bytes;
        size_t memory = 0;
    };
    std::unordered_map<std::string, Leaves> _leaves;
    size_t _leafMemory = 0;
    // How many times remembered values have been let go of, which the tallies' own pointers to them follow.
    uint64_t _leavesForgotten = 0;
    void noteLeavesOfTally(LeavesEntry& entry);
    Leaves* knownLeaves(const std::string& record);
    // The record whose tally, and whose values, were looked at last, until they are let go of: the keys of their
    // entries, which stay where they are until the entries are erased, so that nothing is copied for each save.
    const std::string* _lastTallied = nullptr;
    Tally* _lastTally = nullptr;
    const std::string* _lastLeaved = nullptr;
    Leaves* _lastLeaves = nullptr;
    // The figures of the address and the network looked at last, so found: the saves that follow one another mostly
    // come from the same.
    struct LastSource {
        const std::string* name = nullptr;
        int64_t* bytes = nullptr;
    };
    std::array<LastSource, 2> _lastSources{};
    size_t _nextLastSource = 0;
    int64_t* knownSource(const std::string& source);
    void forgetSources();
};

} // namespace service
