#pragma once

#include "service/store/Change.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace service {

class Store;

// Holds what each player adds outside their own record (best-list entries, join logs, logs, and the shared counters
// that they make) to a number of bytes, counted as the record quota counts them: the bytes of each value's path and
// text. A write is charged what it adds less what it replaces, so that changing a value costs nothing more. The store
// keeps each account's figure in the same transaction as the write, so that it holds over restarts and for all the
// servers of one database.
class OutsideQuota {
public:
    explicit OutsideQuota(size_t bytes) : _bytes(bytes) {}

    // Why the changes that `uid` wants to make may not be made; if they may, they are counted.
    std::optional<std::string> admit(Store& store, const std::string& uid, std::span<const Change> changes) const;

private:
    size_t _bytes;
};

} // namespace service
