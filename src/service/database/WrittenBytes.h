#pragma once

#include "service/accounts/ByteBudgets.h"
#include "service/store/Change.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

namespace service {

struct Environment;

// Holds what writes bring to the store over time, the bytes of every path and text that they write, replaced or not,
// for the quotas count only what a write leaves behind, while each write costs the database's disk and log what it
// brings until the old rows are cleared. An account, the accounts of an address and those of a network each have a
// budget that fills a second at a time, up to so many seconds at once; all accounts together a whole for each quarter
// of a second, past which the one that has written the most is refused, never a newcomer. Each server counts what
// its own writes bring. Safe on any thread.
class WrittenBytes {
public:
    explicit WrittenBytes(const Environment& environment) : _environment(environment) {}

    // What the changes bring: each value's path and text, and the path of each node that they remove.
    static size_t of(std::span<const Change> changes);
    // Why `bytes` may not be written now by `uid` from `address` of `network` (a write with no address counts for its
    // account alone); if they may, they are counted.
    std::optional<std::string> admit(const std::string& uid, const std::string& address, const std::string& network,
                                     size_t bytes);
    // What a write that was let through but then refused, and so brought nothing but its receipt, had taken: of its
    // budgets, and of the quarter's whole while that quarter lasts.
    void giveBack(const std::string& uid, const std::string& address, const std::string& network, size_t bytes);

private:
    // What a network or an address has written in this quarter, and the most of one of its addresses or accounts.
    struct InTurn {
        double bytes = 0;
        double mostOfOne = 0;
    };

    const Environment& _environment;
    std::mutex _mutex;
    ByteBudgets<std::string> _ofAccount;
    ByteBudgets<std::string> _ofAddress;
    ByteBudgets<std::string> _ofNetwork;
    std::unordered_map<std::string, InTurn> _turnOfNetwork;
    std::unordered_map<std::string, InTurn> _turnOfAddress;
    std::unordered_map<std::string, double> _turnOfAccount;
    double _inTurn = 0;
    double _mostOfANetworkInTurn = 0;
    int64_t _turn = 0;
};

} // namespace service
