#pragma once

#include "platform/protocol/Limits.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace service {

class Store;
class SharedThrottle;

// Where the events that a `SharedThrottle` counts in all are at an account: the throttle that counts them there, and
// the account.
struct AtAccount {
    const SharedThrottle* byAccount = nullptr;
    std::string account = {};
};

// What the servers of one shared store must count together, because an attacker who spread over them would otherwise
// get each server's share: the accounts that an address makes, the guesses at an account's password. Each server
// first holds its own links to the bound with a Throttle, without touching the store; an attempt that passes is then
// counted here too, in the store, in the transaction of the job that serves it, and refused once all the servers
// together have let through the bound in the window. Where one server has the store to itself, its own count is the
// whole count and this does nothing.
class SharedThrottle {
public:
    // So many events of one kind in each window from an address, and from a network as many as so many addresses;
    // past the network's share, so many of each kind of room that `admitFairly` gives.
    SharedThrottle(std::string event, int allowedPerAddress, int addressesPerNetwork, int64_t windowSeconds = 60,
                   int roomPastShare = protocol::kMaxPasswordAttemptsPastShare,
                   int cleanRoomPastShare = protocol::kMaxPasswordAttemptsPastShare, bool hasTrials = false);

    // Counts an event about `subject` (an e-mail address, or nothing) from the address and its network at `now`, in
    // seconds, and answers whether both had room for it; if not, nothing stays counted.
    bool admit(Store& store, const std::string& subject, const std::string& address, const std::string& network,
               int64_t now) const;
    // The same, but past the network's share an address within its equal part still has one, up to
    // `roomPastShare` of the network, and an address none of whose events failed or waits has one
    // besides, however many it had that succeeded, up to `cleanRoomPastShare` that fail, as `ShareThrottle` lets
    // them; and one that failed once has one on trial, in what is left of that room, as `ShareThrottle` lets it: where
    // the events are told the account that each is at, and its one failure was there, in that account's room first.
    enum class Admission {
        Refused,
        Admitted,
        AdmittedPastShare,
        AdmittedCleanPastShare,
        AdmittedOnTrial,
        AdmittedOnTrialAtAccount
    };
    Admission admitFairly(Store& store, const std::string& subject, const std::string& address,
                          const std::string& network, int64_t now, const AtAccount& at = {}) const;
    // Takes back an event that was admitted at `countedAt`, as it was admitted; `account`, the one it was at, where
    // the admission was told it.
    void forgive(Store& store, const std::string& subject, const std::string& address, const std::string& network,
                 int64_t countedAt, Admission admission = Admission::Admitted, const std::string& account = {}) const;
    // Leaves an event that was admitted at `countedAt` counted, as one that succeeded, and gives back the room past the
    // network's share that it took, as `ShareThrottle::settle` does.
    void settle(Store& store, const std::string& subject, const std::string& address, const std::string& network,
                int64_t countedAt, Admission admission, const std::string& account = {}) const;
    // Whether the address has an event about the subject in the window of `now` that failed or waits.
    bool hasFailed(Store& store, const std::string& subject, const std::string& address, int64_t now) const;

private:
    Admission count(Store& store, const std::string& subject, const std::string& address, const std::string& network,
                    int64_t now, bool isFair, const AtAccount& at) const;
    Admission admitPastShare(Store& store, const std::string& subject, const std::string& address,
                             const std::string& network, int64_t window, int64_t ownCount, const AtAccount& at) const;
    // Counts one more in the window at the key, if it has had fewer than `room`.
    bool admitsOneMore(Store& store, const std::string& key, int64_t window, int room) const;
    void giveBackRoom(Store& store, const std::string& subject, const std::string& network, int64_t window,
                      Admission admission, const std::string& account) const;
    std::string keyOf(const std::string& subject, const std::string& source) const;
    std::string trialKeyOf(const std::string& account, const std::string& network) const;
    int64_t windowOf(int64_t seconds) const { return seconds - seconds % _windowSeconds; }

    const std::string _event;
    const int _allowedPerAddress;
    const int _allowedPerNetwork;
    const int64_t _windowSeconds;
    const int _roomPastShare;
    const int _cleanRoomPastShare;
    // Whether `admitFairly` lets tries through on trial.
    const bool _hasTrials;
    // The newest window in which this server counted; as the next begins, its counts of those before the last go, for
    // no count of them is looked at again. Each guess at an e-mail address from an address is a row.
    mutable std::atomic<int64_t> _newestWindow = 0;
};

} // namespace service
