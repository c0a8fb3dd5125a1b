#include "service/store/PostgresConnection.h"

#include "platform/protocol/Limits.h"

#include <endian.h>
#include <libpq-fe.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace service {

namespace {

constexpr int kBinaryFormat = 1;
constexpr unsigned kInt8ArrayType = 1016;
constexpr int32_t kInt8Type = 20;
// Up to so many rows, a statement for each row, all sent at once, costs the database less than one over arrays, whose
// plan is made for many. The statements for each row are those of both databases.
constexpr size_t kMostRowsOneByOne = 16;
// libpq sends what a pipeline holds once it holds 64 KiB, and the database runs it as it comes; but it waits for the
// rest of a transaction without bounding that wait unless what it has ends in a point of synchronisation (see
// boundIdleWrite). One is set first, once about half that has gone in, counting each statement's parameters, text
// and framing.
constexpr size_t kMostBytesUnsynced = 32 * 1024;
constexpr size_t kStatementFramingBytes = 64;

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
    explicit Parameters(std::span<const SqlConnection::Value> values) : formats(values.size(), kBinaryFormat)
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

// One-dimensional arrays in binary form: a header, then each element's length and bytes, or -1 for a null.
class ArrayWriter {
public:
    ArrayWriter(int32_t elementType, size_t count, bool hasNulls)
    {
        put(1);
        put(hasNulls ? 1 : 0);
        put(static_cast<uint32_t>(elementType));
        put(static_cast<uint32_t>(count));
        put(1);
    }

    void addNull() { put(static_cast<uint32_t>(-1)); }

    void addNumber(uint64_t bits)
    {
        put(sizeof bits);
        bits = htobe64(bits);
        _bytes.append(reinterpret_cast<const char*>(&bits), sizeof bits);
    }

    void addBytes(std::string_view bytes)
    {
        put(static_cast<uint32_t>(bytes.size()));
        _bytes.append(bytes);
    }

    std::string take() { return std::move(_bytes); }

private:
    void put(uint32_t word)
    {
        word = htobe32(word);
        _bytes.append(reinterpret_cast<const char*>(&word), sizeof word);
    }

    std::string _bytes;
};

std::string int8Array(std::span<const int64_t> numbers)
{
    ArrayWriter array(kInt8Type, numbers.size(), false);
    for (const int64_t number : numbers)
        array.addNumber(static_cast<uint64_t>(number));
    return array.take();
}

struct ColumnType {
    int32_t element;
    unsigned array;
};

ColumnType typeOf(SqlConnection::Column column)
{
    constexpr int32_t kByteaType = 17;
    constexpr int32_t kFloat8Type = 701;
    switch (column) {
    case SqlConnection::Column::Bytes: return {kByteaType, 1001};
    case SqlConnection::Column::Integer: return {kInt8Type, kInt8ArrayType};
    case SqlConnection::Column::Real: return {kFloat8Type, 1022};
    }
    return {};
}

// The n-th values of the rows, as an array of the column's type.
std::string columnArray(SqlConnection::Column column, std::span<const SqlConnection::Value> values, size_t index,
                        size_t width)
{
    const size_t count = values.size() / width;
    bool hasNulls = false;
    for (size_t row = 0; row < count; ++row)
        hasNulls = hasNulls || std::holds_alternative<std::monostate>(values[row * width + index]);
    ArrayWriter array(typeOf(column).element, count, hasNulls);
    for (size_t row = 0; row < count; ++row) {
        const SqlConnection::Value& value = values[row * width + index];
        if (const auto* integer = std::get_if<int64_t>(&value))
            array.addNumber(static_cast<uint64_t>(*integer));
        else if (const auto* real = std::get_if<double>(&value))
            array.addNumber(std::bit_cast<uint64_t>(*real));
        else if (const auto* text = std::get_if<std::string_view>(&value))
            array.addBytes(*text);
        else
            array.addNull();
    }
    return array.take();
}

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
    setUp();
}

// Every look of the store's at `nodes` is at ranges of its primary key, many of them bounded in rows: a count that
// stops at a bound, a part of a read. A bitmap scan gathers the whole range from the index before its first row, so
// that no bound stops it, and the planner, which cannot tell how large a range named in an array is, takes one for a
// range of a node however large. The index is then read in its order, one row at a time, as far as a bound lets it.
void PostgresConnection::setUp()
{
    const Result result(PQexec(_connection.get(), "SET enable_bitmapscan = off"), PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        fail();
    enterPipeline();
}

void PostgresConnection::enterPipeline()
{
    if (PQpipelineStatus(_connection.get()) == PQ_PIPELINE_OFF && !PQenterPipelineMode(_connection.get()))
        fail();
}

int64_t PostgresConnection::run(const char* sql, std::initializer_list<Value> values, const RowHandler& onRow)
{
    int64_t changed = 0;
    send(sql, {values.begin(), values.size()},
         {nullptr, [&changed](int64_t count) { changed = count; }, onRow ? &onRow : nullptr});
    awaitAll();
    return changed;
}

void PostgresConnection::runLater(const char* sql, std::initializer_list<Value> values,
                                  std::function<void(int64_t)> onChanged)
{
    send(sql, {values.begin(), values.size()}, {nullptr, std::move(onChanged), nullptr});
    awaitAllIfFull();
}

void PostgresConnection::runLaterPlannedEachTime(const char* sql, std::initializer_list<Value> values)
{
    send(sql, {values.begin(), values.size()}, {}, true);
    awaitAllIfFull();
}

void PostgresConnection::readLater(const char* sql, std::initializer_list<Value> values, const RowHandler& onRow)
{
    send(sql, {values.begin(), values.size()}, {nullptr, {}, &onRow});
    awaitAllIfFull();
}

void PostgresConnection::awaitAllIfFull()
{
    if (_awaited.size() >= protocol::kMaxPipelineStatements || _bytesUnanswered >= protocol::kMaxPipelineBytes)
        awaitAll();
}

void PostgresConnection::flush()
{
    awaitAll();
}

std::vector<bool> PostgresConnection::runForEach(const char* sql, const char* overArrays,
                                                 std::span<const Column> columns, std::span<const Value> values)
{
    return runEach(sql, overArrays, columns, values, false);
}

std::vector<bool> PostgresConnection::runForEachPlannedEachTime(const char* sql, const char* overArrays,
                                                                std::span<const Column> columns,
                                                                std::span<const Value> values)
{
    return runEach(sql, overArrays, columns, values, true);
}

std::vector<bool> PostgresConnection::runEach(const char* sql, const char* overArrays, std::span<const Column> columns,
                                              std::span<const Value> values, bool isPlannedEachTime)
{
    const size_t rows = values.size() / columns.size();
    std::vector<bool> changed(rows);
    if (rows <= kMostRowsOneByOne) {
        for (size_t row = 0; row < rows; ++row)
            send(sql, values.subspan(row * columns.size(), columns.size()),
                 {nullptr, [&changed, row](int64_t count) { changed[row] = count > 0; }, nullptr});
        awaitAll();
        return changed;
    }
    sendArrays(
        overArrays, columns, values,
        [&](const SqlRow& row) {
            if (const int64_t place = row.integer(0); place >= 0 && static_cast<size_t>(place) < rows)
                changed[static_cast<size_t>(place)] = true;
        },
        {}, isPlannedEachTime);
    return changed;
}

void PostgresConnection::readForEach(const char*, const char* overArrays, std::span<const Column> columns,
                                     std::span<const Value> values, const RowHandler& onRow,
                                     std::span<const Value> shared)
{
    sendArrays(overArrays, columns, values, onRow, shared);
}

void PostgresConnection::sendArrays(const char* sql, std::span<const Column> columns, std::span<const Value> values,
                                    const RowHandler& onRow, std::span<const Value> shared, bool isPlannedEachTime)
{
    if (values.size() < columns.size())
        return;
    std::vector<std::string> arrays;
    arrays.reserve(columns.size());
    std::vector<const char*> data;
    std::vector<int> sizes;
    for (size_t column = 0; column < columns.size(); ++column) {
        arrays.push_back(columnArray(columns[column], values, column, columns.size()));
        data.push_back(arrays.back().data());
        sizes.push_back(static_cast<int>(arrays.back().size()));
    }
    // The parameters shared by all rows follow the arrays.
    const Parameters after(shared);
    data.insert(data.end(), after.data.begin(), after.data.end());
    sizes.insert(sizes.end(), after.sizes.begin(), after.sizes.end());
    const std::vector<int> formats(data.size(), kBinaryFormat);
    sendParameters(sql, static_cast<int>(data.size()), data.data(), sizes.data(), formats.data(), isPlannedEachTime);
    _awaited.push_back({nullptr, {}, &onRow});
    awaitAll();
}

void PostgresConnection::send(const char* sql, std::span<const Value> values, Awaited awaited, bool isPlannedEachTime)
{
    const Parameters parameters(values);
    sendParameters(sql, static_cast<int>(values.size()), parameters.data.data(), parameters.sizes.data(),
                   parameters.formats.data(), isPlannedEachTime);
    size_t bytes = 0;
    for (const int size : parameters.sizes)
        bytes += static_cast<size_t>(size);
    _bytesUnanswered += bytes;
    _bytesUnsynced += bytes + std::strlen(sql) + kStatementFramingBytes + 4 * values.size();
    _awaited.push_back(std::move(awaited));
    syncBeforeSending();
}

// Its answer costs no round trip of its own: it is read in its place among the others'.
void PostgresConnection::syncBeforeSending()
{
    if (_bytesUnsynced < kMostBytesUnsynced)
        return;
    _bytesUnsynced = 0;
    if (!PQpipelineSync(_connection.get())) {
        _awaited.clear();
        _statementNames.clear();
        fail();
    }
    _awaited.push_back({.isSync = true});
}

void PostgresConnection::sendParameters(const char* sql, int count, const char* const* data, const int* sizes,
                                        const int* formats, bool isPlannedEachTime)
{
    const bool isSent =
        isPlannedEachTime
            ? PQsendQueryParams(_connection.get(), sql, count, nullptr, data, sizes, formats, kBinaryFormat)
            : PQsendQueryPrepared(_connection.get(), prepare(sql).c_str(), count, data, sizes, formats, kBinaryFormat);
    if (!isSent)
        fail();
}

// Prepared once for the connection. The name is taken at once, and given up if the database refuses it.
const std::string& PostgresConnection::prepare(const char* sql)
{
    if (const auto known = _statementNames.find(sql); known != _statementNames.end())
        return known->second;
    const std::string name = "s" + std::to_string(++_statementsMade);
    if (!PQsendPrepare(_connection.get(), name.c_str(), sql, 0, nullptr))
        fail();
    _awaited.push_back({sql});
    return _statementNames[sql] = name;
}

void PostgresConnection::sendUnprepared(const char* sql)
{
    if (!PQsendQueryParams(_connection.get(), sql, 0, nullptr, nullptr, nullptr, nullptr, kBinaryFormat))
        fail();
    _awaited.push_back({});
}

// Reads every answer owed, up to a point of synchronisation. The first failure, of the database or of a handler of
// rows, is thrown once all have been read, so that the connection is ready for what comes next.
void PostgresConnection::awaitAll()
{
    if (_awaited.empty())
        return;
    _bytesUnanswered = 0;
    _bytesUnsynced = 0;
    if (!PQpipelineSync(_connection.get())) {
        _awaited.clear();
        _statementNames.clear();
        fail();
    }
    std::optional<std::string> failure;
    std::exception_ptr thrown;
    while (!_awaited.empty()) {
        Awaited awaited = std::move(_awaited.front());
        _awaited.pop_front();
        if (awaited.isSync)
            takeSync();
        else
            takeResults(awaited, failure, thrown);
    }
    takeSync();
    if (thrown)
        std::rethrow_exception(thrown);
    if (failure)
        fail(*failure);
}

void PostgresConnection::takeSync()
{
    for (;;) {
        const Result sync(PQgetResult(_connection.get()), PQclear);
        if (sync && PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC)
            return;
        if (PQstatus(_connection.get()) != CONNECTION_OK) {
            _awaited.clear();
            _statementNames.clear();
            fail();
        }
    }
}

void PostgresConnection::takeResults(Awaited& awaited, std::optional<std::string>& failure, std::exception_ptr& thrown)
{
    bool isAnswered = false;
    while (PGresult* taken = PQgetResult(_connection.get())) {
        const Result result(taken, PQclear);
        isAnswered = true;
        const ExecStatusType status = PQresultStatus(taken);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            if (awaited.preparing)
                _statementNames.erase(awaited.preparing);
            if (!failure && status != PGRES_PIPELINE_ABORTED) {
                const std::string message = PQresultErrorMessage(taken);
                failure = message.substr(0, message.find('\n'));
            }
            continue;
        }
        if (failure || thrown)
            continue;
        try {
            for (int row = 0; awaited.onRow && row < PQntuples(taken); ++row)
                (*awaited.onRow)(Row(taken, row));
            if (awaited.onChanged)
                awaited.onChanged(std::atoll(PQcmdTuples(taken)));
        } catch (...) {
            thrown = std::current_exception();
        }
    }
    if (!isAnswered && PQstatus(_connection.get()) != CONNECTION_OK) {
        _awaited.clear();
        _statementNames.clear();
        fail();
    }
}

void PostgresConnection::define(std::string statements)
{
    awaitAll();
    replaceAll(statements, "BYTES", "BYTEA");
    replaceAll(statements, "KEYED", "");
    if (!PQexitPipelineMode(_connection.get()))
        fail();
    const Result result(PQexec(_connection.get(), statements.c_str()), PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    const std::string message = PQresultErrorMessage(result.get());
    enterPipeline();
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(message.substr(0, message.find('\n')));
}

void PostgresConnection::reconnectIfLost()
{
    // A connection that the database ended while it was idle, as it ends one that kept a claim too long, is seen to be
    // gone only once what the database sent is read.
    if (PQstatus(_connection.get()) == CONNECTION_OK && _isClaimKept)
        PQconsumeInput(_connection.get());
    if (PQstatus(_connection.get()) == CONNECTION_OK)
        return;
    _statementNames.clear();
    _awaited.clear();
    _isClaimKept = false;
    PQreset(_connection.get());
    if (PQstatus(_connection.get()) != CONNECTION_OK)
        fail();
    setUp();
}

// Writers need no lock of the whole database: what they change they claim, and reads see a consistent snapshot.
void PostgresConnection::begin(Access access)
{
    reconnectIfLost();
    sendUnprepared(access == Access::Write ? "BEGIN ISOLATION LEVEL READ COMMITTED"
                                           : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    // A read on a connection that keeps a claim holds it too.
    if (access == Access::Write || _isClaimKept)
        boundIdleWrite();
}

// What a write transaction claims and locks, every other server's writes of it wait for until it ends. Should this
// process stop or hang with one open, the database ends it once it has waited so long for the next statement, and
// the others go on. A read holds no claim, and its snapshot may rightly wait longer between its parts.
void PostgresConnection::boundIdleWrite()
{
    static const std::string statement =
        "SET LOCAL idle_in_transaction_session_timeout = " + std::to_string(protocol::kMaxWriteIdleInDatabase.count());
    sendUnprepared(statement.c_str());
}

std::vector<bool> PostgresConnection::claim(std::span<const int64_t> exclusive, std::span<const int64_t> shared)
{
    std::vector<bool> got;
    got.reserve(exclusive.size() + shared.size());
    // The rows come in the order of the array. A claim that is held elsewhere is not waited for.
    RowHandler onRow = [&got](const SqlRow& row) { got.push_back(row.integer(0) != 0); };
    const auto sendClaims = [&](const char* sql, std::span<const int64_t> keys) {
        if (keys.empty())
            return;
        const std::string array = int8Array(keys);
        const char* data[] = {array.data()};
        const int sizes[] = {static_cast<int>(array.size())};
        const int formats[] = {kBinaryFormat};
        const Oid types[] = {kInt8ArrayType};
        if (!PQsendQueryParams(_connection.get(), sql, 1, types, data, sizes, formats, kBinaryFormat))
            fail();
        _awaited.push_back({nullptr, {}, &onRow});
    };
    sendClaims("SELECT pg_try_advisory_xact_lock(key)::int::int8 FROM unnest($1::int8[]) AS key", exclusive);
    sendClaims("SELECT pg_try_advisory_xact_lock_shared(key)::int::int8 FROM unnest($1::int8[]) AS key", shared);
    awaitAll();
    if (got.size() != exclusive.size() + shared.size())
        fail("the claims were not all answered");
    return got;
}

// A claim kept is a lock of the connection's own on the claim's key, which meets the transactions' own: the transaction
// that holds the claim gets it at once, and it outlasts the transaction. Sent with what the transaction sends next.
// Outside a transaction the database ends the connection, and so the claim, once it has waited for its next statement
// for kMaxClaimKeptIdleInDatabase, as it ends a transaction that waits; the setting is the transaction's to keep, and
// one rolled back loses it while the lock stays, so it is set again after a rollback.
void PostgresConnection::keepClaim(int64_t key)
{
    const std::string statement = "SELECT pg_try_advisory_lock(" + std::to_string(key) + "), " + boundIdleKeeping(true);
    sendUnprepared(statement.c_str());
    _isClaimKept = true;
}

std::string PostgresConnection::boundIdleKeeping(bool isKeeping)
{
    return "set_config('idle_session_timeout', '" +
           std::to_string(isKeeping ? protocol::kMaxClaimKeptIdleInDatabase.count() : 0) + "', false)";
}

void PostgresConnection::endKeptClaim(int64_t key)
{
    // A connection lost, or ended by the database while it kept the claim, took its locks with it.
    if (PQstatus(_connection.get()) == CONNECTION_OK)
        PQconsumeInput(_connection.get());
    if (PQstatus(_connection.get()) != CONNECTION_OK) {
        _isClaimKept = false;
        return;
    }
    const std::string statement = "SELECT pg_advisory_unlock(" + std::to_string(key) + "), " + boundIdleKeeping(false);
    sendUnprepared(statement.c_str());
    awaitAll();
    _isClaimKept = false;
}

void PostgresConnection::commit()
{
    sendUnprepared("COMMIT");
    awaitAll();
}

void PostgresConnection::rollback() noexcept
{
    try {
        if (PQstatus(_connection.get()) != CONNECTION_OK) {
            _awaited.clear();
            return;
        }
        // What is still owed is read and let go of first; its failures are why we roll back.
        try {
            awaitAll();
        } catch (const StoreError&) {
        }
        sendUnprepared("ROLLBACK");
        awaitAll();
        if (_isClaimKept) {
            const std::string statement = "SELECT " + boundIdleKeeping(true);
            sendUnprepared(statement.c_str());
            awaitAll();
        }
    } catch (...) {
        _awaited.clear();
    }
}

void PostgresConnection::fail() const
{
    const std::string message = PQerrorMessage(_connection.get());
    fail(message.substr(0, message.find('\n')));
}

void PostgresConnection::fail(const std::string& message) const
{
    throw StoreError("PostgreSQL: " + message, PQstatus(_connection.get()) != CONNECTION_OK);
}

} // namespace service
