/*
 * Keeps, for each account, weak references to its signed-in sessions in the order of signing in,
 * all under one mutex. A sign-in beyond the allowance hangs up the idlest links. References that
 * no longer count are dropped when an account is looked up or the map is swept.
 */
#include "service/AccountLinks.h"

#include "platform/protocol/Limits.h"
#include "service/Session.h"

#include <algorithm>

namespace service {

void AccountLinks::signIn(const std::shared_ptr<Session>& session, const std::string& uid, int allowed)
{
    std::vector<std::shared_ptr<Session>> past;
    {
        const std::lock_guard lock(_mutex);
        // Must come before the lookup below: a sweep erases empty entries, and would leave a
        // reference to a new one dangling.
        sweepIfLarge();
        Links& links = _links[uid];
        // A session that signs in again is taken out first, so it counts once and becomes the
        // newcomer at the end.
        prune(links, uid, session.get());
        links.push_back(session);
        // An allowance of 0 or less still keeps the newcomer. With 2 allowed and three links held,
        // one goes.
        while (links.size() > static_cast<size_t>(std::max(allowed, 1))) {
            const auto idlest = idlestBefore(links, std::prev(links.end()));
            if (auto link = idlest->lock())
                past.push_back(std::move(link));
            links.erase(idlest);
        }
    }
    // Hanging up happens after the mutex is released, so a session may call back into this class
    // without a deadlock.
    for (const std::shared_ptr<Session>& link : past)
        link->hangUp("its account signed in on more than " + std::to_string(allowed) +
                     " links at once, and this one had been idle longest");
}

// The newcomer never goes; of the others, the link that has been idle longest, and of those idle as long, the one that
// signed in first. Pruned links are all open.
AccountLinks::Links::iterator AccountLinks::idlestBefore(Links& links, Links::iterator newcomer)
{
    auto idlest = links.begin();
    auto idlestSince = std::chrono::steady_clock::time_point::max();
    for (auto link = links.begin(); link != newcomer; ++link) {
        const auto held = link->lock();
        const auto since = held ? held->lastActiveAt() : std::chrono::steady_clock::time_point::min();
        // With last activity at 10, 5 and 5, the second link is chosen, as an equal time does not
        // replace it.
        if (since < idlestSince) {
            idlest = link;
            idlestSince = since;
        }
    }
    return idlest;
}

size_t AccountLinks::count(const std::string& uid)
{
    const std::lock_guard lock(_mutex);
    const auto links = _links.find(uid);
    if (links == _links.end())
        return 0;
    prune(links->second, uid);
    return links->second.size();
}

std::vector<std::shared_ptr<Session>> AccountLinks::linksOf(const std::string& uid)
{
    std::vector<std::shared_ptr<Session>> found;
    const std::lock_guard lock(_mutex);
    const auto links = _links.find(uid);
    if (links == _links.end())
        return found;
    prune(links->second, uid);
    for (const std::weak_ptr<Session>& weak : links->second) {
        // The mutex does not keep sessions alive, so one may have gone since the pruning.
        if (auto link = weak.lock())
            found.push_back(std::move(link));
    }
    return found;
}

// The caller holds the mutex. A session that has since taken another uid no longer counts here.
void AccountLinks::prune(Links& links, const std::string& uid, const Session* also)
{
    std::erase_if(links, [&](const std::weak_ptr<Session>& weak) {
        const auto link = weak.lock();
        return !link || link.get() == also || link->isClosed() || link->uid() != uid;
    });
}

void AccountLinks::sweepIfLarge()
{
    // Accounts whose links have all gone are forgotten now and then, so that the map holds about the accounts that
    // are signed in.
    if (_links.size() <= _sweepAbove)
        return;
    for (auto entry = _links.begin(); entry != _links.end();) {
        prune(entry->second, entry->first);
        entry = entry->second.empty() ? _links.erase(entry) : std::next(entry);
    }
    // With 1000 accounts left, the next sweep waits for more than 2000, unless the minimum is
    // higher, so sweeps stay rare as the map grows.
    _sweepAbove = std::max(protocol::kMinLinksBeforeSweep, 2 * _links.size());
}

} // namespace service
