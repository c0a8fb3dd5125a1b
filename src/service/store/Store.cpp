#include "service/store/Store.h"

#include "platform/protocol/Limits.h"
#include "service/store/Seed.h"

#include <algorithm>

namespace service {

namespace {

// Far longer than a running game goes on trying to deliver one write.
constexpr int64_t kReceiptLifeSeconds = 30 * 24 * 60 * 60;

// In `nodes`, kind is the Variant's type number and value its text. The last three columns are set only for the
// score of an entry of a best list.
constexpr const char* kSchema = R"(
    CREATE TABLE nodes (
        path BYTES PRIMARY KEY, kind BIGINT NOT NULL, value BYTES NOT NULL,
        list BYTES, entry BYTES, score DOUBLE PRECISION) KEYED;
    CREATE INDEX nodes_by_score ON nodes (list, score, entry) WHERE score IS NOT NULL;
    CREATE TABLE accounts (email BYTES PRIMARY KEY, uid BYTES NOT NULL UNIQUE, password_hash BYTES NOT NULL) KEYED;
    CREATE TABLE tokens (digest BYTES PRIMARY KEY, uid BYTES NOT NULL, issued BIGINT NOT NULL) KEYED;
    CREATE TABLE receipts (
        writer BYTES PRIMARY KEY, serial BIGINT NOT NULL, error BIGINT NOT NULL, written BIGINT NOT NULL) KEYED;
)";

} // namespace

Store::Store(const std::string& location, int64_t now) : _sql(SqlConnection::open(location)), _tree(*_sql)
{
    transact(SqlConnection::Access::Write, [&] {
        prepareSchema(now);
        removeOldReceipts(now);
    });
}

void Store::prepareSchema(int64_t now)
{
    _sql->define("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
    std::optional<int64_t> version;
    _sql->run("SELECT version FROM schema_version", {}, [&](const SqlRow& row) { version = row.integer(0); });

    if (!version) {
        _sql->define(kSchema);
        _sql->run("INSERT INTO schema_version VALUES ($1)", {kSchemaVersion});
        _tree.apply(seedChanges(now));
    } else if (*version != kSchemaVersion) {
        throw StoreError("the database has schema version " + std::to_string(*version) +
                         ", and this program knows only version " + std::to_string(kSchemaVersion));
    }
    // Added within version 1, for the count of an account's tokens and for what accounts write outside their
    // records; older files gain them here.
    _sql->define("CREATE INDEX IF NOT EXISTS tokens_by_uid ON tokens (uid, issued)");
    _sql->define("CREATE TABLE IF NOT EXISTS outside_usage (uid BYTES PRIMARY KEY, bytes BIGINT NOT NULL) KEYED");
}

void Store::transact(SqlConnection::Access access, const std::function<void()>& work)
{
    try {
        _sql->begin(access);
        work();
        _sql->commit();
    } catch (...) {
        _sql->rollback();
        throw;
    }
}

std::optional<Account> Store::findAccount(const std::string& email)
{
    std::optional<Account> account;
    _sql->run("SELECT uid, password_hash FROM accounts WHERE email = $1", {email}, [&](const SqlRow& row) {
        account = Account{std::string(row.text(0)), std::string(row.text(1))};
    });
    return account;
}

bool Store::addAccount(const std::string& email, const Account& account)
{
    return _sql->run("INSERT INTO accounts VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
                     {email, account.uid, account.passwordHash}) > 0;
}

void Store::addToken(const std::string& digest, const std::string& uid, int64_t issued)
{
    // After the account's newest, so that its tokens are in the order of their sign-ins also within one millisecond
    // or when the clock is set back.
    _sql->run("SELECT issued FROM tokens WHERE uid = $1 ORDER BY issued DESC LIMIT 1", {uid},
              [&](const SqlRow& row) { issued = std::max(issued, row.integer(0) + 1); });
    _sql->run("INSERT INTO tokens VALUES ($1, $2, $3)", {digest, uid, issued});
}

std::optional<std::string> Store::findTokenOwner(const std::string& digest)
{
    std::optional<std::string> uid;
    _sql->run("SELECT uid FROM tokens WHERE digest = $1", {digest}, [&](const SqlRow& row) { uid = row.text(0); });
    return uid;
}

void Store::removeToken(const std::string& digest)
{
    _sql->run("DELETE FROM tokens WHERE digest = $1", {digest});
}

void Store::keepNewestTokens(const std::string& uid, int count)
{
    // An account's tokens differ in `issued`; the digest only makes the order whole.
    _sql->run("DELETE FROM tokens WHERE uid = $1 AND digest NOT IN "
              "(SELECT digest FROM tokens WHERE uid = $1 ORDER BY issued DESC, digest DESC LIMIT $2)",
              {uid, int64_t{count}});
}

std::optional<Receipt> Store::findReceipt(const std::string& writer)
{
    std::optional<Receipt> receipt;
    _sql->run("SELECT serial, error FROM receipts WHERE writer = $1", {writer}, [&](const SqlRow& row) {
        receipt = Receipt{row.integer(0), static_cast<int>(row.integer(1))};
    });
    return receipt;
}

void Store::keepReceipt(const std::string& writer, const Receipt& receipt, int64_t now)
{
    // A writer nearly always has a receipt already, and replacing it is one look into the table, not two.
    if (_sql->run("UPDATE receipts SET serial = $2, error = $3, written = $4 WHERE writer = $1",
                  {writer, receipt.serial, int64_t{receipt.error}, now}) > 0)
        return;
    _sql->run("INSERT INTO receipts VALUES ($1, $2, $3, $4) "
              "ON CONFLICT (writer) DO UPDATE SET serial = $2, error = $3, written = $4",
              {writer, receipt.serial, int64_t{receipt.error}, now});
    // A new writer of the account: the oldest beyond the newest few are let go of. The account's writers lie between
    // its id and a space, and its id and '!', which follows the space.
    const std::string uid = writer.substr(0, writer.find(' '));
    const std::string from = uid + ' ';
    const std::string to = uid + '!';
    _sql->run("DELETE FROM receipts WHERE writer >= $1 AND writer < $2 AND writer <> $3 AND writer NOT IN "
              "(SELECT writer FROM receipts WHERE writer >= $1 AND writer < $2 AND writer <> $3 "
              "ORDER BY written DESC, writer DESC LIMIT $4)",
              {from, to, writer, int64_t{protocol::kMaxReceiptsPerAccount - 1}});
}

int64_t Store::bytesOutsideRecord(const std::string& uid)
{
    int64_t bytes = 0;
    _sql->run("SELECT bytes FROM outside_usage WHERE uid = $1", {uid},
              [&](const SqlRow& row) { bytes = row.integer(0); });
    return bytes;
}

void Store::keepBytesOutsideRecord(const std::string& uid, int64_t bytes)
{
    if (_sql->run("UPDATE outside_usage SET bytes = $2 WHERE uid = $1", {uid, bytes}) == 0)
        _sql->run("INSERT INTO outside_usage VALUES ($1, $2)", {uid, bytes});
}

void Store::removeOldReceipts(int64_t now)
{
    _sql->run("DELETE FROM receipts WHERE written < $1", {now - kReceiptLifeSeconds});
}

} // namespace service
