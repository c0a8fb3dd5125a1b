#pragma once

#include "service/store/Change.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

namespace service {

class Tree;

// Holds each player's own record, /users/<uid>, to a number of bytes: those of every value's path and text, as the
// tree stores them. It keeps for each record a figure that is never below what the record holds, and reads the
// record whole only when that figure would pass the quota; from then on it follows that record write by write, which
// costs what the write's own replacement of old values costs, so that a record that stays near its quota is never
// read whole again. With several servers on one database, each holds the quota for the writes it takes in.
// It is used on the store's thread, but `forgetAll` may come from any.
class RecordQuota {
public:
    explicit RecordQuota(size_t bytes) : _bytes(bytes) {}

    size_t bytes() const { return _bytes; }

    // Whether the changes that `uid` wants to make leave the record within the quota; if so, they are counted.
    std::optional<std::string> admit(Tree& tree, const std::string& uid, std::span<const Change> changes);
    // For changes made past the quota, by operators or tools.
    void forget(std::span<const Change> changes);
    // After a rollback, when what was counted did not happen.
    void forgetAll();

    // The record that a path lies in, or "" outside every record.
    static std::string recordOf(std::string_view path);

private:
    struct Tally {
        // Never less than what the record holds.
        size_t bytes = 0;
        // Whether `bytes` follows the record exactly, but for the odd plain value that a write put a map in the place
        // of, which it still counts.
        bool isFollowed = false;
    };

    size_t _bytes;
    std::mutex _mutex;
    std::unordered_map<std::string, Tally> _tallies;
};

} // namespace service
