#include "service/accounts/SharedThrottle.h"

#include "service/accounts/ShareThrottle.h"
#include "service/store/Store.h"

namespace service {

SharedThrottle::SharedThrottle(std::string event, int allowedPerAddress, int addressesPerNetwork, int64_t windowSeconds,
                               int roomPastShare, int cleanRoomPastShare, bool hasTrials)
    : _event(std::move(event)), _allowedPerAddress(allowedPerAddress),
      _allowedPerNetwork(allowedPerAddress * addressesPerNetwork), _windowSeconds(windowSeconds),
      _roomPastShare(roomPastShare), _cleanRoomPastShare(cleanRoomPastShare), _hasTrials(hasTrials)
{
}

bool SharedThrottle::admit(Store& store, const std::string& subject, const std::string& address,
                           const std::string& network, int64_t now) const
{
    return count(store, subject, address, network, now, false, {}) != Admission::Refused;
}

SharedThrottle::Admission SharedThrottle::admitFairly(Store& store, const std::string& subject,
                                                      const std::string& address, const std::string& network,
                                                      int64_t now, const AtAccount& at) const
{
    return count(store, subject, address, network, now, true, at);
}

// The address and its network are counted in one look, and taken back together if either is past its share; an
// address's first in the window counts it among the network's addresses, which only a try past the share looks at.
SharedThrottle::Admission SharedThrottle::count(Store& store, const std::string& subject, const std::string& address,
                                                const std::string& network, int64_t now, bool isFair,
                                                const AtAccount& at) const
{
    if (!store.isShared())
        return Admission::Admitted;
    const int64_t window = windowOf(now);
    if (int64_t newest = _newestWindow.load(); window > newest && _newestWindow.compare_exchange_strong(newest, window))
        store.forgetEventCounts(_event + ' ', window - _windowSeconds);
    const std::string byAddress = keyOf(subject, address);
    // An address that is not one of IP is its own network.
    if (network == address) {
        if (store.countEvent(byAddress, window) <= _allowedPerAddress)
            return Admission::Admitted;
        store.uncountEvent(byAddress, window);
        return Admission::Refused;
    }
    const std::string byNetwork = keyOf(subject, network);
    const auto [ownCount, networkCount] = store.countEvents(byAddress, byNetwork, window);
    Admission admission = Admission::Refused;
    if (ownCount <= _allowedPerAddress) {
        if (isFair && ownCount == 1)
            store.addEvent(keyOf(subject, network + '*'), window);
        if (networkCount <= _allowedPerNetwork)
            return Admission::Admitted;
        if (isFair)
            admission = admitPastShare(store, subject, address, network, window, ownCount, at);
    }
    if (admission == Admission::Refused) {
        store.uncountEvent(byNetwork, window);
        store.uncountEvent(byAddress, window);
    }
    return admission;
}

// Within its equal part among the addresses of the network that tried in the window, which are counted at the first
// try of each, and within the tries that all the servers let past the network's share, not counting those of its own
// that succeeded; or, when none of its tries failed or waits, as an owner's, however many succeeded, within the tries
// of such addresses that all the servers let past it and that failed. The crowd of the rest of the owner's /24 has
// fewer such tries than that. Past both, an address that failed once tries on trial, within half as many as the room
// of those tries, as `ShareThrottle` lets it: where its one failure was at the account that it tries again, in that
// account's room first, which a crowd that guessed at other accounts cannot spend, within the trials at all the
// accounts of the network together.
SharedThrottle::Admission SharedThrottle::admitPastShare(Store& store, const std::string& subject,
                                                         const std::string& address, const std::string& network,
                                                         int64_t window, int64_t ownCount, const AtAccount& at) const
{
    const int64_t tried = ownCount - 1;
    const auto [succeeded, addresses] =
        tried == 0 ? std::pair<int64_t, int64_t>{}
                   : store.eventCounts(keyOf(subject, address + '='), keyOf(subject, network + '*'), window);
    if (tried == succeeded)
        return admitsOneMore(store, keyOf(subject, network + '#'), window, _cleanRoomPastShare)
                   ? Admission::AdmittedCleanPastShare
                   : Admission::Refused;
    if (isWithinEqualPart(tried - succeeded, addresses, _allowedPerNetwork) &&
        admitsOneMore(store, keyOf(subject, network + '+'), window, _roomPastShare))
        return Admission::AdmittedPastShare;
    if (!_hasTrials || tried - succeeded != 1)
        return Admission::Refused;
    // As many as `isOnTrialAllowed` lets through.
    const int trialRoom = (_cleanRoomPastShare + 1) / 2;
    if (at.byAccount && !at.account.empty() && at.byAccount->hasFailed(store, at.account, address, window) &&
        admitsOneMore(store, trialKeyOf(at.account, network), window, trialRoom)) {
        if (admitsOneMore(store, keyOf(subject, network + '&'), window,
                          protocol::kMaxPasswordTrialsAtAccountsOfNetwork))
            return Admission::AdmittedOnTrialAtAccount;
        store.uncountEvent(trialKeyOf(at.account, network), window);
    }
    return admitsOneMore(store, keyOf(subject, network + '?'), window, trialRoom) ? Admission::AdmittedOnTrial
                                                                                  : Admission::Refused;
}

bool SharedThrottle::admitsOneMore(Store& store, const std::string& key, int64_t window, int room) const
{
    if (store.countEvent(key, window) <= room)
        return true;
    store.uncountEvent(key, window);
    return false;
}

void SharedThrottle::forgive(Store& store, const std::string& subject, const std::string& address,
                             const std::string& network, int64_t countedAt, Admission admission,
                             const std::string& account) const
{
    if (!store.isShared())
        return;
    const int64_t window = windowOf(countedAt);
    store.uncountEvent(keyOf(subject, address), window);
    if (network != address)
        store.uncountEvent(keyOf(subject, network), window);
    giveBackRoom(store, subject, network, window, admission, account);
}

void SharedThrottle::settle(Store& store, const std::string& subject, const std::string& address,
                            const std::string& network, int64_t countedAt, Admission admission,
                            const std::string& account) const
{
    if (!store.isShared())
        return;
    const int64_t window = windowOf(countedAt);
    if (network != address)
        store.addEvent(keyOf(subject, address + '='), window);
    giveBackRoom(store, subject, network, window, admission, account);
}

bool SharedThrottle::hasFailed(Store& store, const std::string& subject, const std::string& address, int64_t now) const
{
    const auto [tried, succeeded] =
        store.eventCounts(keyOf(subject, address), keyOf(subject, address + '='), windowOf(now));
    return tried > succeeded;
}

void SharedThrottle::giveBackRoom(Store& store, const std::string& subject, const std::string& network, int64_t window,
                                  Admission admission, const std::string& account) const
{
    if (admission == Admission::AdmittedPastShare)
        store.uncountEvent(keyOf(subject, network + '+'), window);
    else if (admission == Admission::AdmittedCleanPastShare)
        store.uncountEvent(keyOf(subject, network + '#'), window);
    else if (admission == Admission::AdmittedOnTrial)
        store.uncountEvent(keyOf(subject, network + '?'), window);
    else if (admission == Admission::AdmittedOnTrialAtAccount) {
        store.uncountEvent(trialKeyOf(account, network), window);
        store.uncountEvent(keyOf(subject, network + '&'), window);
    }
}

// The room of trials at an account from a network, apart from the counts of any subject.
std::string SharedThrottle::trialKeyOf(const std::string& account, const std::string& network) const
{
    return keyOf(account, network + '!');
}

// An e-mail address holds no space, and neither does a network address.
std::string SharedThrottle::keyOf(const std::string& subject, const std::string& source) const
{
    return _event + ' ' + subject + ' ' + source;
}

} // namespace service
