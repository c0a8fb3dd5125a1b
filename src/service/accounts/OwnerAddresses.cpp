/*
 * Keeps two bounded memories behind one mutex each: the addresses an owner signed in from, and
 * recent answers about such addresses. In both, a counter gives every entry an age, and ordered
 * indexes over those ages find the oldest entry of a network without a scan. Public methods take
 * the lock, then call add or drop, which expect it held. Each insertion makes room first, and drop
 * takes an entry out of all indexes together, so they stay in step.
 */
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
    // The e-mail address is copied because add may drop this account's last mark, which erases the
    // very entry of _emails that a reference would point into.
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
    // A known address loses its old mark before the limits are checked, so signing in again from
    // it pushes out no other address.
    if (const auto owner = _owners.find(email); owner != _owners.end()) {
        const auto& addresses = owner->second.addresses;
        if (const auto known = std::ranges::find(addresses, address, &std::pair<std::string, uint64_t>::first);
            known != addresses.end())
            drop(known->second);
    }
    // The owner is looked up afresh each round, since drop erases the owner along with its last
    // address.
    for (auto owner = _owners.find(email);
         owner != _owners.end() &&
         owner->second.addresses.size() >= static_cast<size_t>(protocol::kMaxTokensPerAccount);
         owner = _owners.find(email))
        drop(owner->second.addresses.front().second);
    // The last pair in _networksBySize has the highest count: with a capacity of 4 and networks
    // holding 3 and 1, the first loses its lowest age. Equal counts fall to the name that sorts
    // last.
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
    // The count is part of the set's key, so the pair goes out under the old count and back under
    // the new: 2 becomes 3. A new network has no pair to erase.
    _networksBySize.erase({ofNetwork.size(), network});
    ofNetwork.insert(age);
    _networksBySize.emplace(ofNetwork.size(), network);
}

void OwnerAddresses::drop(uint64_t age)
{
    const auto mark = _marks.find(age);
    // This refers into the mark itself, so _marks is erased last.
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
    // An emptied network gets no pair, so the largest one that add picks always has a mark to
    // give.
    if (ofNetwork->second.empty())
        _byNetwork.erase(ofNetwork);
    else
        _networksBySize.emplace(ofNetwork->second.size(), dropped.network);
    _marks.erase(mark);
}

namespace {

std::string answerKey(const std::string& email, const std::string& address)
{
    // An e-mail address holds no blank.
    return email + ' ' + address;
}

} // namespace

std::optional<std::optional<std::string>> OwnerAnswers::find(const std::string& email, const std::string& address,
                                                             int64_t now)
{
    const std::lock_guard lock(_mutex);
    const auto answer = _answers.find(answerKey(email, address));
    if (answer == _answers.end())
        return std::nullopt;
    // A clock that went back also makes an answer stale. With a life of 60, one kept at 100 serves
    // from 100 to 159.
    if (now < answer->second.at || now >= answer->second.at + _lifeSeconds) {
        drop(answer);
        return std::nullopt;
    }
    return answer->second.uid;
}

void OwnerAnswers::keep(const std::string& email, const std::string& address, const std::string& network,
                        std::optional<std::string> uid, int64_t now)
{
    const std::lock_guard lock(_mutex);
    std::string key = answerKey(email, address);
    if (const auto old = _answers.find(key); old != _answers.end())
        drop(old);
    if (_capacity == 0 || _perNetwork == 0)
        return;
    // The network's own limit comes first: if it frees a place, the total is below capacity and no
    // other network loses an answer.
    if (const auto ofNetwork = _byNetwork.find(network);
        ofNetwork != _byNetwork.end() && ofNetwork->second.size() >= _perNetwork)
        drop(_answers.find(_byAge.at(*ofNetwork->second.begin())));
    if (_answers.size() >= _capacity)
        drop(_answers.find(_byAge.begin()->second));
    const uint64_t age = _nextAge++;
    _byAge.emplace(age, key);
    _byNetwork[network].insert(age);
    _answers.emplace(std::move(key), Answer{std::move(uid), network, now, age});
}

size_t OwnerAnswers::size() const
{
    const std::lock_guard lock(_mutex);
    return _answers.size();
}

void OwnerAnswers::drop(std::unordered_map<std::string, Answer>::iterator answer)
{
    const auto ofNetwork = _byNetwork.find(answer->second.network);
    ofNetwork->second.erase(answer->second.age);
    if (ofNetwork->second.empty())
        _byNetwork.erase(ofNetwork);
    _byAge.erase(answer->second.age);
    _answers.erase(answer);
}

} // namespace service
