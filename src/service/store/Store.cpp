#include "service/store/Store.h"

#include "platform/protocol/Errors.h"
#include "platform/protocol/Limits.h"
#include "platform/protocol/Secrets.h"
#include "service/store/Seed.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>

#include <pthread.h>

// Milliseconds by the clock of the database, which all the servers that share it read alike, read once for the
// statement rather than again for each row.
#define SIGN_OUT_CLOCK "(SELECT (extract(epoch FROM clock_timestamp()) * 1000)::int8)"
// The same as the statement began, which the planner knows as it plans the statement, where it cannot know what the
// statement will read of the clock: a removal of rows older than a bound by it is found in the index of server and
// time, where one by the clock read in the statement reads the whole table (30 ms with 300,000 rows, where the index
// takes 0.03 ms).
#define SIGN_OUT_STATEMENT_CLOCK "(extract(epoch FROM statement_timestamp()) * 1000)::int8"

namespace service {

namespace {

// Far longer than a running game goes on trying to deliver one write.
constexpr int64_t kReceiptLifeSeconds = 30 * 24 * 60 * 60;
// A receipt made, or put in the place of the writer's last.
constexpr const char* kKeepReceipt = "INSERT INTO receipts VALUES ($1, $2, $3, $4) "
                                     "ON CONFLICT (writer) DO UPDATE SET serial = $2, error = $3, written = $4";
// Twice the longest window in which events are counted, an hour. Counts this old are removed, whichever server
// counted them, as the server's own work; only servers that have stopped leave counts so old that are their own.
// Each guess at a password from a new address or at a new e-mail address is a row, so the rows of many networks'
// guesses are kept no longer than they can be of use.
constexpr int64_t kEventCountLifeSeconds = 2 * 60 * 60;
constexpr size_t kServerIdLength = 16;
// Before the user id in the row of an account's ended tokens; a token's digest is of hexadecimal digits alone.
constexpr std::string_view kAccountSignOut = "account ";
// The name of the key of the marks of owners' addresses in `store_keys`.
constexpr const char* kOwnerAddressKeyName = "owner addresses";

// In `nodes`, kind is the Variant's type number and value its text. The last three columns are set only for the
// score of an entry of a best list. Its rows, and those of the tables that hold a write in slices, are found by
// an index of their keys apart from what they hold, never keyed in place (KEYED): on SQLite, a table keyed in place
// holds each row within its key, and each comparison on the way to a row reads a row that is larger than its page
// allows whole, overflow and all, so that beside a few hundred texts of 256 KiB a save of three values took 1.6 ms of
// the store's thread rather than 0.04 ms, and a save of 3,300 values 1.2 s of slices rather than 10 ms. Files made
// before keep their tables as they are.
constexpr const char* kSchema = R"(
    CREATE TABLE nodes (
        path BYTES PRIMARY KEY, kind BIGINT NOT NULL, value BYTES NOT NULL,
        list BYTES, entry BYTES, score DOUBLE PRECISION);
    CREATE INDEX nodes_by_score ON nodes (list, score, entry) WHERE score IS NOT NULL;
    CREATE TABLE accounts (email BYTES PRIMARY KEY, uid BYTES NOT NULL UNIQUE, password_hash BYTES NOT NULL) KEYED;
    CREATE TABLE tokens (digest BYTES PRIMARY KEY, uid BYTES NOT NULL, issued BIGINT NOT NULL) KEYED;
    CREATE TABLE receipts (
        writer BYTES PRIMARY KEY, serial BIGINT NOT NULL, error BIGINT NOT NULL, written BIGINT NOT NULL) KEYED;
)";

} // namespace

// A connection that snapshots read on. Whether it is taken is told under the lock of all; the rest only the store's
// thread touches.
struct Store::Reader {
    std::unique_ptr<SqlConnection> sql;
    std::unique_ptr<Tree> tree;
    bool isTaken = false;
    // Its transaction is under way.
    bool isOpen = false;
};

struct Store::Readers {
    std::mutex mutex;
    std::vector<std::unique_ptr<Reader>> readers;
};

Store::Snapshot::Snapshot(std::shared_ptr<Readers> readers, Reader& reader)
    : _readers(std::move(readers)), _reader(reader)
{
}

Store::Snapshot::~Snapshot()
{
    const std::lock_guard lock(_readers->mutex);
    _reader.isTaken = false;
}

Tree& Store::Snapshot::tree()
{
    return *_reader.tree;
}

Store::Store(const std::string& location, int64_t now, const std::function<void(const std::string&)>& onTrouble)
    : _location(location), _onTrouble(onTrouble), _sql(SqlConnection::open(location)), _tree(*_sql),
      _readers(std::make_shared<Readers>()), _serverId(protocol::randomDigits(kServerIdLength))
{
    // Servers that start together on a new database make its tables and seed it one after the other: the first has
    // the whole tree to itself, and the others then find it made.
    constexpr auto kRetry = std::chrono::milliseconds(10);
    const int64_t everything = claimKey("");
    for (bool isDone = false; !isDone;) {
        transact(SqlConnection::Access::Write, [&] {
            if (!_sql->claim({&everything, 1}, {}).front())
                return;
            prepareSchema(now);
            isDone = true;
        });
        if (!isDone)
            std::this_thread::sleep_for(kRetry);
    }
    if (!_sql->isShared())
        finishWrites(onTrouble);
}

// Each write that was being made in slices when the store last closed is made whole, in a transaction of its own,
// before anything else touches the tree. One that keeps failing is undone instead, so that the store opens either
// way; one that cannot be undone either leaves it closed, as it would be seen in part, and so does one made whole that
// cannot let go of what was kept for it. One whose changes were not all kept yet made nothing, and is dropped, its
// writer's receipt telling that it did not happen.
void Store::finishWrites(const std::function<void(const std::string&)>& onTrouble)
{
    const auto tell = [&](const std::string& line) {
        if (onTrouble)
            onTrouble(line);
    };
    std::vector<int64_t> writes;
    transact(SqlConnection::Access::Read, [&] { writes = _tree.loadUnfinished(); });
    for (const int64_t write : writes) {
        std::optional<std::string> cause;
        for (int tries = 1;; ++tries) {
            try {
                transact(SqlConnection::Access::Write, [&] {
                    if (cause || _tree.isUnkept(write))
                        endWrite(write);
                    while (_tree.isUnfinished(write))
                        _tree.applySlice(write);
                });
                if (cause)
                    tell("a write begun before the store closed could not be finished, and was undone: " + *cause);
                break;
            } catch (const StoreError& error) {
                tell(std::string("the store failed to finish a write begun before it closed: ") + error.what());
                // A write made whole is no longer undone, as an undoing is not.
                const bool isEnding = cause || _tree.isEnding(write) || _tree.isWhole(write);
                if (tries >= protocol::kSliceTries || (!isEnding && !error.mayPass)) {
                    if (isEnding)
                        throw;
                    cause = error.what();
                    tries = 0;
                    continue;
                }
                std::this_thread::sleep_for(Tree::sliceRetryAfter(tries));
            }
        }
    }
}

void Store::endWrite(int64_t write)
{
    const std::string writer = _tree.end(write);
    // Where the writer's client asks again, it is told that the write did not happen.
    if (!writer.empty())
        _sql->run("UPDATE receipts SET error = $2 WHERE writer = $1",
                  {writer, int64_t{firebase::database::kErrorOperationFailed}});
}

// A digest that every server computes alike, and that nobody can aim: a writer chooses much of what it names, such as
// a log's category, and a path chosen so that its key is that of the root, of all the records or of another's record
// would hold up every write that claims it on the other servers, for as long as its own transaction lasts. A key that
// can be reversed, as one of FNV-1a can in a minute, would let it.
int64_t Store::claimKey(std::string_view path)
{
    protocol::initializeCryptography();
    unsigned char digest[crypto_generichash_BYTES_MIN];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(path.data()), path.size(), nullptr,
                       0);
    // Read in one byte order, whatever the machine's, so that servers of both orders on one database claim alike.
    uint64_t key = 0;
    for (size_t index = 0; index < sizeof key; ++index)
        key |= uint64_t{digest[index]} << (8 * index);
    return static_cast<int64_t>(key);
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
    // Where servers share the store, only where it lacks it: a CREATE INDEX, even one that finds the index made, waits
    // for the others' writes of tokens under way and holds up those that come after them until this server's first
    // transaction has ended, their batches of saves with them.
    int64_t hasTokensByUid = 0;
    if (_sql->isShared())
        _sql->run("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND indexname = 'tokens_by_uid'",
                  {}, [&](const SqlRow& row) { hasTokensByUid = row.integer(0); });
    if (hasTokensByUid == 0)
        _sql->define("CREATE INDEX IF NOT EXISTS tokens_by_uid ON tokens (uid, issued)");
    // The addresses from which each account's owner has signed in with its password, as marks that recognise an
    // address without telling it, and the key that they are made with, which every server of the database shares and
    // the first to start makes; older files gain them here.
    _sql->define("CREATE TABLE IF NOT EXISTS owner_addresses (email BYTES NOT NULL, mark BYTES NOT NULL, "
                 "seen BIGINT NOT NULL, PRIMARY KEY (email, mark)) KEYED");
    _sql->define("CREATE TABLE IF NOT EXISTS store_keys (name BYTES PRIMARY KEY, value BYTES NOT NULL) KEYED");
    _sql->run("INSERT INTO store_keys VALUES ($1, $2) ON CONFLICT DO NOTHING",
              {kOwnerAddressKeyName, protocol::randomDigits(protocol::kSecretLength)});
    _sql->run("SELECT value FROM store_keys WHERE name = $1", {kOwnerAddressKeyName},
              [&](const SqlRow& row) { _ownerAddressKey = std::string(row.text(0)); });
    _sql->define("CREATE TABLE IF NOT EXISTS outside_usage (uid BYTES PRIMARY KEY, bytes BIGINT NOT NULL) KEYED");
    // Also for what the accounts of an address or a network write outside their records, which each server counts in
    // rows of its own; older files gain it here, and count from then on.
    _sql->define("CREATE TABLE IF NOT EXISTS outside_source_usage (source BYTES NOT NULL, server BYTES NOT NULL, "
                 "bytes BIGINT NOT NULL, PRIMARY KEY (source, server)) KEYED");
    // With the server that made the last write counted in the figure, which knows what that write left there.
    _sql->define("CREATE TABLE IF NOT EXISTS record_usage (record BYTES PRIMARY KEY, bytes BIGINT NOT NULL, "
                 "followed BIGINT NOT NULL, writer BYTES NOT NULL DEFAULT '') KEYED");
    // Older databases that servers share gain the writer here; a file that one server has to itself keeps no figures.
    if (_sql->isShared()) {
        int64_t hasWriter = 0;
        _sql->run("SELECT count(*) FROM information_schema.columns WHERE table_schema = current_schema() AND "
                  "table_name = 'record_usage' AND column_name = 'writer'",
                  {}, [&](const SqlRow& row) { hasWriter = row.integer(0); });
        if (hasWriter == 0)
            _sql->define("ALTER TABLE record_usage ADD COLUMN writer BYTES NOT NULL DEFAULT ''");
    }
    // And for what the accounts of an address or a network hold in their own records, counted as that outside them.
    _sql->define("CREATE TABLE IF NOT EXISTS record_source_usage (source BYTES NOT NULL, server BYTES NOT NULL, "
                 "bytes BIGINT NOT NULL, PRIMARY KEY (source, server)) KEYED");
    seedDatabaseWhole();
    _sql->define("CREATE TABLE IF NOT EXISTS event_counts (event BYTES NOT NULL, since BIGINT NOT NULL, "
                 "server BYTES NOT NULL, count BIGINT NOT NULL, PRIMARY KEY (event, since, server)) KEYED");
    // Rows that have outlived their use are found by their time, in turns of their own, rather than by reading the
    // tables whole; older databases gain the indexes here, where servers share them only where they lack them, as
    // above. Made on a large table, an index holds up the other servers' writes there once, until this start's first
    // transaction has ended.
    int64_t timeIndexes = 0;
    if (_sql->isShared())
        _sql->run("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND "
                  "indexname IN ('receipts_by_written', 'event_counts_by_time')",
                  {}, [&](const SqlRow& row) { timeIndexes = row.integer(0); });
    if (timeIndexes < 2)
        _sql->define("CREATE INDEX IF NOT EXISTS receipts_by_written ON receipts (written); "
                     "CREATE INDEX IF NOT EXISTS event_counts_by_time ON event_counts (since)");
    // Where servers share the store, the tokens that each has lately signed out, for the others to close their links
    // that hold them; older databases gain it here. A server that starts removes what those that have stopped left.
    if (_sql->isShared()) {
        // Each row names the transaction that wrote it, by which the others read it once it has committed; its time
        // is the database's, which every server shares, and says only when it may be removed. The table is altered
        // only where it lacks that: an ALTER TABLE, even one that finds nothing to do, waits for every transaction
        // that has touched the table and holds up all that come after it, the others' looks among them, until this
        // server's first transaction has ended.
        int64_t hasTransaction = 0;
        _sql->run("SELECT count(*) FROM information_schema.columns WHERE table_schema = current_schema() AND "
                  "table_name = 'sign_outs' AND column_name = 'tx'",
                  {}, [&](const SqlRow& row) { hasTransaction = row.integer(0); });
        if (hasTransaction == 0)
            _sql->define("CREATE TABLE IF NOT EXISTS sign_outs (digest BYTES NOT NULL, server BYTES NOT NULL, "
                         "ended BIGINT NOT NULL, PRIMARY KEY (digest, server)) KEYED; "
                         "ALTER TABLE sign_outs ADD COLUMN IF NOT EXISTS tx XID8 NOT NULL "
                         "DEFAULT pg_current_xact_id(); "
                         "CREATE INDEX IF NOT EXISTS sign_outs_by_tx ON sign_outs (tx)");
        // Each server's removal of its own rows that are old finds them by the first index rather than by reading the
        // table whole, and a look that reads in pages goes on from where it was by the second. They are made only
        // where they are missing, as above: even one that is there already takes a lock on the table that waits for
        // every server's transaction that writes there.
        int64_t indexes = 0;
        _sql->run("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND "
                  "indexname IN ('sign_outs_by_server', 'sign_outs_in_order')",
                  {}, [&](const SqlRow& row) { indexes = row.integer(0); });
        if (indexes < 2)
            _sql->define("CREATE INDEX IF NOT EXISTS sign_outs_by_server ON sign_outs (server, ended); "
                         "CREATE INDEX IF NOT EXISTS sign_outs_in_order ON sign_outs (tx, digest)");
        _sql->run("DELETE FROM sign_outs WHERE ended < " SIGN_OUT_CLOCK " - $1",
                  {2 * int64_t{protocol::kSignOutRowLife.count()}});
    }
    // And for the writes made in slices where no other process writes: the changes of each, and how far it has come.
    // Those that hold changes or what a slice kept, which may be large, are not keyed in place, as `nodes` is not.
    _sql->define("CREATE TABLE IF NOT EXISTS unfinished_writes (id BIGINT PRIMARY KEY, changes BYTES NOT NULL, "
                 "change_done BIGINT NOT NULL, leaf_done BIGINT NOT NULL)");
    // What each slice of such a write removed or replaced, as it stood before, for an undoing; and the writer whose
    // receipt tells how it ended, and whether it is being undone. Older files gain them here.
    _sql->define("CREATE TABLE IF NOT EXISTS write_undo (id BIGINT NOT NULL, part BIGINT NOT NULL, "
                 "kept BYTES NOT NULL, PRIMARY KEY (id, part))");
    _sql->define("CREATE TABLE IF NOT EXISTS unfinished_writers (id BIGINT PRIMARY KEY, writer BYTES NOT NULL, "
                 "ending BIGINT NOT NULL) KEYED");
    // The changes of each in parts, and how far it has come apart from them, which its slices would else write
    // again each time.
    _sql->define("CREATE TABLE IF NOT EXISTS unfinished_changes (id BIGINT NOT NULL, part BIGINT NOT NULL, "
                 "changes BYTES NOT NULL, PRIMARY KEY (id, part))");
    _sql->define("CREATE TABLE IF NOT EXISTS write_progress (id BIGINT PRIMARY KEY, change_done BIGINT NOT NULL, "
                 "leaf_done BIGINT NOT NULL) KEYED");
}

// Takes a reader that no snapshot holds, or a new one where there is none or `mayAddOne` and all are taken; none
// else.
Store::Reader* Store::takeReader(bool mayAddOne)
{
    const std::lock_guard lock(_readers->mutex);
    Reader* reader = nullptr;
    for (const auto& kept : _readers->readers) {
        if (!kept->isTaken) {
            reader = kept.get();
            break;
        }
    }
    if (!reader && (mayAddOne || _readers->readers.empty()))
        reader = _readers->readers.emplace_back(std::make_unique<Reader>()).get();
    if (reader)
        reader->isTaken = true;
    return reader;
}

// Opens the reader's connection and its tree the first time that it is used.
void Store::connect(Reader& reader)
{
    if (!reader.sql) {
        reader.sql = SqlConnection::openBeside(_location);
        reader.tree = std::make_unique<Tree>(*reader.sql, _tree);
    }
}

std::unique_ptr<Store::Snapshot> Store::takeSnapshot()
{
    endSnapshotsLetGo();
    Reader* reader = takeReader(true);
    try {
        connect(*reader);
        reader->sql->begin(SqlConnection::Access::Read);
        reader->isOpen = true;
    } catch (...) {
        const std::lock_guard lock(_readers->mutex);
        reader->isTaken = false;
        throw;
    }
    return std::make_unique<Snapshot>(_readers, *reader);
}

// A snapshot that is kept open holds back what the database may clean up after the writes since it began.
void Store::endSnapshotsLetGo()
{
    std::vector<Reader*> letGo;
    {
        const std::lock_guard lock(_readers->mutex);
        for (const auto& reader : _readers->readers) {
            if (reader->isOpen && !reader->isTaken)
                letGo.push_back(reader.get());
        }
    }
    // Nobody takes them meanwhile: only this thread does.
    for (Reader* reader : letGo) {
        reader->sql->rollback();
        reader->isOpen = false;
    }
}

void Store::transact(SqlConnection::Access access, const std::function<void()>& whileCommitting,
                     const std::function<void()>& work)
{
    endSnapshotsLetGo();
    _receiptsFound.clear();
    _receiptsLookedUp.clear();
    _recordSources.clear();
    _whole = {};
    try {
        _sql->begin(access);
        work();
        writeRecordSourceUsage();
        writeDatabaseWhole();
        if (whileCommitting)
            commitBeside(whileCommitting);
        else
            _sql->commitBeforeDisk();
    } catch (...) {
        _sql->rollback();
        _tree.settle(false);
        endSnapshotsLetGo();
        throw;
    }
    _tree.settle(true);
    // Those that the turn let go of end with it, not only with the next turn, which may be long in coming.
    endSnapshotsLetGo();
    if (_foldsInTransact)
        foldLogIfFull();
}

// The log can be folded back whole only where no snapshot reads from before its end. Snapshots that overlap, one
// beginning before the last has ended, would otherwise keep it growing with every write for as long as they go on.
bool Store::foldLogIfFull(bool mayPutOff)
{
    const int64_t bytes = _sql->logBytes();
    if (!weighLog(bytes))
        return false;
    {
        const std::lock_guard lock(_readers->mutex);
        if (std::ranges::any_of(_readers->readers,
                                [](const auto& reader) { return reader->isTaken || reader->isOpen; })) {
            // The copies beside the commits go on meanwhile, so that the fold has less left once the snapshots end.
            if (std::exchange(_isFoldPutOff, false))
                _sql->letCopiesGoOn();
            return false;
        }
    }
    // A copy of the log under way beside the commits is not waited for on this thread: the fold is made once the copy
    // has ended, with only what was committed since left to copy, unless the log has grown past its hard bound
    // meanwhile. The commits go on, for they write to the log alone, and the bound then counts from what it holds, as
    // it does past a reader of another process; but the failure is told, for nothing else would tell of it.
    _isFoldPutOff = false;
    try {
        mayPutOff = mayPutOff && bytes <= _logAfterFold + static_cast<int64_t>(protocol::kMaxLogBytesWhileCopied);
        _isFoldPutOff = _sql->foldLog(mayPutOff) == SqlConnection::Fold::PutOff;
        if (_isFoldPutOff)
            return false;
    } catch (const StoreError& error) {
        if (_onTrouble)
            _onTrouble(std::string("the log of writes could not be folded back: ") + error.what());
    }
    _logAfterFold = _sql->logBytes();
    _isLogFull = false;
    return true;
}

void Store::weighLog()
{
    weighLog(_sql->logBytes());
}

bool Store::weighLog(int64_t bytes)
{
    if (_isLogFull)
        return true;
    // Where it has begun again since, nobody outside holds it any longer.
    if (bytes < _logAfterFold)
        _logAfterFold = 0;
    if (bytes <= _logAfterFold + static_cast<int64_t>(protocol::kMaxUnfoldedLogBytes))
        return false;
    _isLogFull = true;
    return true;
}

void Store::leaveFoldsToCaller()
{
    _foldsInTransact = false;
}

void Store::onFoldDue(std::function<void()> due)
{
    _sql->onCopied(std::move(due));
}

// The thread that runs work beside each commit, made once. The work is taken by whichever comes to it first, this
// thread or the one that commits: on a busy machine, a thread may take longer to start than the commit takes.
struct Store::Beside {
    Beside() : thread([this] { run(); }) {}

    ~Beside()
    {
        {
            const std::lock_guard lock(mutex);
            isStopping = true;
        }
        wakeUp.notify_all();
        thread.join();
    }

    void run()
    {
        pthread_setname_np(pthread_self(), "store beside");
        std::unique_lock lock(mutex);
        for (;;) {
            wakeUp.wait(lock, [this] { return isStopping || work; });
            if (!work)
                return;
            perform(lock);
            wakeUp.notify_all();
        }
    }

    // Under the lock, which it lets go of while the work runs.
    void perform(std::unique_lock<std::mutex>& lock)
    {
        const std::function<void()>* taken = std::exchange(work, nullptr);
        isRunning = true;
        lock.unlock();
        std::exception_ptr caught;
        try {
            (*taken)();
        } catch (...) {
            caught = std::current_exception();
        }
        lock.lock();
        failure = caught;
        isRunning = false;
    }

    std::mutex mutex;
    std::condition_variable wakeUp;
    // Waiting to be taken, and being run.
    const std::function<void()>* work = nullptr;
    bool isRunning = false;
    std::exception_ptr failure;
    bool isStopping = false;
    std::thread thread;
};

Store::~Store() = default;

// A commit may wait for the disk, which the caller's own work need not wait for. The commit begins at once, on the
// thread of the transaction.
void Store::commitBeside(const std::function<void()>& work)
{
    if (!_beside)
        _beside = std::make_unique<Beside>();
    {
        const std::lock_guard lock(_beside->mutex);
        _beside->work = &work;
        _beside->failure = nullptr;
    }
    _beside->wakeUp.notify_all();
    std::exception_ptr failure;
    try {
        _sql->commitBeforeDisk();
    } catch (...) {
        failure = std::current_exception();
    }
    std::unique_lock lock(_beside->mutex);
    if (_beside->work)
        _beside->perform(lock);
    _beside->wakeUp.wait(lock, [this] { return !_beside->isRunning; });
    if (_beside->failure)
        std::rethrow_exception(std::exchange(_beside->failure, nullptr));
    if (failure)
        std::rethrow_exception(failure);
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

// A keyed digest of the e-mail address and the address together: the same address marks each account differently, and
// the marks of an address cannot be told from those of any other without the key.
std::string Store::ownerMark(const std::string& email, const std::string& address) const
{
    protocol::initializeCryptography();
    const std::string text = email + '\n' + address;
    unsigned char digest[crypto_generichash_BYTES_MIN];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       reinterpret_cast<const unsigned char*>(_ownerAddressKey.data()), _ownerAddressKey.size());
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string mark;
    for (const unsigned char byte : digest) {
        mark.push_back(kDigits[byte >> 4]);
        mark.push_back(kDigits[byte & 0xf]);
    }
    return mark;
}

// The account's marks are a few, read whole; the address's becomes the newest, after the others also within one
// millisecond or when the clock is set back, and those past the newest that an account keeps go.
void Store::keepOwnerAddress(const std::string& email, const std::string& address, int64_t now)
{
    const std::string mark = ownerMark(email, address);
    std::vector<std::pair<std::string, int64_t>> kept;
    _sql->run("SELECT mark, seen FROM owner_addresses WHERE email = $1 ORDER BY seen DESC, mark DESC", {email},
              [&](const SqlRow& row) { kept.emplace_back(row.text(0), row.integer(1)); });
    const int64_t seen = kept.empty() ? now : std::max(now, kept.front().second + (kept.front().first != mark));
    _sql->run("INSERT INTO owner_addresses VALUES ($1, $2, $3) ON CONFLICT (email, mark) DO UPDATE SET seen = "
              "excluded.seen",
              {email, mark, seen});
    size_t count = 1;
    for (const auto& [other, otherSeen] : kept) {
        if (other != mark && ++count > protocol::kMaxOwnerAddressesKeptPerAccount)
            _sql->run("DELETE FROM owner_addresses WHERE email = $1 AND mark = $2", {email, other});
    }
}

std::optional<std::string> Store::ownerOfAddress(const std::string& email, const std::string& address)
{
    std::optional<std::string> uid;
    _sql->run("SELECT a.uid FROM owner_addresses o JOIN accounts a ON a.email = o.email WHERE o.email = $1 AND "
              "o.mark = $2",
              {email, ownerMark(email, address)}, [&](const SqlRow& row) { uid = row.text(0); });
    return uid;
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

bool Store::hasTokens(const std::string& uid)
{
    bool found = false;
    _sql->run("SELECT 1 FROM tokens WHERE uid = $1 LIMIT 1", {uid}, [&](const SqlRow&) { found = true; });
    return found;
}

std::optional<std::string> Store::removeToken(const std::string& digest)
{
    std::optional<std::string> uid;
    _sql->run("DELETE FROM tokens WHERE digest = $1 RETURNING uid", {digest},
              [&](const SqlRow& row) { uid = row.text(0); });
    return uid;
}

std::vector<Store::IssuedToken> Store::tokensOf(const std::string& uid, const std::string& except)
{
    // An account's tokens differ in `issued`; the digest only makes the order whole.
    std::vector<IssuedToken> tokens;
    _sql->run("SELECT digest, issued FROM tokens WHERE uid = $1 AND digest <> $2 ORDER BY issued DESC, digest DESC",
              {uid, except}, [&](const SqlRow& row) {
                  tokens.push_back({.digest = std::string(row.text(0)), .issued = row.integer(1)});
              });
    return tokens;
}

void Store::markTokensUsed(std::span<const IssuedToken> uses)
{
    std::vector<SqlConnection::Value> values;
    values.reserve(2 * uses.size());
    for (const IssuedToken& use : uses) {
        values.emplace_back(std::string_view(use.digest));
        values.emplace_back(use.issued);
    }
    constexpr SqlConnection::Column kUse[] = {SqlConnection::Column::Bytes, SqlConnection::Column::Integer};
    if (!values.empty())
        _sql->runForEach("UPDATE tokens SET issued = $2 WHERE digest = $1 AND issued < $2",
                         "UPDATE tokens AS t SET issued = u.issued FROM unnest($1::bytea[], $2::int8[]) AS "
                         "u(digest, issued) WHERE t.digest = u.digest AND t.issued < u.issued",
                         kUse, values);
}

std::vector<std::string> Store::tokensStillHeld(std::span<const std::string> digests)
{
    std::vector<SqlConnection::Value> values;
    values.reserve(digests.size());
    for (const std::string& digest : digests)
        values.emplace_back(std::string_view(digest));
    std::vector<std::string> held;
    constexpr SqlConnection::Column kDigest[] = {SqlConnection::Column::Bytes};
    _sql->readForEach("SELECT digest FROM tokens WHERE digest = $1",
                      "SELECT t.digest FROM unnest($1::bytea[]) AS d(digest) JOIN tokens t ON t.digest = d.digest",
                      kDigest, values, [&](const SqlRow& row) { held.emplace_back(row.text(0)); });
    return held;
}

// Each server removes only its own rows, so that no two wait for each other over them.
void Store::addSignOut(const std::string& digest)
{
    // Planned for the bound as it stands: a plan kept for any bound, made while the table was small, reads all of the
    // table for each sign-out once it has grown.
    _sql->runLaterPlannedEachTime("DELETE FROM sign_outs WHERE server = $1 AND ended < " SIGN_OUT_STATEMENT_CLOCK
                                  " - $2",
                                  {_serverId, int64_t{protocol::kSignOutRowLife.count()}});
    _sql->runLater("INSERT INTO sign_outs (digest, server, ended, tx) VALUES ($1, $2, " SIGN_OUT_CLOCK
                   ", pg_current_xact_id()) ON CONFLICT (digest, server) DO UPDATE SET ended = excluded.ended, "
                   "tx = excluded.tx",
                   {digest, _serverId});
}

void Store::addSignOutOfAccount(const std::string& uid)
{
    addSignOut(std::string(kAccountSignOut) + uid);
}

// A row is new to this look if the transaction that wrote it had not committed in the snapshot of the last: it began
// after it, or was still at work then, as one that took its place earlier and commits later is. Those that have not
// committed in this look's snapshot are not read now, and so are new to the next; nor are those written again after
// it, whose rows of before are gone, as the next reads them. The rows of transactions that ended before the oldest
// that the last look's snapshot saw at work were all read by then, which keeps the scan to the rows of about the last
// look, and a look that reads in pages goes on past the last row that it read, in the order of an index.
Store::SignOuts Store::signOutsAfter(const SignOutsSeen& seen, size_t rows)
{
    SignOuts found;
    size_t read = 0;
    _sql->run("WITH look AS MATERIALIZED (SELECT convert_from($1, 'UTF8')::pg_snapshot AS seen, "
              "COALESCE(NULLIF(convert_from($3, 'UTF8'), '')::pg_snapshot, pg_current_snapshot()) AS up_to) "
              "SELECT convert_to(look.up_to::text, 'UTF8'), convert_to(o.tx::text, 'UTF8'), o.digest "
              "FROM look LEFT JOIN LATERAL (SELECT s.tx, s.digest FROM sign_outs AS s WHERE s.server <> $2 "
              "AND s.tx >= pg_snapshot_xmin(look.seen) AND (s.tx, s.digest) > (convert_from($4, 'UTF8')::xid8, $5) "
              "AND NOT pg_visible_in_snapshot(s.tx, look.seen) AND pg_visible_in_snapshot(s.tx, look.up_to) "
              "ORDER BY s.tx, s.digest LIMIT $6) AS o ON true",
              {seen.seenIn, _serverId, seen.upTo, seen.afterTransaction, seen.afterDigest, static_cast<int64_t>(rows)},
              [&](const SqlRow& row) {
                  found.next.upTo = row.text(0);
                  const std::string_view digest = row.text(2);
                  if (digest.empty())
                      return;
                  ++read;
                  found.next.afterTransaction = row.text(1);
                  found.next.afterDigest = digest;
                  if (digest.starts_with(kAccountSignOut))
                      found.accounts.emplace_back(digest.substr(kAccountSignOut.size()));
                  else
                      found.digests.emplace_back(digest);
              });
    found.isWhole = read < rows;
    if (found.isWhole)
        found.next = {.seenIn = std::move(found.next.upTo)};
    else
        found.next.seenIn = seen.seenIn;
    return found;
}

void Store::findReceipts(std::span<const std::string_view> writers)
{
    std::vector<SqlConnection::Value> values;
    for (const std::string_view writer : writers) {
        if (_receiptsLookedUp.try_emplace(std::string(writer)).second)
            values.emplace_back(writer);
    }
    constexpr SqlConnection::Column kWriter[] = {SqlConnection::Column::Bytes};
    _sql->readForEach(
        "SELECT writer, serial, error FROM receipts WHERE writer = $1",
        "SELECT r.writer, r.serial, r.error FROM unnest($1::bytea[]) AS w(writer) "
        "JOIN receipts r ON r.writer = w.writer",
        kWriter, values, [&](const SqlRow& row) {
            _receiptsLookedUp[std::string(row.text(0))] = Receipt{row.integer(1), static_cast<int>(row.integer(2))};
        });
}

std::optional<Receipt> Store::findReceipt(const std::string& writer)
{
    if (const auto looked = _receiptsLookedUp.find(writer); looked != _receiptsLookedUp.end()) {
        if (looked->second)
            _receiptsFound.insert(writer);
        return looked->second;
    }
    std::optional<Receipt> receipt;
    _sql->run("SELECT serial, error FROM receipts WHERE writer = $1", {writer}, [&](const SqlRow& row) {
        receipt = Receipt{row.integer(0), static_cast<int>(row.integer(1))};
    });
    if (receipt)
        _receiptsFound.insert(writer);
    return receipt;
}

void Store::keepReceipt(const std::string& writer, const Receipt& receipt, int64_t now)
{
    // Where this process alone writes, nothing is looked up in the transaction, and neither is looked into.
    if (const auto looked = _receiptsLookedUp.empty() ? _receiptsLookedUp.end() : _receiptsLookedUp.find(writer);
        looked != _receiptsLookedUp.end())
        looked->second = receipt;
    // A writer nearly always has a receipt already, and replacing it is one look into the table, not two. Where it was
    // just found, nothing waits for the replacement.
    constexpr const char* kReplace = "UPDATE receipts SET serial = $2, error = $3, written = $4 WHERE writer = $1";
    if (!_receiptsFound.empty() && _receiptsFound.contains(writer)) {
        replaceFoundReceipt(writer, receipt, now);
        return;
    }
    // Unless it was looked for and not found, where only one process writes. A receipt written again within the same
    // second keeps its time, and is replaced without touching the index of the receipts by their time, which each save
    // would else take out and put back.
    if (!_sql->isShared() &&
        (_sql->run("UPDATE receipts SET serial = $2, error = $3 WHERE writer = $1 AND written = $4",
                   {writer, receipt.serial, int64_t{receipt.error}, now}) > 0 ||
         _sql->run(kReplace, {writer, receipt.serial, int64_t{receipt.error}, now}) > 0))
        return;
    _receiptsFound.insert(writer);
    _sql->runLater(kKeepReceipt, {writer, receipt.serial, int64_t{receipt.error}, now});
    // A new writer of the account: the oldest beyond the newest few are let go of. The account's writers lie between
    // its id and a space, and its id and '!', which follows the space. They are ordered by an expression of their
    // time, which no index holds, so that the database reads them by that range alone: planned without statistics of
    // the receipts, as after a restore, the index by time would be walked backwards through every receipt of all
    // accounts, on the store's thread, at each new writer.
    const std::string uid = writer.substr(0, writer.find(' '));
    const std::string from = uid + ' ';
    const std::string to = uid + '!';
    _sql->runLater("DELETE FROM receipts WHERE writer >= $1 AND writer < $2 AND writer <> $3 AND writer NOT IN "
                   "(SELECT writer FROM receipts WHERE writer >= $1 AND writer < $2 AND writer <> $3 "
                   "ORDER BY written + 0 DESC, writer DESC LIMIT $4)",
                   {from, to, writer, int64_t{protocol::kMaxReceiptsPerAccount - 1}});
    // What was found of the account's other writers may be gone now, and is looked for again.
    const auto isOtherWriter = [&](const std::string& other) { return other != writer && other.starts_with(from); };
    std::erase_if(_receiptsFound, isOtherWriter);
    std::erase_if(_receiptsLookedUp, [&](const auto& entry) { return isOtherWriter(entry.first); });
}

// Where servers share the store, another server's turn of removal may take a month-old receipt between its look-up
// here and its replacement, which would then change nothing: the write made, its receipt lost, a client that asked
// again for want of an answer would have it made once more. The replacement puts back what that turn took.
void Store::replaceFoundReceipt(const std::string& writer, const Receipt& receipt, int64_t now)
{
    _sql->runLater(_sql->isShared() ? kKeepReceipt
                                    : "UPDATE receipts SET serial = $2, error = $3, written = $4 WHERE writer = $1",
                   {writer, receipt.serial, int64_t{receipt.error}, now});
}

OutsideUsage Store::outsideUsage(const std::string& uid, const std::string& address, const std::string& network)
{
    OutsideUsage usage;
    _sql->run("SELECT COALESCE((SELECT bytes FROM outside_usage WHERE uid = $1), 0), "
              "COALESCE((SELECT CAST(SUM(bytes) AS BIGINT) FROM outside_source_usage WHERE source = $2), 0), "
              "COALESCE((SELECT CAST(SUM(bytes) AS BIGINT) FROM outside_source_usage WHERE source = $3), 0)",
              {uid, address, network}, [&](const SqlRow& row) {
                  usage = {row.integer(0), address.empty() ? 0 : row.integer(1), network.empty() ? 0 : row.integer(2)};
              });
    return usage;
}

// Each server adds to rows of its own, so that no two servers wait for each other over an address's figure. A store
// that no other process writes to keeps one row for each, so that each start of the server adds none.
void Store::keepOutsideUsage(const std::string& uid, int64_t accountBytes, const std::string& address,
                             int64_t addressAdded, const std::string& network, int64_t networkAdded)
{
    _sql->runLater("INSERT INTO outside_usage VALUES ($1, $2) ON CONFLICT (uid) DO UPDATE SET bytes = $2",
                   {uid, accountBytes});
    const std::string_view server = _sql->isShared() ? std::string_view(_serverId) : std::string_view();
    for (const auto& [source, added] : {std::pair{&address, addressAdded}, std::pair{&network, networkAdded}}) {
        if (source->empty() || added == 0)
            continue;
        _sql->runLater("INSERT INTO outside_source_usage VALUES ($1, $2, $3) "
                       "ON CONFLICT (source, server) DO UPDATE SET bytes = outside_source_usage.bytes + $3",
                       {*source, server, added});
    }
}

RecordUsages Store::recordUsages(const std::string& record, const std::string& address, const std::string& network,
                                 const std::function<void()>& alongside)
{
    // An address or a network that the transaction has looked at already is not looked at again.
    const auto sought = [&](const std::string& source) -> const std::string& {
        static const std::string kNone;
        const auto found = _recordSources.find(source);
        return source.empty() || (found != _recordSources.end() && found->second.held) ? kNone : source;
    };
    const std::string& addressSought = sought(address);
    const std::string& networkSought = sought(network);
    RecordUsages usages;
    int64_t addressHeld = 0;
    int64_t networkHeld = 0;
    const SqlConnection::RowHandler onRecord = [&](const SqlRow& row) {
        usages.record = RecordUsage{row.integer(0), row.integer(1) != 0, row.integer(4) != 0};
    };
    const SqlConnection::RowHandler onAll = [&](const SqlRow& row) {
        if (!record.empty() && row.integer(0) >= 0)
            onRecord(row);
        addressHeld = row.integer(2);
        networkHeld = row.integer(3);
    };
    if ((!addressSought.empty() || !networkSought.empty()) && !record.empty()) {
        // A record's figure is never below nothing: -1 tells that none is kept.
        _sql->readLater("SELECT COALESCE(r.bytes, -1), COALESCE(r.followed, 0), "
                        "COALESCE((SELECT CAST(SUM(bytes) AS BIGINT) FROM record_source_usage WHERE source = $2), 0), "
                        "COALESCE((SELECT CAST(SUM(bytes) AS BIGINT) FROM record_source_usage WHERE source = $3), 0), "
                        "CAST(CASE WHEN r.writer = $4 THEN 1 ELSE 0 END AS BIGINT) "
                        "FROM (SELECT 1) AS one LEFT JOIN record_usage AS r ON r.record = $1",
                        {record, addressSought, networkSought, _serverId}, onAll);
    } else if (!addressSought.empty() || !networkSought.empty()) {
        _sql->readLater("SELECT CAST(-1 AS BIGINT), CAST(0 AS BIGINT), "
                        "COALESCE((SELECT CAST(SUM(bytes) AS BIGINT) FROM record_source_usage WHERE source = $1), 0), "
                        "COALESCE((SELECT CAST(SUM(bytes) AS BIGINT) FROM record_source_usage WHERE source = $2), 0)",
                        {addressSought, networkSought}, onAll);
    } else if (!record.empty()) {
        _sql->readLater("SELECT bytes, followed, 0, 0, CAST(CASE WHEN writer = $2 THEN 1 ELSE 0 END AS BIGINT) "
                        "FROM record_usage WHERE record = $1",
                        {record, _serverId}, onRecord);
    }
    alongside();
    _sql->flush();
    for (const auto& [source, sought, held, figure] :
         {std::tuple{&address, &addressSought, addressHeld, &usages.address},
          std::tuple{&network, &networkSought, networkHeld, &usages.network}}) {
        if (source->empty())
            continue;
        SourceFigure& known = _recordSources[*source];
        if (!sought->empty())
            known.held = held;
        *figure = *known.held + known.added;
    }
    return usages;
}

void Store::keepRecordUsage(const std::string& record, const RecordUsage& usage, bool isWritten)
{
    if (isWritten)
        _sql->runLater("INSERT INTO record_usage (record, bytes, followed, writer) VALUES ($1, $2, $3, $4) "
                       "ON CONFLICT (record) DO UPDATE SET bytes = $2, followed = $3, writer = $4",
                       {record, usage.bytes, int64_t{usage.isFollowed}, _serverId});
    else
        _sql->runLater("INSERT INTO record_usage (record, bytes, followed) VALUES ($1, $2, $3) "
                       "ON CONFLICT (record) DO UPDATE SET bytes = $2, followed = $3",
                       {record, usage.bytes, int64_t{usage.isFollowed}});
}

void Store::forgetRecordUsage(const std::string& record)
{
    if (record.empty())
        _sql->runLater("DELETE FROM record_usage", {});
    else
        _sql->runLater("DELETE FROM record_usage WHERE record = $1", {record});
}

void Store::keepRecordSourceUsage(const std::string& address, int64_t addressAdded, const std::string& network,
                                  int64_t networkAdded)
{
    for (const auto& [source, added] : {std::pair{&address, addressAdded}, std::pair{&network, networkAdded}}) {
        if (!source->empty() && added != 0)
            _recordSources[*source].added += added;
    }
}

// Each server adds to rows of its own, as for what accounts put outside their records, so that none waits for
// another's.
void Store::writeRecordSourceUsage()
{
    for (const auto& [source, figure] : _recordSources) {
        if (figure.added == 0)
            continue;
        _sql->runLater("INSERT INTO record_source_usage VALUES ($1, $2, $3) "
                       "ON CONFLICT (source, server) DO UPDATE SET bytes = record_source_usage.bytes + $3",
                       {source, _serverId, figure.added});
    }
    _recordSources.clear();
}

void Store::forgetRecordSourceUsage()
{
    _recordSources.clear();
    // What records held is gone from the whole too, and so are the networks that held some there: what this
    // transaction took away before, unread, would otherwise be written below nothing once the rows are gone.
    if (_whole.held)
        (*_whole.held)[0] = (*_whole.held)[2] = 0;
    _whole.added[0] = _whole.added[2] = 0;
    _sql->runLater("DELETE FROM record_source_usage", {});
}

// The whole is kept in the rows of the tables of addresses and networks that no address has: its bytes under the empty
// name, and the networks that hold any under "/", each server adding to its own, folded as the others are.
namespace {
constexpr std::string_view kWholeBytes = "";
constexpr std::string_view kWholeNetworks = "/";
} // namespace

DatabaseWhole Store::databaseWhole()
{
    if (!_whole.held) {
        std::array<int64_t, 4> held{};
        _sql->run("SELECT "
                  "COALESCE((SELECT CAST(SUM(bytes) AS BIGINT) FROM record_source_usage WHERE source = $1), 0), "
                  "COALESCE((SELECT CAST(SUM(bytes) AS BIGINT) FROM outside_source_usage WHERE source = $1), 0), "
                  "COALESCE((SELECT CAST(SUM(bytes) AS BIGINT) FROM record_source_usage WHERE source = $2), 0), "
                  "COALESCE((SELECT CAST(SUM(bytes) AS BIGINT) FROM outside_source_usage WHERE source = $2), 0)",
                  {kWholeBytes, kWholeNetworks}, [&](const SqlRow& row) {
                      for (size_t column = 0; column < held.size(); ++column)
                          held[column] = row.integer(static_cast<int>(column));
                  });
        _whole.held = held;
    }
    std::array<int64_t, 4> figure = *_whole.held;
    for (size_t column = 0; column < figure.size(); ++column)
        figure[column] = std::max<int64_t>(0, figure[column] + _whole.added[column]);
    return {figure[0] + figure[1], std::max(figure[2], figure[3])};
}

void Store::keepDatabaseWhole(bool isInRecords, int64_t bytesAdded, int64_t networksAdded)
{
    _whole.added[isInRecords ? 0 : 1] += bytesAdded;
    _whole.added[isInRecords ? 2 : 3] += networksAdded;
}

int64_t Store::sourceHeld(const std::string& source)
{
    int64_t held = 0;
    _sql->run("SELECT COALESCE((SELECT CAST(SUM(bytes) AS BIGINT) FROM record_source_usage WHERE source = $1), 0) + "
              "COALESCE((SELECT CAST(SUM(bytes) AS BIGINT) FROM outside_source_usage WHERE source = $1), 0)",
              {source}, [&](const SqlRow& row) { held = row.integer(0); });
    // What this transaction's writes have added to its records is written only as it ends.
    if (const auto found = _recordSources.find(source); found != _recordSources.end())
        held += found->second.added;
    return held;
}

// A database that older servers wrote holds what its networks hold but no whole: it starts from the sum of its
// networks' rows, and from the networks that hold any, once for each table, so that the bytes that were there before
// count, and their removal does not take the whole below what the rest hold. Made while the store is prepared, which
// no other server's write runs beside.
void Store::seedDatabaseWhole()
{
    struct Statements {
        const char* hasWhole;
        const char* networks;
        const char* insert;
    };
#define WHOLE_SEED_STATEMENTS(TABLE)                                                                                   \
    Statements                                                                                                         \
    {                                                                                                                  \
        "SELECT count(*) FROM " TABLE " WHERE source = $1 OR source = $2",                                             \
            "SELECT COALESCE(CAST(SUM(held) AS BIGINT), 0), count(*) FROM (SELECT SUM(bytes) AS held FROM " TABLE      \
            " WHERE source LIKE $1 AND source <> $2 GROUP BY source) AS networks WHERE held > 0",                      \
            "INSERT INTO " TABLE " VALUES ($1, $2, $3)"                                                                \
    }
    const std::array<Statements, 2> kTables = {WHOLE_SEED_STATEMENTS("record_source_usage"),
                                               WHOLE_SEED_STATEMENTS("outside_source_usage")};
#undef WHOLE_SEED_STATEMENTS
    // Every network's name holds the length of its prefix after a slash, which no address holds.
    constexpr std::string_view kNetworks = "%/%";
    for (const Statements& table : kTables) {
        int64_t rows = 0;
        _sql->run(table.hasWhole, {kWholeBytes, kWholeNetworks}, [&](const SqlRow& row) { rows = row.integer(0); });
        if (rows != 0)
            continue;
        int64_t bytes = 0;
        int64_t networks = 0;
        _sql->run(table.networks, {kNetworks, kWholeNetworks}, [&](const SqlRow& row) {
            bytes = row.integer(0);
            networks = row.integer(1);
        });
        for (const auto& [source, figure] : {std::pair{kWholeBytes, bytes}, std::pair{kWholeNetworks, networks}}) {
            if (figure != 0)
                _sql->run(table.insert, {source, std::string_view(), figure});
        }
    }
}

void Store::writeDatabaseWhole()
{
    const std::string_view server = _sql->isShared() ? std::string_view(_serverId) : std::string_view();
    constexpr std::array<const char*, 2> kAdds = {
        "INSERT INTO record_source_usage VALUES ($1, $2, $3) "
        "ON CONFLICT (source, server) DO UPDATE SET bytes = record_source_usage.bytes + $3",
        "INSERT INTO outside_source_usage VALUES ($1, $2, $3) "
        "ON CONFLICT (source, server) DO UPDATE SET bytes = outside_source_usage.bytes + $3"};
    for (size_t column = 0; column < _whole.added.size(); ++column) {
        if (_whole.added[column] != 0)
            _sql->runLater(kAdds[column % 2],
                           {column < 2 ? kWholeBytes : kWholeNetworks, server, _whole.added[column]});
    }
    _whole = {};
}

namespace {

// The statements of each table in which the servers count what the accounts of an address or a network hold; each is
// prepared once, and so written out whole.
struct SourceFoldStatements {
    const char* window;
    const char* take;
    const char* takeOverArrays;
    const char* remove;
    const char* removeOverArrays;
    const char* fold;
    const char* foldOverArrays;
};
#define SOURCE_FOLD_STATEMENTS(TABLE)                                                                                  \
    SourceFoldStatements                                                                                               \
    {                                                                                                                  \
        "SELECT source, server, bytes FROM " TABLE " WHERE (source, server) > ($1, $2) ORDER BY source, server "       \
        "LIMIT $3",                                                                                                    \
            "SELECT source, server, bytes FROM " TABLE " WHERE source = $1 AND server = $2 AND "                       \
            "(server <> '' OR bytes = 0) FOR UPDATE SKIP LOCKED",                                                      \
            "SELECT t.source, t.server, t.bytes FROM " TABLE " AS t JOIN unnest($1::bytea[], $2::bytea[]) AS "         \
            "k(source, server) ON t.source = k.source AND t.server = k.server WHERE t.server <> '' OR t.bytes = 0 "    \
            "FOR UPDATE OF t SKIP LOCKED",                                                                             \
            "DELETE FROM " TABLE " WHERE source = $1 AND server = $2",                                                 \
            "DELETE FROM " TABLE " WHERE (source, server) IN (SELECT * FROM unnest($1::bytea[], $2::bytea[]))",        \
            "INSERT INTO " TABLE " VALUES ($1, '', $2) ON CONFLICT (source, server) DO UPDATE SET bytes = " TABLE      \
            ".bytes + $2",                                                                                             \
            "INSERT INTO " TABLE " SELECT u.source, ''::bytea, u.bytes FROM unnest($1::bytea[], $2::int8[]) "          \
            "AS u(source, bytes) ON CONFLICT (source, server) DO UPDATE SET bytes = " TABLE ".bytes + EXCLUDED.bytes"  \
    }
constexpr std::array<SourceFoldStatements, 2> kSourceFoldTables = {SOURCE_FOLD_STATEMENTS("record_source_usage"),
                                                                   SOURCE_FOLD_STATEMENTS("outside_source_usage")};
#undef SOURCE_FOLD_STATEMENTS

struct SourceRow {
    std::string source;
    std::string server;
    int64_t bytes;
};

} // namespace

// Each server only adds to its own rows, and every figure read is the sum of all servers' rows, so rows are folded
// while the servers go on: those of a window of each table, in the order of their keys from where the last window
// ended, are taken into the row of no server, and those at nothing removed. A window takes only the rows that it
// changes. Where servers share the store, it passes over those that another's transaction holds, so that it waits for
// none of them, and it is committed at once on a connection of its own: another's add into a row that is being folded
// waits for that window alone, however long the transaction that the fold is asked in goes on, and then makes a new
// row of its own. The connection is one that snapshots read on, which no snapshot holds meanwhile, so that the fold
// takes none more of the database; while every one is held, the window is made in the caller's transaction instead.
bool Store::foldSourceUsage(bool isNewPass)
{
    // A pass that has not ended goes on, so that however many the rows, each is reached.
    if (isNewPass && _sourceFold.table >= kSourceFoldTables.size())
        _sourceFold = {};
    if (_sourceFold.table >= kSourceFoldTables.size())
        return false;
    // A connection beside the store's own that fails, or that the database will not open, as at its most
    // connections, fails nothing of the caller's transaction: the window is made in it instead, as while snapshots
    // hold every one, and fails it only where the store's own connection fails too.
    Reader* reader = nullptr;
    try {
        reader = _sql->isShared() ? borrowReader() : nullptr;
    } catch (const StoreError&) {
    }
    if (!reader)
        return foldSourceUsageWindow(*_sql);
    const auto giveBack = [&] {
        const std::lock_guard lock(_readers->mutex);
        reader->isTaken = false;
    };
    const SourceFold before = _sourceFold;
    SqlConnection& sql = *reader->sql;
    try {
        sql.begin(SqlConnection::Access::Write);
        const bool isMore = foldSourceUsageWindow(sql);
        sql.commit();
        giveBack();
        return isMore;
    } catch (const StoreError&) {
        sql.rollback();
        _sourceFold = before;
        giveBack();
    } catch (...) {
        sql.rollback();
        _sourceFold = before;
        giveBack();
        throw;
    }
    return foldSourceUsageWindow(*_sql);
}

// One that no snapshot holds, its transaction ended; or a new one, where none has been opened yet.
Store::Reader* Store::borrowReader()
{
    Reader* reader = takeReader(false);
    if (!reader)
        return nullptr;
    try {
        connect(*reader);
    } catch (...) {
        const std::lock_guard lock(_readers->mutex);
        reader->isTaken = false;
        throw;
    }
    // Nobody takes it meanwhile: only this thread does.
    if (reader->isOpen) {
        reader->sql->rollback();
        reader->isOpen = false;
    }
    return reader;
}

// One server folds at a time, so that no two wait for each other over the row of no server. Nor does any while every
// record is made anew: that forgets the rows of every address, and would pass over a row of no server that a window
// made meanwhile, unseen by it, leaving the address charged for what it no longer holds. So a window claims, shared,
// what every write of a record claims above the record, and such a write, which claims it alone, waits for the window
// or the window for it.
bool Store::foldSourceUsageWindow(SqlConnection& sql)
{
    static const int64_t kFoldKey = claimKey("$source usage fold");
    static const std::array<int64_t, 2> kAboveRecords = {claimKey(""), claimKey("/users")};
    if (const std::vector<bool> got = sql.claim({&kFoldKey, 1}, kAboveRecords);
        std::find(got.begin(), got.end(), false) != got.end())
        return true;
    const SourceFoldStatements& table = kSourceFoldTables[_sourceFold.table];
    // The window's bounds are bound as they stand while its rows move them on.
    const std::string fromSource = _sourceFold.source;
    const std::string fromServer = _sourceFold.server;
    // Another server's rows, and rows of no server at nothing; the rest are left as they are, and untaken.
    std::vector<SourceRow> wanted;
    sql.run(table.window, {fromSource, fromServer, int64_t{protocol::kSourceUsageFoldRows}}, [&](const SqlRow& row) {
        _sourceFold.source = row.text(0);
        _sourceFold.server = row.text(1);
        ++_sourceFold.rows;
        if (const int64_t bytes = row.integer(2); !_sourceFold.server.empty() || bytes == 0)
            wanted.push_back({_sourceFold.source, _sourceFold.server, bytes});
    });
    constexpr SqlConnection::Column kKey[] = {SqlConnection::Column::Bytes, SqlConnection::Column::Bytes};
    std::vector<SqlConnection::Value> values;
    const auto keysOf = [&](const std::vector<SourceRow>& rows) {
        values.clear();
        for (const SourceRow& row : rows) {
            values.emplace_back(std::string_view(row.source));
            values.emplace_back(std::string_view(row.server));
        }
    };
    // Where another writes meanwhile, each is taken as it stands now, unless another's transaction holds it.
    std::vector<SourceRow> taken;
    if (!sql.isShared()) {
        taken = std::move(wanted);
    } else if (!wanted.empty()) {
        keysOf(wanted);
        sql.readForEach(table.take, table.takeOverArrays, kKey, values, [&](const SqlRow& row) {
            taken.push_back({std::string(row.text(0)), std::string(row.text(1)), row.integer(2)});
        });
    }
    if (taken.empty())
        return passOnFromWindow();
    keysOf(taken);
    sql.runForEach(table.remove, table.removeOverArrays, kKey, values);
    std::map<std::string_view, int64_t> folded;
    for (const SourceRow& row : taken) {
        if (!row.server.empty())
            folded[row.source] += row.bytes;
    }
    values.clear();
    for (const auto& [source, bytes] : folded) {
        if (bytes != 0) {
            values.emplace_back(source);
            values.emplace_back(bytes);
        }
    }
    constexpr SqlConnection::Column kFigure[] = {SqlConnection::Column::Bytes, SqlConnection::Column::Integer};
    if (!values.empty())
        sql.runForEach(table.fold, table.foldOverArrays, kFigure, values);
    return passOnFromWindow();
}

// Whether the pass has more to fold once its window is done.
bool Store::passOnFromWindow()
{
    if (_sourceFold.rows < protocol::kSourceUsageFoldRows) {
        _sourceFold = {.table = _sourceFold.table + 1};
        return _sourceFold.table < kSourceFoldTables.size();
    }
    _sourceFold.rows = 0;
    return true;
}

// Where servers share the store, each takes rows that no other server's turn holds, so that two servers removing at
// once neither wait for each other nor each wait for what the other holds.
bool Store::removeOldRows(int64_t now)
{
    const auto perTurn = static_cast<int64_t>(protocol::kOldRowsPerTurn);
    const bool isShared = _sql->isShared();
    const int64_t receiptsRemoved =
        _sql->run(isShared ? "DELETE FROM receipts WHERE ctid = ANY(ARRAY(SELECT ctid FROM receipts WHERE "
                             "written < $1 ORDER BY written LIMIT $2 FOR UPDATE SKIP LOCKED))"
                           : "DELETE FROM receipts WHERE writer IN "
                             "(SELECT writer FROM receipts WHERE written < $1 ORDER BY written LIMIT $2)",
                  {now - kReceiptLifeSeconds, perTurn});
    // A write later in this transaction whose receipt was found before it went would only replace what is no longer
    // there, and keep none: what was found is looked for again.
    if (receiptsRemoved > 0) {
        _receiptsFound.clear();
        _receiptsLookedUp.clear();
    }
    bool isMore = receiptsRemoved >= perTurn;
    // Twice as old as the longest window, no server looks at them again, whichever server counted them.
    isMore |= _sql->run(isShared ? "DELETE FROM event_counts WHERE ctid = ANY(ARRAY(SELECT ctid FROM event_counts "
                                   "WHERE since < $1 ORDER BY since LIMIT $2 FOR UPDATE SKIP LOCKED))"
                                 : "DELETE FROM event_counts WHERE (event, since, server) IN (SELECT event, since, "
                                   "server FROM event_counts WHERE since < $1 ORDER BY since LIMIT $2)",
                        {now - kEventCountLifeSeconds, perTurn}) >= perTurn;
    if (!_forgets.empty() && forgetPage(_forgets.front()))
        _forgets.erase(_forgets.begin());
    _hasOldRows = isMore;
    return hasOldRows();
}

int64_t Store::countEvent(const std::string& event, int64_t since)
{
    addEvent(event, since);
    int64_t count = 0;
    _sql->run("SELECT COALESCE(CAST(SUM(count) AS BIGINT), 0) FROM event_counts WHERE event = $1 AND since = $2",
              {event, since}, [&](const SqlRow& row) { count = row.integer(0); });
    return count;
}

std::pair<int64_t, int64_t> Store::countEvents(const std::string& first, const std::string& second, int64_t since)
{
    addEvent(first, since);
    addEvent(second, since);
    return eventCounts(first, second, since);
}

void Store::addEvent(const std::string& event, int64_t since)
{
    _sql->runLater("INSERT INTO event_counts VALUES ($1, $2, $3, 1) "
                   "ON CONFLICT (event, since, server) DO UPDATE SET count = event_counts.count + 1",
                   {event, since, _serverId});
}

std::pair<int64_t, int64_t> Store::eventCounts(const std::string& first, const std::string& second, int64_t since)
{
    std::pair<int64_t, int64_t> counts;
    _sql->run("SELECT COALESCE((SELECT CAST(SUM(count) AS BIGINT) FROM event_counts WHERE event = $1 AND since = $3), "
              "0), COALESCE((SELECT CAST(SUM(count) AS BIGINT) FROM event_counts WHERE event = $2 AND since = $3), 0)",
              {first, second, since}, [&](const SqlRow& row) {
                  counts = {row.integer(0), row.integer(1)};
              });
    return counts;
}

void Store::uncountEvent(const std::string& event, int64_t since)
{
    _sql->runLater("UPDATE event_counts SET count = count - 1 "
                   "WHERE event = $1 AND since = $2 AND server = $3 AND count > 0",
                   {event, since, _serverId});
}

// Only servers that share the store count events in it.
void Store::forgetEventCounts(const std::string& prefix, int64_t before)
{
    if (!_sql->isShared())
        return;
    // The names that begin with the prefix lie between it and the prefix whose last byte is one more.
    std::string past = prefix;
    while (!past.empty() && static_cast<unsigned char>(past.back()) == 0xff)
        past.pop_back();
    if (past.empty())
        return;
    past.back() = static_cast<char>(past.back() + 1);
    // A kind that is being forgotten already goes on from where it is, to the newer bound.
    for (Forget& forget : _forgets) {
        if (forget.prefix == prefix) {
            forget.before = std::max(forget.before, before);
            return;
        }
    }
    _forgets.push_back({.prefix = prefix,
                        .past = past,
                        .before = before,
                        .event = prefix,
                        .since = std::numeric_limits<int64_t>::min()});
}

// A page is so many rows of the kind, of every window and server, in the order of the table's key, from where the
// last page ended: however many of them are still in use, no turn reads more, nor reads again what one before read.
bool Store::forgetPage(Forget& forget)
{
    const auto perTurn = static_cast<int64_t>(protocol::kOldRowsPerTurn);
    std::optional<std::tuple<std::string, int64_t, std::string>> next;
    _sql->run("SELECT event, since, server FROM event_counts WHERE (event, since, server) >= ($1, $2, $3) AND "
              "event < $4 ORDER BY event, since, server OFFSET $5 LIMIT 1",
              {forget.event, forget.since, forget.server, forget.past, perTurn}, [&](const SqlRow& row) {
                  next.emplace(std::string(row.text(0)), row.integer(1), std::string(row.text(2)));
              });
    _sql->run("DELETE FROM event_counts WHERE ctid = ANY(ARRAY(SELECT ctid FROM (SELECT ctid, since, server "
              "FROM event_counts WHERE (event, since, server) >= ($1, $2, $3) AND event < $4 "
              "ORDER BY event, since, server LIMIT $5) AS page WHERE since < $6 AND server = $7))",
              {forget.event, forget.since, forget.server, forget.past, perTurn, forget.before, _serverId});
    if (!next)
        return true;
    std::tie(forget.event, forget.since, forget.server) = std::move(*next);
    return false;
}

} // namespace service
