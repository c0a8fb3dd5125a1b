/*
 * Turns reads, writes, listeners and transactions into requests on the shared connection, and the
 * answers into completed futures or listener calls. Every promise is captured by value and shares
 * its state with the future already handed out, so the caller may drop that future at any time. A
 * transaction reads the value, lets the caller's function change it and sends a swap, starting
 * over from the newer value on a conflict. Transactions on one path queue up, and finishing one
 * starts the next.
 */
#include "platform/cloud/Database.h"

#include "platform/cloud/Connection.h"
#include "platform/protocol/Paths.h"
#include "platform/protocol/Secrets.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace firebase::database {

using protocol::Answer;

namespace {

protocol::Read makeRead(const std::string& path, const std::string& orderedBy = {}, size_t limit = 0)
{
    // Clamped before it is narrowed: a bare cast would turn a limit of 4294967296 into 0, which is
    // what a query without a limit carries.
    return {path, orderedBy, static_cast<uint32_t>(std::min<size_t>(limit, UINT32_MAX))};
}

} // namespace

Database* Database::GetInstance(App* app, InitResult* result)
{
    if (result)
        *result = app ? kInitResultSuccess : kInitResultFailedMissingDependency;
    return app ? &app->database() : nullptr;
}

void Database::GoOffline()
{
    _connection.setPaused(true);
}

void Database::GoOnline()
{
    _connection.setPaused(false);
}

Future<DataSnapshot> Database::read(const Query& query)
{
    const Promise<DataSnapshot> promise;
    _connection.send(makeRead(query._path, query._orderedBy, query._limit), [promise, query](const Answer& answer) {
        if (answer.error != kErrorNone)
            promise.fail(answer.error, answer.message);
        else
            promise.succeed(protocol::lastKey(query._path), answer.value, query._orderedBy);
    });
    return promise.future();
}

Future<void> Database::write(const std::string& base, Variant values)
{
    const Promise<void> promise;
    _connection.send(protocol::Update{{}, base, std::move(values)}, [promise](const Answer& answer) {
        if (answer.error != kErrorNone)
            promise.fail(answer.error, answer.message);
        else
            promise.succeed();
    });
    return promise.future();
}

void Database::listen(const Query& query, ValueListener* listener)
{
    // The key leaves out order and limit, so a listener has at most one subscription on a path,
    // and a repeated call keeps the first query.
    const auto key = std::pair(protocol::canonicalPath(query._path), listener);
    if (_subscriptions.contains(key))
        return;
    const auto onValue = [this, key, query, listener](const Answer& answer) {
        if (answer.error == kErrorNone)
            return listener->OnValueChanged({protocol::lastKey(query._path), answer.value, query._orderedBy});
        // Erased before the listener is told, so that it can listen again from inside OnCancelled;
        // with the entry still there, listen() would return early.
        _subscriptions.erase(key);
        listener->OnCancelled(static_cast<Error>(answer.error), answer.message.c_str());
    };
    // Storing the number after subscribing is early enough, because the connection calls
    // completions only from its update().
    _subscriptions[key] = _connection.subscribe(makeRead(query._path, query._orderedBy, query._limit), onValue);
}

void Database::unlisten(const Query& query, ValueListener* listener)
{
    // An unknown pair extracts an empty node, so removing a listener twice does nothing.
    if (const auto entry = _subscriptions.extract({protocol::canonicalPath(query._path), listener}))
        _connection.unsubscribe(entry.mapped());
}

// The time in microseconds, so that keys sort by age, and random digits, so that two clients never collide.
std::string Database::makePushKey()
{
    constexpr size_t kRandomDigits = 10;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Rises by at least 1 even when two keys fall in one microsecond or the clock steps back:
    // after 1000, a clock at 990 gives 1001.
    _lastPushTime = std::max<int64_t>(_lastPushTime + 1, now / std::chrono::microseconds(1));
    char time[20];
    // Padding to a fixed width makes the order of the text that of the numbers: 255 becomes
    // "-000000000000ff".
    std::snprintf(time, sizeof time, "-%014" PRIx64, _lastPushTime);
    return time + protocol::randomDigits(kRandomDigits);
}

Future<DataSnapshot> Database::transact(const std::string& path, TransactionFunction function)
{
    std::list<Transaction>& waiting = _transactions[path];
    waiting.push_back({std::move(function), {}});
    const Future<DataSnapshot> future = waiting.back().promise.future();
    // A longer list means that one is already under way, and finishTransaction() will get to this
    // one. The path is the key of the queue, so callers must pass it in canonical form.
    if (waiting.size() == 1)
        startTransaction(path);
    return future;
}

void Database::startTransaction(const std::string& path)
{
    _connection.send(makeRead(path), [this, path](const Answer& answer) {
        if (answer.error != kErrorNone)
            finishTransaction(path, answer.error, answer.message, {});
        else
            attemptTransaction(path, answer.value);
    });
}

// A conflict means that someone else got through, so trying again until it works always makes progress overall.
void Database::attemptTransaction(const std::string& path, const Variant& current)
{
    MutableData data(current);
    if (_transactions.at(path).front().function(&data) != kTransactionResultSuccess)
        return finishTransaction(path, kErrorTransactionAbortedByUser, "the transaction was aborted", {});

    // The swap names the value that the function started from. On a conflict the answer's value
    // becomes the new start, without another read: if a function that adds 1 saw 5 and someone
    // else stored 9, the swap from 5 to 6 is refused and the next goes from 9 to 10.
    _connection.send(protocol::Swap{{}, path, current, data.value()}, [this, path, data](const Answer& answer) {
        if (answer.error == kErrorConflict)
            attemptTransaction(path, answer.value);
        else
            finishTransaction(path, answer.error, answer.message, data.value());
    });
}

void Database::finishTransaction(const std::string& path, int error, const std::string& message, const Variant& value)
{
    std::list<Transaction>& waiting = _transactions.at(path);
    if (error != kErrorNone)
        waiting.front().promise.fail(error, message);
    else
        waiting.front().promise.succeed(protocol::lastKey(path), value);

    waiting.pop_front();
    // An empty list must not stay behind a finished transaction, and the next one begins with a
    // fresh read.
    if (waiting.empty())
        _transactions.erase(path);
    else
        startTransaction(path);
}

} // namespace firebase::database
