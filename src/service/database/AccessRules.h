#pragma once

#include "service/store/Change.h"

#include <mutex>
#include <set>
#include <string>

namespace service {

class Tree;

// Who may read and write which nodes. Whatever is not listed is denied; operators may do anything; nobody who is not
// signed in may do a thing. Paths are canonical. Safe on any thread.
class AccessRules {
public:
    void addOperator(const std::string& uid);

    bool mayRead(const std::string& uid, const std::string& path) const;
    // Shared counters may only move in small steps, so this looks at what the tree holds now.
    bool mayWrite(const std::string& uid, const Change& change, Tree& tree) const;

private:
    bool isOperator(const std::string& uid) const;

    mutable std::mutex _mutex;
    std::set<std::string> _operators;
};

} // namespace service
