#include "service/store/Tree.h"

#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Paths.h"
#include "service/Refusal.h"
#include "service/store/SqlConnection.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>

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

// Asked of every value that a save writes, nearly all of which lie outside the best lists: their first bytes tell.
std::optional<ListPlace> listPlaceOf(std::string_view path)
{
    if (!isWithin(path, kIndexedSubtree))
        return std::nullopt;
    const size_t last = path.rfind('/');
    if (path.substr(last + 1) != kIndexedChild)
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

// A plain value's text as the tree stores it, which is Variant::AsString's, made without a copy of a string's.
class StoredText {
public:
    explicit StoredText(const Variant& value)
    {
        if (value.is_int64()) {
            _size = static_cast<size_t>(std::to_chars(_digits, _digits + sizeof _digits, value.int64_value()).ptr -
                                        _digits);
        } else if (value.is_double()) {
            _size = static_cast<size_t>(std::to_chars(_digits, _digits + sizeof _digits, value.double_value()).ptr -
                                        _digits);
        } else if (value.is_bool()) {
            _size = value.bool_value() ? 4 : 5;
            std::copy_n(value.bool_value() ? "true" : "false", _size, _digits);
        } else {
            _text = &value.text();
        }
    }

    // Valid while the value lasts and this stays where it is.
    std::string_view view() const { return _text ? std::string_view(*_text) : std::string_view(_digits, _size); }

private:
    // Enough for any number that AsString writes.
    char _digits[32];
    size_t _size = 0;
    const std::string* _text = nullptr;
};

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

// A write in slices is kept as its changes one after the other: the path, the count of leaves and each leaf's path,
// kind and text, every count and length in four bytes, least significant first.
void appendCount(std::string& bytes, size_t count)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((count >> shift) & 0xff));
}

void appendText(std::string& bytes, std::string_view text)
{
    appendCount(bytes, text.size());
    bytes.append(text);
}

void appendLeaf(std::string& bytes, const Change::Leaf& leaf)
{
    appendText(bytes, leaf.path);
    appendCount(bytes, static_cast<size_t>(leaf.value.type()));
    appendText(bytes, leaf.value.AsString().text());
}

class ChangeReader {
public:
    explicit ChangeReader(std::string_view bytes) : _bytes(bytes) {}

    bool isDone() const { return _bytes.empty(); }
    size_t bytesLeft() const { return _bytes.size(); }

    size_t count()
    {
        if (_bytes.size() < 4)
            throw StoreError("the database holds a malformed unfinished write");
        size_t count = 0;
        for (int shift = 0; shift < 32; shift += 8)
            count |= static_cast<size_t>(static_cast<unsigned char>(_bytes[shift / 8])) << shift;
        _bytes.remove_prefix(4);
        return count;
    }

    std::string_view text()
    {
        const size_t size = count();
        if (_bytes.size() < size)
            throw StoreError("the database holds a malformed unfinished write");
        const std::string_view text = _bytes.substr(0, size);
        _bytes.remove_prefix(size);
        return text;
    }

private:
    std::string_view _bytes;
};

std::vector<Change> decodeChanges(std::string_view bytes)
{
    std::vector<Change> changes;
    for (ChangeReader reader(bytes); !reader.isDone();) {
        Change& change = changes.emplace_back();
        change.path = reader.text();
        change.leaves.resize(reader.count());
        for (Change::Leaf& leaf : change.leaves) {
            leaf.path = reader.text();
            const auto kind = static_cast<int64_t>(reader.count());
            leaf.value = parseValue(kind, reader.text());
        }
    }
    return changes;
}

// Runs as it goes out of scope, on every way out.
template <class Work>
struct AtEnd {
    Work work;
    ~AtEnd() { work(); }
};
template <class Work>
AtEnd(Work) -> AtEnd<Work>;

// What Tree::apply lays out for the statements of a write: emptied after each, and let go of after a large one.
struct ApplyRoom {
    std::vector<StoredText> texts;
    std::vector<SqlConnection::Value> listed;
    std::vector<SqlConnection::Value> unlisted;
    std::vector<size_t> listedAt;
    std::vector<size_t> unlistedAt;

    // The others hold a few entries for each text at most.
    void tidy()
    {
        // About what a few saves take.
        constexpr size_t kKeptTexts = 64;
        if (texts.capacity() > kKeptTexts) {
            *this = {};
            return;
        }
        texts.clear();
        listed.clear();
        unlisted.clear();
        listedAt.clear();
        unlistedAt.clear();
    }
};

[[noreturn]] void refuseAsTooLarge(const std::string& path, size_t most)
{
    const std::string bounds =
        std::to_string(most) + " values, or " + std::to_string(protocol::kMaxReplyBytes) + " bytes of them";
    throw Refusal(firebase::database::kErrorTooLarge, path + " holds too much to be read at once: more than " + bounds);
}

} // namespace

Tree::Scan::Scan(std::string path, size_t most, size_t mostBytes)
    : _path(std::move(path)), _most(most), _mostBytes(mostBytes)
{
}

Variant Tree::read(const std::string& path, size_t most, size_t mostBytes)
{
    Scan scan(path, most, mostBytes);
    readOn(scan, SIZE_MAX);
    return std::move(scan._value);
}

void Tree::readOn(Scan& scan, size_t rows, size_t mostBytes)
{
    if (scan._isDone)
        return;
    if (!scan._isStarted) {
        scan._isStarted = true;
        _sql.run("SELECT kind, value FROM nodes WHERE path = $1", {scan._path},
                 [&](const SqlRow& row) { scan._value = parseValue(row.integer(0), row.text(1)); });
        if (!scan._value.is_null()) {
            scan._isDone = true;
            return;
        }
    }

    const RangeBelow below(scan._path);
    size_t taken = 0;
    // The rows past the part's bytes are left for the next part, which begins after the last row added.
    bool isCut = false;
    const size_t bytesBefore = _bytesRead;
    const auto addLeaf = [&](const SqlRow& row) {
        ++taken;
        if (isCut || (taken > 1 && _bytesRead - bytesBefore >= mostBytes)) {
            isCut = true;
            return;
        }
        add(scan, row);
    };
    // One row past the bound, to tell a subtree that holds too much.
    size_t limit = std::min(rows, scan._most + 1 - std::min(scan._most, scan._count));
    // The rows past the bytes would be fetched only to be left: after its first part, a scan asks for as many as its
    // rows so far weighed would fit, a quarter more, and the one that tells that the bytes are reached (parts of rows
    // 28 levels deep kept about 750 of the 5,000 fetched).
    if (mostBytes != SIZE_MAX && scan._count > 0) {
        const size_t fit = mostBytes / std::max<size_t>(scan._weighed / scan._count, 1);
        limit = std::min(limit, fit + fit / 4 + 2);
    }
    _sql.run("SELECT path, kind, value FROM nodes WHERE path > $1 AND path < $2 ORDER BY path LIMIT $3",
             {scan._after.empty() ? below.from : scan._after, below.to, static_cast<int64_t>(limit)}, addLeaf);
    scan._weighed += _bytesRead - bytesBefore;
    scan._isDone = !isCut && taken < limit;
}

// Rows come in the order of their paths, and all below a node are next to each other, so each row needs to descend
// only from where it parts from the row before.
void Tree::add(Scan& scan, const SqlRow& row)
{
    const std::string_view leafPath = row.text(0);
    if (++scan._count > scan._most || (scan._bytes += row.text(2).size()) > protocol::kMaxReplyBytes ||
        (scan._keyedBytes += leafPath.size() - scan._path.size() + row.text(2).size()) > scan._mostBytes)
        refuseAsTooLarge(scan._path, scan._most);
    std::vector<std::string>& keys = scan._keys;
    std::vector<Variant*>& nodes = scan._nodes;
    const std::vector<std::string_view> leafKeys = protocol::splitPath(leafPath.substr(scan._path.size()));
    size_t shared = 0;
    while (shared < keys.size() && shared + 1 < leafKeys.size() && keys[shared] == leafKeys[shared])
        ++shared;
    // Each node that the row adds to the value holds an entry, a key and a map or value of its own once decoded: a
    // leaf deep below nodes of its own holds many times what its row weighs.
    _bytesRead += leafPath.size() + row.text(2).size() +
                  protocol::kHeldBytesPerReadValue * std::max<size_t>(leafKeys.size() - shared, 1);
    keys.resize(shared);
    nodes.resize(shared + 1);
    for (size_t depth = shared; depth < leafKeys.size(); ++depth) {
        Variant::Map& map = nodes.back()->mutable_map();
        Variant* child = &map.emplace_hint(map.end(), std::string(leafKeys[depth]), Variant())->second;
        keys.emplace_back(leafKeys[depth]);
        nodes.push_back(child);
    }
    *nodes.back() = parseValue(row.integer(1), row.text(2));
    scan._after.assign(leafPath);
}

std::optional<Variant> Tree::readIndexedLast(const std::string& path, size_t limit)
{
    if (limit == 0 || limit > protocol::kMaxIndexedLimit)
        return std::nullopt;
    std::vector<std::string> keys;
    _sql.run("SELECT entry FROM nodes WHERE list = $1 AND score IS NOT NULL ORDER BY score DESC, entry DESC LIMIT $2",
             {path, static_cast<int64_t>(limit)}, [&](const SqlRow& row) { keys.emplace_back(row.text(0)); });
    if (keys.size() < limit)
        return std::nullopt;

    // The entries' rows, in one statement for all of them, which a shared database answers in one round trip. Each
    // range is looked up in the index on its own, as in bytesWithin: the subquery is kept from being joined with
    // them as a whole, which would compare every row of the table with every range.
    using Column = SqlConnection::Column;
    std::sort(keys.begin(), keys.end());
    std::vector<RangeBelow> ranges;
    std::vector<SqlConnection::Value> below;
    ranges.reserve(keys.size());
    for (const std::string& key : keys) {
        const RangeBelow& range = ranges.emplace_back(path + '/' + key);
        below.insert(below.end(), {range.from, range.to});
    }
    Scan scan(path);
    constexpr Column kRange[] = {Column::Bytes, Column::Bytes};
    _sql.readForEach("SELECT path, kind, value FROM nodes WHERE path > $1 AND path < $2 ORDER BY path",
                     "SELECT n.path, n.kind, n.value FROM unnest($1::bytea[], $2::bytea[]) AS r(low, high) "
                     "CROSS JOIN LATERAL (SELECT path, kind, value FROM nodes WHERE path > r.low AND path < r.high "
                     "OFFSET 0) AS n ORDER BY n.path",
                     kRange, below, [&](const SqlRow& row) { add(scan, row); });
    return std::move(scan._value);
}

void Tree::countInTurns(Counts* counts, Clock::time_point until)
{
    _counts = counts;
    // Only a count looks at it, and most writes count nothing.
    _countFrom = counts ? Clock::now() : Clock::time_point{};
    _countUntil = until;
    _hasCountedInTurn = false;
}

void Tree::leaveSpentTurn() const
{
    if (_counts && _hasCountedInTurn && Clock::now() - _countFrom >= (_countUntil - _countFrom) / 2)
        throw TurnSpent{};
}

// A turn counts at least one part, so that a count always comes to its end.
Tree::Counts::Path& Tree::countWithin(std::string_view path, size_t rows)
{
    auto found = _counts->paths.find(path);
    if (found == _counts->paths.end())
        found = _counts->paths.emplace(std::string(path), Counts::Path{}).first;
    Counts::Path& counted = found->second;
    if (!counted.isNodeCounted) {
        _sql.run("SELECT path, value FROM nodes WHERE path = $1", {path},
                 [&](const SqlRow& row) { counted.bytes += row.text(0).size() + row.text(1).size(); });
        counted.isNodeCounted = true;
    }
    const RangeBelow below{std::string(path)};
    while (!counted.isWhole && counted.rows < rows) {
        if (_hasCountedInTurn && Clock::now() >= _countUntil)
            throw TurnSpent{};
        const size_t most = std::min(protocol::kMaxRowsInCountPart, rows - counted.rows);
        const std::string from = counted.after.empty() ? below.from : counted.after;
        size_t part = 0;
        _sql.run("SELECT count(*), max(path), coalesce(sum(length(CAST(path AS BLOB)) + length(CAST(value AS BLOB))), "
                 "0) FROM (SELECT path, value FROM nodes WHERE path > $1 AND path < $2 ORDER BY path LIMIT $3)",
                 {from, below.to, static_cast<int64_t>(most)}, [&](const SqlRow& row) {
                     part = static_cast<size_t>(row.integer(0));
                     if (part > 0)
                         counted.after = row.text(1);
                     counted.bytes += static_cast<size_t>(row.integer(2));
                 });
        _hasCountedInTurn = true;
        counted.rows += part;
        counted.isWhole = part < most;
    }
    return counted;
}

size_t Tree::bytesWithin(const std::string& path)
{
    if (_counts)
        return countWithin(path, std::numeric_limits<size_t>::max()).bytes;
    // A shared database's planner reads a lone range best in the form for many: with bitmap scans off, the plain one
    // is planned as a scan of the whole table.
    if (_sql.isShared()) {
        const std::string_view paths[] = {path};
        return bytesWithin(std::span<const std::string_view>(paths));
    }
    size_t bytes = 0;
    const auto add = [&](const SqlRow& row) { bytes += row.text(0).size() + row.text(1).size(); };
    _sql.run("SELECT path, value FROM nodes WHERE path = $1", {path}, add);
    const RangeBelow below(path);
    _sql.run("SELECT path, value FROM nodes WHERE path > $1 AND path < $2", {below.from, below.to}, add);
    return bytes;
}

// Where a look-up for each path would cost more than a scan of all the rows from the first path to the end of the
// last: in one process, with many paths whose rows lie close together, as those of a large write of one record do.
// The checks of a large write ask twice what lies within its paths, for the rows that it removes and for the bytes
// that it replaces: the last scan is kept for as long as nothing in the tree changes, and that of a count in turns
// with the count, going on where it stopped in each turn.
const std::vector<Tree::Within>* Tree::scanWithin(std::span<const std::string_view> paths)
{
    if (_sql.isShared() || paths.size() <= protocol::kMaxPathsLookedUpOneByOne)
        return nullptr;
    const auto keyOf = [&] {
        std::string key;
        for (const std::string_view path : paths)
            appendText(key, path);
        return key;
    };
    if (_counts) {
        if (_hasCountedInTurn && Clock::now() >= _countUntil)
            throw TurnSpent{};
        // The checks scan a few sets of paths, each going on in its own turns, and ask for each in every turn.
        const auto isOf = [&](const std::unique_ptr<Counts::Scan>& begun) {
            if (begun->pathCount != paths.size())
                return false;
            ChangeReader reader(begun->paths);
            for (const std::string_view path : paths) {
                if (reader.isDone() || reader.text() != path)
                    return false;
            }
            return reader.isDone();
        };
        auto scan = std::find_if(_counts->scans.begin(), _counts->scans.end(), isOf);
        if (scan == _counts->scans.end()) {
            scan = _counts->scans.insert(scan, std::make_unique<Counts::Scan>());
            startScan(**scan, paths.size(), keyOf());
        }
        return scanOn(**scan) ? &(*scan)->found : nullptr;
    }
    std::string key = keyOf();
    if (!_lastScan || _lastScan->paths != key) {
        Counts::Scan scan;
        startScan(scan, paths.size(), std::move(key));
        const bool isWhole = scanOn(scan);
        _lastScan = LastScan{std::move(scan.paths), isWhole ? std::optional(std::move(scan.found)) : std::nullopt};
    }
    return _lastScan->found ? &*_lastScan->found : nullptr;
}

void Tree::startScan(Counts::Scan& scan, size_t pathCount, std::string key)
{
    constexpr size_t kRowsScannedForEachPath = 8;
    scan.paths = std::move(key);
    scan.pathCount = pathCount;
    scan.most = kRowsScannedForEachPath * pathCount;
}

// Each path by the place where it first comes, as a view of its own text in the scan's: the scan stays where it is
// made. A thousand at a time, and in a count in turns a turn that has counted for its time stops before the next
// thousand; with the first path and the last end of range among them.
void Tree::nameOn(Counts::Scan& scan)
{
    // Compares each path's end of range, the path followed by the end's byte, without making them.
    const auto endsBefore = [](std::string_view a, std::string_view b) {
        const auto at = [](std::string_view path, size_t index) { return index < path.size() ? path[index] : '0'; };
        for (size_t index = 0; index <= std::min(a.size(), b.size()); ++index) {
            if (at(a, index) != at(b, index))
                return static_cast<unsigned char>(at(a, index)) < static_cast<unsigned char>(at(b, index));
        }
        return a.size() < b.size();
    };
    ChangeReader reader(std::string_view(scan.paths).substr(scan.namedBytes));
    while (!reader.isDone()) {
        if (_counts && _hasCountedInTurn && Clock::now() >= _countUntil)
            throw TurnSpent{};
        for (size_t part = 0; part < protocol::kMaxPathsNamedInPart && !reader.isDone(); ++part) {
            const std::string_view path = reader.text();
            scan.named.emplace(path, scan.namedCount);
            if (scan.namedCount == 0 || path < scan.lowest)
                scan.lowest = path;
            if (scan.namedCount == 0 || endsBefore(scan.highest, path))
                scan.highest = path;
            ++scan.namedCount;
        }
        scan.namedBytes = scan.paths.size() - reader.bytesLeft();
        _hasCountedInTurn = _counts != nullptr;
    }
    scan.first = scan.lowest;
    scan.end = RangeBelow(std::string(scan.highest)).to;
    scan.isNamed = true;
}

// In parts of a few rows; in a count in turns, a turn that has scanned for its time stops before the next part.
bool Tree::scanOn(Counts::Scan& scan)
{
    constexpr size_t kRowsInPart = protocol::kMaxRowsInCountPart;
    if (!scan.isNamed)
        nameOn(scan);
    while (!scan.isDone && scan.scanned <= scan.most) {
        if (_counts && _hasCountedInTurn && Clock::now() >= _countUntil)
            throw TurnSpent{};
        const bool isFirst = !scan.isStarted;
        size_t part = 0;
        _sql.run(isFirst ? "SELECT path, length(CAST(value AS BLOB)) FROM nodes WHERE path >= $1 AND path < $2 "
                           "ORDER BY path LIMIT $3"
                         : "SELECT path, length(CAST(value AS BLOB)) FROM nodes WHERE path > $1 AND path < $2 "
                           "ORDER BY path LIMIT $3",
                 {isFirst ? scan.first : scan.after, scan.end, static_cast<int64_t>(kRowsInPart)},
                 [&](const SqlRow& row) {
                     ++part;
                     const std::string_view path = row.text(0);
                     if (part == kRowsInPart)
                         scan.after = path;
                     const size_t bytes = path.size() + static_cast<size_t>(row.integer(1));
                     if (const auto at = scan.named.find(path); at != scan.named.end())
                         return scan.found.push_back({at->second, false, bytes});
                     for (std::string_view above = path; !above.empty();) {
                         above = above.substr(0, above.rfind('/'));
                         if (const auto at = scan.named.find(above); at != scan.named.end())
                             return scan.found.push_back({at->second, true, bytes});
                     }
                 });
        _hasCountedInTurn = _counts != nullptr;
        scan.isStarted = true;
        scan.scanned += part;
        scan.isDone = part < kRowsInPart;
    }
    return scan.scanned <= scan.most;
}

size_t Tree::bytesWithin(std::span<const std::string_view> paths)
{
    if (const std::vector<Within>* within = scanWithin(paths)) {
        size_t bytes = 0;
        for (const Within& row : *within)
            bytes += row.bytes;
        return bytes;
    }
    if (_counts) {
        size_t bytes = 0;
        for (const std::string_view path : paths)
            bytes += countWithin(path, std::numeric_limits<size_t>::max()).bytes;
        return bytes;
    }
    using Column = SqlConnection::Column;
    std::vector<RangeBelow> ranges;
    std::vector<SqlConnection::Value> nodes;
    ranges.reserve(paths.size());
    for (const std::string_view path : paths) {
        const RangeBelow& range = ranges.emplace_back(std::string(path));
        nodes.insert(nodes.end(), {path, range.from, range.to});
    }
    int64_t bytes = 0;
    // Each path and each range is looked up in the index on its own, however many there are, and both in one look:
    // with a plain join of them the planner may compare every row of the table with every range.
    constexpr Column kNode[] = {Column::Bytes, Column::Bytes, Column::Bytes};
    _sql.readForEach("SELECT coalesce(sum(length(CAST(path AS BLOB)) + length(CAST(value AS BLOB))), 0) FROM "
                     "(SELECT path, value FROM nodes WHERE path = $1 "
                     "UNION ALL SELECT path, value FROM nodes WHERE path > $2 AND path < $3)",
                     "SELECT coalesce(sum(octet_length(n.path) + octet_length(n.value)), 0)::int8 "
                     "FROM unnest($1::bytea[], $2::bytea[], $3::bytea[]) AS r(path, low, high) CROSS JOIN LATERAL "
                     "(SELECT path, value FROM nodes WHERE nodes.path = r.path "
                     "UNION ALL SELECT path, value FROM nodes WHERE nodes.path > r.low AND nodes.path < r.high) AS n",
                     kNode, nodes, [&](const SqlRow& row) { bytes += row.integer(0); });
    return static_cast<size_t>(bytes);
}

std::vector<Variant> Tree::readPlain(std::span<const std::string_view> paths, std::vector<size_t>* bytes)
{
    std::vector<Variant> values(paths.size());
    if (bytes)
        bytes->assign(paths.size(), 0);
    if (paths.empty())
        return values;
    using Column = SqlConnection::Column;
    std::vector<RangeBelow> ranges;
    std::vector<SqlConnection::Value> nodes;
    std::map<std::string_view, size_t> places;
    ranges.reserve(paths.size());
    for (size_t place = 0; place < paths.size(); ++place) {
        const RangeBelow& range = ranges.emplace_back(std::string(paths[place]));
        nodes.insert(nodes.end(), {paths[place], range.from, range.to});
        places.emplace(paths[place], place);
    }
    // A row below a path names it by its beginning: the path that is one of those asked for, as no two lie within
    // each other.
    const auto placeOf = [&](std::string_view path) -> std::optional<size_t> {
        for (std::string_view above = path; !above.empty(); above = above.substr(0, above.rfind('/'))) {
            if (const auto found = places.find(above); found != places.end())
                return found->second;
        }
        return std::nullopt;
    };
    // As in bytesWithin, each path and each range is looked up in the index on its own; one row below is enough.
    constexpr Column kNode[] = {Column::Bytes, Column::Bytes, Column::Bytes};
    _sql.readForEach("SELECT path, kind, value FROM nodes WHERE path = $1 UNION ALL SELECT * FROM "
                     "(SELECT path, kind, value FROM nodes WHERE path > $2 AND path < $3 LIMIT 1)",
                     "SELECT n.path, n.kind, n.value FROM unnest($1::bytea[], $2::bytea[], $3::bytea[]) "
                     "AS r(path, low, high) CROSS JOIN LATERAL (SELECT path, kind, value FROM nodes "
                     "WHERE nodes.path = r.path UNION ALL (SELECT path, kind, value FROM nodes "
                     "WHERE nodes.path > r.low AND nodes.path < r.high LIMIT 1)) AS n",
                     kNode, nodes, [&](const SqlRow& row) {
                         const std::string_view path = row.text(0);
                         const std::optional<size_t> place = placeOf(path);
                         if (!place)
                             return;
                         if (path.size() == paths[*place].size()) {
                             values[*place] = parseValue(row.integer(1), row.text(2));
                             if (bytes)
                                 (*bytes)[*place] = path.size() + row.text(2).size() + protocol::kHeldBytesPerReadValue;
                         } else
                             values[*place] = Variant::EmptyMap();
                     });
    return values;
}

size_t Tree::rowsBelow(std::span<const std::string_view> paths, size_t most)
{
    if (const std::vector<Within>* within = scanWithin(paths)) {
        const size_t rows = static_cast<size_t>(
            std::count_if(within->begin(), within->end(), [](const Within& row) { return row.isBelow; }));
        return std::min(rows, most);
    }
    size_t rows = 0;
    if (_counts) {
        for (size_t index = 0; index < paths.size() && rows < most; ++index)
            rows += std::min(countWithin(paths[index], most - rows).rows, most - rows);
        return rows;
    }
    // Each path's rows up to what the bound leaves of it, and on a shared database all in one statement, which goes
    // from path to path until it has counted the bound in all.
    constexpr const char* kOneRange =
        "SELECT count(*) FROM (SELECT 1 FROM nodes WHERE path > $1 AND path < $2 LIMIT $3)";
    const auto add = [&](const SqlRow& row) { rows += static_cast<size_t>(row.integer(0)); };
    if (!_sql.isShared()) {
        for (size_t index = 0; index < paths.size() && rows < most; ++index) {
            const RangeBelow below{std::string(paths[index])};
            _sql.run(kOneRange, {below.from, below.to, static_cast<int64_t>(most - rows)}, add);
        }
        return rows;
    }
    using Column = SqlConnection::Column;
    std::vector<RangeBelow> ranges;
    std::vector<SqlConnection::Value> below;
    ranges.reserve(paths.size());
    for (const std::string_view path : paths) {
        const RangeBelow& range = ranges.emplace_back(std::string(path));
        below.insert(below.end(), {range.from, range.to});
    }
    constexpr Column kRange[] = {Column::Bytes, Column::Bytes};
    const SqlConnection::Value bound[] = {static_cast<int64_t>(most)};
    _sql.readForEach(kOneRange,
                     "SELECT count(*) FROM (SELECT 1 FROM unnest($1::bytea[], $2::bytea[]) AS r(low, high) "
                     "CROSS JOIN LATERAL (SELECT 1 FROM nodes n WHERE n.path > r.low AND n.path < r.high "
                     "LIMIT $3) AS b LIMIT $3) AS counted",
                     kRange, below, add, bound);
    return std::min(rows, most);
}

void Tree::apply(std::span<const Change> changes, std::vector<Change>* copy)
{
    // A scan on the way, of what it removes, sees the tree as it is changing.
    _lastScan.reset();
    const AtEnd forgetScan{[this] { _lastScan.reset(); }};
    const bool maySlice = _areSlicesAllowed && !_sql.isShared();
    // Past one turn's rows, how many more it touches makes no difference here.
    const size_t touched = maySlice ? rowsTouched(changes, protocol::kMaxRowsInTurn) : 0;
    if (touched > protocol::kMaxRowsInTurn)
        return begin(changes, copy);
    if (!areApart(changes)) {
        std::vector<std::string_view> paths;
        for (const Change& change : changes)
            paths.push_back(change.path);
        if (maySlice && isTooLargeForOneTurn(paths, touched))
            return begin(changes, copy);
        return applyInTurn(changes);
    }

    // Changes apart from each other can be made in any order, and so all in one go, a step for all at a time: plain
    // values replace those that stood where they are written, where nothing can be in the way above or below them;
    // for the rest, what was in the way goes, and then their values come.
    using Column = SqlConnection::Column;
    // Where the values' texts stay while they are written: room for all is made first, so none moves.
    // Laid out in room that each thread keeps from one write to the next, so that a save allocates none of it.
    thread_local ApplyRoom room;
    const AtEnd tidy{[] { room.tidy(); }};
    std::vector<StoredText>& texts = room.texts;
    size_t leaves = 0;
    for (const Change& change : changes)
        leaves += change.leaves.size();
    texts.reserve(changes.size() + leaves);
    // Values of best lists also move in the index; others leave it alone, which saves its upkeep.
    std::vector<SqlConnection::Value>& listed = room.listed;
    std::vector<SqlConnection::Value>& unlisted = room.unlisted;
    std::vector<size_t>& listedAt = room.listedAt;
    std::vector<size_t>& unlistedAt = room.unlistedAt;
    unlisted.reserve(3 * changes.size());
    unlistedAt.reserve(changes.size());
    for (size_t index = 0; index < changes.size(); ++index) {
        if (!changes[index].plainValue())
            continue;
        const Change::Leaf& leaf = changes[index].leaves.front();
        const std::string_view text = texts.emplace_back(leaf.value).view();
        if (listPlaceOf(leaf.path)) {
            listed.insert(listed.end(), {leaf.path, int64_t{leaf.value.type()}, text, indexedScoreOf(leaf)});
            listedAt.push_back(index);
        } else {
            unlisted.insert(unlisted.end(), {leaf.path, int64_t{leaf.value.type()}, text});
            unlistedAt.push_back(index);
        }
    }
    std::vector<bool> isDone(changes.size());
    // Should what the rest remove make the write one for slices, nothing of it may be made in this turn: a slice
    // keeps what it replaces for an undoing, and these replacements would keep nothing.
    if (maySlice)
        _sql.run("SAVEPOINT before_slices", {});
    constexpr Column kListed[] = {Column::Bytes, Column::Integer, Column::Bytes, Column::Real};
    // A save mostly changes no best list, and its values need no look there.
    const std::vector<bool> isListedReplaced =
        listed.empty()
            ? std::vector<bool>()
            : _sql.runForEach("UPDATE nodes SET kind = $2, value = $3, score = $4 WHERE path = $1",
                              "UPDATE nodes SET kind = u.kind, value = u.value, score = u.score "
                              "FROM unnest($1::bytea[], $2::int8[], $3::bytea[], $4::float8[]) WITH ORDINALITY "
                              "AS u(path, kind, value, score, place) WHERE nodes.path = u.path RETURNING u.place - 1",
                              kListed, listed);
    for (size_t place = 0; place < listedAt.size(); ++place)
        isDone[listedAt[place]] = isListedReplaced[place];
    constexpr Column kUnlisted[] = {Column::Bytes, Column::Integer, Column::Bytes};
    const std::vector<bool> isUnlistedReplaced =
        _sql.runForEach("UPDATE nodes SET kind = $2, value = $3 WHERE path = $1",
                        "UPDATE nodes SET kind = u.kind, value = u.value "
                        "FROM unnest($1::bytea[], $2::int8[], $3::bytea[]) WITH ORDINALITY "
                        "AS u(path, kind, value, place) WHERE nodes.path = u.path RETURNING u.place - 1",
                        kUnlisted, unlisted);
    for (size_t place = 0; place < unlistedAt.size(); ++place)
        isDone[unlistedAt[place]] = isUnlistedReplaced[place];
    if (std::all_of(isDone.begin(), isDone.end(), [](bool done) { return done; })) {
        if (maySlice)
            _sql.run("RELEASE before_slices", {});
        return;
    }
    // What the rest would remove is counted before it is removed, so that a large removal is made in slices too.
    if (maySlice) {
        std::vector<std::string_view> toClear;
        for (size_t index = 0; index < changes.size(); ++index) {
            if (!isDone[index])
                toClear.push_back(changes[index].path);
        }
        const bool isTooLarge = isTooLargeForOneTurn(toClear, touched);
        if (isTooLarge)
            _sql.run("ROLLBACK TO before_slices", {});
        _sql.run("RELEASE before_slices", {});
        if (isTooLarge)
            return begin(changes, copy);
    }

    std::vector<RangeBelow> ranges;
    std::vector<SqlConnection::Value> belows;
    std::set<std::string_view> cleared;
    std::vector<SqlConnection::Value> removals;
    std::vector<SqlConnection::Value> insertions;
    for (size_t index = 0; index < changes.size(); ++index) {
        const Change& change = changes[index];
        if (isDone[index])
            continue;
        ranges.emplace_back(change.path);
        if (!change.plainValue() && cleared.insert(change.path).second)
            removals.emplace_back(change.path);
        if (!change.leaves.empty()) {
            for (std::string_view path = change.path; !path.empty();) {
                path = path.substr(0, path.rfind('/'));
                if (!cleared.insert(path).second)
                    break;
                removals.emplace_back(path);
            }
        }
        for (const Change::Leaf& leaf : change.leaves) {
            SqlConnection::Value list;
            SqlConnection::Value entry;
            if (const auto place = listPlaceOf(leaf.path)) {
                list = place->list;
                entry = place->entry;
            }
            const std::string_view text = texts.emplace_back(leaf.value).view();
            insertions.insert(insertions.end(),
                              {leaf.path, int64_t{leaf.value.type()}, text, list, entry, indexedScoreOf(leaf)});
        }
    }
    for (const RangeBelow& range : ranges)
        belows.insert(belows.end(), {range.from, range.to});

    // Each range is looked up in the index on its own, as in bytesWithin, and its rows removed where they stand.
    // Planned for its ranges and the table as it stands: one plan kept for any ranges took them for a few, and, made
    // while the table was small, read all of it for every range (1,724 ranges of a deep write against 15,000 rows took
    // it 0.8 s, and more as the table grew, while every costly write behind it waited).
    constexpr Column kRange[] = {Column::Bytes, Column::Bytes};
    _sql.runForEachPlannedEachTime("DELETE FROM nodes WHERE path > $1 AND path < $2",
                                   "DELETE FROM nodes WHERE ctid = ANY(ARRAY(SELECT n.ctid "
                                   "FROM unnest($1::bytea[], $2::bytea[]) AS r(low, high) CROSS JOIN LATERAL "
                                   "(SELECT ctid FROM nodes WHERE path > r.low AND path < r.high) AS n))",
                                   kRange, belows);
    // Planned for its paths and the table as it stands: kept for the connection, it was planned while the table was a
    // few pages, as a scan of all of it, and stayed so as the table grew.
    constexpr Column kPath[] = {Column::Bytes};
    _sql.runForEachPlannedEachTime("DELETE FROM nodes WHERE path = $1",
                                   "DELETE FROM nodes WHERE path = ANY($1::bytea[])", kPath, removals);
    constexpr Column kNode[] = {Column::Bytes, Column::Integer, Column::Bytes,
                                Column::Bytes, Column::Bytes,   Column::Real};
    _sql.runForEach("INSERT INTO nodes (path, kind, value, list, entry, score) VALUES ($1, $2, $3, $4, $5, $6)",
                    "INSERT INTO nodes (path, kind, value, list, entry, score) "
                    "SELECT * FROM unnest($1::bytea[], $2::int8[], $3::bytea[], $4::bytea[], $5::bytea[], "
                    "$6::float8[])",
                    kNode, insertions);
}

// Changes that lie within one another, one after the other in their order.
void Tree::applyInTurn(std::span<const Change> changes)
{
    std::set<std::string_view> cleared;
    for (const Change& change : changes) {
        if (change.plainValue()) {
            bool isOverwritten = false;
            overwrite(change.leaves.front(), [&](int64_t rows) { isOverwritten = rows > 0; });
            _sql.flush();
            if (isOverwritten)
                continue;
        }

        const RangeBelow below(change.path);
        _sql.runLater("DELETE FROM nodes WHERE path > $1 AND path < $2", {below.from, below.to});
        if (!change.plainValue())
            _sql.runLater("DELETE FROM nodes WHERE path = $1", {change.path});
        if (!change.leaves.empty())
            removeValuesAbove(change.path, cleared);
        for (const Change::Leaf& leaf : change.leaves)
            insert(leaf);
    }
    _sql.flush();
}

// Whether no change lies within another. All that lies within a path sorts between the path and its end of range.
// In the order in which a slash comes before every other byte, as a write's changes come, it sorts right after the
// path, so there each change need only be compared with the one before it.
bool Tree::areApart(std::span<const Change> changes)
{
    const auto precedes = [](const Change& a, const Change& b) { return precedesInTree(a.path, b.path); };
    if (std::is_sorted(changes.begin(), changes.end(), precedes)) {
        for (size_t index = 1; index < changes.size(); ++index) {
            if (isWithin(changes[index].path, changes[index - 1].path))
                return false;
        }
        return true;
    }
    // A few, as in a save, are compared each with each.
    constexpr size_t kFew = 8;
    if (changes.size() <= kFew) {
        for (size_t one = 0; one < changes.size(); ++one) {
            for (size_t other = 0; other < changes.size(); ++other) {
                if (one != other && isWithin(changes[one].path, changes[other].path))
                    return false;
            }
        }
        return true;
    }
    std::vector<std::string_view> paths;
    paths.reserve(changes.size());
    for (const Change& change : changes)
        paths.push_back(change.path);
    std::sort(paths.begin(), paths.end());
    for (size_t index = 0; index + 1 < paths.size(); ++index) {
        if (paths[index] == paths[index + 1] || paths[index].empty())
            return false;
        const RangeBelow below{std::string(paths[index])};
        const auto next = std::lower_bound(paths.begin() + static_cast<ptrdiff_t>(index) + 1, paths.end(),
                                           std::string_view(below.from));
        if (next != paths.end() && *next < std::string_view(below.to))
            return false;
    }
    return true;
}

void Tree::overwrite(const Change::Leaf& leaf, std::function<void(int64_t)> onReplaced)
{
    const int64_t kind = leaf.value.type();
    const StoredText text(leaf.value);
    if (listPlaceOf(leaf.path))
        _sql.runLater("UPDATE nodes SET kind = $2, value = $3, score = $4 WHERE path = $1",
                      {leaf.path, kind, text.view(), indexedScoreOf(leaf)}, std::move(onReplaced));
    else
        _sql.runLater("UPDATE nodes SET kind = $2, value = $3 WHERE path = $1", {leaf.path, kind, text.view()},
                      std::move(onReplaced));
}

void Tree::insert(const Change::Leaf& leaf)
{
    SqlConnection::Value list;
    SqlConnection::Value entry;
    if (const auto place = listPlaceOf(leaf.path)) {
        list = place->list;
        entry = place->entry;
    }
    const StoredText text(leaf.value);
    _sql.runLater("INSERT INTO nodes (path, kind, value, list, entry, score) VALUES ($1, $2, $3, $4, $5, $6)",
                  {leaf.path, int64_t{leaf.value.type()}, text.view(), list, entry, indexedScoreOf(leaf)});
}

void Tree::removeValuesAbove(std::string_view path, std::set<std::string_view>& cleared)
{
    while (!path.empty()) {
        path = path.substr(0, path.rfind('/'));
        if (!cleared.insert(path).second)
            return;
        _sql.runLater("DELETE FROM nodes WHERE path = $1", {path});
    }
}

bool Tree::isTooLargeForOneTurn(std::span<const std::string_view> toClear, size_t rows)
{
    const size_t room = protocol::kMaxRowsInTurn - std::min(rows, protocol::kMaxRowsInTurn);
    return rows + rowsBelow(toClear, room + 1) > protocol::kMaxRowsInTurn;
}

// Nothing is made yet, and of the changes only that there are some is kept: the write's first slices keep them, in
// turns of its owner's, and only then make them, so that the turn that begins a large write writes no megabytes.
void Tree::begin(std::span<const Change> changes, std::vector<Change>* copy)
{
    const int64_t write = ++_lastWrite;
    Unfinished& unfinished = _unfinished[write];
    if (copy && copy->size() == changes.size())
        unfinished.changes = std::move(*copy);
    else
        unfinished.changes.assign(changes.begin(), changes.end());
    unfinished.isBegun = true;
    unfinished.next.isKept = false;
    // Its first row says -1 for the change done until all its changes are kept.
    _sql.run("INSERT INTO unfinished_writes (id, changes, change_done, leaf_done) VALUES ($1, $2, -1, 0)",
             {write, std::string_view()});
    _begun.push_back(write);
}

// The changes are kept in parts of about a slice's bytes, encoded as they go, as many parts as fit in a slice's time;
// once the last is in, the write's first row says so, and its next slice begins to make it.
void Tree::keepChanges(int64_t write, Unfinished& unfinished)
{
    const std::vector<Change>& changes = unfinished.changes;
    Progress& at = unfinished.next;
    // Looked at once, in the write's first slice rather than in the turn that began it.
    if (!unfinished.isApartKnown) {
        unfinished.isApart = areApart(changes);
        unfinished.isApartKnown = true;
    }
    // Each slice keeps at least one part, so that the write comes to its end however slow the machine.
    const Clock::time_point until = Clock::now() + kSliceWorkTime;
    for (bool isFirst = true; at.keptChange < changes.size() && (isFirst || Clock::now() < until); isFirst = false) {
        std::string part;
        while (at.keptChange < changes.size() && part.size() < protocol::kMaxKeptBytesInSlice) {
            const Change& change = changes[at.keptChange];
            if (at.keptLeaf == 0) {
                appendText(part, change.path);
                appendCount(part, change.leaves.size());
            }
            // A change whose count of leaves is in this part has at least one of them here too.
            for (bool isFirst = true;
                 at.keptLeaf < change.leaves.size() && (isFirst || part.size() < protocol::kMaxKeptBytesInSlice);
                 isFirst = false)
                appendLeaf(part, change.leaves[at.keptLeaf++]);
            if (at.keptLeaf == change.leaves.size()) {
                ++at.keptChange;
                at.keptLeaf = 0;
            }
        }
        _sql.run("INSERT INTO unfinished_changes (id, part, changes) VALUES ($1, $2, $3)",
                 {write, at.keptParts++, part});
    }
    if (at.keptChange < changes.size())
        return;
    _sql.run("UPDATE unfinished_writes SET change_done = 0 WHERE id = $1", {write});
    at.isKept = true;
}

std::chrono::milliseconds Tree::sliceRetryAfter(int tries)
{
    const int doublings = std::clamp(tries - 1, 0, 16);
    return std::min(protocol::kFirstSliceRetry * (int64_t{1} << doublings), protocol::kLongestSliceRetry);
}

void Tree::nameWriter(int64_t write, std::string_view writer)
{
    const auto found = _unfinished.find(write);
    if (found == _unfinished.end() || writer.empty())
        return;
    found->second.writer = writer;
    _sql.run("INSERT INTO unfinished_writers (id, writer, ending) VALUES ($1, $2, 0)", {write, writer});
}

void Tree::nameWriterOfBegun(std::string_view writer)
{
    for (const int64_t write : _begun)
        nameWriter(write, writer);
}

void Tree::copyInTurns(std::span<const Change> changes, std::vector<Change>& copy)
{
    copy.reserve(changes.size());
    while (copy.size() < changes.size()) {
        if (_counts && _hasCountedInTurn && Clock::now() >= _countUntil)
            throw TurnSpent{};
        const size_t end = std::min(changes.size(), copy.size() + protocol::kMaxChangesCopiedInPart);
        copy.insert(copy.end(), changes.begin() + static_cast<ptrdiff_t>(copy.size()),
                    changes.begin() + static_cast<ptrdiff_t>(end));
        _hasCountedInTurn = _counts != nullptr;
    }
}

void Tree::applyWithRecord(std::span<const Change> changes, std::string_view record, std::vector<Change>* copy)
{
    const auto isInRecord = [&](const Change& change) { return isWithin(change.path, record); };
    // A change above the record does not lie apart from it.
    const auto isApart = [&](const Change& change) { return isInRecord(change) || !isWithin(record, change.path); };
    const auto inRecord = std::count_if(changes.begin(), changes.end(), isInRecord);
    if (copy && copy->size() != changes.size())
        copy = nullptr;
    if (!_areSlicesAllowed || inRecord == 0 || static_cast<size_t>(inRecord) == changes.size() ||
        !std::all_of(changes.begin(), changes.end(), isApart))
        return apply(changes, copy);
    // Changes that lie apart may be made in any order: those outside the record first, whole. Those within it mostly
    // come together, as they do in the order of a write's changes, and are then made where they lie.
    std::vector<Change> outside;
    std::vector<Change> within;
    const auto first = std::find_if(changes.begin(), changes.end(), isInRecord);
    const auto end = std::find_if_not(first, changes.end(), isInRecord);
    const bool isTogether = std::none_of(end, changes.end(), isInRecord);
    for (auto change = changes.begin(); change != changes.end(); ++change) {
        if (!isInRecord(*change))
            outside.push_back(*change);
        else if (!isTogether && copy)
            within.push_back(std::move((*copy)[static_cast<size_t>(change - changes.begin())]));
        else if (!isTogether)
            within.push_back(*change);
    }
    _areSlicesAllowed = false;
    apply(outside);
    _areSlicesAllowed = true;
    if (!isTogether)
        return apply(within, &within);
    // The copy of those together, taken from the copy of all.
    std::vector<Change> together;
    if (copy)
        together.assign(std::make_move_iterator(copy->begin() + (first - changes.begin())),
                        std::make_move_iterator(copy->begin() + (end - changes.begin())));
    apply(std::span<const Change>(first, end), copy ? &together : nullptr);
}

std::vector<std::string> Tree::touchedOf(int64_t write, std::span<const std::string> paths) const
{
    std::vector<std::string> touched;
    const auto found = _unfinished.find(write);
    if (found == _unfinished.end())
        return touched;
    std::vector<std::string_view> changed;
    changed.reserve(found->second.changes.size());
    for (const Change& change : found->second.changes)
        changed.push_back(change.path);
    // They mostly come in this order already, as an update's do.
    if (!std::is_sorted(changed.begin(), changed.end(), precedesInTree))
        std::sort(changed.begin(), changed.end(), precedesInTree);
    for (const std::string& path : paths) {
        // A change below the path sorts first at or after the path and a slash; one above it is one of its ancestors.
        const std::string below = path + '/';
        const auto next = std::lower_bound(changed.begin(), changed.end(), std::string_view(below), precedesInTree);
        bool isTouched = (next != changed.end() && next->starts_with(below)) ||
                         std::binary_search(changed.begin(), changed.end(), std::string_view(path), precedesInTree);
        for (std::string_view above = path; !isTouched && !above.empty();) {
            above = above.substr(0, above.rfind('/'));
            isTouched = std::binary_search(changed.begin(), changed.end(), above, precedesInTree);
        }
        if (isTouched)
            touched.push_back(path);
    }
    return touched;
}

std::vector<int64_t> Tree::takeBegun()
{
    std::vector<int64_t> begun;
    for (const int64_t write : _begun) {
        if (isUnfinished(write))
            begun.push_back(write);
    }
    _begun.clear();
    return begun;
}

// The changes are made in their order, as applyInTurn makes them, so that a slice can stop anywhere and the next go
// on from there: what stands in a change's way is removed first, in as many slices as it takes, and then its leaves
// come. What a slice repeats of the one before that was rolled back, or of one that did not commit before the
// process died, comes out the same.
void Tree::applySlice(int64_t write)
{
    _lastScan.reset();
    const auto found = _unfinished.find(write);
    if (found == _unfinished.end())
        return;
    Unfinished& unfinished = found->second;
    Progress& at = unfinished.next;
    if (at.isEnding)
        return undoSlice(write, unfinished);
    if (!at.isKept)
        return keepChanges(write, unfinished);
    // The slice stops at its time as well as at its rows: each step is given the rows that the rate measured so far
    // says will fit in the time left, and what it keeps for an undoing and how far it has come are written after.
    const Clock::time_point start = Clock::now();
    const Clock::time_point until = start + kSliceWorkTime;
    const auto rowsThatFit = [&](size_t rows) {
        const double msLeft = std::chrono::duration<double, std::milli>(until - Clock::now()).count();
        const auto fit = static_cast<size_t>(std::max(1.0, msLeft * unfinished.rowsPerMs));
        return std::min(fit, protocol::kMaxRowsInTurn - rows);
    };
    std::set<std::string_view> cleared;
    std::string kept;
    size_t rows = 0;
    while (at.change < unfinished.changes.size() && rows < protocol::kMaxRowsInTurn &&
           kept.size() < protocol::kMaxKeptBytesInSlice && Clock::now() < until) {
        const Change& change = unfinished.changes[at.change];
        if (at.leaf == 0 && !clearFor(unfinished, rowsThatFit(rows), rows, cleared, kept))
            continue;
        // Once what stood in its way is gone, a change makes at least one leaf, so that the next slice goes on past it.
        for (; at.leaf < change.leaves.size() && rows < protocol::kMaxRowsInTurn &&
               (at.leaf == 0 || Clock::now() < until);
             ++at.leaf, ++rows)
            insert(change.leaves[at.leaf]);
        if (at.leaf == change.leaves.size()) {
            ++at.change;
            at.leaf = 0;
        }
    }
    _sql.flush();
    measureRate(unfinished, rows, Clock::now() - start);
    if (!kept.empty()) {
        unfinished.keptBytes.resize(static_cast<size_t>(at.parts) + 1);
        unfinished.keptBytes.back() = kept.size();
        _sql.run("INSERT INTO write_undo (id, part, kept) VALUES ($1, $2, $3)", {write, at.parts++, kept});
    }
    // A slice that made the write whole leaves letting go of what was kept for it to the next.
    keepProgress(write, at);
    if (at.change < unfinished.changes.size() || rows > 0)
        return;
    letGo(found);
}

// How far a write has come is kept in a row of its own: the row of its changes, which may hold megabytes, would be
// written whole again for each slice.
void Tree::keepProgress(int64_t write, const Progress& at)
{
    _sql.run("INSERT INTO write_progress (id, change_done, leaf_done) VALUES ($1, $2, $3) "
             "ON CONFLICT (id) DO UPDATE SET change_done = excluded.change_done, leaf_done = excluded.leaf_done",
             {write, static_cast<int64_t>(at.change), static_cast<int64_t>(at.leaf)});
}

// The rows that a write's slices make or remove in a millisecond differ with its paths' depth and its values' size,
// so each slice goes by what the one before it took, leaning towards the slower.
void Tree::measureRate(Unfinished& unfinished, size_t rows, Clock::duration time)
{
    const double ms = std::chrono::duration<double, std::milli>(time).count();
    if (rows == 0 || ms <= 0)
        return;
    const double measured = static_cast<double>(rows) / ms;
    unfinished.rowsPerMs = std::min(measured, (measured + unfinished.rowsPerMs) / 2);
}

// What the database kept of a write that is whole, or wholly undone, goes about a slice's bytes at a time, the parts
// of what was kept for its undoing first and then those of its changes; the write is finished once the last has gone.
// Only the parts' numbers are read, which leaves their bytes unread.
void Tree::letGo(std::map<int64_t, Unfinished>::iterator found)
{
    const int64_t write = found->first;
    Unfinished& unfinished = found->second;
    // A part kept before the store last opened is taken to be as large as a slice keeps.
    const auto keptBytesOf = [&](int64_t part) {
        const auto at = static_cast<size_t>(part);
        return at < unfinished.keptBytes.size() ? unfinished.keptBytes[at] : protocol::kMaxKeptBytesInSlice;
    };
    const auto firstOf = [&](const char* sql) {
        std::optional<int64_t> first;
        _sql.run(sql, {write}, [&](const SqlRow& row) { first = row.integer(0); });
        return first;
    };
    size_t bytes = 0;
    if (const auto first = firstOf("SELECT part FROM write_undo WHERE id = $1 ORDER BY part LIMIT 1")) {
        int64_t last = *first;
        bytes = keptBytesOf(last);
        while (last + 1 < unfinished.next.parts && bytes + keptBytesOf(last + 1) <= protocol::kMaxKeptBytesInSlice)
            bytes += keptBytesOf(++last);
        _sql.run("DELETE FROM write_undo WHERE id = $1 AND part <= $2", {write, last});
        if (last + 1 < unfinished.next.parts)
            return;
    }
    if (const auto first = firstOf("SELECT part FROM unfinished_changes WHERE id = $1 ORDER BY part LIMIT 1")) {
        // A part of the changes holds as many bytes as a slice lets go of.
        if (bytes > 0)
            return;
        _sql.run("DELETE FROM unfinished_changes WHERE id = $1 AND part = $2", {write, *first});
        if (firstOf("SELECT part FROM unfinished_changes WHERE id = $1 ORDER BY part LIMIT 1"))
            return;
    }
    forget(found);
}

// Lets go of a write that is whole, or wholly undone, with all that the database kept of it.
void Tree::forget(std::map<int64_t, Unfinished>::iterator found)
{
    const int64_t write = found->first;
    _sql.run("DELETE FROM unfinished_writes WHERE id = $1", {write});
    _sql.run("DELETE FROM write_progress WHERE id = $1", {write});
    _sql.run("DELETE FROM unfinished_changes WHERE id = $1", {write});
    _sql.run("DELETE FROM write_undo WHERE id = $1", {write});
    _sql.run("DELETE FROM unfinished_writers WHERE id = $1", {write});
    if (found->second.isBegun)
        _unfinished.erase(found);
    else
        _finished.insert(_unfinished.extract(found));
}

// Removes what stands in the way of the next change, at most `most` rows below it at a time, and answers whether all
// is gone. A plain value that replaces another needs nothing removed, and is made at once. `rows` counts the rows
// changed, and `kept` gains each row removed or replaced that the write did not make itself.
bool Tree::clearFor(Unfinished& unfinished, size_t most, size_t& rows, std::set<std::string_view>& cleared,
                    std::string& kept)
{
    Progress& at = unfinished.next;
    const Change& change = unfinished.changes[at.change];
    if (change.plainValue()) {
        const Change::Leaf& leaf = change.leaves.front();
        bool isReplaced = false;
        _sql.run("SELECT kind, value FROM nodes WHERE path = $1", {leaf.path}, [&](const SqlRow& row) {
            isReplaced = true;
            keep(unfinished, leaf.path, row, 0, kept);
        });
        if (isReplaced) {
            overwrite(leaf, {});
            _sql.flush();
            ++rows;
            at.leaf = change.leaves.size();
            return true;
        }
    }
    const RangeBelow below(change.path);
    size_t removed = 0;
    std::string last;
    // Large texts cost their slice as much as many rows: it keeps no more than so many bytes of them.
    bool isCut = false;
    _sql.run("SELECT path, kind, value FROM nodes WHERE path > $1 AND path < $2 ORDER BY path LIMIT $3",
             {below.from, below.to, static_cast<int64_t>(most)}, [&](const SqlRow& row) {
                 if (isCut || (removed > 0 && kept.size() >= protocol::kMaxKeptBytesInSlice)) {
                     isCut = true;
                     return;
                 }
                 ++removed;
                 last = row.text(0);
                 keep(unfinished, last, row, 1, kept);
             });
    if (removed > 0)
        _sql.run("DELETE FROM nodes WHERE path > $1 AND path <= $2", {below.from, last});
    rows += removed;
    if (removed >= most || isCut)
        return false;
    const auto removeKept = [&](std::string_view path) {
        rows += static_cast<size_t>(_sql.run("DELETE FROM nodes WHERE path = $1 RETURNING kind, value", {path},
                                             [&](const SqlRow& row) { keep(unfinished, path, row, 0, kept); }));
    };
    if (!change.plainValue())
        removeKept(change.path);
    if (change.leaves.empty())
        return true;
    for (std::string_view path = change.path; !path.empty();) {
        path = path.substr(0, path.rfind('/'));
        if (!cleared.insert(path).second)
            break;
        removeKept(path);
    }
    return true;
}

// A row is kept as its path, kind and text, as the changes are. What an earlier change of the same write made is its
// own, and goes with the rest of it when it is undone.
void Tree::keep(Unfinished& unfinished, std::string_view path, const SqlRow& row, int kind, std::string& kept)
{
    if (!unfinished.isApart) {
        const size_t until = unfinished.next.change;
        if (unfinished.ownUntil > until) {
            unfinished.own.clear();
            unfinished.ownUntil = 0;
        }
        for (; unfinished.ownUntil < until; ++unfinished.ownUntil) {
            for (const Change::Leaf& leaf : unfinished.changes[unfinished.ownUntil].leaves)
                unfinished.own.insert(leaf.path);
        }
        if (unfinished.own.contains(path))
            return;
    }
    appendText(kept, path);
    appendCount(kept, static_cast<size_t>(row.integer(kind)));
    appendText(kept, row.text(kind + 1));
}

std::string Tree::end(int64_t write)
{
    const auto found = _unfinished.find(write);
    if (found == _unfinished.end() || found->second.next.isEnding)
        return {};
    found->second.next.isEnding = true;
    _sql.run("INSERT INTO unfinished_writers (id, writer, ending) VALUES ($1, $2, 1) "
             "ON CONFLICT (id) DO UPDATE SET ending = 1",
             {write, found->second.writer});
    return found->second.writer;
}

bool Tree::isEnding(int64_t write) const
{
    const auto found = _unfinished.find(write);
    return found != _unfinished.end() && found->second.next.isEnding;
}

bool Tree::isUnkept(int64_t write) const
{
    const auto found = _unfinished.find(write);
    return found != _unfinished.end() && found->second.isUnkept;
}

bool Tree::isWhole(int64_t write) const
{
    const auto found = _unfinished.find(write);
    return found != _unfinished.end() && !found->second.next.isEnding &&
           found->second.next.change >= found->second.changes.size();
}

// First what the slices made goes, from the last leaf back; then what they removed or replaced comes back, a part
// at a time. Nothing else has touched either meanwhile, so the tree is then as it was before the write. A slice of
// an undoing stops at its time and at the bytes that it puts back, as one of the write does, having done at least a
// row or a part.
void Tree::undoSlice(int64_t write, Unfinished& unfinished)
{
    _lastScan.reset();
    Progress& at = unfinished.next;
    const Clock::time_point until = Clock::now() + kSliceWorkTime;
    size_t rows = 0;
    while ((at.change > 0 || at.leaf > 0) && rows < protocol::kMaxRowsInTurn && (rows == 0 || Clock::now() < until)) {
        if (at.leaf == 0) {
            at.leaf = unfinished.changes[--at.change].leaves.size();
            continue;
        }
        _sql.runLater("DELETE FROM nodes WHERE path = $1", {unfinished.changes[at.change].leaves[--at.leaf].path});
        ++rows;
    }
    _sql.flush();
    keepProgress(write, at);
    if (at.change > 0 || at.leaf > 0)
        return;
    size_t restored = 0;
    while (rows == 0 ||
           (rows < protocol::kMaxRowsInTurn && restored < protocol::kMaxKeptBytesInSlice && Clock::now() < until)) {
        std::optional<int64_t> part;
        std::string bytes;
        _sql.run("SELECT part, kept FROM write_undo WHERE id = $1 ORDER BY part LIMIT 1", {write},
                 [&](const SqlRow& row) {
                     part = row.integer(0);
                     bytes = row.text(1);
                 });
        if (!part)
            return letGo(_unfinished.find(write));
        restored += bytes.size();
        for (ChangeReader reader(bytes); !reader.isDone(); ++rows) {
            const std::string_view path = reader.text();
            const auto kind = static_cast<int64_t>(reader.count());
            restore(path, kind, reader.text());
        }
        _sql.run("DELETE FROM write_undo WHERE id = $1 AND part = $2", {write, *part});
    }
}

void Tree::restore(std::string_view path, int64_t kind, std::string_view text)
{
    SqlConnection::Value list;
    SqlConnection::Value entry;
    SqlConnection::Value score;
    if (const auto place = listPlaceOf(path)) {
        list = place->list;
        entry = place->entry;
        if (const Variant value = parseValue(kind, text); value.is_numeric())
            score = value.AsDouble().double_value();
    }
    _sql.runLater("INSERT INTO nodes (path, kind, value, list, entry, score) VALUES ($1, $2, $3, $4, $5, $6) "
                  "ON CONFLICT (path) DO UPDATE SET kind = excluded.kind, value = excluded.value, "
                  "list = excluded.list, entry = excluded.entry, score = excluded.score",
                  {path, kind, text, list, entry, score});
}

std::vector<int64_t> Tree::loadUnfinished()
{
    std::vector<int64_t> found;
    // Files of before kept how far a write had come with its changes.
    _sql.run("SELECT w.id, w.changes, COALESCE(p.change_done, w.change_done), COALESCE(p.leaf_done, w.leaf_done), "
             "e.writer, e.ending, (SELECT COALESCE(MAX(u.part) + 1, 0) FROM write_undo u WHERE u.id = w.id), "
             "w.change_done "
             "FROM unfinished_writes w LEFT JOIN unfinished_writers e ON e.id = w.id "
             "LEFT JOIN write_progress p ON p.id = w.id ORDER BY w.id",
             {}, [&](const SqlRow& row) {
                 const int64_t write = row.integer(0);
                 Unfinished& unfinished = _unfinished[write];
                 // One whose changes were not all kept made nothing yet, and is dropped.
                 unfinished.isUnkept = row.integer(7) < 0;
                 unfinished.next.parts = row.integer(6);
                 unfinished.next.isEnding = row.integer(5) != 0;
                 if (!unfinished.isUnkept) {
                     // Files of before kept the changes whole in this row.
                     unfinished.changes = decodeChanges(row.text(1));
                     unfinished.next.change = static_cast<size_t>(row.integer(2));
                     unfinished.next.leaf = static_cast<size_t>(row.integer(3));
                 }
                 unfinished.done = unfinished.next;
                 unfinished.writer = row.text(4);
                 _lastWrite = std::max(_lastWrite, write);
                 found.push_back(write);
             });
    for (const int64_t write : found) {
        if (_unfinished.at(write).isUnkept)
            continue;
        std::string bytes;
        std::optional<int64_t> first;
        _sql.run("SELECT part, changes FROM unfinished_changes WHERE id = $1 ORDER BY part", {write},
                 [&](const SqlRow& row) {
                     first = first.value_or(row.integer(0));
                     bytes.append(row.text(1));
                 });
        Unfinished& unfinished = _unfinished.at(write);
        // Where the first part has been let go of, the write is whole or wholly undone, and only the rest of its parts
        // are to go: what is left of its changes is not needed, and begins within one of them.
        if (first.value_or(0) == 0) {
            for (Change& change : decodeChanges(bytes))
                unfinished.changes.push_back(std::move(change));
        }
        unfinished.isApart = areApart(unfinished.changes);
        unfinished.isApartKnown = true;
    }
    return found;
}

void Tree::settle(bool isCommitted)
{
    _lastScan.reset();
    if (isCommitted) {
        _finished.clear();
        for (auto& [write, unfinished] : _unfinished) {
            unfinished.done = unfinished.next;
            unfinished.isBegun = false;
        }
        return;
    }
    _begun.clear();
    std::erase_if(_unfinished, [](const auto& entry) { return entry.second.isBegun; });
    _unfinished.merge(_finished);
    _finished.clear();
    for (auto& [write, unfinished] : _unfinished)
        unfinished.next = unfinished.done;
}

} // namespace service
