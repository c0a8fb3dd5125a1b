#pragma once

#include "service/store/SqlConnection.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace service {

// A database in one file, with a write-ahead log that is synced at every commit: by SQLite before a checkpoint, and
// by this connection after each transaction that wrote, once `commit` or `waitForDisk` asks. The first connection of a
// process has the log copied into the database on a thread of its own, so that no commit waits for that. A file that
// is damaged is reported and left as it is.
class SqliteConnection final : public SqlConnection {
public:
    // A connection beside the first that a process opens finds the file checked and its log set up.
    enum class Opening { First, Beside };

    explicit SqliteConnection(std::string file, Opening opening = Opening::First);
    ~SqliteConnection() override;

    int64_t run(const char* sql, std::initializer_list<Value> values, const RowHandler& onRow = {}) override;
    void runLater(const char* sql, std::initializer_list<Value> values,
                  std::function<void(int64_t)> onChanged = {}) override;
    void readLater(const char* sql, std::initializer_list<Value> values, const RowHandler& onRow) override
    {
        run(sql, values, onRow);
    }
    void flush() override {}
    std::vector<bool> runForEach(const char* sql, const char* overArrays, std::span<const Column> columns,
                                 std::span<const Value> values) override;
    void readForEach(const char* sql, const char* overArrays, std::span<const Column> columns,
                     std::span<const Value> values, const RowHandler& onRow,
                     std::span<const Value> shared = {}) override;
    void define(std::string statements) override;
    void begin(Access access) override;
    std::vector<bool> claim(std::span<const int64_t> exclusive, std::span<const int64_t> shared) override
    {
        return std::vector<bool>(exclusive.size() + shared.size(), true);
    }
    void commit() override;
    void commitBeforeDisk() override;
    void waitForDisk() override;
    uint64_t commitMark() const override { return _committed; }
    void waitForDisk(uint64_t mark) override;
    void rollback() noexcept override;
    bool isShared() const override { return false; }
    int64_t logBytes() const override;
    Fold foldLog(bool mayPutOff) override;
    void letCopiesGoOn() override;
    void onCopied(std::function<void()> copied) override;

private:
    using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;
    class Checkpointer;

    // After each commit that wrote, with the pages that the log holds.
    static int onCommitted(void* connection, sqlite3* database, const char* name, int frames);
    sqlite3_stmt* prepare(const char* sql);
    void checkIntegrity();
    [[noreturn]] void fail() const;

    std::string _file;
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> _database;
    std::unordered_map<const char*, Statement> _statements;
    bool _isWriting = false;
    // The transactions that wrote, counted as they commit, and those of them known to be on disk.
    std::atomic<uint64_t> _committed = 0;
    std::atomic<uint64_t> _onDisk = 0;
    // Held while the log is synced, which only this connection's file descriptor of it does.
    std::mutex _syncing;
    int _log = -1;
    std::optional<StoreError> _diskFailure;
    std::atomic<bool> _hasDiskFailed = false;
    // The pages in the log since it was last written from its start, as the last commit left it.
    std::atomic<int64_t> _logFrames = 0;
    int64_t _pageSize = 4096;
    // Ends before the connection closes, which then copies what is left of the log itself.
    std::unique_ptr<Checkpointer> _checkpointer;
};

} // namespace service
