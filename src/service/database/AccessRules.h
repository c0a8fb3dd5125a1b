#pragma once

#include "service/Refusal.h"
#include "service/store/Change.h"

#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace service {

class Tree;

// Who may read and write which nodes, and what a player may put there outside their own record: the fields that the
// game writes, each of its kind and within its length, as the rules of a realtime database validate them. Whatever
// is not listed is denied; operators may do anything; nobody who is not signed in may do a thing. Paths are
// canonical. Safe on any thread.
class AccessRules {
public:
    void addOperator(const std::string& uid);
    bool isOperator(const std::string& uid) const;

    bool mayRead(const std::string& uid, const std::string& path) const;
    // Why the change may not be made, or nothing when it may. Shared counters may only move in small steps, so this
    // looks at what the tree holds now.
    std::optional<Refusal> checkWrite(const std::string& uid, const Change& change, Tree& tree) const;

private:
    mutable std::mutex _mutex;
    std::set<std::string> _operators;
};

} // namespace service
