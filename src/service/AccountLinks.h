#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace service {

class Session;

// The links on which each account is signed in, so that one account cannot hold more of the server's links than a
// player with many devices needs. Past its share, the link that signed in longest ago goes, as the oldest sign-in does
// past the sign-ins that an account keeps: the newcomer is the one that the player is using. Safe on any thread.
class AccountLinks {
public:
    // Counts the link for `uid`, and closes the account's links beyond the newest `allowed`.
    void signIn(const std::shared_ptr<Session>& session, const std::string& uid, int allowed);
    // Links signed in as `uid` now.
    size_t count(const std::string& uid);
    std::vector<std::shared_ptr<Session>> linksOf(const std::string& uid);

private:
    using Links = std::deque<std::weak_ptr<Session>>;

    // Drops the links that have closed, or are signed in as someone else by now.
    static void prune(Links& links, const std::string& uid, const Session* also = nullptr);
    void sweepIfLarge();

    std::mutex _mutex;
    std::unordered_map<std::string, Links> _links;
    size_t _sweepAbove = 0;
};

} // namespace service
