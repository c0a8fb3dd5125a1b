#include "service/accounts/OwnerAddresses.h"

#include <algorithm>

namespace service {

void OwnerAddresses::remember(const std::string& email, const std::string& uid, const std::string& address,
                              const std::string& network)
{
    const std::lock_guard lock(_mutex);
    add(email, uid, address, network);
}

void OwnerAddresses::rememberReturn(const std::string& uid, const std::string& address, const std::string& network)
{
    const std::lock_guard lock(_mutex);
    if (const auto email = _emails.find(uid); email != _emails.end())
        add(std::string(email->second), uid, address, network);
}

bool OwnerAddresses::isOwners(const std::string& email, const std::string& address) const
{
    const std::lock_guard lock(_mutex);
    const auto owner = _owners.find(email);
    return owner != _owners.end() &&
           std::ranges::any_of(owner->second.addresses, [&](const auto& mark) { return mark.first == address; });
}

// The address moves to the newest; the account's oldest past its share goes, then the oldest of the network that
// holds the most while the whole is taken.
void OwnerAddresses::add(const std::string& email, const std::string& uid, const std::string& address,
                         const std::string& network)
{
    if (const auto owner = _owners.find(email); owner != _owners.end()) {
        const auto& addresses = owner->second.addresses;
        if (const auto known = std::ranges::find(addresses, address, &std::pair<std::string, uint64_t>::first);
            known != addresses.end())
            drop(known->second);
    }
    for (auto owner = _owners.find(email);
         owner != _owners.end() &&
         owner->second.addresses.size() >= static_cast<size_t>(protocol::kMaxTokensPerAccount);
         owner = _owners.find(email))
        drop(owner->second.addresses.front().second);
    while (_capacity > 0 && _marks.size() >= _capacity)
        drop(*_byNetwork.at(_networksBySize.rbegin()->second).begin());
    if (_capacity == 0)
        return;

    const uint64_t age = _nextAge++;
    Owner& owner = _owners[email];
    if (owner.uid != uid) {
        _emails.erase(owner.uid);
        owner.uid = uid;
        _emails[uid] = email;
    }
    owner.addresses.emplace_back(address, age);
    _marks.emplace(age, Mark{email, address, network});
    std::set<uint64_t>& ofNetwork = _byNetwork[network];
    _networksBySize.erase({ofNetwork.size(), network});
    ofNetwork.insert(age);
    _networksBySize.emplace(ofNetwork.size(), network);
}

void OwnerAddresses::drop(uint64_t age)
{
    const auto mark = _marks.find(age);
    const Mark& dropped = mark->second;
    const auto owner = _owners.find(dropped.email);
    std::erase_if(owner->second.addresses, [age](const auto& entry) { return entry.second == age; });
    if (owner->second.addresses.empty()) {
        _emails.erase(owner->second.uid);
        _owners.erase(owner);
    }
    const auto ofNetwork = _byNetwork.find(dropped.network);
    _networksBySize.erase({ofNetwork->second.size(), dropped.network});
    ofNetwork->second.erase(age);
    if (ofNetwork->second.empty())
        _byNetwork.erase(ofNetwork);
    else
        _networksBySize.emplace(ofNetwork->second.size(), dropped.network);
    _marks.erase(mark);
}

} // namespace service
