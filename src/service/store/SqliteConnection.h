#pragma once

#include "service/store/SqlConnection.h"

#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace service {

// A database in one file, with a write-ahead log that is synced at every commit. A file that is damaged is
// reported and left as it is.
class SqliteConnection final : public SqlConnection {
public:
    explicit SqliteConnection(std::string file);

    int64_t run(const char* sql, std::initializer_list<Value> values, const RowHandler& onRow = {}) override;
    void define(std::string statements) override;
    void begin(Access access) override;
    void commit() override;
    void rollback() noexcept override;
    bool isShared() const override { return false; }

private:
    using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

    sqlite3_stmt* prepare(const char* sql);
    void checkIntegrity();
    [[noreturn]] void fail() const;

    std::string _file;
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> _database;
    std::unordered_map<const char*, Statement> _statements;
};

} // namespace service
