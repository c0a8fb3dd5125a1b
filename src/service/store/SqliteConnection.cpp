#include "service/store/SqliteConnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace service {

namespace {

// A backup or an operator's shell may hold the file for a moment.
constexpr int kBusyTimeoutMs = 5000;

class Row final : public SqlRow {
public:
    explicit Row(sqlite3_stmt* statement) : _statement(statement) {}

    int64_t integer(int column) const override { return sqlite3_column_int64(_statement, column); }

    std::string_view text(int column) const override
    {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(_statement, column));
        return {bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(_statement, column))};
    }

private:
    sqlite3_stmt* _statement;
};

int bind(sqlite3_stmt* statement, int index, const SqlConnection::Value& value)
{
    if (const auto* integer = std::get_if<int64_t>(&value))
        return sqlite3_bind_int64(statement, index, *integer);
    if (const auto* real = std::get_if<double>(&value))
        return sqlite3_bind_double(statement, index, *real);
    if (const auto* text = std::get_if<std::string_view>(&value))
        return sqlite3_bind_text(statement, index, text->empty() ? "" : text->data(), static_cast<int>(text->size()),
                                 SQLITE_STATIC);
    return sqlite3_bind_null(statement, index);
}

// The file holds password hashes. SQLite gives its log the same mode.
void createPrivatelyIfMissing(const std::string& file)
{
    if (const int handle = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
        handle >= 0)
        close(handle);
}

} // namespace

SqliteConnection::SqliteConnection(std::string file) : _file(std::move(file)), _database(nullptr, sqlite3_close)
{
    createPrivatelyIfMissing(_file);
    sqlite3* database = nullptr;
    const int status = sqlite3_open_v2(_file.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    _database.reset(database);
    if (status != SQLITE_OK)
        fail();
    sqlite3_busy_timeout(database, kBusyTimeoutMs);
    checkIntegrity();
    define("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -32768");
}

void SqliteConnection::checkIntegrity()
{
    run("PRAGMA quick_check(1)", {}, [this](const SqlRow& row) {
        if (row.text(0) != "ok")
            throw StoreError(_file + ": the database is damaged: " + std::string(row.text(0)));
    });
}

int64_t SqliteConnection::run(const char* sql, std::initializer_list<Value> values, const RowHandler& onRow)
{
    sqlite3_stmt* statement = prepare(sql);
    const Statement resetOnReturn(statement, sqlite3_reset);

    int index = 0;
    for (const Value& value : values) {
        if (bind(statement, ++index, value) != SQLITE_OK)
            fail();
    }

    int status = SQLITE_OK;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        if (onRow)
            onRow(Row(statement));
    }
    if (status != SQLITE_DONE)
        fail();
    return sqlite3_changes64(_database.get());
}

sqlite3_stmt* SqliteConnection::prepare(const char* sql)
{
    if (const auto known = _statements.find(sql); known != _statements.end())
        return known->second.get();

    std::string numbered = sql;
    replaceAll(numbered, "$", "?");
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(_database.get(), numbered.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK)
        fail();
    _statements.emplace(sql, Statement(statement, sqlite3_finalize));
    return statement;
}

void SqliteConnection::define(std::string statements)
{
    replaceAll(statements, "BYTES", "TEXT");
    replaceAll(statements, "KEYED", "WITHOUT ROWID");
    if (sqlite3_exec(_database.get(), statements.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail();
}

void SqliteConnection::begin(Access access)
{
    run(access == Access::Write ? "BEGIN IMMEDIATE" : "BEGIN", {});
}

void SqliteConnection::commit()
{
    run("COMMIT", {});
}

void SqliteConnection::rollback() noexcept
{
    // After some errors the transaction is gone already, and this then fails harmlessly.
    sqlite3_exec(_database.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteConnection::fail() const
{
    throw StoreError(_file + ": " + sqlite3_errmsg(_database.get()));
}

} // namespace service
