#include "service/store/Tree.h"

#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Paths.h"
#include "service/Refusal.h"
#include "service/store/SqlConnection.h"

#include <charconv>
#include <optional>

namespace service {

using firebase::Variant;

namespace {

constexpr std::string_view kIndexedChild = Tree::kIndexedChild;
constexpr std::string_view kIndexedSubtree = "/ranking";

// Everything below a node lies between these two, because '0' follows '/'.
struct RangeBelow {
    explicit RangeBelow(const std::string& path) : from(path + '/'), to(path + '0') {}

    std::string from;
    std::string to;
};

// The place of a leaf <list>/<entry>/score in the index.
struct ListPlace {
    std::string_view list;
    std::string_view entry;
};

std::optional<ListPlace> listPlaceOf(std::string_view path)
{
    const size_t last = path.rfind('/');
    if (!isWithin(path, kIndexedSubtree) || path.substr(last + 1) != kIndexedChild)
        return std::nullopt;
    const size_t beforeEntry = path.rfind('/', last - 1);
    return ListPlace{path.substr(0, beforeEntry), path.substr(beforeEntry + 1, last - beforeEntry - 1)};
}

SqlConnection::Value indexedScoreOf(const Change::Leaf& leaf)
{
    if (leaf.value.is_numeric() && listPlaceOf(leaf.path))
        return leaf.value.AsDouble().double_value();
    return {};
}

template <class Number>
Number parseNumber(std::string_view text)
{
    Number number{};
    if (std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc())
        throw StoreError("the database holds a malformed number");
    return number;
}

Variant parseValue(int64_t kind, std::string_view text)
{
    switch (kind) {
    case Variant::kTypeInt64: return parseNumber<int64_t>(text);
    case Variant::kTypeDouble: return parseNumber<double>(text);
    case Variant::kTypeBool: return text == "true";
    case Variant::kTypeMutableString: return std::string(text);
    default: throw StoreError("the database holds a value of an unknown kind");
    }
}

[[noreturn]] void refuseAsTooLarge(const std::string& path)
{
    throw Refusal(firebase::database::kErrorTooLarge, path + " holds too much to be read at once");
}

} // namespace

Variant Tree::read(const std::string& path)
{
    Variant value;
    _sql.run("SELECT kind, value FROM nodes WHERE path = $1", {path},
             [&](const SqlRow& row) { value = parseValue(row.integer(0), row.text(1)); });
    if (!value.is_null())
        return value;

    // Rows come in the order of their paths, and all below a node are next to each other, so each row needs to
    // descend only from where it parts from the row before.
    const RangeBelow below(path);
    size_t count = 0;
    size_t bytes = 0;
    std::vector<std::string> keys;
    std::vector<Variant*> nodes{&value};
    const auto addLeaf = [&](const SqlRow& row) {
        const std::string_view leafPath = row.text(0);
        if (++count > protocol::kMaxValuesPerRead || (bytes += row.text(2).size()) > protocol::kMaxReplyBytes)
            refuseAsTooLarge(path);
        _bytesRead += leafPath.size() + row.text(2).size();
        const std::vector<std::string_view> leafKeys = protocol::splitPath(leafPath.substr(path.size()));
        size_t shared = 0;
        while (shared < keys.size() && shared + 1 < leafKeys.size() && keys[shared] == leafKeys[shared])
            ++shared;
        keys.resize(shared);
        nodes.resize(shared + 1);
        for (size_t depth = shared; depth < leafKeys.size(); ++depth) {
            Variant::Map& map = nodes.back()->mutable_map();
            Variant* child = &map.emplace_hint(map.end(), std::string(leafKeys[depth]), Variant())->second;
            keys.emplace_back(leafKeys[depth]);
            nodes.push_back(child);
        }
        *nodes.back() = parseValue(row.integer(1), row.text(2));
    };
    _sql.run("SELECT path, kind, value FROM nodes WHERE path > $1 AND path < $2 ORDER BY path LIMIT $3",
             {below.from, below.to, int64_t{protocol::kMaxValuesPerRead + 1}}, addLeaf);
    return value;
}

Variant Tree::readLast(const std::string& path, const std::string& orderedBy, size_t limit)
{
    std::vector<std::string> keys;
    if (orderedBy == kIndexedChild && limit <= kMaxIndexedLimit) {
        _sql.run("SELECT entry FROM nodes WHERE list = $1 AND score IS NOT NULL "
                 "ORDER BY score DESC, entry DESC LIMIT $2",
                 {path, static_cast<int64_t>(limit)}, [&](const SqlRow& row) { keys.emplace_back(row.text(0)); });
    }

    Variant last;
    if (keys.size() == limit) {
        for (const std::string& key : keys)
            last.mutable_map()[key] = read(path + '/' + key);
        return last;
    }

    // Either the list is short, or it is not one that the index serves.
    const Variant all = read(path);
    const auto children = protocol::orderChildren(all, orderedBy);
    for (size_t i = children.size() - std::min(limit, children.size()); i < children.size(); ++i)
        last.mutable_map().insert(*children[i]);
    return last;
}

size_t Tree::bytesWithin(const std::string& path)
{
    size_t bytes = 0;
    const auto add = [&](const SqlRow& row) { bytes += row.text(0).size() + row.text(1).size(); };
    _sql.run("SELECT path, value FROM nodes WHERE path = $1", {path}, add);
    const RangeBelow below(path);
    _sql.run("SELECT path, value FROM nodes WHERE path > $1 AND path < $2", {below.from, below.to}, add);
    return bytes;
}

void Tree::apply(std::span<const Change> changes)
{
    std::set<std::string_view> cleared;
    for (const Change& change : changes) {
        // The usual case. Where a plain value stood, nothing can be in the way above or below it.
        if (change.plainValue() && overwrite(change.leaves.front()))
            continue;

        const RangeBelow below(change.path);
        _sql.run("DELETE FROM nodes WHERE path > $1 AND path < $2", {below.from, below.to});
        if (!change.plainValue())
            _sql.run("DELETE FROM nodes WHERE path = $1", {change.path});
        if (!change.leaves.empty())
            removeValuesAbove(change.path, cleared);
        for (const Change::Leaf& leaf : change.leaves)
            insert(leaf);
    }
}

bool Tree::overwrite(const Change::Leaf& leaf)
{
    const int64_t kind = leaf.value.type();
    const Variant text = leaf.value.AsString();
    if (listPlaceOf(leaf.path))
        return _sql.run("UPDATE nodes SET kind = $2, value = $3, score = $4 WHERE path = $1",
                        {leaf.path, kind, text.text(), indexedScoreOf(leaf)}) > 0;
    return _sql.run("UPDATE nodes SET kind = $2, value = $3 WHERE path = $1", {leaf.path, kind, text.text()}) > 0;
}

void Tree::insert(const Change::Leaf& leaf)
{
    SqlConnection::Value list;
    SqlConnection::Value entry;
    if (const auto place = listPlaceOf(leaf.path)) {
        list = place->list;
        entry = place->entry;
    }
    _sql.run("INSERT INTO nodes (path, kind, value, list, entry, score) VALUES ($1, $2, $3, $4, $5, $6)",
             {leaf.path, int64_t{leaf.value.type()}, leaf.value.AsString().text(), list, entry, indexedScoreOf(leaf)});
}

void Tree::removeValuesAbove(std::string_view path, std::set<std::string_view>& cleared)
{
    while (!path.empty()) {
        path = path.substr(0, path.rfind('/'));
        if (!cleared.insert(path).second)
            return;
        _sql.run("DELETE FROM nodes WHERE path = $1", {path});
    }
}

} // namespace service
