#pragma once

#include "platform/protocol/Limits.h"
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
    // What was counted for a write, to be given back should it bring nothing.
    struct Admitted {
        std::string uid;
        std::string address;
        std::string network;
        size_t bytes = 0;
        int64_t at = 0;
    };

    // Why `bytes` may not be written now by `uid` from `address` of `network` (a write with no address counts for its
    // account alone), naming the bound: its account's, address's, network's or all accounts'. If they may, they are
    // counted, and `admitted` says what.
    std::optional<std::string> admit(const std::string& uid, const std::string& address, const std::string& network,
                                     size_t bytes, Admitted* admitted = nullptr);
    // What a write that was let through but then refused or failed in the store, and so brought nothing but its
    // receipt, had taken comes back: to its budgets, as if it had never been taken, and to the quarter's whole while
    // the quarter that counted it lasts.
    void giveBack(const Admitted& admitted);

private:
    // Which bound refused a write.
    enum class Refused { Account, Address, Network, AllTheMost, AllPastOverrun };
    // Under the lock: the bound that refuses the bytes, or nothing once they are counted as of `now`.
    std::optional<Refused> checkAndSpend(const std::string& uid, const std::string& address, const std::string& network,
                                         size_t bytes, int64_t& now);
    std::string refusalOf(Refused refused) const;

    const Environment& _environment;
    std::mutex _mutex;
    ByteBudgets<std::string> _ofAccount;
    ByteBudgets<std::string> _ofAddress;
    ByteBudgets<std::string> _ofNetwork;
    // A household's full save about every other quarter, past an even share of its quarter, is within its shares of a
    // second: what its network left of the quarters of that second is carried.
    SharesOfTurn<std::string> _ofAll{
        static_cast<int>(protocol::kWrittenShareCarriedTime / protocol::kWrittenShareOfAllTime)};
};

} // namespace service
