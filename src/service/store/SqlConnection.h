#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace service {

// The store cannot do what it was asked: a damaged file, a full disk, a database server out of reach.
struct StoreError : std::runtime_error {
    explicit StoreError(const std::string& message, bool isConnectionLost = false)
        : std::runtime_error(message), isConnectionLost(isConnectionLost)
    {
    }

    // A commit that was under way may or may not have happened.
    bool isConnectionLost;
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

    // `location` is a file name or a postgresql:// URL.
    static std::unique_ptr<SqlConnection> open(const std::string& location);

    virtual ~SqlConnection() = default;

    // Runs a statement with parameters $1, $2, ... and answers how many rows it changed. `sql` must be a literal:
    // it is prepared once and found again by its address.
    virtual int64_t run(const char* sql, std::initializer_list<Value> values, const RowHandler& onRow = {}) = 0;
    // Runs schema statements, in which BYTES is the type of a text that sorts in byte order and KEYED ends a table
    // that is always reached through its primary key.
    virtual void define(std::string statements) = 0;

    // Writers take turns, also between processes. A commit returns once the data is on disk.
    virtual void begin(Access access) = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;

    // Whether other processes may be writing too.
    virtual bool isShared() const = 0;

protected:
    static void replaceAll(std::string& text, std::string_view word, std::string_view replacement);
};

} // namespace service
