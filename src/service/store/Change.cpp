#include "service/store/Change.h"

#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Paths.h"
#include "service/Refusal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace service {

using firebase::Variant;
using namespace firebase::database;
using namespace protocol;

namespace {

bool isForbiddenInKeys(unsigned char c)
{
    constexpr unsigned char kDelete = 0x7f;
    return c < ' ' || c == kDelete || c == '.' || c == '#' || c == '$' || c == '[' || c == ']';
}

void checkCanonicalPath(const std::string& path)
{
    if (path.size() > kMaxPathBytes)
        throw Refusal(kErrorInvalidPath, "a path is longer than " + std::to_string(kMaxPathBytes) + " bytes");
    if (std::any_of(path.begin(), path.end(), isForbiddenInKeys))
        throw Refusal(kErrorInvalidPath, "a path may not hold . # $ [ ] or control characters");
    if (std::count(path.begin(), path.end(), '/') > kMaxDepth)
        throw Refusal(kErrorInvalidPath, "a path is deeper than " + std::to_string(kMaxDepth) + " levels");
}

std::string childPath(const std::string& parent, const std::string& key)
{
    if (key.empty() || key.find('/') != std::string::npos)
        throw Refusal(kErrorInvalidPath, "a key within the value of " + parent + " is empty or holds a slash");
    std::string path = parent + '/' + key;
    checkCanonicalPath(path);
    return path;
}

void checkPlainValue(const std::string& path, const Variant& value)
{
    if (path.empty())
        throw Refusal(kErrorInvalidValue, "the root can only hold a map");
    if (value.is_blob() || !std::isfinite(value.double_value()))
        throw Refusal(kErrorInvalidValue, "the value of " + path + " is a blob or not a finite number");
    if (value.text().size() > kMaxTextBytes)
        throw Refusal(kErrorTooLarge, path + " is longer than " + std::to_string(kMaxTextBytes) + " bytes");
}

void checkCount(size_t values)
{
    if (values > kMaxValuesPerWrite)
        throw Refusal(kErrorTooLarge, writeValuesBound());
}

void collectLeaves(const std::string& path, const Variant& value, std::vector<Change::Leaf>& leaves)
{
    if (value.is_map()) {
        for (const auto& [key, child] : value.map())
            collectLeaves(childPath(path, key.AsString().text()), child, leaves);
    } else if (value.is_vector()) {
        for (size_t i = 0; i < value.vector().size(); ++i)
            collectLeaves(childPath(path, std::to_string(i)), value.vector()[i], leaves);
    } else if (!value.is_null()) {
        checkPlainValue(path, value);
        leaves.push_back({path, value});
        checkCount(leaves.size());
    }
}

} // namespace

// With the slash sorting first, a node's descendants follow it directly. The common start is skipped a few bytes at a
// time, as the paths of one write share most of theirs.
bool precedesInTree(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    size_t at = 0;
    while (at + 8 <= common && std::memcmp(a.data() + at, b.data() + at, 8) == 0)
        at += 8;
    while (at < common && a[at] == b[at])
        ++at;
    if (at == common)
        return a.size() < b.size();
    const auto weight = [](char c) { return c == '/' ? 0 : static_cast<int>(static_cast<unsigned char>(c)) + 1; };
    return weight(a[at]) < weight(b[at]);
}

// Its leaves lie at its path or below, so one as long as the path is the node itself.
std::string checkedPath(std::string_view path)
{
    std::string canonical = canonicalPath(path);
    checkCanonicalPath(canonical);
    return canonical;
}

std::string checkedOrder(std::string_view path, std::string_view orderedBy)
{
    if (orderedBy.empty())
        return {};
    const auto refuse = [](const std::string& why) { throw Refusal(kErrorInvalidPath, "an order path " + why); };
    std::string order = canonicalPath(orderedBy);
    // Slashes alone order the children by their own values.
    if (order.empty())
        return "/";
    order.erase(0, 1);
    // The shortest path that it makes has a child of one byte.
    if (path.size() + 2 + order.size() + 1 > kMaxPathBytes)
        refuse("makes a path longer than " + std::to_string(kMaxPathBytes) + " bytes");
    if (std::any_of(order.begin(), order.end(), isForbiddenInKeys))
        refuse("may not hold . # $ [ ] or control characters");
    const auto levels = [](std::string_view keys) { return std::count(keys.begin(), keys.end(), '/'); };
    if (levels(path) + 2 + levels(order) > kMaxDepth)
        refuse("makes a path deeper than " + std::to_string(kMaxDepth) + " levels");
    return order;
}

std::string writeValuesBound()
{
    return "a write holds more than " + std::to_string(kMaxValuesPerWrite) + " values";
}

Change makeChange(std::string_view path, const Variant& value)
{
    Change change{checkedPath(path), {}};
    collectLeaves(change.path, value, change.leaves);
    return change;
}

std::vector<Change> makeChanges(std::string_view base, const Variant& values)
{
    if (!values.is_map())
        throw Refusal(kErrorInvalidValue, "an update takes a map of paths to values");

    const std::string prefix = checkedPath(base) + '/';
    std::vector<Change> changes;
    size_t count = 0;
    for (const auto& [path, value] : values.map()) {
        changes.push_back(makeChange(prefix + path.AsString().text(), value));
        checkCount(count += std::max<size_t>(1, changes.back().leaves.size()));
    }

    std::sort(changes.begin(), changes.end(),
              [](const Change& a, const Change& b) { return precedesInTree(a.path, b.path); });
    for (size_t i = 1; i < changes.size(); ++i) {
        if (isWithin(changes[i].path, changes[i - 1].path))
            throw Refusal(kErrorInvalidPath, "an update names both " + changes[i - 1].path + " and " + changes[i].path);
    }
    if (rowsTouched(changes) > kMaxRowsPerWrite)
        throw Refusal(kErrorTooLarge, "a write may touch " + std::to_string(kMaxRowsPerWrite) +
                                          " rows: one for each value, each node that it replaces and each level "
                                          "above them");
    return changes;
}

// In the order of the tree, the levels above a node that lie above any node before it lie above the one just before
// it too, so each change adds the levels that it does not share with the one before.
size_t rowsTouched(std::span<const Change> changes, size_t most)
{
    size_t rows = 0;
    for (size_t index = 0; index < changes.size() && rows <= most; ++index) {
        const std::string_view path = changes[index].path;
        // The root, and each node that ends where both go on with a slash.
        size_t shared = 0;
        if (index > 0) {
            const std::string_view before = changes[index - 1].path;
            shared = 1;
            for (size_t at = 1; at < path.size() && at < before.size() && path[at] == before[at]; ++at)
                shared += path[at] == '/';
        }
        const auto levels = static_cast<size_t>(std::count(path.begin(), path.end(), '/'));
        rows += std::max<size_t>(1, changes[index].leaves.size()) + levels - std::min(levels, shared);
    }
    return rows;
}

// A whole number's text is measured where it is written, as every save's are, rather than made.
size_t storedBytes(const Change::Leaf& leaf)
{
    const Variant& value = leaf.value;
    if (value.is_string())
        return leaf.path.size() + value.text().size();
    if (value.is_int64()) {
        char digits[24];
        return leaf.path.size() +
               static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value.int64_value()).ptr - digits);
    }
    return leaf.path.size() + value.AsString().text().size();
}

} // namespace service
