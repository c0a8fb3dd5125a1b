#pragma once

#include "platform/cloud/App.h"
#include "platform/cloud/DatabaseReference.h"
#include "platform/cloud/ValueListener.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace firebase::database {

// The client of the realtime database: a tree of values addressed by paths such as "/server/common/version".
class Database {
public:
    explicit Database(cloud::Connection& connection) : _connection(connection) {}

    // Null, with a failed result, when there is no app.
    static Database* GetInstance(App* app, InitResult* result = nullptr);

    DatabaseReference GetReference(const std::string& path = {}) { return {*this, path}; }

    // While offline, reads and writes wait in order.
    void GoOffline();
    void GoOnline();

private:
    friend class Query;
    friend class DatabaseReference;

    struct Transaction {
        TransactionFunction function;
        Promise<DataSnapshot> promise;
    };

    Future<DataSnapshot> read(const Query& query);
    Future<void> write(const std::string& base, Variant values);
    void listen(const Query& query, ValueListener* listener);
    void unlisten(const Query& query, ValueListener* listener);
    std::string makePushKey();

    Future<DataSnapshot> transact(const std::string& path, TransactionFunction function);
    void startTransaction(const std::string& path);
    void attemptTransaction(const std::string& path, const Variant& current);
    void finishTransaction(const std::string& path, int error, const std::string& message, const Variant& value);

    cloud::Connection& _connection;
    // Transactions on one path take turns, the first of each list being the one under way.
    std::map<std::string, std::list<Transaction>> _transactions;
    std::map<std::pair<std::string, ValueListener*>, uint64_t> _subscriptions;
    int64_t _lastPushTime = 0;
};

} // namespace firebase::database
