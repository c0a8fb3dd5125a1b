#pragma once

#include "platform/cloud/DataSnapshot.h"
#include "platform/cloud/Future.h"
#include "platform/protocol/Errors.h"

#include <functional>
#include <map>
#include <string>

namespace firebase::database {

class Database;
class ValueListener;

// The value that a transaction function is asked to change.
class MutableData {
public:
    explicit MutableData(Variant value) : _value(std::move(value)) {}

    const Variant& value() const { return _value; }
    void set_value(Variant value) { _value = std::move(value); }

private:
    Variant _value;
};

enum TransactionResult : int { kTransactionResultSuccess = 0, kTransactionResultAbort = 1 };
using TransactionFunction = std::function<TransactionResult(MutableData* data)>;

// What to read: a node, or the last few of its children in the order of one of their values.
// Futures fail with a database::Error.
class Query {
public:
    Query(Database& database, std::string path) : _database(&database), _path(std::move(path)) {}

    Query OrderByChild(const std::string& child) const;
    Query LimitToLast(size_t count) const;

    Future<DataSnapshot> GetValue() const;

    // The listener is not owned, and must be removed before it dies.
    void AddValueListener(ValueListener* listener) const;
    void RemoveValueListener(ValueListener* listener) const;

protected:
    friend class Database;

    Database* _database;
    std::string _path;
    std::string _orderedBy;
    size_t _limit = 0;
};

// A node of the database, to read or to write. Writes are applied in the order in which they were made, wait while
// the client is offline, and succeed only once they are on disk.
class DatabaseReference : public Query {
public:
    using Query::Query;

    std::string key_string() const;
    DatabaseReference Child(const std::string& path) const;
    // A child under a new unique key; later keys sort after earlier ones. Nothing is written.
    DatabaseReference PushChild() const;

    // Null removes the node.
    Future<void> SetValue(Variant value) const;
    // Writes every entry of a map of relative paths, or none of them.
    Future<void> UpdateChildren(const Variant& values) const;

    // Replaces the value by what `function` makes of it, with no other write in between. The function may run
    // several times. Listeners only ever hear of stored values, whatever `triggerLocalEvents` says.
    Future<DataSnapshot> RunTransaction(TransactionFunction function, bool triggerLocalEvents = true) const;
};

} // namespace firebase::database
