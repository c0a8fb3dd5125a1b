#pragma once

#include "service/store/SqlConnection.h"

#include <unordered_map>

struct pg_conn;
struct pg_result;

namespace service {

// A PostgreSQL database, which several server processes may share. A lost connection fails the transaction under
// way, and is made anew for the next.
class PostgresConnection final : public SqlConnection {
public:
    explicit PostgresConnection(const std::string& url);

    int64_t run(const char* sql, std::initializer_list<Value> values, const RowHandler& onRow = {}) override;
    void define(std::string statements) override;
    void begin(Access access) override;
    void commit() override;
    void rollback() noexcept override;
    bool isShared() const override { return true; }

private:
    using Result = std::unique_ptr<pg_result, void (*)(pg_result*)>;

    const std::string& prepare(const char* sql);
    Result check(pg_result* result) const;
    [[noreturn]] void fail() const;

    std::unique_ptr<pg_conn, void (*)(pg_conn*)> _connection;
    std::unordered_map<const char*, std::string> _statementNames;
};

} // namespace service
