#include "service/store/Change.h"

#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Paths.h"
#include "service/Refusal.h"

#include <algorithm>
#include <cmath>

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
        throw Refusal(kErrorTooLarge, "a write holds more than " + std::to_string(kMaxValuesPerWrite) + " values");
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

// With the slash sorting first, a node's descendants follow it directly.
bool precedesInTree(const Change& a, const Change& b)
{
    const auto weight = [](char c) { return c == '/' ? 0 : static_cast<unsigned char>(c); };
    return std::ranges::lexicographical_compare(a.path, b.path, {}, weight, weight);
}

} // namespace

const Variant* Change::plainValue() const
{
    return leaves.size() == 1 && leaves.front().path == path ? &leaves.front().value : nullptr;
}

std::string checkedPath(std::string_view path)
{
    std::string canonical = canonicalPath(path);
    checkCanonicalPath(canonical);
    return canonical;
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

    std::sort(changes.begin(), changes.end(), precedesInTree);
    for (size_t i = 1; i < changes.size(); ++i) {
        if (isWithin(changes[i].path, changes[i - 1].path))
            throw Refusal(kErrorInvalidPath, "an update names both " + changes[i - 1].path + " and " + changes[i].path);
    }
    return changes;
}

bool isWithin(std::string_view path, std::string_view ancestor)
{
    return path.starts_with(ancestor) && (path.size() == ancestor.size() || path[ancestor.size()] == '/');
}

size_t storedBytes(const Change::Leaf& leaf)
{
    return leaf.path.size() + (leaf.value.is_string() ? leaf.value.text().size() : leaf.value.AsString().text().size());
}

} // namespace service
