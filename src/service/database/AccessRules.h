#pragma once

#include "service/Refusal.h"
#include "service/store/Change.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace service {

// Who may read and write which nodes, and what a player may put there outside their own record: the fields that the
// game writes, each of its kind and within its length, as the rules of a realtime database validate them. Whatever
// is not listed is denied; operators may do anything; nobody who is not signed in may do a thing. Paths are
// canonical. Safe on any thread.
class AccessRules {
public:
    void addOperator(const std::string& uid);
    bool isOperator(const std::string& uid) const;

    bool mayRead(const std::string& uid, const std::string& path) const;

    // What the change alone tells of whether a writer who is no operator may make it, before the tree is looked at.
    struct WriteCheck {
        // Why it may not be made.
        std::optional<Refusal> refusal = {};
        // A shared counter, which may only move in small steps from what the tree holds then: see checkCounter.
        bool isCounter = false;
        // How much of the path names the node that the change is kept in outside the writer's record, which only it
        // writes or, for a counter, the counter: its best entry, its join log, its logs of one category. 0 within the
        // record, or where the change is refused.
        size_t placeLength = 0;
    };
    WriteCheck checkWriteAhead(const std::string& uid, const Change& change) const;
    // Why a change of a shared counter may not be made by a writer who is no operator, from what the tree holds there
    // now (Tree::readPlain), or nothing when it may.
    std::optional<Refusal> checkCounter(const std::string& uid, const Change& change,
                                        const firebase::Variant& before) const;

private:
    mutable std::mutex _mutex;
    std::set<std::string> _operators;
    // Operators are only ever added: while there are none, every write and read asks without the lock, which all the
    // network threads and the store's thread would else take for each.
    std::atomic<bool> _hasOperators = false;
};

} // namespace service
