#include "service/accounts/ShareThrottle.h"

namespace service {

bool isWithinEqualPart(int64_t tried, int64_t addresses, int64_t networkShare)
{
    return tried == 0 || tried * addresses < networkShare;
}

bool isOnTrialAllowed(int64_t failed, int64_t onTrial, int64_t room)
{
    return failed == 1 && 2 * onTrial < room;
}

ShareThrottle::Verdict ShareThrottle::admit(const std::string& subject, const std::string& address,
                                            const std::string& network, int64_t now, const std::string& trialAccount,
                                            bool hasFailedThere)
{
    const std::lock_guard lock(_mutex);
    if (now < _windowStart || now >= _windowStart + _windowSeconds) {
        _windowStart = now;
        _networks.clear();
    }
    // A subject holds no blank, and neither does a network.
    Network& counts = _networks[subject + ' ' + network];
    Tries& own = counts.byAddress[address];
    if (own.count >= _allowedPerAddress)
        return Verdict::PastAddressShare;
    // An address that is not one of IP is its own network, whose share is its own.
    const bool isPastShare = counts.attempts >= _allowedPerNetwork && network != address;
    // None of its attempts waits or has failed: it has guessed nothing, and its first failure past the share is told
    // apart from the crowd's, who have spent their own.
    const bool isClean = own.count == own.settled;
    Verdict verdict = Verdict::Admitted;
    if (isPastShare && isClean) {
        if (counts.cleanPastShare >= _cleanRoomPastShare)
            return Verdict::PastNetworkShare;
        ++own.cleanPastShare;
        ++counts.cleanPastShare;
    } else if (isPastShare && counts.pastShare < _roomPastShare &&
               isWithinEqualPart(own.count - own.settled, static_cast<int64_t>(counts.byAddress.size()),
                                 _allowedPerNetwork)) {
        ++own.pastShare;
        ++counts.pastShare;
    } else if (isPastShare) {
        // An address whose one failure was at the account that it tries again has its trial in that account's room
        // first.
        const int failed = own.count - own.settled;
        const bool isAtItsFailure = hasFailedThere && !trialAccount.empty();
        const auto there = isAtItsFailure ? counts.onTrialAt.find(trialAccount) : counts.onTrialAt.end();
        const int onTrialThere = there == counts.onTrialAt.end() ? 0 : there->second;
        if (_hasTrials && isAtItsFailure && isOnTrialAllowed(failed, onTrialThere, _cleanRoomPastShare) &&
            counts.onTrialAtAccounts < protocol::kMaxPasswordTrialsAtAccountsOfNetwork) {
            ++counts.onTrialAt[trialAccount];
            ++counts.onTrialAtAccounts;
            own.trialAt = trialAccount;
        } else if (_hasTrials && isOnTrialAllowed(failed, counts.onTrial, _cleanRoomPastShare)) {
            ++counts.onTrial;
            own.trialAt.clear();
        } else {
            return Verdict::PastNetworkShare;
        }
        ++own.onTrial;
        verdict = Verdict::OnTrial;
    }
    ++own.count;
    ++counts.attempts;
    return verdict;
}

ShareThrottle::Tries* ShareThrottle::find(const std::string& subject, const std::string& address,
                                          const std::string& network, Network*& counts)
{
    const auto entry = _networks.find(subject + ' ' + network);
    if (entry == _networks.end())
        return nullptr;
    counts = &entry->second;
    const auto tried = counts->byAddress.find(address);
    return tried == counts->byAddress.end() || tried->second.count == tried->second.settled ? nullptr : &tried->second;
}

// What a try took past the share is given back, a trial's first, then the room of an address with nothing waiting: an
// owner's tries come one at a time.
void ShareThrottle::giveBackRoom(Tries& tried, Network& counts)
{
    if (tried.onTrial > 0) {
        --tried.onTrial;
        if (tried.trialAt.empty()) {
            --counts.onTrial;
        } else if (const auto atAccount = counts.onTrialAt.find(tried.trialAt); atAccount != counts.onTrialAt.end()) {
            --counts.onTrialAtAccounts;
            if (--atAccount->second == 0)
                counts.onTrialAt.erase(atAccount);
        }
        tried.trialAt.clear();
    } else if (tried.cleanPastShare > 0) {
        --tried.cleanPastShare;
        --counts.cleanPastShare;
    } else if (tried.pastShare > 0) {
        --tried.pastShare;
        --counts.pastShare;
    }
}

ShareThrottle::Standing ShareThrottle::standing(const std::string& subject, const std::string& address,
                                                const std::string& network, int64_t now)
{
    const std::lock_guard lock(_mutex);
    if (now < _windowStart || now >= _windowStart + _windowSeconds)
        return Standing::WithinShares;
    const auto counts = _networks.find(subject + ' ' + network);
    if (counts == _networks.end())
        return Standing::WithinShares;
    const auto own = counts->second.byAddress.find(address);
    if (own != counts->second.byAddress.end() && own->second.count >= _allowedPerAddress)
        return Standing::PastAddressShare;
    return counts->second.attempts < _allowedPerNetwork ? Standing::WithinShares : Standing::PastOrAtNetworkShare;
}

bool ShareThrottle::hasFailed(const std::string& subject, const std::string& address, const std::string& network,
                              int64_t now)
{
    const std::lock_guard lock(_mutex);
    if (now < _windowStart || now >= _windowStart + _windowSeconds)
        return false;
    Network* counts = nullptr;
    return find(subject, address, network, counts) != nullptr;
}

void ShareThrottle::forgive(const std::string& subject, const std::string& address, const std::string& network)
{
    const std::lock_guard lock(_mutex);
    Network* counts = nullptr;
    Tries* tried = find(subject, address, network, counts);
    if (!tried)
        return;
    --tried->count;
    --counts->attempts;
    giveBackRoom(*tried, *counts);
}

// It stays counted against its address, but leaves the room past the share that it took, which is for tries that fail.
void ShareThrottle::settle(const std::string& subject, const std::string& address, const std::string& network)
{
    const std::lock_guard lock(_mutex);
    Network* counts = nullptr;
    Tries* tried = find(subject, address, network, counts);
    if (!tried)
        return;
    ++tried->settled;
    giveBackRoom(*tried, *counts);
}

} // namespace service
