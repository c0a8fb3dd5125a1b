#pragma once

#include "platform/protocol/Limits.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace service {

// The addresses from which the owner of each account with an e-mail address has signed in: with its password, by
// making it, or by taking up one of its sign-ins again. A try at the account's password from one of them is the
// owner's, not one of their network's guesses: it counts against that address alone, and the hasher takes it as a
// network of its own, so that the rest of the network, guessing at the same account, neither spends the owner's share
// nor keeps them out of the hasher's places. An account keeps its newest addresses, as many as the sign-ins that it
// keeps; the server keeps `capacity` in all, past which the network that holds the most loses its oldest, never a
// newcomer. These are the server's memory of them. The store keeps those of a password that was right, or of making
// the account, too, and an address missing here is looked up there, so that a restart, or another server of the same
// database, knows it. Safe on any thread.
class OwnerAddresses {
public:
    explicit OwnerAddresses(size_t capacity = protocol::kMaxOwnerAddresses) : _capacity(capacity) {}

    // `network`: the address's own, of which the server keeps its share.
    void remember(const std::string& email, const std::string& uid, const std::string& address,
                  const std::string& network);
    // A sign-in taken up again with its token, of an account whose e-mail address is known here.
    void rememberReturn(const std::string& uid, const std::string& address, const std::string& network);
    bool isOwners(const std::string& email, const std::string& address) const;

private:
    struct Mark {
        std::string email;
        std::string address;
        std::string network;
    };
    // Its user id, and its addresses, oldest first, with the age of each.
    struct Owner {
        std::string uid;
        std::vector<std::pair<std::string, uint64_t>> addresses;
    };

    void add(const std::string& email, const std::string& uid, const std::string& address, const std::string& network);
    void drop(uint64_t age);

    const size_t _capacity;
    mutable std::mutex _mutex;
    // By e-mail address, and the e-mail address by user id.
    std::unordered_map<std::string, Owner> _owners;
    std::unordered_map<std::string, std::string> _emails;
    // Every mark by age, the marks of each network, and the networks by how many they hold.
    std::map<uint64_t, Mark> _marks;
    std::unordered_map<std::string, std::set<uint64_t>> _byNetwork;
    std::set<std::pair<size_t, std::string>> _networksBySize;
    uint64_t _nextAge = 0;
};

} // namespace service
