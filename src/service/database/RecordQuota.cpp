#include "service/database/RecordQuota.h"

#include "platform/protocol/Limits.h"
#include "service/store/Store.h"

#include <algorithm>
#include <limits>

namespace service {

namespace {

constexpr std::string_view kRecords = "/users/";
// What the process remembers of the plain values that its writes put in records, so that a save need not look up
// what it replaces: at most so much memory for one record, and for all.
constexpr size_t kMostLeafBytesOfRecord = protocol::kMaxValueSizesOfRecordBytes;
constexpr size_t kMostLeafBytes = protocol::kMaxValueSizesBytes;
// What remembering a plain value's bytes costs besides its path: its entry in the map and the path's own text.
constexpr size_t kLeafOverheadBytes = 128;

size_t memoryOf(const std::string& path)
{
    return path.size() + kLeafOverheadBytes;
}

// A value is remembered by its path within its record, so that finding it compares no record's name: what it costs
// is still counted as of its whole path, as the tree holds it.
std::string_view withinRecord(const std::string& record, std::string_view path)
{
    return path.substr(record.size());
}

} // namespace

std::string RecordQuota::recordOf(std::string_view path)
{
    if (!path.starts_with(kRecords))
        return {};
    const size_t end = path.find('/', kRecords.size());
    return std::string(path.substr(0, end));
}

bool RecordQuota::holdsRecords(std::string_view path)
{
    return isWithin(kRecords.substr(0, kRecords.size() - 1), path);
}

std::optional<size_t> RecordQuota::bytesAdded(const std::string& record, std::span<const Change> changes)
{
    std::optional<size_t> added;
    for (const Change& change : changes) {
        if (!isWithin(change.path, record))
            continue;
        added = added.value_or(0);
        for (const Change::Leaf& leaf : change.leaves)
            *added += storedBytes(leaf);
    }
    return added;
}

RecordQuota::RecordQuota(size_t bytes, int addressesPerNetwork, size_t databaseBytes)
    : _bytes(bytes), _bytesPerAddress(static_cast<int64_t>(bytes * protocol::kRecordQuotasPerAddress)),
      _bytesPerNetwork(_bytesPerAddress * std::max(addressesPerNetwork, 1)),
      _bytesOfAFirst(static_cast<int64_t>(bytes / protocol::kQuotaPartsOfAFirst)),
      _bytesPastNetworkShare(_bytesOfAFirst * protocol::kFirstsPastNetworkShare),
      _databaseBytes(static_cast<int64_t>(
          std::min<uint64_t>(databaseBytes, static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))))
{
}

// The whole is read only for a write that adds bytes, and what the network holds only once the whole would be passed,
// so that honest use costs a look at the whole once a transaction.
std::optional<std::string> pastDatabaseWhole(Store& store, int64_t wholeBytes, const std::string& holder,
                                             int64_t heldBefore, int64_t added, const std::string& address,
                                             int64_t firstBytes)
{
    if (added <= 0 || holder.empty())
        return std::nullopt;
    const DatabaseWhole whole = store.databaseWhole();
    if (whole.bytes + added <= wholeBytes)
        return std::nullopt;
    // A network that holds nothing here yet comes to be one of those that hold some.
    const int64_t networks = std::max<int64_t>(1, whole.networks + (heldBefore == 0 ? 1 : 0));
    const int64_t share = wholeBytes / networks;
    const int64_t held = store.sourceHeld(holder) + added;
    if (held <= share)
        return std::nullopt;
    // An address that holds little in and outside records, as a newcomer of the network does, still writes.
    if (address == holder ? held <= firstBytes : store.sourceHeld(address) + added <= firstBytes)
        return std::nullopt;
    return "the accounts of this network would hold " + std::to_string(held) +
           " bytes in the database, past an even share of what all may hold there, " + std::to_string(share) +
           " bytes of the whole of " + std::to_string(wholeBytes) + " bytes among the " + std::to_string(networks) +
           " networks that hold any";
}

std::optional<std::string> RecordQuota::admit(Store& store, const Source& source, const std::string& record,
                                              std::span<const Change> changes, size_t added, Count& count)
{
    Tree& tree = store.tree();
    count._record = record;
    count._changes = changes;
    count._address = source.address;
    count._network = source.network == source.address ? std::string() : source.network;

    if (store.isShared()) {
        // Other servers write to the record too, and their writes of it wait for this one's. What the write replaces
        // is known where this server made the record's last write, and put there the plain values that it replaces;
        // the rest is looked up in the same round trip as the figures. The lock is not held meanwhile: the thread of
        // the costliest writes counts too, never in a record that the store's thread is writing.
        std::vector<std::string_view> unknown;
        size_t replaced = 0;
        {
            const std::lock_guard lock(_mutex);
            replaced = knownReplaced(record, changes, unknown);
        }
        const RecordUsages kept = store.recordUsages(record, count._address, count._network, [&] {
            if (!unknown.empty())
                replaced += tree.bytesWithin(unknown);
        });
        // Another server, or an operator, has written the record since: what this one knew of it may be gone.
        if (!kept.record || !kept.record->isOwn) {
            {
                const std::lock_guard lock(_mutex);
                forgetLeaves(record);
            }
            if (const std::vector<std::string_view> within = pathsWithin(record, changes);
                within.size() != unknown.size())
                replaced = tree.bytesWithin(within);
        }
        Tally tally;
        if (kept.record)
            tally = {static_cast<size_t>(kept.record->bytes), kept.record->isFollowed};
        else
            tally.bytes = tree.bytesWithin(record);
        count._addressBytes = kept.address;
        count._networkBytes = kept.network;
        auto excess = countRecord(tree, tally, record, added, replaced, count);
        if (!excess)
            excess = countSources(store, static_cast<int64_t>(added) - static_cast<int64_t>(replaced), count);
        // What a look at the whole record found is kept all the same.
        if (excess)
            store.keepRecordUsage(record, {static_cast<int64_t>(tally.bytes), tally.isFollowed}, false);
        return excess;
    }

    const std::lock_guard lock(_mutex);
    std::vector<std::string_view> unknown;
    const size_t replaced = knownReplaced(record, changes, unknown) + (unknown.empty() ? 0 : tree.bytesWithin(unknown));
    if (_sources.size() >= protocol::kMaxQuotaTallies)
        forgetSources();
    const int64_t* address = count._address.empty() ? nullptr : knownSource(count._address);
    const int64_t* network = count._network.empty() ? nullptr : knownSource(count._network);
    if ((!count._address.empty() && !address) || (!count._network.empty() && !network)) {
        const RecordUsages kept = store.recordUsages({}, count._address, count._network);
        for (const auto& [source, bytes, figure] : {std::tuple{&count._address, kept.address, &address},
                                                    std::tuple{&count._network, kept.network, &network}}) {
            if (!source->empty() && !*figure)
                *figure = &_sources.try_emplace(*source, bytes).first->second;
        }
    }
    count._addressBytes = address ? *address : 0;
    count._networkBytes = network ? *network : 0;
    if (auto excess = countRecord(tree, tallyOf(tree, record), record, added, replaced, count))
        return excess;
    return countSources(store, static_cast<int64_t>(added) - static_cast<int64_t>(replaced), count);
}

// A save nearly always replaces plain values that an earlier save of this process put there, whose bytes it knows:
// answers theirs, and adds the paths of the others, which must be looked up in the tree, to `unknown`. Under the lock.
size_t RecordQuota::knownReplaced(const std::string& record, std::span<const Change> changes,
                                  std::vector<std::string_view>& unknown)
{
    Leaves* const known = knownLeaves(record);
    PathBytes* const leaves = known ? &known->bytes : nullptr;
    size_t replaced = 0;
    for (const Change& change : changes) {
        if (!isWithin(change.path, record))
            continue;
        // A plain value has nothing below it, so what a plain value replaces there is that value alone.
        if (leaves && change.plainValue()) {
            if (const size_t* leaf = leaves->find(withinRecord(record, change.path))) {
                replaced += *leaf;
                continue;
            }
        }
        unknown.push_back(change.path);
    }
    return replaced;
}

std::vector<std::string_view> RecordQuota::pathsWithin(const std::string& record, std::span<const Change> changes)
{
    std::vector<std::string_view> within;
    for (const Change& change : changes) {
        if (isWithin(change.path, record))
            within.push_back(change.path);
    }
    return within;
}

void RecordQuota::forgetLeaves(const std::string& record)
{
    if (const auto leaves = _leaves.find(record); leaves != _leaves.end()) {
        _leafMemory -= leaves->second.memory;
        _leaves.erase(leaves);
        _lastLeaves = nullptr;
        ++_leavesForgotten;
    }
}

void RecordQuota::forgetAllLeaves()
{
    _leaves.clear();
    _lastLeaves = nullptr;
    ++_leavesForgotten;
    _leafMemory = 0;
}

// What the changes leave in the record as the tree will hold it: nothing at or below each change's path or at its
// ancestors, which are maps now, and then its leaves. A record whose values would take more than its share of the
// memory is not remembered at all, nor one that a large write changes, and past the memory of all records together,
// every record is forgotten.
void RecordQuota::followLeaves(const std::string& record, std::span<const Change> changes)
{
    if (_leafMemory > kMostLeafBytes)
        forgetAllLeaves();
    // Following the values of a write larger than one turn's rows would cost more than its turn, and mostly leave
    // the record past its share of the memory; its later saves look up what they replace until they are followed.
    size_t leafCount = 0;
    for (const Change& change : changes) {
        if (isWithin(change.path, record))
            leafCount += change.leaves.size();
    }
    if (leafCount > protocol::kMaxRowsInTurn)
        return forgetLeaves(record);
    Leaves* known = knownLeaves(record);
    if (!known) {
        const auto made = _leaves.try_emplace(record).first;
        known = &made->second;
        known->memory = memoryOf(record);
        _leafMemory += known->memory;
        _lastLeaved = &made->first;
        _lastLeaves = known;
        noteLeavesOfTally(*made);
    }
    Leaves& leaves = *known;
    // What a value remembered costs is counted as of its whole path.
    const auto forgotten = [&](size_t pathWithin) {
        const size_t memory = record.size() + pathWithin + kLeafOverheadBytes;
        leaves.memory -= memory;
        _leafMemory -= memory;
    };
    const auto erase = [&](std::string_view path) {
        if (leaves.bytes.erase(path))
            forgotten(path.size());
    };
    for (const Change& change : changes) {
        if (!isWithin(change.path, record))
            continue;
        // Where a plain value stood, nothing lies below it and nothing above it is a plain value: it is replaced.
        const std::string_view path = withinRecord(record, change.path);
        if (change.plainValue()) {
            if (size_t* const leaf = leaves.bytes.find(path)) {
                *leaf = storedBytes(change.leaves.front());
                continue;
            }
        }
        erase(path);
        leaves.bytes.eraseStartingWith(std::string(path) + '/', forgotten);
        for (std::string_view above = path; !above.empty();) {
            above = above.substr(0, above.rfind('/'));
            erase(above);
        }
        for (const Change::Leaf& leaf : change.leaves) {
            if (leaves.bytes.assign(withinRecord(record, leaf.path), storedBytes(leaf))) {
                leaves.memory += memoryOf(leaf.path);
                _leafMemory += memoryOf(leaf.path);
            }
        }
    }
    if (leaves.memory > kMostLeafBytesOfRecord || leaves.bytes.empty())
        forgetLeaves(record);
}

void RecordQuota::keep(Store& store, const Count& count)
{
    if (store.isShared())
        store.keepRecordUsage(count._record, {static_cast<int64_t>(count._bytes), count._isFollowed}, true);
    const std::lock_guard lock(_mutex);
    if (!store.isShared()) {
        if (Tally* known = knownTally(count._record)) {
            known->bytes = count._bytes;
            known->isFollowed = count._isFollowed;
        } else
            _tallies[count._record] = {count._bytes, count._isFollowed};
        for (const auto& [source, bytes] :
             {std::pair{&count._address, count._addressBytes}, std::pair{&count._network, count._networkBytes}}) {
            if (source->empty())
                continue;
            if (int64_t* known = knownSource(*source))
                *known = bytes;
            else
                _sources[*source] = bytes;
        }
    }
    followLeaves(count._record, count._changes);
    if (count._addressAdded != 0 || count._networkAdded != 0)
        store.keepRecordSourceUsage(count._address, count._addressAdded, count._network, count._networkAdded);
    if (count._wholeAdded != 0 || count._networksAdded != 0)
        store.keepDatabaseWhole(true, count._wholeAdded, count._networksAdded);
}

// The tally that the next write of the record would start from, which a write that comes first would read anyway.
// Where servers share the store, the figure is theirs and is read when the write is counted.
std::optional<size_t> RecordQuota::heldAtMost(Store& store, const std::string& record)
{
    if (store.isShared())
        return std::nullopt;
    const std::lock_guard lock(_mutex);
    return tallyOf(store.tree(), record).bytes;
}

RecordQuota::Tally& RecordQuota::tallyOf(Tree& tree, const std::string& record)
{
    if (_tallies.size() >= protocol::kMaxQuotaTallies)
        forgetTallies();
    // A count that goes on in a later turn leaves no tally of nothing behind.
    if (Tally* known = knownTally(record))
        return *known;
    const size_t bytes = tree.bytesWithin(record);
    const auto made = _tallies.try_emplace(record, Tally{bytes}).first;
    _lastTallied = &made->first;
    _lastTally = &made->second;
    return made->second;
}

// A save looks at its record's tally and values a few times over: the last record looked at is found again without a
// look into all of them.
RecordQuota::Tally* RecordQuota::knownTally(const std::string& record)
{
    if (_lastTally && *_lastTallied == record)
        return _lastTally;
    const auto known = _tallies.find(record);
    if (known == _tallies.end())
        return nullptr;
    _lastTallied = &known->first;
    _lastTally = &known->second;
    return _lastTally;
}

RecordQuota::Leaves* RecordQuota::knownLeaves(const std::string& record)
{
    if (_lastLeaves && *_lastLeaved == record)
        return _lastLeaves;
    if (_lastTally && _lastTally->leaves && _lastTally->leavesForgotten == _leavesForgotten &&
        *_lastTallied == record) {
        _lastLeaved = &_lastTally->leaves->first;
        _lastLeaves = &_lastTally->leaves->second;
        return _lastLeaves;
    }
    const auto known = _leaves.find(record);
    if (known == _leaves.end())
        return nullptr;
    _lastLeaved = &known->first;
    _lastLeaves = &known->second;
    noteLeavesOfTally(*known);
    return _lastLeaves;
}

// The tally looked at last, if it is of the same record, keeps where its values are.
void RecordQuota::noteLeavesOfTally(LeavesEntry& entry)
{
    if (_lastTally && *_lastTallied == entry.first) {
        _lastTally->leaves = &entry;
        _lastTally->leavesForgotten = _leavesForgotten;
    }
}

int64_t* RecordQuota::knownSource(const std::string& source)
{
    for (const LastSource& last : _lastSources) {
        if (last.bytes && *last.name == source)
            return last.bytes;
    }
    const auto known = _sources.find(source);
    if (known == _sources.end())
        return nullptr;
    LastSource& last = _lastSources[_nextLastSource++ % _lastSources.size()];
    last = {&known->first, &known->second};
    return last.bytes;
}

void RecordQuota::forgetSources()
{
    _sources.clear();
    _lastSources = {};
}

void RecordQuota::forgetTallies()
{
    _tallies.clear();
    _lastTally = nullptr;
}

// A tally that would pass the quota is first made to follow the record exactly, and keeps that whatever the answer.
std::optional<std::string> RecordQuota::countRecord(Tree& tree, Tally& tally, const std::string& record, size_t added,
                                                    size_t replaced, Count& count) const
{
    const auto after = [&] { return tally.bytes - std::min(tally.bytes, replaced) + added; };
    if (!tally.isFollowed && after() > _bytes) {
        tally.bytes = tree.bytesWithin(record);
        tally.isFollowed = true;
    }
    if (after() > _bytes)
        return record + " would hold " + std::to_string(after()) + " bytes, past its quota of " +
               std::to_string(_bytes) + " bytes";
    count._bytes = after();
    // Well below the quota again, the cheap count will do.
    count._isFollowed = tally.isFollowed && count._bytes > _bytes / 2;
    return std::nullopt;
}

std::optional<std::string> RecordQuota::countSources(Store& store, int64_t added, Count& count) const
{
    // None of the figures goes below nothing, whoever wrote what a write takes away.
    const auto afterOf = [&](const std::string& source, int64_t held) {
        return source.empty() ? 0 : std::max<int64_t>(0, held + added);
    };
    const int64_t address = afterOf(count._address, count._addressBytes);
    const int64_t network = afterOf(count._network, count._networkBytes);
    if (added > 0) {
        const auto past = [](std::string_view whose, int64_t held, int64_t quota) {
            return "the accounts of this " + std::string(whose) + " would hold " + std::to_string(held) +
                   " bytes in their own records, past the record quota of this " + std::string(whose) + ", " +
                   std::to_string(quota) + " bytes";
        };
        // Where the room past the share is spent too, the refusal names it.
        const auto roomPast = [&](int64_t held) {
            return held > _bytesOfAFirst
                       ? std::string()
                       : ", and the room past it for addresses that hold at most " + std::to_string(_bytesOfAFirst) +
                             " bytes, " + std::to_string(_bytesPastNetworkShare) + " bytes";
        };
        if (address > _bytesPerAddress)
            return past("address", address, _bytesPerAddress);
        // An address that holds little, as a newcomer beside the rest of its network, still writes in the room past
        // the network's share.
        const bool isFirst = address <= _bytesOfAFirst && network <= _bytesPerNetwork + _bytesPastNetworkShare;
        if (network > _bytesPerNetwork && !isFirst)
            return past("network", network, _bytesPerNetwork) + roomPast(address);
    }
    // The whole counts each write by its network, or by its address where that is no network's.
    const bool isByNetwork = !count._network.empty();
    const int64_t holderBefore = isByNetwork ? count._networkBytes : count._addressBytes;
    const int64_t holderAfter = isByNetwork ? network : address;
    if (auto excess = pastDatabaseWhole(store, _databaseBytes, isByNetwork ? count._network : count._address,
                                        holderBefore, holderAfter - holderBefore, count._address, _bytesOfAFirst))
        return excess;
    count._wholeAdded = holderAfter - holderBefore;
    count._networksAdded = (holderAfter > 0 ? 1 : 0) - (holderBefore > 0 ? 1 : 0);
    count._addressAdded = address - count._addressBytes;
    count._networkAdded = network - count._networkBytes;
    count._addressBytes = address;
    count._networkBytes = network;
    return std::nullopt;
}

void RecordQuota::forget(Store& store, std::span<const Change> changes)
{
    const std::lock_guard lock(_mutex);
    for (const Change& change : changes) {
        if (const std::string record = recordOf(change.path); !record.empty()) {
            _tallies.erase(record);
            _lastTally = nullptr;
            forgetLeaves(record);
            if (store.isShared())
                store.forgetRecordUsage(record);
        } else if (isWithin(kRecords.substr(0, kRecords.size() - 1), change.path)) {
            // Every record is made anew, and so is what the accounts of each address hold in them.
            forgetTallies();
            forgetSources();
            forgetAllLeaves();
            if (store.isShared())
                store.forgetRecordUsage({});
            store.forgetRecordSourceUsage();
        }
    }
}

void RecordQuota::forgetAll()
{
    const std::lock_guard lock(_mutex);
    forgetTallies();
    forgetSources();
    forgetAllLeaves();
}

} // namespace service
