#pragma once

#include "platform/protocol/Limits.h"
#include "service/store/Change.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace service {

class SqlConnection;
class SqlRow;

// The database's tree of values, stored as one row for each plain value under its whole path. A subtree is then a
// range of rows, and a parent without children is simply not there. Paths are canonical.
class Tree {
public:
    // The child by which best lists are indexed; `protocol::kMaxIndexedLimit` is the longest top list that it serves.
    static constexpr std::string_view kIndexedChild = "score";

    explicit Tree(SqlConnection& sql) : _sql(sql), _bytesRead(_ownBytesRead) {}
    // For reads on another connection to the same database, which count in the bytes that `countedIn` has read.
    Tree(SqlConnection& sql, Tree& countedIn) : _sql(sql), _bytesRead(countedIn._bytesRead) {}

    // A read of a node and all below it that may be carried out in parts: a part goes on after the last row of the
    // one before. Parts in transactions of their own would show the writes between them in part; those of a
    // Store::Snapshot show the node as one commit left it.
    class Scan {
    public:
        // A subtree of more than `most` values is refused, and so is one of more than `mostBytes` of keys below the
        // path and values.
        explicit Scan(std::string path, size_t most = protocol::kMaxValuesPerRead, size_t mostBytes = SIZE_MAX);
        Scan(const Scan&) = delete;
        Scan& operator=(const Scan&) = delete;

        bool isDone() const { return _isDone; }
        size_t count() const { return _count; }
        firebase::Variant& value() { return _value; }

    private:
        friend class Tree;

        std::string _path;
        size_t _most;
        size_t _mostBytes;
        size_t _keyedBytes = 0;
        bool _isStarted = false;
        bool _isDone = false;
        size_t _count = 0;
        size_t _bytes = 0;
        // What the rows read so far weighed (see bytesRead).
        size_t _weighed = 0;
        // The path of the last row read, after which the next part begins.
        std::string _after;
        firebase::Variant _value;
        // The keys and nodes from the top down to the last row, from which the next row descends.
        std::vector<std::string> _keys;
        std::vector<firebase::Variant*> _nodes{&_value};
    };

    // These throw a Refusal for a subtree too large to send, or past the scan's own bound.
    firebase::Variant read(const std::string& path, size_t most = protocol::kMaxValuesPerRead,
                           size_t mostBytes = SIZE_MAX);
    // Reads on, at most `rows` rows, and none past those that weigh `mostBytes` of what is read (see bytesRead): a
    // part of rows deep below nodes of their own holds many nodes for each row. The scan is done once all is read.
    void readOn(Scan& scan, size_t rows, size_t mostBytes = SIZE_MAX);
    // The last `limit` children by kIndexedChild, in the order of protocol::orderChildren, from the index of the best
    // lists: it costs the same however long the list is. None where the index holds fewer of the node's children than
    // that, or `limit` is past protocol::kMaxIndexedLimit; the node must then be read whole, in parts, and ordered.
    std::optional<firebase::Variant> readIndexedLast(const std::string& path, size_t limit);

    // Makes the changes, whole in the transaction under way; or, where slices are allowed and they touch more rows
    // than one turn of the store should take, also counting what they remove, begins a write in slices.
    // A write in slices keeps its changes: from `copy`, where given, a copy of them that it may take, else copied.
    void apply(std::span<const Change> changes, std::vector<Change>* copy = nullptr);
    // As apply, where only the changes within `record` may be made in slices: those outside it, which others read, are
    // made at once, so that reads of a node that many share never wait for another's large write of its own record.
    void applyWithRecord(std::span<const Change> changes, std::string_view record, std::vector<Change>* copy = nullptr);
    // In a count in turns, copies the changes into `copy` a few at a time, for a write in slices to take: copying
    // those of the largest write takes several turns' time.
    void copyInTurns(std::span<const Change> changes, std::vector<Change>& copy);

    // Where no other process writes, a write too large for one turn is made in slices of at most kMaxRowsInTurn rows
    // or kMaxJobTimeInTurn, each in a transaction of its own. What the write is to make and how far it has come are
    // kept in the database with each slice, so a write once begun is finished, if need be when the store opens again.
    // Nothing may read or change what it changes until it is finished: that is for its caller to see to.
    //
    // Each slice also keeps the rows that it removes or replaces, as they stood before the write, so that a write
    // whose slices keep failing can be ended: its undoing, in slices too, removes what the others made and puts back
    // what they took, and then the write is as if it had never begun.
    void allowSlices(bool isAllowed) { _areSlicesAllowed = isAllowed; }
    // A slice that fails in a way that may pass is tried `protocol::kSliceTries` times in all, each time after twice
    // as long as the time before; one that fails otherwise, or so many times, ends its write.
    // A slice makes and removes rows for this long, and then writes what it keeps for an undoing and how far its
    // write has come, within kMaxJobTimeInTurn; it keeps at most `protocol::kMaxKeptBytesInSlice` of what it removes or
    // replaces.
    static constexpr std::chrono::microseconds kSliceWorkTime =
        protocol::kMaxJobTimeInTurn - std::chrono::milliseconds(1);
    // How long to wait before the next try after `tries` that failed.
    static std::chrono::milliseconds sliceRetryAfter(int tries);
    // The writes in slices begun since the last call, by their numbers, that are not finished yet.
    std::vector<int64_t> takeBegun();
    // Names the writer whose receipt must tell, should the write be ended, that it did not happen.
    void nameWriter(int64_t write, std::string_view writer);
    // Names it for each write in slices begun since takeBegun was last called.
    void nameWriterOfBegun(std::string_view writer);
    // Of `paths`, those within or above which an unfinished write changes anything: nothing there may be read until
    // it is finished.
    std::vector<std::string> touchedOf(int64_t write, std::span<const std::string> paths) const;
    // As the transaction under way has it.
    bool isUnfinished(int64_t write) const { return _unfinished.contains(write); }
    // As it was committed before the transaction under way, which a snapshot taken in it sees.
    bool wasUnfinished(int64_t write) const
    {
        const auto found = _unfinished.find(write);
        return (found != _unfinished.end() && !found->second.isBegun) || _finished.contains(write);
    }
    // Whether the write is being undone.
    bool isEnding(int64_t write) const;
    // Whether the store found the write as it opened with its changes not all kept yet: nothing of it was made, and
    // it can only be dropped.
    bool isUnkept(int64_t write) const;
    // Whether the write is made whole, and only what the database kept of it is being let go of: it can no longer be
    // ended, as some of what was kept for its undoing may be gone.
    bool isWhole(int64_t write) const;
    // Gives the write up: its next slices undo it. Answers the writer named for it, if any.
    std::string end(int64_t write);
    // Makes the next slice of an unfinished write, or of its undoing.
    void applySlice(int64_t write);
    // The writes in slices that the database holds unfinished, by their numbers, as the store opens: each is to be
    // finished, or undone, before anything else touches the tree.
    std::vector<int64_t> loadUnfinished();
    // After the transaction under way has committed or been rolled back.
    void settle(bool isCommitted);

    // How many bytes of paths and values reads have taken from the database so far, each value, and each node that
    // holds it and no value read before it, weighed besides with what it holds once decoded (kHeldBytesPerReadValue).
    size_t bytesRead() const { return _bytesRead; }

    // What each path holds where it is a plain value or nothing, as a shared counter is, found all together in one
    // look, which a shared database answers in one round trip: a node with anything below it answers as an empty map,
    // which is neither.
    // Where `bytes` is given, it is filled with what each path's row weighs as a read counts it: its path, its value
    // and what it holds once decoded; a path with anything below it weighs nothing there.
    std::vector<firebase::Variant> readPlain(std::span<const std::string_view> paths,
                                             std::vector<size_t>* bytes = nullptr);
    // What a node and all below it take: the bytes of each value's path and text.
    size_t bytesWithin(const std::string& path);
    // The sum of that for each path, found all together.
    size_t bytesWithin(std::span<const std::string_view> paths);

    // The rows that lie below the paths, counted up to `most` in all (by default kMaxRowsPerWrite + 1), so that what it
    // costs to learn what a write would remove is bounded as the write is, however many paths it names.
    size_t rowsBelow(std::span<const std::string_view> paths, size_t most = protocol::kMaxRowsPerWrite + 1);

private:
    // A row at or below one of the paths of a scan, with the bytes of its path and value.
    struct Within {
        // The place of the path among those scanned.
        size_t path;
        bool isBelow;
        size_t bytes;
    };

public:
    // What the checks of a write have counted within each path, row by row in the order of the paths, kept from one
    // turn of the store to the next: a count goes on from the last row that it counted. True only while nothing within
    // the paths changes, which the store's thread sees to by having the writes within them wait.
    struct Counts {
        // Each scan of all the rows from the first of many paths to the end of the last (see scanWithin), as far as
        // it has come: it goes on after the last row that it scanned. It is not moved once begun.
        struct Scan {
            // The paths, each after its length; each path by its place among them, as views of `paths`, named so far
            // up to `namedBytes` of them.
            std::string paths;
            size_t pathCount = 0;
            // In the order of the paths, not by a hash of them: the writer chooses them, and paths of one hash would
            // have each look walk them all.
            std::map<std::string_view, size_t> named;
            size_t namedBytes = 0;
            size_t namedCount = 0;
            // Of those named, the first path and the one whose range ends last.
            std::string_view lowest;
            std::string_view highest;
            bool isNamed = false;
            std::string first;
            std::string end;
            std::string after;
            size_t scanned = 0;
            size_t most = 0;
            std::vector<Within> found;
            bool isStarted = false;
            bool isDone = false;
        };
        std::vector<std::unique_ptr<Scan>> scans;
        // The changes, as copyInTurns has copied them so far.
        std::vector<Change> copy;
        struct Path {
            size_t rows = 0;
            // Of the node itself and the rows below it counted so far.
            size_t bytes = 0;
            std::string after;
            bool isNodeCounted = false;
            bool isWhole = false;
        };
        std::map<std::string, Path, std::less<>> paths;
    };
    // Thrown by a count in turns once it has counted for its turn, before anything has been changed.
    struct TurnSpent {};
    // Until it is called again with none, a look of rowsBelow or bytesWithin at a path one at a time takes what
    // `counts` has counted there, and counts on in parts of at most kMaxRowsInCountPart rows until `until`, then
    // throws TurnSpent; what it counted is kept for the next turn, which asks the same again.
    void countInTurns(Counts* counts, std::chrono::steady_clock::time_point until = {});
    // In a count in turns that has counted in this turn for half its time or more, throws TurnSpent, so that what a
    // write goes on to do, once the costliest of its checks have counted all, begins in a turn of its own.
    void leaveSpentTurn() const;

private:
    using Clock = std::chrono::steady_clock;
    // Counts on within the path until `rows` rows below it are counted, or all of them.
    Counts::Path& countWithin(std::string_view path, size_t rows);
    // A guess at what a write's first slice makes or removes in a millisecond: half of what a turn holds.
    static constexpr double kFirstRowsPerMs = 50;

    // How far a write in slices has come: its changes before `change` are made, and of that change the leaves before
    // `leaf`, which once past the first means that what stood in their way is gone.
    // While the write is undone, `change` and `leaf` go back down to 0 as what they made is removed; then the rows
    // that the slices kept are put back, a part at a time.
    struct Progress {
        size_t change = 0;
        size_t leaf = 0;
        // The parts of kept rows that the slices have written, one for each slice that removed or replaced any.
        int64_t parts = 0;
        bool isEnding = false;
        // How many of the changes are kept in the database, and of the next the leaves before `keptLeaf`, in parts
        // of their own; nothing is made before all are.
        size_t keptChange = 0;
        size_t keptLeaf = 0;
        int64_t keptParts = 0;
        bool isKept = true;
    };
    struct Unfinished {
        std::vector<Change> changes;
        // As committed, and as the transaction under way has it.
        Progress done;
        Progress next;
        bool isBegun = false;
        std::string writer;
        // Where changes lie within one another, a slice may remove what an earlier change of the write made, which is
        // not kept: the paths of the leaves of the changes before `ownUntil`. Known from the first slice on.
        bool isApart = true;
        bool isApartKnown = false;
        std::unordered_set<std::string_view> own;
        size_t ownUntil = 0;
        // What its slices have lately made or removed in a millisecond, which the first guesses at.
        double rowsPerMs = kFirstRowsPerMs;
        // The bytes of each part kept for an undoing since the store opened, by its number.
        std::vector<size_t> keptBytes;
        bool isUnkept = false;
    };

    // None where a scan would not do, or found more rows than it may scan for so many paths.
    const std::vector<Within>* scanWithin(std::span<const std::string_view> paths);
    // A scan of the rows of so many paths, each after its length in `key`.
    static void startScan(Counts::Scan& scan, size_t pathCount, std::string key);
    void nameOn(Counts::Scan& scan);
    // False where it comes upon more rows than it may scan for so many paths.
    bool scanOn(Counts::Scan& scan);
    bool isTooLargeForOneTurn(std::span<const std::string_view> toClear, size_t rows);
    void begin(std::span<const Change> changes, std::vector<Change>* copy);
    bool clearFor(Unfinished& unfinished, size_t most, size_t& rows, std::set<std::string_view>& cleared,
                  std::string& kept);
    void keep(Unfinished& unfinished, std::string_view path, const SqlRow& row, int kind, std::string& kept);
    void undoSlice(int64_t write, Unfinished& unfinished);
    void keepChanges(int64_t write, Unfinished& unfinished);
    void keepProgress(int64_t write, const Progress& at);
    static void measureRate(Unfinished& unfinished, size_t rows, Clock::duration time);
    void letGo(std::map<int64_t, Unfinished>::iterator found);
    void forget(std::map<int64_t, Unfinished>::iterator found);
    void restore(std::string_view path, int64_t kind, std::string_view text);
    // Adds a row of `path, kind, value` below the scan's node to what it has read.
    void add(Scan& scan, const SqlRow& row);
    static bool areApart(std::span<const Change> changes);
    void applyInTurn(std::span<const Change> changes);
    void overwrite(const Change::Leaf& leaf, std::function<void(int64_t)> onReplaced);
    void insert(const Change::Leaf& leaf);
    void removeValuesAbove(std::string_view path, std::set<std::string_view>& cleared);

    SqlConnection& _sql;
    size_t _ownBytesRead = 0;
    size_t& _bytesRead;
    bool _areSlicesAllowed = false;
    // The writes in slices, by their numbers, as the transaction under way has them; and those that it finished, as
    // they were before it.
    std::map<int64_t, Unfinished> _unfinished;
    std::map<int64_t, Unfinished> _finished;
    std::vector<int64_t> _begun;
    int64_t _lastWrite = 0;
    // The paths of the last scanWithin, each after its length, and what it found; until the tree changes.
    struct LastScan {
        std::string paths;
        std::optional<std::vector<Within>> found;
    };
    std::optional<LastScan> _lastScan;
    Counts* _counts = nullptr;
    Clock::time_point _countFrom;
    Clock::time_point _countUntil;
    bool _hasCountedInTurn = false;
};

} // namespace service
