#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace service {

// The store cannot do what it was asked: a damaged file, a full disk, a database server out of reach.
struct StoreError : std::runtime_error {
    explicit StoreError(const std::string& message, bool isConnectionLost = false, bool mayPass = false)
        : std::runtime_error(message), isConnectionLost(isConnectionLost), mayPass(mayPass || isConnectionLost)
    {
    }

    // A commit that was under way may or may not have happened.
    bool isConnectionLost;
    // The same may succeed if tried again a little later: the database was busy or locked, or its disk or memory
    // failed, which may be over soon. A refusal of what was asked, such as a broken constraint, never passes.
    bool mayPass;
    // Of a write made in slices that could not be made whole: none of it stands.
    bool isUndone = false;
};

class SqlRow {
public:
    virtual int64_t integer(int column) const = 0;
    virtual std::string_view text(int column) const = 0;

protected:
    ~SqlRow() = default;
};

// The little that the store needs of a SQL database, so that its statements are written once for all of them.
// One thread uses a connection at a time. Every operation but rollback throws StoreError.
class SqlConnection {
public:
    using Value = std::variant<std::monostate, int64_t, double, std::string_view>;
    using RowHandler = std::function<void(const SqlRow&)>;

    enum class Access { Read, Write };
    // The type of a column of parameters, for databases that take them as arrays.
    enum class Column { Bytes, Integer, Real };

    // `location` is a file name or a postgresql:// URL.
    static std::unique_ptr<SqlConnection> open(const std::string& location);
    // Another connection to a database that this process has opened already, which has checked and set it up.
    static std::unique_ptr<SqlConnection> openBeside(const std::string& location);

    virtual ~SqlConnection() = default;

    // Runs a statement with parameters $1, $2, ... and answers how many rows it changed. `sql` must be a literal:
    // it is prepared once and found again by its address.
    virtual int64_t run(const char* sql, std::initializer_list<Value> values, const RowHandler& onRow = {}) = 0;
    // Runs a statement whose outcome is not needed at once. It may be sent on together with those that follow, and
    // has run before the next `run`, `flush` or commit returns; its failure fails that. `onChanged` then hears how
    // many rows it changed.
    virtual void runLater(const char* sql, std::initializer_list<Value> values,
                          std::function<void(int64_t)> onChanged = {}) = 0;
    // The same for a statement whose best plan follows from its values and the table as it stands, which a database
    // that keeps a plan for a statement plans anew each time: a plan made once for any values, while the table was
    // small, may read all of it ever after.
    virtual void runLaterPlannedEachTime(const char* sql, std::initializer_list<Value> values)
    {
        runLater(sql, values);
    }
    // Runs a query whose rows are not needed at once. It may be sent on together with those that follow, and `onRow`,
    // which must outlive it, has heard its rows before the next `run`, read, `flush` or commit returns.
    virtual void readLater(const char* sql, std::initializer_list<Value> values, const RowHandler& onRow) = 0;
    // Waits for all that `runLater` and `readLater` sent.
    virtual void flush() = 0;
    // Runs `sql` for each row of `values`, which holds the rows one after the other, each of one value for each of
    // `columns`, and answers for each row whether it changed anything. A database that takes arrays runs `overArrays`
    // once instead, with the n-th parameter an array of the rows' n-th values; where it answers rows, each holds the
    // place of a row that changed something, from 0. Both must have the same effect as the rows run in their order.
    virtual std::vector<bool> runForEach(const char* sql, const char* overArrays, std::span<const Column> columns,
                                         std::span<const Value> values) = 0;
    // The same for statements whose best plan follows from the rows that they are given and the table as it stands,
    // as `runLaterPlannedEachTime`: a plan kept for `overArrays`, made once for any arrays while the table was small,
    // may read all of it for every row ever after.
    virtual std::vector<bool> runForEachPlannedEachTime(const char* sql, const char* overArrays,
                                                        std::span<const Column> columns, std::span<const Value> values)
    {
        return runForEach(sql, overArrays, columns, values);
    }
    // The same for a query: `onRow` hears the rows of all, as `sql` answers them row by row or `overArrays` at once.
    // `shared` are parameters that are the same for all rows, after each row's own or after the arrays; with them,
    // `overArrays` may bound what all the rows answer together, as with a LIMIT, where `sql` bounds each row's so.
    virtual void readForEach(const char* sql, const char* overArrays, std::span<const Column> columns,
                             std::span<const Value> values, const RowHandler& onRow,
                             std::span<const Value> shared = {}) = 0;
    // Runs schema statements, in which BYTES is the type of a text that sorts in byte order and KEYED ends a table
    // that is always reached through its primary key.
    virtual void define(std::string statements) = 0;

    // A commit returns once the data is on disk. Writers of other processes are kept apart by their claims alone.
    virtual void begin(Access access) = 0;
    // Inside a write transaction: takes claims on what it is about to change, waiting for none of them, and answers
    // for each whether it was got. A claim is held until the transaction ends, by one transaction at a time if it is
    // exclusive, else by any number that claim it shared. The answers of the exclusive come first. Writers in one
    // file take turns anyway, and get them all.
    virtual std::vector<bool> claim(std::span<const int64_t> exclusive, std::span<const int64_t> shared) = 0;
    // Keeps a claim that the transaction holds past its end, until `endKeptClaim`, so that other processes' writes
    // there keep stepping aside meanwhile; one kept by a process that stops or loses its connection ends with it.
    // Where no other process writes there is nobody to keep out, and nothing is kept.
    virtual void keepClaim(int64_t /*key*/) {}
    // Outside a transaction: one that ends a kept claim that it still holds keeps it as its own until it ends.
    virtual void endKeptClaim(int64_t /*key*/) {}
    virtual void commit() = 0;
    // Commits, and may return before what the transaction wrote is on disk, where the database lets the next
    // transaction go on meanwhile: `waitForDisk` then waits for it. Later transactions see it at once.
    virtual void commitBeforeDisk() { commit(); }
    // From any thread, also while another transaction is under way: returns once all that was committed before is on
    // disk, and throws StoreError if the disk failed, from then on.
    virtual void waitForDisk() {}
    // From any thread: a mark of what has been committed so far, and a wait that returns once all that was committed
    // before that mark is on disk, with no sync of its own where a later one has taken it in already.
    virtual uint64_t commitMark() const { return 0; }
    virtual void waitForDisk(uint64_t mark)
    {
        static_cast<void>(mark);
        waitForDisk();
    }
    virtual void rollback() noexcept = 0;

    // Whether other processes may be writing too.
    virtual bool isShared() const = 0;

    // For a database that keeps a log of writes beside its file, which it can write from its start again only once no
    // transaction reads from before its end: the bytes that it holds since it last began again.
    virtual int64_t logBytes() const { return 0; }
    // Outside a transaction, where no transaction of this process reads: copies all of the log into the file, so that
    // the next write begins it again, waiting for nobody outside the process. Where a copy of the log is under way
    // beside the commits, it waits for that copy to end, or, if it `mayPutOff`, leaves the fold to a later call, which
    // then has little left to copy, and keeps another copy from beginning until the fold is made or let go of.
    enum class Fold { Done, Refused, PutOff };
    virtual Fold foldLog(bool /*mayPutOff*/) { return Fold::Done; }
    // A fold put off that is not to be made for now, as a transaction of this process reads: the copies beside the
    // commits go on meanwhile, copying what they may, and the end of the copy that it found is told all the same.
    virtual void letCopiesGoOn() {}
    // Told from another thread once the copy that a fold put off found under way has ended, for the fold to be made
    // then; an empty function stops it, and once this returns it is not told any more.
    virtual void onCopied(std::function<void()> /*copied*/) {}

protected:
    static void replaceAll(std::string& text, std::string_view word, std::string_view replacement);
};

} // namespace service
