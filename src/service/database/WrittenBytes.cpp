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
                                               const std::string& network, size_t bytes)
{
    const std::lock_guard lock(_mutex);
    const int64_t now = _environment.now();
    const auto cost = static_cast<double>(bytes);
    const bool hasAddress = !address.empty();
    const std::string& networkOf = network.empty() ? address : network;
    const double burstSeconds = static_cast<double>(kMaxWrittenByteBurst) / kMaxWrittenBytesPerSecond;
    const auto perAccount = static_cast<double>(kMaxWrittenBytesPerSecond);
    const auto perAddress = static_cast<double>(_environment.writtenBytesPerAddress);
    const double perNetwork = perAddress * std::max(_environment.addressesPerNetwork, 1);
    const std::string aSecond = " bytes a second to the store, every path and text that they write counted";
    const auto past = [&](const char* whose, double perSecond) {
        return std::string(whose) + " write more than " + std::to_string(static_cast<size_t>(perSecond)) + aSecond +
               ", and " + std::to_string(static_cast<size_t>(perSecond * burstSeconds)) + " at once";
    };
    if (!_ofAccount.take(uid, cost, perAccount, perAccount * burstSeconds, now))
        return past("the writes of this account", perAccount);
    if (hasAddress && !_ofAddress.take(address, cost, perAddress, perAddress * burstSeconds, now))
        return past("the writes of the accounts of this address", perAddress);
    if (hasAddress && !_ofNetwork.take(networkOf, cost, perNetwork, perNetwork * burstSeconds, now))
        return past("the writes of the accounts of this network", perNetwork);

    // While all accounts together have written all that they may in a quarter, the refusal falls on the one that
    // holds the most of it: the network that has written the most in the quarter, and within it the address, and
    // within that the account. Any other's write is made, as is one of a network within an even share of the
    // quarter's, among the networks that wrote in it. Past the overrun, every network past an even share is refused.
    const int64_t window = kWrittenShareOfAllTime.count();
    const double inAll = static_cast<double>(_environment.writtenBytesInAll) * static_cast<double>(window) / 1000;
    if (const int64_t turn = now / window; turn != _turn) {
        _turn = turn;
        _inTurn = 0;
        _mostOfANetworkInTurn = 0;
        _turnOfNetwork.clear();
        _turnOfAddress.clear();
        _turnOfAccount.clear();
    }
    InTurn& ofNetwork = _turnOfNetwork[networkOf];
    InTurn& ofAddress = _turnOfAddress[address];
    double& ofAccount = _turnOfAccount[uid];
    if (_inTurn + cost > inAll) {
        const double evenShare = inAll / static_cast<double>(_turnOfNetwork.size());
        const bool holdsTheMost = ofNetwork.bytes + cost > _mostOfANetworkInTurn &&
                                  ofAddress.bytes + cost > ofNetwork.mostOfOne &&
                                  ofAccount + cost > ofAddress.mostOfOne;
        const std::string ofAll = "the writes of all accounts bring more than " +
                                  std::to_string(_environment.writtenBytesInAll) + aSecond +
                                  ", and those of its network more than an even share of it";
        if (ofNetwork.bytes + cost > evenShare && holdsTheMost)
            return ofAll + ", the most of any network";
        if (ofNetwork.bytes + cost > evenShare && _inTurn + cost > kWrittenOverrunOfAll * inAll)
            return ofAll + " while they all write " + std::to_string(kWrittenOverrunOfAll) + " times as much";
    }
    _ofAccount.spend(uid, cost);
    if (hasAddress) {
        _ofAddress.spend(address, cost);
        _ofNetwork.spend(networkOf, cost);
    }
    ofAccount += cost;
    ofAddress.bytes += cost;
    ofAddress.mostOfOne = std::max(ofAddress.mostOfOne, ofAccount);
    ofNetwork.bytes += cost;
    ofNetwork.mostOfOne = std::max(ofNetwork.mostOfOne, ofAddress.bytes);
    _mostOfANetworkInTurn = std::max(_mostOfANetworkInTurn, ofNetwork.bytes);
    _inTurn += cost;
    return std::nullopt;
}

void WrittenBytes::giveBack(const std::string& uid, const std::string& address, const std::string& network,
                            size_t bytes)
{
    const std::lock_guard lock(_mutex);
    const auto back = [&](auto& table, const std::string& key) {
        // One that was forgotten meanwhile has its whole burst again.
        if (const auto budget = table.budgets.find(key); budget != table.budgets.end())
            budget->second.bytes += static_cast<double>(bytes);
    };
    const std::string& networkOf = network.empty() ? address : network;
    back(_ofAccount, uid);
    if (!address.empty()) {
        back(_ofAddress, address);
        back(_ofNetwork, networkOf);
    }
    // And of the quarter's whole, while the last quarter counted lasts: mostly the one that it was counted in, which
    // a refused write is answered within. The most of one is left as it was.
    if (_environment.now() / kWrittenShareOfAllTime.count() != _turn)
        return;
    const auto less = [&](double& counted) { counted = std::max(counted - static_cast<double>(bytes), 0.0); };
    less(_inTurn);
    if (const auto of = _turnOfNetwork.find(networkOf); of != _turnOfNetwork.end())
        less(of->second.bytes);
    if (const auto of = _turnOfAddress.find(address); of != _turnOfAddress.end())
        less(of->second.bytes);
    if (const auto of = _turnOfAccount.find(uid); of != _turnOfAccount.end())
        less(of->second);
}

} // namespace service
