#include "service/accounts/SharedThrottle.h"

#include "platform/protocol/Limits.h"
#include "service/accounts/ShareThrottle.h"
#include "service/store/Store.h"

namespace service {

SharedThrottle::SharedThrottle(std::string event, int allowedPerAddress, int addressesPerNetwork, int64_t windowSeconds)
    : _event(std::move(event)), _allowedPerAddress(allowedPerAddress),
      _allowedPerNetwork(allowedPerAddress * addressesPerNetwork), _windowSeconds(windowSeconds)
{
}

bool SharedThrottle::admit(Store& store, const std::string& subject, const std::string& address,
                           const std::string& network, int64_t now) const
{
    return count(store, subject, address, network, now, false) != Admission::Refused;
}

SharedThrottle::Admission SharedThrottle::admitFairly(Store& store, const std::string& subject,
                                                      const std::string& address, const std::string& network,
                                                      int64_t now) const
{
    return count(store, subject, address, network, now, true);
}

SharedThrottle::Admission SharedThrottle::count(Store& store, const std::string& subject, const std::string& address,
                                                const std::string& network, int64_t now, bool isFair) const
{
    if (!store.isShared())
        return Admission::Admitted;
    const int64_t window = windowOf(now);
    if (int64_t newest = _newestWindow.load(); window > newest && _newestWindow.compare_exchange_strong(newest, window))
        store.forgetEventCounts(_event + ' ', window - _windowSeconds);
    const std::string byAddress = keyOf(subject, address);
    const int64_t ownCount = store.countEvent(byAddress, window);
    if (ownCount > _allowedPerAddress) {
        store.uncountEvent(byAddress, window);
        return Admission::Refused;
    }
    // An address that is not one of IP is its own network.
    if (network == address)
        return Admission::Admitted;
    if (isFair && ownCount == 1)
        store.countEvent(keyOf(subject, network + '*'), window);
    const std::string byNetwork = keyOf(subject, network);
    if (store.countEvent(byNetwork, window) <= _allowedPerNetwork)
        return Admission::Admitted;
    if (const Admission pastShare =
            isFair ? admitPastShare(store, subject, network, window, ownCount) : Admission::Refused;
        pastShare != Admission::Refused)
        return pastShare;
    store.uncountEvent(byNetwork, window);
    store.uncountEvent(byAddress, window);
    return Admission::Refused;
}

// Within its equal part among the addresses of the network that tried in the window, which are counted at the first
// try of each, and within the tries that all the servers let past the network's share; or the address's first try in
// the window, which an owner's is, whose sign-ins are forgiven, within the first tries that they let past it. The
// crowd of the rest of the owner's /24 has fewer first tries than that.
SharedThrottle::Admission SharedThrottle::admitPastShare(Store& store, const std::string& subject,
                                                         const std::string& network, int64_t window,
                                                         int64_t ownCount) const
{
    const int64_t tried = ownCount - 1;
    if (tried == 0)
        return admitsOneMore(store, keyOf(subject, network + '#'), window) ? Admission::AdmittedFirstPastShare
                                                                           : Admission::Refused;
    const std::string addressesKey = keyOf(subject, network + '*');
    const int64_t addresses = store.countEvent(addressesKey, window);
    store.uncountEvent(addressesKey, window);
    if (!isWithinEqualPart(tried, addresses - 1, _allowedPerNetwork))
        return Admission::Refused;
    return admitsOneMore(store, keyOf(subject, network + '+'), window) ? Admission::AdmittedPastShare
                                                                       : Admission::Refused;
}

bool SharedThrottle::admitsOneMore(Store& store, const std::string& key, int64_t window) const
{
    if (store.countEvent(key, window) <= protocol::kMaxPasswordAttemptsPastShare)
        return true;
    store.uncountEvent(key, window);
    return false;
}

void SharedThrottle::forgive(Store& store, const std::string& subject, const std::string& address,
                             const std::string& network, int64_t countedAt, Admission admission) const
{
    if (!store.isShared())
        return;
    const int64_t window = windowOf(countedAt);
    store.uncountEvent(keyOf(subject, address), window);
    if (network != address)
        store.uncountEvent(keyOf(subject, network), window);
    settle(store, subject, network, countedAt, admission);
}

void SharedThrottle::settle(Store& store, const std::string& subject, const std::string& network, int64_t countedAt,
                            Admission admission) const
{
    if (!store.isShared())
        return;
    const int64_t window = windowOf(countedAt);
    if (admission == Admission::AdmittedPastShare)
        store.uncountEvent(keyOf(subject, network + '+'), window);
    else if (admission == Admission::AdmittedFirstPastShare)
        store.uncountEvent(keyOf(subject, network + '#'), window);
}

// An e-mail address holds no space, and neither does a network address.
std::string SharedThrottle::keyOf(const std::string& subject, const std::string& source) const
{
    return _event + ' ' + subject + ' ' + source;
}

} // namespace service
