#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace service {

// What each key may still spend at once, in bytes or any other unit: it fills at a rate up to a burst. A key that has
// its whole burst again is forgotten once the table has grown, so that the table holds about as many keys as spent
// lately. Not safe on its own: its owner holds a lock around it.
template <class Key>
struct ByteBudgets {
    struct Budget {
        double bytes;
        int64_t asOf;
    };

    // Whether the budget of `key`, which fills at `perSecond` up to `burst`, has `cost` left as of `now`, in
    // milliseconds; `spend` then takes it.
    bool take(const Key& key, double cost, double perSecond, double burst, int64_t now)
    {
        const auto refilled = [&](const Budget& budget) {
            return std::min(
                budget.bytes + static_cast<double>(std::max<int64_t>(now - budget.asOf, 0)) * perSecond / 1000, burst);
        };
        if (budgets.size() > std::max<size_t>(2 * sizeWhenSwept, 1024)) {
            std::erase_if(budgets, [&](const auto& entry) { return refilled(entry.second) >= burst; });
            sizeWhenSwept = budgets.size();
        }
        Budget& budget = budgets.try_emplace(key, Budget{burst, now}).first->second;
        budget = {refilled(budget), now};
        return budget.bytes >= cost;
    }

    void spend(const Key& key, double cost) { budgets.at(key).bytes -= cost; }

    // What `spend` took comes back whole: the next `take` fills the budget from there and holds it to its burst, so
    // that it is as it would be had the cost never been spent. A key forgotten meanwhile had its whole burst again.
    void giveBack(const Key& key, double cost)
    {
        if (const auto budget = budgets.find(key); budget != budgets.end())
            budget->second.bytes += cost;
    }

    std::unordered_map<Key, Budget> budgets;
    size_t sizeWhenSwept = 0;
};

// What the networks, their addresses and the ones within each address (links, accounts) have spent of a whole that
// all of them share in each turn of a fixed length. Past the whole in a turn, the refusal falls on the one that holds
// the most of it: the network that has spent the most in the turn, and within it the address, and within that the
// one. Any other spends, as does a network within an even share of the turn's whole among the networks that spent in
// it, and the first spend in the turn of a network that has spent nothing in it yet, however large, so that a newcomer
// or a network that spends little is never the one refused: each network steps past the most at most once a turn.
// Past `overrun` times the whole, the refusal falls on every network past an even share among as many networks as
// spent in the turn so far, or in the turn before if they were more: networks that come one after another, each taking
// its share as it comes, would otherwise bring every turn to the whole times about 1 + ln of their number; so they
// bring it there only in a turn that follows one of fewer networks, and past the overrun at most one whole more in any
// other. Where unspent shares are carried over a window of turns, each turn leaves every network that has spent in the
// window an even share of the turn's whole among them, less what it spent, and a network may spend what it has so left
// beside its share of the present turn, up to the shares of the window's other turns, its present share's worth each:
// a network that writes one large thing about every other turn, whatever turns it falls in, then stays within its
// shares over the window, and since each turn's shares add up to its whole and a network that spent in none of the
// window's turns is known to none of them, what all networks carry into a turn is at most what they left of the wholes
// of the window's turns before it. Not safe on its own: its owner holds a lock around it.
template <class One>
class SharesOfTurn {
public:
    enum class Past { None, TheMost, TheOverrun };

    // Where `carriedTurns` is more than one, what a network left of its shares is carried over a window of so many
    // turns, the present one among them.
    explicit SharesOfTurn(int carriedTurns = 0) : _carriedTurns(carriedTurns) {}

    // Whether `cost` of `one`, of `address` of `network`, is past the turn's `whole` as of `now`, in milliseconds, in
    // turns of `turnMs`; `spend` then counts it. The turn's counts begin anew with each turn.
    Past check(const std::string& network, const std::string& address, const One& one, double cost, double whole,
               int overrun, int64_t turnMs, int64_t now)
    {
        if (const int64_t turn = now / turnMs; turn != _turn) {
            const bool isNext = turn == _turn + 1;
            _networksOfLastTurn = isNext ? _networks.size() : 0;
            if (_carriedTurns > 1)
                carryInto(turn);
            _turn = turn;
            _spent = 0;
            _mostOfANetwork = 0;
            _networks.clear();
        }
        _turnMs = turnMs;
        _wholeOfTurn = whole;
        OfNetwork& ofNetwork = _networks[network];
        OfAddress& ofAddress = ofNetwork.addresses[address];
        const double ofOne = ofAddress.ones[one];
        if (_spent + cost <= whole)
            return Past::None;
        const bool isPastOverrun = _spent + cost > overrun * whole;
        const size_t networks = isPastOverrun ? std::max(_networks.size(), _networksOfLastTurn) : _networks.size();
        const double share = whole / static_cast<double>(networks);
        if (ofNetwork.spent + cost <= share + std::min(carriedOf(network), share * std::max(_carriedTurns - 1, 0)))
            return Past::None;
        // A network that has spent nothing yet in the turn is not the one that holds the most, however large its
        // first spend: else a newcomer whose one spend is past an even share would be refused as the top.
        if (ofNetwork.spent > 0 && ofNetwork.spent + cost > _mostOfANetwork &&
            ofAddress.spent + cost > ofNetwork.mostOfOne && ofOne + cost > ofAddress.mostOfOne)
            return Past::TheMost;
        return isPastOverrun ? Past::TheOverrun : Past::None;
    }

    // Counts `cost`, which `check` has just looked at.
    void spend(const std::string& network, const std::string& address, const One& one, double cost)
    {
        OfNetwork& ofNetwork = _networks[network];
        OfAddress& ofAddress = ofNetwork.addresses[address];
        double& ofOne = ofAddress.ones[one];
        ofOne += cost;
        ofAddress.spent += cost;
        ofAddress.mostOfOne = std::max(ofAddress.mostOfOne, ofOne);
        ofNetwork.spent += cost;
        ofNetwork.mostOfOne = std::max(ofNetwork.mostOfOne, ofAddress.spent);
        _mostOfANetwork = std::max(_mostOfANetwork, ofNetwork.spent);
        _spent += cost;
    }

    // What `spend` counted as of `spentAt` comes back whole while its turn lasts, and the most of one at each level is
    // what it would be without it; a later turn never counted it.
    void giveBack(const std::string& network, const std::string& address, const One& one, double cost, int64_t spentAt)
    {
        if (_turnMs == 0 || spentAt / _turnMs != _turn)
            return;
        const auto ofNetwork = _networks.find(network);
        if (ofNetwork == _networks.end())
            return;
        const auto ofAddress = ofNetwork->second.addresses.find(address);
        if (ofAddress == ofNetwork->second.addresses.end())
            return;
        const auto ofOne = ofAddress->second.ones.find(one);
        if (ofOne == ofAddress->second.ones.end())
            return;
        const auto less = [cost](double& spent) { spent = std::max(spent - cost, 0.0); };
        less(ofOne->second);
        less(ofAddress->second.spent);
        less(ofNetwork->second.spent);
        less(_spent);
        ofAddress->second.mostOfOne = mostOf(ofAddress->second.ones, [](double spent) { return spent; });
        ofNetwork->second.mostOfOne =
            mostOf(ofNetwork->second.addresses, [](const OfAddress& address) { return address.spent; });
        _mostOfANetwork = mostOf(_networks, [](const OfNetwork& network) { return network.spent; });
    }

    // Forgets what `one` spent in the turn, as one that has gone, whose key may come again as another's; what its
    // address and network spent stays theirs.
    void forget(const std::string& network, const std::string& address, const One& one)
    {
        if (const auto ofNetwork = _networks.find(network); ofNetwork != _networks.end())
            if (const auto ofAddress = ofNetwork->second.addresses.find(address);
                ofAddress != ofNetwork->second.addresses.end())
                ofAddress->second.ones.erase(one);
    }

private:
    struct OfAddress {
        double spent = 0;
        double mostOfOne = 0;
        std::unordered_map<One, double> ones;
    };
    struct OfNetwork {
        double spent = 0;
        double mostOfOne = 0;
        std::unordered_map<std::string, OfAddress> addresses;
    };

    // What a network has left of the shares of the window's turns before this one.
    struct Carried {
        double bytes = 0;
        int64_t lastSpentIn = 0;
    };

    double carriedOf(const std::string& network) const
    {
        const auto carried = _carried.find(network);
        return carried == _carried.end() ? 0 : std::max(carried->second.bytes, 0.0);
    }

    // Each turn from the one that ends to the one before `turn` leaves every network that has spent in the window an
    // even share of its whole among them, less what the network spent in it; what a network so holds may not be less
    // than nothing, nor more than the shares of the window's other turns. A network that has spent in none of the
    // window's turns is forgotten, so that an idle server carries nothing past a window.
    void carryInto(int64_t turn)
    {
        for (const auto& [name, ofNetwork] : _networks)
            _carried[name].lastSpentIn = _turn;
        for (int64_t ended = _turn; ended < turn && !_carried.empty(); ++ended) {
            std::erase_if(_carried,
                          [&](const auto& entry) { return ended - entry.second.lastSpentIn >= _carriedTurns; });
            if (_carried.empty())
                break;
            const double share = _wholeOfTurn / static_cast<double>(_carried.size());
            for (auto& [name, carried] : _carried) {
                double spent = 0;
                if (ended == _turn)
                    if (const auto ofNetwork = _networks.find(name); ofNetwork != _networks.end())
                        spent = ofNetwork->second.spent;
                carried.bytes = std::clamp(carried.bytes + share - spent, 0.0, share * (_carriedTurns - 1));
            }
        }
    }

    static double mostOf(const auto& table, const auto& spentOf)
    {
        double most = 0;
        for (const auto& [key, entry] : table)
            most = std::max(most, spentOf(entry));
        return most;
    }

    int _carriedTurns;
    std::unordered_map<std::string, OfNetwork> _networks;
    size_t _networksOfLastTurn = 0;
    // What each network that has spent in the window left of its shares, where they are carried.
    std::unordered_map<std::string, Carried> _carried;
    double _wholeOfTurn = 0;
    double _spent = 0;
    double _mostOfANetwork = 0;
    int64_t _turn = 0;
    int64_t _turnMs = 0;
};

} // namespace service
