#pragma once

#include "service/store/SqlConnection.h"

#include <deque>
#include <exception>
#include <optional>
#include <unordered_map>

struct pg_conn;
struct pg_result;

namespace service {

// A PostgreSQL database, which several server processes may share. A lost connection fails the transaction under
// way, and is made anew for the next.
//
// Statements are sent in a pipeline: those whose outcome is not needed at once go out with the next that is, so that
// a transaction waits for the database only where it must know an answer before it goes on.
class PostgresConnection final : public SqlConnection {
public:
    explicit PostgresConnection(const std::string& url);

    int64_t run(const char* sql, std::initializer_list<Value> values, const RowHandler& onRow = {}) override;
    void runLater(const char* sql, std::initializer_list<Value> values,
                  std::function<void(int64_t)> onChanged = {}) override;
    void runLaterPlannedEachTime(const char* sql, std::initializer_list<Value> values) override;
    void readLater(const char* sql, std::initializer_list<Value> values, const RowHandler& onRow) override;
    void flush() override;
    std::vector<bool> runForEach(const char* sql, const char* overArrays, std::span<const Column> columns,
                                 std::span<const Value> values) override;
    std::vector<bool> runForEachPlannedEachTime(const char* sql, const char* overArrays,
                                                std::span<const Column> columns,
                                                std::span<const Value> values) override;
    void readForEach(const char* sql, const char* overArrays, std::span<const Column> columns,
                     std::span<const Value> values, const RowHandler& onRow,
                     std::span<const Value> shared = {}) override;
    void define(std::string statements) override;
    void begin(Access access) override;
    std::vector<bool> claim(std::span<const int64_t> exclusive, std::span<const int64_t> shared) override;
    void keepClaim(int64_t key) override;
    void endKeptClaim(int64_t key) override;
    void commit() override;
    void rollback() noexcept override;
    bool isShared() const override { return true; }

private:
    using Result = std::unique_ptr<pg_result, void (*)(pg_result*)>;

    // An answer that the database owes, in the order of sending.
    struct Awaited {
        // A statement being prepared, whose name is forgotten if that fails.
        const char* preparing = nullptr;
        std::function<void(int64_t)> onChanged = {};
        const RowHandler* onRow = nullptr;
        // A point of synchronisation set before the end of the pipeline, whose answer is read in its place.
        bool isSync = false;
    };

    const std::string& prepare(const char* sql);
    // Prepared once for the connection, unless `isPlannedEachTime`.
    void send(const char* sql, std::span<const Value> values, Awaited awaited, bool isPlannedEachTime = false);
    // Sends one statement of bound parameters: planned for them anew if `isPlannedEachTime`, else prepared once.
    void sendParameters(const char* sql, int count, const char* const* data, const int* sizes, const int* formats,
                        bool isPlannedEachTime);
    // Reads the answers owed once the pipeline holds as many statements or bytes as it may.
    void awaitAllIfFull();
    void sendUnprepared(const char* sql);
    void boundIdleWrite();
    // What arms the database's end of a connection that waits outside a transaction while it keeps a claim, or disarms
    // it.
    static std::string boundIdleKeeping(bool isKeeping);
    std::vector<bool> runEach(const char* sql, const char* overArrays, std::span<const Column> columns,
                              std::span<const Value> values, bool isPlannedEachTime);
    // Prepared once for the connection, unless `isPlannedEachTime`.
    void sendArrays(const char* sql, std::span<const Column> columns, std::span<const Value> values,
                    const RowHandler& onRow, std::span<const Value> shared = {}, bool isPlannedEachTime = false);
    void awaitAll();
    // Sets a point of synchronisation before libpq sends what the pipeline holds without one.
    void syncBeforeSending();
    void takeSync();
    void takeResults(Awaited& awaited, std::optional<std::string>& failure, std::exception_ptr& thrown);
    void reconnectIfLost();
    void setUp();
    void enterPipeline();
    [[noreturn]] void fail() const;
    [[noreturn]] void fail(const std::string& message) const;

    std::unique_ptr<pg_conn, void (*)(pg_conn*)> _connection;
    std::unordered_map<const char*, std::string> _statementNames;
    uint64_t _statementsMade = 0;
    std::deque<Awaited> _awaited;
    size_t _bytesUnanswered = 0;
    // What has gone into the pipeline since its last point of synchronisation, about as libpq sends it.
    size_t _bytesUnsynced = 0;
    // Whether the connection may keep a claim past its transactions.
    bool _isClaimKept = false;
};

} // namespace service
