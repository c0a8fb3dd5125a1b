#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace service {

class Session;

// The links on which each account is signed in, so that one account cannot hold more of the server's links than a
// player with many devices needs. Past its share, the link that has been idle longest goes, as the sign-in used least
// lately does past the sign-ins that an account keeps: the newcomer, and a device that the player is using, stay,
// however long ago it signed in, while devices that only stay signed in go first. Safe on any thread.
class AccountLinks {
public:
    // Counts the link for `uid`, and closes the account's links past `allowed`, the idlest first.
    void signIn(const std::shared_ptr<Session>& session, const std::string& uid, int allowed);
    // Links signed in as `uid` now.
    size_t count(const std::string& uid);
    std::vector<std::shared_ptr<Session>> linksOf(const std::string& uid);

private:
    using Links = std::deque<std::weak_ptr<Session>>;

    // Drops the links that have closed, or are signed in as someone else by now.
    static void prune(Links& links, const std::string& uid, const Session* also = nullptr);
    static Links::iterator idlestBefore(Links& links, Links::iterator newcomer);
    void sweepIfLarge();

    std::mutex _mutex;
    std::unordered_map<std::string, Links> _links;
    size_t _sweepAbove = 0;
};

} // namespace service
