#pragma once

#include "platform/protocol/Limits.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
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

// What the store answered when asked whether an address is one that the owner of an account signed in from: the
// account's user id, or none, each kept for `lifeSeconds`, so that an address costs the store at most one look at
// each account in that time. It keeps `capacity` answers in all, past which the oldest goes, and `perNetwork` of one
// network, past which that network's oldest goes, so that one network cannot push out the answers of all the others.
// Safe on any thread.
class OwnerAnswers {
public:
    explicit OwnerAnswers(size_t capacity = protocol::kMaxOwnerAnswersKept,
                          size_t perNetwork = protocol::kMaxOwnerAnswersKeptPerNetwork,
                          int64_t lifeSeconds = protocol::kSecondsOwnerAnswersKept)
        : _capacity(capacity), _perNetwork(perNetwork), _lifeSeconds(lifeSeconds)
    {
    }

    // Nothing where the store has not been asked lately; else its answer. `now` in seconds.
    std::optional<std::optional<std::string>> find(const std::string& email, const std::string& address, int64_t now);
    void keep(const std::string& email, const std::string& address, const std::string& network,
              std::optional<std::string> uid, int64_t now);
    size_t size() const;

private:
    struct Answer {
        std::optional<std::string> uid;
        std::string network;
        int64_t at = 0;
        uint64_t age = 0;
    };

    void drop(std::unordered_map<std::string, Answer>::iterator answer);

    const size_t _capacity;
    const size_t _perNetwork;
    const int64_t _lifeSeconds;
    mutable std::mutex _mutex;
    // By e-mail address and address; every answer's key by age, and the ages of each network's.
    std::unordered_map<std::string, Answer> _answers;
    std::map<uint64_t, std::string> _byAge;
    std::unordered_map<std::string, std::set<uint64_t>> _byNetwork;
    uint64_t _nextAge = 0;
};

} // namespace service
