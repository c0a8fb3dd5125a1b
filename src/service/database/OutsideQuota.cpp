/*
 * Decides whether a write may add bytes outside the writer's own record, and counts it if so. The
 * net change is worked out first, then the figures it would leave are tested against the account,
 * address and network limits, and last against the whole database. New figures go to the store
 * only after these tests pass. What is replaced is read from the tree, so the call has to come
 * before the changes are applied.
 */
#include "service/database/OutsideQuota.h"

#include "platform/protocol/Limits.h"
#include "service/database/RecordQuota.h"
#include "service/store/Store.h"

#include <algorithm>
#include <limits>

namespace service {

// Fewer than one address per network counts as one, and a database size beyond int64_t is cut to
// its maximum, since a plain cast could make it negative.
OutsideQuota::OutsideQuota(size_t bytes, int addressesPerNetwork, size_t databaseBytes)
    : _bytes(static_cast<int64_t>(bytes)),
      _bytesPerAddress(_bytes * static_cast<int64_t>(protocol::kOutsideQuotasPerAddress)),
      _bytesPerNetwork(_bytesPerAddress * std::max(addressesPerNetwork, 1)),
      _bytesOfAFirst(_bytes / static_cast<int64_t>(protocol::kQuotaPartsOfAFirst)),
      _bytesPastNetworkShare(_bytesOfAFirst * protocol::kFirstsPastNetworkShare),
      _databaseBytes(static_cast<int64_t>(
          std::min<uint64_t>(databaseBytes, static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))))
{
}

std::optional<std::string> OutsideQuota::admit(Store& store, const Writer& writer,
                                               std::span<const Change> changes) const
{
    const std::string record = "/users/" + writer.uid;
    int64_t added = 0;
    std::vector<std::string_view> outside;
    for (const Change& change : changes) {
        if (isWithin(change.path, record))
            continue;
        for (const Change::Leaf& leaf : change.leaves)
            added += static_cast<int64_t>(storedBytes(leaf));
        outside.push_back(change.path);
    }
    // What these paths hold now is taken off: 120 new bytes over 300 stored give an added of -180.
    if (!outside.empty())
        added -= static_cast<int64_t>(store.tree().bytesWithin(outside));
    if (added == 0)
        return std::nullopt;

    const std::string& address = writer.address;
    // Left empty where both are the same, so that one source is not counted twice.
    const std::string network = writer.network == address ? std::string() : writer.network;
    const OutsideUsage before = store.outsideUsage(writer.uid, address, network);
    // None of the figures goes below nothing, whoever wrote what a write takes away.
    const auto afterOf = [&](int64_t held) { return std::max<int64_t>(0, held + added); };
    // With 100 held and an added of -180 the figure stops at 0, and the change kept below is -100.
    const OutsideUsage after{afterOf(before.account), address.empty() ? 0 : afterOf(before.address),
                             network.empty() ? 0 : afterOf(before.network)};
    // A write that frees bytes skips these limits, so an account already past its quota can still
    // shrink.
    if (added > 0) {
        const auto past = [](int64_t held, int64_t quota) {
            return " would hold " + std::to_string(held) + " bytes outside their own records, past their quota of " +
                   std::to_string(quota) + " bytes there";
        };
        if (after.account > _bytes)
            return writer.uid + " would hold " + std::to_string(after.account) +
                   " bytes outside its own record, past its quota of " + std::to_string(_bytes) + " bytes there";
        if (after.address > _bytesPerAddress)
            return "the accounts of this address" + past(after.address, _bytesPerAddress);
        // An address that holds little, as a newcomer beside the rest of its network, still writes in the room past
        // the network's share.
        const bool isFirst =
            after.address <= _bytesOfAFirst && after.network <= _bytesPerNetwork + _bytesPastNetworkShare;
        // The refusal names the extra room only where the address is small enough to use it, which
        // means that room is spent too.
        if (after.network > _bytesPerNetwork && !isFirst)
            return "the accounts of this network" + past(after.network, _bytesPerNetwork) +
                   (after.address > _bytesOfAFirst
                        ? std::string()
                        : ", and the room past it for addresses that hold at most " + std::to_string(_bytesOfAFirst) +
                              " bytes there, " + std::to_string(_bytesPastNetworkShare) + " bytes");
    }
    // The whole counts each write by its network, or by its address where that is no network's.
    const int64_t holderBefore = network.empty() ? before.address : before.network;
    const int64_t holderAfter = network.empty() ? after.address : after.network;
    if (auto excess = pastDatabaseWhole(store, _databaseBytes, network.empty() ? address : network, holderBefore,
                                        holderAfter - holderBefore, address, _bytesOfAFirst))
        return excess;
    // The count of networks moves by 1 when the holder goes from 0 to some bytes, by -1 when it
    // falls back to 0, and otherwise stays.
    if (!address.empty())
        store.keepDatabaseWhole(false, holderAfter - holderBefore,
                                (holderAfter > 0 ? 1 : 0) - (holderBefore > 0 ? 1 : 0));
    // The account's figure is passed as its new total, the other two as differences.
    store.keepOutsideUsage(writer.uid, after.account, address, after.address - before.address, network,
                           after.network - before.network);
    return std::nullopt;
}

} // namespace service
