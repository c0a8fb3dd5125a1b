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
        bytes += std::max(brought, change.path.size());
    }
    return bytes;
}

std::optional<std::string> WrittenBytes::admit(const std::string& uid, const std::string& address,
                                               const std::string& network, size_t bytes, Admitted* admitted)
{
    const std::lock_guard lock(_mutex);
    const int64_t now = _environment.now();
    const auto cost = static_cast<double>(bytes);
    const bool hasAddress = !address.empty();
    const std::string& networkOf = network.empty() ? address : network;
    const auto perAccount = static_cast<double>(_environment.writtenBytesPerAccount);
    const auto perAddress = static_cast<double>(_environment.writtenBytesPerAddress);
    const double perNetwork = perAddress * std::max(_environment.addressesPerNetwork, 1);
    const std::string aSecond = " bytes a second to the store, every path and text that they write counted";
    const auto past = [&](const char* whose, double perSecond) {
        return std::string("the writes of ") + whose + " bring more than " +
               std::to_string(static_cast<size_t>(perSecond)) + aSecond + ", and " +
               std::to_string(static_cast<size_t>(perSecond * kWrittenByteBurstSeconds)) + " at once";
    };
    const auto take = [&](auto& table, const std::string& key, double perSecond) {
        return table.take(key, cost, perSecond, perSecond * kWrittenByteBurstSeconds, now);
    };
    if (!take(_ofAccount, uid, perAccount))
        return past("its account", perAccount);
    if (hasAddress && !take(_ofAddress, address, perAddress))
        return past("the accounts of its address", perAddress);
    if (hasAddress && !take(_ofNetwork, networkOf, perNetwork))
        return past("the accounts of its network", perNetwork);

    const int64_t turn = kWrittenShareOfAllTime.count();
    const double inAll = static_cast<double>(_environment.writtenBytesInAll) * static_cast<double>(turn) / 1000;
    if (const auto ofAll = _ofAll.check(networkOf, address, uid, cost, inAll, kWrittenOverrunOfAll, turn, now);
        ofAll != SharesOfTurn<std::string>::Past::None)
        return "the writes of all accounts bring more than " + std::to_string(_environment.writtenBytesInAll) +
               aSecond + " on this server, and those of its network more than an even share of it" +
               (ofAll == SharesOfTurn<std::string>::Past::TheMost
                    ? ", the most of any network"
                    : " while they all write " + std::to_string(kWrittenOverrunOfAll) + " times as much");
    _ofAccount.spend(uid, cost);
    if (hasAddress) {
        _ofAddress.spend(address, cost);
        _ofNetwork.spend(networkOf, cost);
    }
    _ofAll.spend(networkOf, address, uid, cost);
    if (admitted)
        *admitted = {uid, address, network, bytes, now};
    return std::nullopt;
}

void WrittenBytes::giveBack(const Admitted& admitted)
{
    if (admitted.bytes == 0)
        return;
    const std::lock_guard lock(_mutex);
    const auto cost = static_cast<double>(admitted.bytes);
    const std::string& networkOf = admitted.network.empty() ? admitted.address : admitted.network;
    _ofAccount.giveBack(admitted.uid, cost);
    if (!admitted.address.empty()) {
        _ofAddress.giveBack(admitted.address, cost);
        _ofNetwork.giveBack(networkOf, cost);
    }
    _ofAll.giveBack(networkOf, admitted.address, admitted.uid, cost, admitted.at);
}

} // namespace service
