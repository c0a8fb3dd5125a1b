#include "service/database/AccessRules.h"

#include "platform/protocol/Paths.h"
#include "service/store/Tree.h"

#include <algorithm>
#include <limits>

namespace service {

using firebase::Variant;
using Keys = std::span<const std::string_view>;

namespace {

// A pattern is a path whose keys may be:
//   @     the player's own user id
//   *     any key
//   li#   the letters, then a number
//   s#+   one or more such keys
//   ...   at the end: the node reached so far, and everything below it
constexpr std::string_view kReadable[] = {
    "/users/@/...",           "/server/common/...",         "/server/coupon/...",          "/server/mailbox/...",
    "/server/notice/...",     "/server/league_rank/...",    "/server/league_infinite/...", "/ranking/...",
    "/league_rank/li#/s#+/c", "/league_infinite/li#/s#+/c",
};

enum class Move { Freely, UpByOne, ByOneEitherWay, DownByOne };

struct WriteRule {
    std::string_view pattern;
    Move move;
};

constexpr WriteRule kWritable[] = {
    {"/users/@/...", Move::Freely},
    {"/ranking/ri#/best/@/...", Move::Freely},
    {"/server/join/*/*/*/*/@", Move::Freely},
    {"/server/log/*/@/...", Move::Freely},
    {"/ranking/ri#/bucket/bi#", Move::UpByOne},
    {"/league_rank/li#/s#+/c", Move::ByOneEitherWay},
    {"/league_infinite/li#/s#+/c", Move::ByOneEitherWay},
    {"/server/coupon/*/remained_amount", Move::DownByOne},
};

bool matchesKey(std::string_view pattern, std::string_view key, std::string_view uid)
{
    if (pattern == "@")
        return key == uid;
    const size_t digits = pattern.find('#');
    if (digits == std::string_view::npos)
        return pattern == "*" || pattern == key;
    return key.size() > digits && key.starts_with(pattern.substr(0, digits)) &&
           key.find_first_not_of("0123456789", digits) == std::string_view::npos;
}

bool matches(std::string_view pattern, Keys keys, std::string_view uid)
{
    for (const std::string_view wanted : protocol::splitPath(pattern)) {
        if (wanted == "...")
            return true;
        if (keys.empty() || !matchesKey(wanted, keys.front(), uid))
            return false;
        do
            keys = keys.subspan(1);
        while (wanted.ends_with('+') && !keys.empty() && matchesKey(wanted, keys.front(), uid));
    }
    return keys.empty();
}

// An absent counter counts as 0.
bool isAllowedStep(Move move, const Variant& before, const Change& change)
{
    const Variant* after = change.plainValue();
    if (!after)
        return move == Move::ByOneEitherWay && change.leaves.empty() && before.is_null();
    if (!after->is_int64() || !(before.is_int64() || before.is_null()))
        return false;

    const int64_t from = before.int64_value();
    const int64_t to = after->int64_value();
    const bool isUp = from < std::numeric_limits<int64_t>::max() && to == from + 1;
    const bool isDown = from > 0 && to == from - 1;
    if (move == Move::ByOneEitherWay)
        return isUp || isDown || to == from;
    return move == Move::UpByOne ? isUp : isDown;
}

} // namespace

void AccessRules::addOperator(const std::string& uid)
{
    const std::lock_guard lock(_mutex);
    _operators.insert(uid);
}

bool AccessRules::isOperator(const std::string& uid) const
{
    const std::lock_guard lock(_mutex);
    return _operators.contains(uid);
}

bool AccessRules::mayRead(const std::string& uid, const std::string& path) const
{
    if (uid.empty())
        return false;
    const auto keys = protocol::splitPath(path);
    return isOperator(uid) ||
           std::ranges::any_of(kReadable, [&](std::string_view pattern) { return matches(pattern, keys, uid); });
}

bool AccessRules::mayWrite(const std::string& uid, const Change& change, Tree& tree) const
{
    if (uid.empty())
        return false;
    if (isOperator(uid))
        return true;
    const auto keys = protocol::splitPath(change.path);
    for (const WriteRule& rule : kWritable) {
        if (matches(rule.pattern, keys, uid))
            return rule.move == Move::Freely || isAllowedStep(rule.move, tree.read(change.path), change);
    }
    return false;
}

} // namespace service
