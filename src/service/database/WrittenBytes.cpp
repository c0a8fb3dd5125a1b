/*
 * Prices a write in bytes and holds that price against four bounds in turn: account, address,
 * network and all accounts together. `admit` runs the check under the one lock that guards all
 * four tables, then words a refusal or fills in the receipt after the lock is released. A write
 * that later brings nothing hands that receipt to `giveBack`, which undoes the same entries under
 * the same keys. The limits are read from the environment at each call, in the check and in the
 * wording alike.
 */
#include "service/database/WrittenBytes.h"

#include "service/Environment.h"

#include <algorithm>

namespace service {

using namespace protocol;

size_t WrittenBytes::of(std::span<const Change> changes)
{
    size_t bytes = 0;
    for (const Change& change : changes) {
        size_t brought = 0;
        for (const Change::Leaf& leaf : change.leaves)
            brought += storedBytes(leaf);
        // A removal has no leaves, so it costs its own path; otherwise the larger of the two
        // counts, not their sum. Leaves of 30 and 45 bytes under a path of 20 cost 75, and a bare
        // removal of that path costs 20.
        bytes += std::max(brought, change.path.size());
    }
    return bytes;
}

namespace {

constexpr std::string_view kASecond = " bytes a second to the store, every path and text that they write counted";

} // namespace

// Every link's write comes through here, so the lock is held for the budgets alone: what is told of a refusal, and
// what is kept of a write let through, is made outside it.
std::optional<std::string> WrittenBytes::admit(const std::string& uid, const std::string& address,
                                               const std::string& network, size_t bytes, Admitted* admitted)
{
    // Set by the check under the lock and kept in the receipt, since `giveBack` needs the time at
    // which the bytes were counted.
    int64_t now = 0;
    if (const std::optional<Refused> refused = checkAndSpend(uid, address, network, bytes, now))
        return refusalOf(*refused);
    if (admitted)
        *admitted = {uid, address, network, bytes, now};
    return std::nullopt;
}

std::string WrittenBytes::refusalOf(Refused refused) const
{
    const auto perAccount = static_cast<double>(_environment.writtenBytesPerAccount);
    const auto perAddress = static_cast<double>(_environment.writtenBytesPerAddress);
    // Worked out as in `checkAndSpend`, and the two must stay alike, or the message would name a
    // limit other than the one applied. A count of addresses below one is taken as one.
    const double perNetwork = perAddress * std::max(_environment.addressesPerNetwork, 1);
    const auto past = [&](const char* whose, double perSecond) {
        return std::string("the writes of ") + whose + " bring more than " +
               std::to_string(static_cast<size_t>(perSecond)) + std::string(kASecond) + ", and " +
               std::to_string(static_cast<size_t>(perSecond * kWrittenByteBurstSeconds)) + " at once";
    };
    switch (refused) {
    case Refused::Account: return past("its account", perAccount);
    case Refused::Address: return past("the accounts of its address", perAddress);
    case Refused::Network: return past("the accounts of its network", perNetwork);
    // Both bounds on the whole share the text below, which differs only in its ending.
    case Refused::AllTheMost:
    case Refused::AllPastOverrun: break;
    }
    return "the writes of all accounts bring more than " + std::to_string(_environment.writtenBytesInAll) +
           std::string(kASecond) + " on this server, and those of its network more than an even share of it" +
           (refused == Refused::AllTheMost
                ? ", the most of any network"
                : " while they all write " + std::to_string(kWrittenOverrunOfAll) + " times as much");
}

std::optional<WrittenBytes::Refused> WrittenBytes::checkAndSpend(const std::string& uid, const std::string& address,
                                                                 const std::string& network, size_t bytes, int64_t& now)
{
    const std::lock_guard lock(_mutex);
    // Read under the lock, so that a write that had to wait is counted at the time it got in.
    now = _environment.now();
    const auto cost = static_cast<double>(bytes);
    const bool hasAddress = !address.empty();
    const std::string& networkOf = network.empty() ? address : network;
    const auto perAccount = static_cast<double>(_environment.writtenBytesPerAccount);
    const auto perAddress = static_cast<double>(_environment.writtenBytesPerAddress);
    const double perNetwork = perAddress * std::max(_environment.addressesPerNetwork, 1);
    const auto take = [&](auto& table, const std::string& key, double perSecond) {
        return table.take(key, cost, perSecond, perSecond * kWrittenByteBurstSeconds, now);
    };
    // The checks come before any `spend`, so a write refused by a later bound uses up nothing of
    // the earlier ones. The first bound passed is the one named.
    if (!take(_ofAccount, uid, perAccount))
        return Refused::Account;
    if (hasAddress && !take(_ofAddress, address, perAddress))
        return Refused::Address;
    if (hasAddress && !take(_ofNetwork, networkOf, perNetwork))
        return Refused::Network;

    const int64_t turn = kWrittenShareOfAllTime.count();
    // The limit for a second becomes that of one turn, in milliseconds: at 250, 1,000,000 bytes a
    // second allow 250,000.
    const double inAll = static_cast<double>(_environment.writtenBytesInAll) * static_cast<double>(turn) / 1000;
    // A write with no address skips the two bounds above but still meets this one.
    if (const auto ofAll = _ofAll.check(networkOf, address, uid, cost, inAll, kWrittenOverrunOfAll, turn, now);
        ofAll != SharesOfTurn<std::string>::Past::None)
        return ofAll == SharesOfTurn<std::string>::Past::TheMost ? Refused::AllTheMost : Refused::AllPastOverrun;
    _ofAccount.spend(uid, cost);
    if (hasAddress) {
        _ofAddress.spend(address, cost);
        _ofNetwork.spend(networkOf, cost);
    }
    _ofAll.spend(networkOf, address, uid, cost);
    return std::nullopt;
}

void WrittenBytes::giveBack(const Admitted& admitted)
{
    if (admitted.bytes == 0)
        return;
    const std::lock_guard lock(_mutex);
    const auto cost = static_cast<double>(admitted.bytes);
    // The same fallback as in `checkAndSpend`; with another key the bytes would return to a budget
    // that never paid them.
    const std::string& networkOf = admitted.network.empty() ? admitted.address : admitted.network;
    _ofAccount.giveBack(admitted.uid, cost);
    if (!admitted.address.empty()) {
        _ofAddress.giveBack(admitted.address, cost);
        _ofNetwork.giveBack(networkOf, cost);
    }
    _ofAll.giveBack(networkOf, admitted.address, admitted.uid, cost, admitted.at);
}

} // namespace service
