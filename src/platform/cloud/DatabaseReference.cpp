/*
 * Queries and references are small values that describe a place in the database; refining one
 * copies it and leaves the original as it was. Nothing is sent until a call hands the description
 * to the Database, which is held by plain pointer and so must outlive them.
 */
#include "platform/cloud/DatabaseReference.h"

#include "platform/cloud/Database.h"
#include "platform/protocol/Paths.h"

namespace firebase::database {

Query Query::OrderByChild(const std::string& child) const
{
    Query query = *this;
    query._orderedBy = child;
    return query;
}

Query Query::LimitToLast(size_t count) const
{
    Query query = *this;
    query._limit = count;
    return query;
}

Future<DataSnapshot> Query::GetValue() const
{
    return _database->read(*this);
}

void Query::AddValueListener(ValueListener* listener) const
{
    _database->listen(*this, listener);
}

void Query::RemoveValueListener(ValueListener* listener) const
{
    _database->unlisten(*this, listener);
}

std::string DatabaseReference::key_string() const
{
    return protocol::lastKey(_path);
}

DatabaseReference DatabaseReference::Child(const std::string& path) const
{
    // Slashes are not merged here: Child("/a") of "/server" holds "/server//a".
    return {*_database, _path + '/' + path};
}

DatabaseReference DatabaseReference::PushChild() const
{
    return Child(_database->makePushKey());
}

Future<void> DatabaseReference::SetValue(Variant value) const
{
    Variant values;
    // A single value travels as a map with one entry, so both setters share one kind of write.
    values.mutable_map()[""] = std::move(value);
    return _database->write(_path, std::move(values));
}

Future<void> DatabaseReference::UpdateChildren(const Variant& values) const
{
    return _database->write(_path, values);
}

Future<DataSnapshot> DatabaseReference::RunTransaction(TransactionFunction function, bool) const
{
    // Two spellings of one path must end up in the same queue, or their transactions would not
    // take turns.
    return _database->transact(protocol::canonicalPath(_path), std::move(function));
}

} // namespace firebase::database
