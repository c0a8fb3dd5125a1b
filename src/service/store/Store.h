#pragma once

#include "service/store/SqlConnection.h"
#include "service/store/Tree.h"

#include <functional>
#include <optional>

namespace service {

struct Account {
    std::string uid;
    std::string passwordHash;
};

// The last write that a client had answered, and how it ended.
struct Receipt {
    int64_t serial = 0;
    int error = 0;
};

// All that the service keeps: the tree, the e-mail accounts, the digests of tokens, and the receipts of writes.
// Everything is used inside `transact`, by one thread at a time, and throws StoreError when the database fails.
class Store {
public:
    static constexpr int64_t kSchemaVersion = 1;

    // Makes and seeds a new database, and refuses one of another schema version. `now` is in seconds.
    Store(const std::string& location, int64_t now);

    // Commits all of `work`, or none of it if it throws.
    void transact(SqlConnection::Access access, const std::function<void()>& work);
    bool isShared() const { return _sql->isShared(); }

    Tree& tree() { return _tree; }

    std::optional<Account> findAccount(const std::string& email);
    // False when the address is taken.
    bool addAccount(const std::string& email, const Account& account);

    // `issued` is in milliseconds, and is stored as at least one after the account's newest token, so that it orders
    // them; files of before hold seconds, which are older.
    void addToken(const std::string& digest, const std::string& uid, int64_t issued);
    std::optional<std::string> findTokenOwner(const std::string& digest);
    void removeToken(const std::string& digest);
    // Removes all but the `count` newest tokens of the account.
    void keepNewestTokens(const std::string& uid, int count);

    // A writer is a user id, a space and a client's id. An account keeps the receipts of its newest writers only.
    std::optional<Receipt> findReceipt(const std::string& writer);
    void keepReceipt(const std::string& writer, const Receipt& receipt, int64_t now);

    // What an account has put outside its own record, in bytes.
    int64_t bytesOutsideRecord(const std::string& uid);
    void keepBytesOutsideRecord(const std::string& uid, int64_t bytes);

private:
    void prepareSchema(int64_t now);
    void removeOldReceipts(int64_t now);

    std::unique_ptr<SqlConnection> _sql;
    Tree _tree;
};

} // namespace service
