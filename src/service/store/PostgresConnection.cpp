#include "service/store/PostgresConnection.h"

#include <endian.h>
#include <libpq-fe.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace service {

namespace {

constexpr int kBinaryFormat = 1;

// Every column that is read is a BIGINT or a BYTEA, in binary format.
class Row final : public SqlRow {
public:
    Row(const PGresult* result, int row) : _result(result), _row(row) {}

    int64_t integer(int column) const override
    {
        uint64_t bits = 0;
        if (const std::string_view bytes = text(column); bytes.size() == sizeof bits)
            std::memcpy(&bits, bytes.data(), sizeof bits);
        return static_cast<int64_t>(be64toh(bits));
    }

    std::string_view text(int column) const override
    {
        return {PQgetvalue(_result, _row, column), static_cast<size_t>(PQgetlength(_result, _row, column))};
    }

private:
    const PGresult* _result;
    int _row;
};

// A statement's parameters, laid out as libpq takes them.
struct Parameters {
    explicit Parameters(std::initializer_list<SqlConnection::Value> values) : formats(values.size(), kBinaryFormat)
    {
        numbers.reserve(values.size());
        for (const SqlConnection::Value& value : values) {
            if (const auto* integer = std::get_if<int64_t>(&value))
                addNumber(static_cast<uint64_t>(*integer));
            else if (const auto* real = std::get_if<double>(&value))
                addNumber(std::bit_cast<uint64_t>(*real));
            else if (const auto* text = std::get_if<std::string_view>(&value))
                add(text->empty() ? "" : text->data(), text->size());
            else
                add(nullptr, 0);
        }
    }

    void addNumber(uint64_t bits)
    {
        add(reinterpret_cast<const char*>(&numbers.emplace_back(htobe64(bits))), sizeof bits);
    }

    void add(const char* bytes, size_t size)
    {
        data.push_back(bytes);
        sizes.push_back(static_cast<int>(size));
    }

    std::vector<uint64_t> numbers;
    std::vector<const char*> data;
    std::vector<int> sizes;
    std::vector<int> formats;
};

// libpq quotes a URL that it cannot parse, password and all.
void checkUrl(const std::string& url)
{
    PQconninfoOption* options = PQconninfoParse(url.c_str(), nullptr);
    if (!options)
        throw StoreError("the PostgreSQL URL is malformed");
    PQconninfoFree(options);
}

} // namespace

PostgresConnection::PostgresConnection(const std::string& url) : _connection(nullptr, PQfinish)
{
    checkUrl(url);
    // The URL comes last, so that it may override these.
    const char* const keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* const values[] = {"10", "vexlo-server", url.c_str(), nullptr};
    _connection.reset(PQconnectdbParams(keys, values, 1));
    if (PQstatus(_connection.get()) != CONNECTION_OK)
        fail();
    PQsetNoticeProcessor(
        _connection.get(), [](void*, const char*) {}, nullptr);
}

int64_t PostgresConnection::run(const char* sql, std::initializer_list<Value> values, const RowHandler& onRow)
{
    const Parameters parameters(values);
    const Result result = check(PQexecPrepared(_connection.get(), prepare(sql).c_str(), static_cast<int>(values.size()),
                                               parameters.data.data(), parameters.sizes.data(),
                                               parameters.formats.data(), kBinaryFormat));
    for (int row = 0; onRow && row < PQntuples(result.get()); ++row)
        onRow(Row(result.get(), row));
    return std::atoll(PQcmdTuples(result.get()));
}

const std::string& PostgresConnection::prepare(const char* sql)
{
    if (const auto known = _statementNames.find(sql); known != _statementNames.end())
        return known->second;
    const std::string name = "s" + std::to_string(_statementNames.size());
    check(PQprepare(_connection.get(), name.c_str(), sql, 0, nullptr));
    return _statementNames[sql] = name;
}

void PostgresConnection::define(std::string statements)
{
    replaceAll(statements, "BYTES", "BYTEA");
    replaceAll(statements, "KEYED", "");
    check(PQexec(_connection.get(), statements.c_str()));
}

void PostgresConnection::begin(Access access)
{
    if (PQstatus(_connection.get()) != CONNECTION_OK) {
        _statementNames.clear();
        PQreset(_connection.get());
        if (PQstatus(_connection.get()) != CONNECTION_OK)
            fail();
    }
    // The lock (its number is arbitrary) makes the batches of all processes take turns, as they do on SQLite.
    define(access == Access::Write ? "BEGIN ISOLATION LEVEL READ COMMITTED; SELECT pg_advisory_xact_lock(7665786)"
                                   : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

void PostgresConnection::commit()
{
    define("COMMIT");
}

void PostgresConnection::rollback() noexcept
{
    PQclear(PQexec(_connection.get(), "ROLLBACK"));
}

PostgresConnection::Result PostgresConnection::check(pg_result* result) const
{
    Result owned(result, PQclear);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail();
    return owned;
}

void PostgresConnection::fail() const
{
    const std::string message = PQerrorMessage(_connection.get());
    throw StoreError("PostgreSQL: " + message.substr(0, message.find('\n')),
                     PQstatus(_connection.get()) != CONNECTION_OK);
}

} // namespace service
