#pragma once

#include "platform/protocol/Limits.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace service {

// Whether an address that has tried `tried` times may try once more past its network's share of `networkShare`, which
// `addresses` of the network have tried: if it has tried less than an equal part of the share, or not at all.
bool isWithinEqualPart(int64_t tried, int64_t addresses, int64_t networkShare);
// Whether an address that has `failed` so many times may try once more on trial past its network's share, where
// `onTrial` were let through on trial beside a room of `room` for first attempts: if it failed once, while the trials
// are fewer than half of that room.
bool isOnTrialAllowed(int64_t failed, int64_t onTrial, int64_t room);

// Allows so many attempts about each subject (an e-mail address, or nothing) from one address within a window of time,
// a minute unless told otherwise, and from its network as many as so many addresses. Past the network's share, an
// address of it within its equal part still tries, up to `roomPastShare` such attempts of the network: those that
// tried most give way, never one that comes last, such as an owner beside a crowd in their own network. An address
// none of whose attempts waits or has failed, as an owner's, or that has made none, still tries once that is spent, up
// to `cleanRoomPastShare` such attempts: as many as a network of 256 addresses has addresses, so that a crowd of the
// other addresses of the owner's /24 cannot spend them. Where it has trials, an address that has failed once about the
// subject, as an owner who mistyped, still tries once more on trial, while fewer trials were let through than half of
// the room of first attempts: the caller tells an attempt on trial that fails as one refused past the
// network's share, so that a crowd whose addresses each failed once learns nothing more from its trials than from a
// refusal, what the network is told wrong stays within its share and its first attempts, and what it tries past its
// share in all within half as much again as the room of first attempts, beside the room within the equal parts. An
// attempt counts from its start, so that many at once gain nothing, and may be forgiven if it succeeds or was never
// served, or settled if it succeeds but counts against the address still. Where the attempts in all are told the
// account that each is at, an address whose one failure was at that account, as an owner who mistyped there, has its
// trial in a room of that account's first, as large as the network's, so that a crowd guessing at other accounts
// cannot spend the trials of an account that it never tried: its trials in all are then no more than its addresses
// that failed once, and those in the rooms of all accounts together no more than
// `kMaxPasswordTrialsAtAccountsOfNetwork`, so that a /24 loses none and a wider network has 384 trials at most beside
// its first attempts. Safe on any thread.
class ShareThrottle {
public:
    enum class Verdict { Admitted, PastAddressShare, PastNetworkShare, OnTrial };

    ShareThrottle(int allowedPerAddress, int addressesPerNetwork, int64_t windowSeconds = 60,
                  int roomPastShare = protocol::kMaxPasswordAttemptsPastShare,
                  int cleanRoomPastShare = protocol::kMaxPasswordAttemptsPastShare, bool hasTrials = false)
        : _allowedPerAddress(allowedPerAddress), _allowedPerNetwork(allowedPerAddress * addressesPerNetwork),
          _windowSeconds(windowSeconds), _roomPastShare(roomPastShare), _cleanRoomPastShare(cleanRoomPastShare),
          _hasTrials(hasTrials)
    {
    }

    // `now` is in seconds. `trialAccount`: the account that an attempt in all is at, where the caller counts them too,
    // and `hasFailedThere` whether the address has an attempt there that failed or waits.
    Verdict admit(const std::string& subject, const std::string& address, const std::string& network, int64_t now,
                  const std::string& trialAccount = {}, bool hasFailedThere = false);
    // Where an attempt would stand, without counting it: past the address's share, within both shares, or else.
    enum class Standing { PastAddressShare, WithinShares, PastOrAtNetworkShare };
    Standing standing(const std::string& subject, const std::string& address, const std::string& network, int64_t now);
    // Whether the address has an attempt about the subject that failed or waits in the window of `now`.
    bool hasFailed(const std::string& subject, const std::string& address, const std::string& network, int64_t now);
    void forgive(const std::string& subject, const std::string& address, const std::string& network);
    // An attempt that succeeded: it counts against the address's own share still, but is no failure of it, and takes
    // none of the room past the network's share.
    void settle(const std::string& subject, const std::string& address, const std::string& network);

private:
    // The attempts about one subject from one address, those of them that succeeded, and those let past its network's
    // share: within the address's equal part, when none of its own waited or had failed, and on trial.
    struct Tries {
        int count = 0;
        int settled = 0;
        int pastShare = 0;
        int cleanPastShare = 0;
        int onTrial = 0;
        // The account in whose room its trial is, or none where it is in the network's.
        std::string trialAt = {};
    };
    // The attempts about one subject from one network: in all, those let past its share of either kind, and of each
    // address that tried in the window, also of those whose tries were all forgiven.
    struct Network {
        int attempts = 0;
        int pastShare = 0;
        int cleanPastShare = 0;
        int onTrial = 0;
        // The trials in the room of each account, and in those of all accounts together.
        std::unordered_map<std::string, int> onTrialAt;
        int onTrialAtAccounts = 0;
        std::unordered_map<std::string, Tries> byAddress;
    };

    Tries* find(const std::string& subject, const std::string& address, const std::string& network, Network*& counts);
    static void giveBackRoom(Tries& tried, Network& counts);

    const int _allowedPerAddress;
    const int _allowedPerNetwork;
    const int64_t _windowSeconds;
    const int _roomPastShare;
    const int _cleanRoomPastShare;
    // Whether it lets tries through on trial.
    const bool _hasTrials;
    std::mutex _mutex;
    int64_t _windowStart = 0;
    // By subject and network.
    std::unordered_map<std::string, Network> _networks;
};

} // namespace service
