#include "service/store/SqliteConnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

namespace service {

namespace {

// A backup or an operator's shell may hold the file for a moment.
constexpr int kBusyTimeoutMs = 5000;
// As SQLite does by default: once the log holds so many pages, each commit has what it can of it copied into the
// file, as far as the oldest reader of the log lets it.
constexpr int kFramesBeforeCopy = 1000;
// The log's own header, and that of each page in it.
constexpr int64_t kLogHeaderBytes = 32;
constexpr int64_t kFrameHeaderBytes = 24;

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

// Copies the log into the database on a connection and a thread of its own, beside the commits that go on meanwhile.
// SQLite would else do it in the commit that passes the mark, which then waits for the copy and for two syncs.
class SqliteConnection::Checkpointer {
public:
    // Null where the file cannot be opened again; SQLite then copies the log in its commits, as usual.
    static std::unique_ptr<Checkpointer> open(const std::string& file)
    {
        sqlite3* database = nullptr;
        const int status =
            sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (status == SQLITE_OK)
            sqlite3_busy_timeout(database, kBusyTimeoutMs);
        // SQLite finds the log of a connection with its first read, and until then copies nothing of it.
        if (status != SQLITE_OK ||
            sqlite3_exec(database, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(database);
            return nullptr;
        }
        return std::unique_ptr<Checkpointer>(new Checkpointer(database));
    }

    ~Checkpointer()
    {
        {
            const std::lock_guard lock(_mutex);
            _isStopping = true;
        }
        _wakeUp.notify_one();
        _thread.join();
        sqlite3_close(_database);
    }

    // From the thread that commits. A copy under way when it is asked again is followed by another.
    void ask()
    {
        {
            const std::lock_guard lock(_mutex);
            _isAsked = true;
        }
        _wakeUp.notify_one();
    }

    // Held while the log is folded back on the connection that commits: SQLite lets one copy of the log go on at a
    // time and refuses the fold outright while another is under way, so the fold waits for that copy to end instead,
    // or, if it `mayPutOff`, is not held, and no other copy begins until the fold is made or let go of: the fold then
    // has only what was committed since this copy began left to copy, and `onCopied` is told once the copy has ended.
    std::unique_lock<std::mutex> holdBack(bool mayPutOff)
    {
        std::unique_lock copying(_copying, std::defer_lock);
        {
            const std::lock_guard lock(_mutex);
            _isHeldOff = true;
            if (_isCopying && mayPutOff) {
                _isFoldWaiting = true;
                return copying;
            }
        }
        // None begins now: this waits for the one under way, if any.
        copying.lock();
        return copying;
    }

    // Once the fold has been made or refused. What was asked before it is copied, or is asked again by the next
    // commit past the mark.
    void letGo()
    {
        const std::lock_guard lock(_mutex);
        _isHeldOff = false;
        _isFoldWaiting = false;
        _isAsked = false;
    }

    // A fold put off that is not to be made for now: the copies go on as they were asked for. The end of the copy that
    // it found is told all the same.
    void letCopiesGoOn()
    {
        {
            const std::lock_guard lock(_mutex);
            _isHeldOff = false;
        }
        _wakeUp.notify_one();
    }

    // Told on the copier's thread; never while the setter waits.
    void onCopied(std::function<void()> copied)
    {
        const std::lock_guard lock(_telling);
        _onCopied = std::move(copied);
    }

private:
    explicit Checkpointer(sqlite3* database) : _database(database), _thread([this] { run(); }) {}

    // A copy that fails, as when a reader holds what it would copy over, is simply made later: the log keeps all.
    void run()
    {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wakeUp.wait(lock, [this] { return (_isAsked && !_isHeldOff) || _isStopping; });
            if (_isStopping)
                return;
            _isAsked = false;
            _isCopying = true;
            lock.unlock();
            {
                const std::lock_guard copying(_copying);
                sqlite3_wal_checkpoint_v2(_database, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            }
            lock.lock();
            _isCopying = false;
            if (std::exchange(_isFoldWaiting, false)) {
                lock.unlock();
                {
                    const std::lock_guard telling(_telling);
                    if (_onCopied)
                        _onCopied();
                }
                lock.lock();
            }
        }
    }

    sqlite3* _database;
    std::mutex _copying;
    std::mutex _mutex;
    std::condition_variable _wakeUp;
    bool _isAsked = false;
    bool _isCopying = false;
    bool _isHeldOff = false;
    // A fold put off for the copy under way, which is told once that copy has ended.
    bool _isFoldWaiting = false;
    bool _isStopping = false;
    std::mutex _telling;
    std::function<void()> _onCopied;
    std::thread _thread;
};

SqliteConnection::SqliteConnection(std::string file, Opening opening)
    : _file(std::move(file)), _database(nullptr, sqlite3_close)
{
    createPrivatelyIfMissing(_file);
    sqlite3* database = nullptr;
    const int status = sqlite3_open_v2(_file.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    _database.reset(database);
    if (status != SQLITE_OK)
        fail();
    sqlite3_busy_timeout(database, kBusyTimeoutMs);
    if (opening == Opening::Beside)
        return;
    checkIntegrity();
    // The log is synced after each commit here rather than by SQLite, so that the next transaction may go on while
    // the disk takes in the last.
    define("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -32768");
    run("PRAGMA page_size", {}, [this](const SqlRow& row) { _pageSize = row.integer(0); });
    // In place of SQLite's own copying in the commits, where the file can be opened again.
    _checkpointer = Checkpointer::open(_file);
    sqlite3_wal_hook(database, &SqliteConnection::onCommitted, this);
}

SqliteConnection::~SqliteConnection()
{
    if (_log >= 0)
        close(_log);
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

// In the same process, nothing is gained by waiting.
void SqliteConnection::runLater(const char* sql, std::initializer_list<Value> values,
                                std::function<void(int64_t)> onChanged)
{
    const int64_t changed = run(sql, values);
    if (onChanged)
        onChanged(changed);
}

std::vector<bool> SqliteConnection::runForEach(const char* sql, const char*, std::span<const Column> columns,
                                               std::span<const Value> values)
{
    sqlite3_stmt* statement = prepare(sql);
    std::vector<bool> changed;
    changed.reserve(values.size() / columns.size());
    for (size_t row = 0; row + columns.size() <= values.size(); row += columns.size()) {
        const Statement resetOnReturn(statement, sqlite3_reset);
        for (size_t column = 0; column < columns.size(); ++column) {
            if (bind(statement, static_cast<int>(column) + 1, values[row + column]) != SQLITE_OK)
                fail();
        }
        if (sqlite3_step(statement) != SQLITE_DONE)
            fail();
        changed.push_back(sqlite3_changes64(_database.get()) > 0);
    }
    return changed;
}

void SqliteConnection::readForEach(const char* sql, const char*, std::span<const Column> columns,
                                   std::span<const Value> values, const RowHandler& onRow,
                                   std::span<const Value> shared)
{
    sqlite3_stmt* statement = prepare(sql);
    for (size_t row = 0; row + columns.size() <= values.size(); row += columns.size()) {
        const Statement resetOnReturn(statement, sqlite3_reset);
        for (size_t column = 0; column < columns.size(); ++column) {
            if (bind(statement, static_cast<int>(column) + 1, values[row + column]) != SQLITE_OK)
                fail();
        }
        for (size_t place = 0; place < shared.size(); ++place) {
            if (bind(statement, static_cast<int>(columns.size() + place) + 1, shared[place]) != SQLITE_OK)
                fail();
        }
        int status = SQLITE_OK;
        while ((status = sqlite3_step(statement)) == SQLITE_ROW)
            onRow(Row(statement));
        if (status != SQLITE_DONE)
            fail();
    }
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
    _isWriting = access == Access::Write;
}

// A read waits too: it may have seen what a commit before it wrote.
void SqliteConnection::commit()
{
    commitBeforeDisk();
    waitForDisk();
}

void SqliteConnection::commitBeforeDisk()
{
    run("COMMIT", {});
    if (std::exchange(_isWriting, false))
        ++_committed;
}

void SqliteConnection::waitForDisk()
{
    waitForDisk(_committed);
}

// A sync since the mark took in what came before it: the teller of a batch's answers does not sync again for each
// batch while the store's thread commits the next ones faster than the disk syncs.
void SqliteConnection::waitForDisk(uint64_t mark)
{
    if (_onDisk >= mark && !_hasDiskFailed)
        return;
    const std::lock_guard lock(_syncing);
    if (_diskFailure)
        throw *_diskFailure;
    // A sync that ended while this one waited for its turn may have taken the mark in.
    if (_onDisk >= mark)
        return;
    // What was committed before this look is in the log's file, and the sync takes it in.
    const uint64_t committed = _committed;
    // The log lasts while this connection is open; one that another process's last connection removed was made whole
    // in the database first, and the next is opened anew.
    struct stat status {};
    if (_log >= 0 && (fstat(_log, &status) != 0 || status.st_nlink == 0)) {
        close(_log);
        _log = -1;
    }
    if (_log < 0)
        _log = ::open((_file + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
    if (_log < 0 || fdatasync(_log) != 0) {
        // Whether what came before reached the disk is unknown, and so is all that comes after.
        _diskFailure = StoreError(_file + ": the log could not be synced: " + std::strerror(errno), true);
        // Every wait from now on fails, while the commits themselves go on: trying again never mends it, and what
        // failed so may well have been committed.
        _diskFailure->mayPass = false;
        _hasDiskFailed = true;
        throw *_diskFailure;
    }
    _onDisk = committed;
}

int SqliteConnection::onCommitted(void* connection, sqlite3* database, const char* name, int frames)
{
    SqliteConnection& self = *static_cast<SqliteConnection*>(connection);
    self._logFrames = frames;
    if (frames < kFramesBeforeCopy)
        return SQLITE_OK;
    if (self._checkpointer)
        self._checkpointer->ask();
    else
        sqlite3_wal_checkpoint_v2(database, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

int64_t SqliteConnection::logBytes() const
{
    const int64_t frames = _logFrames;
    return frames == 0 ? 0 : kLogHeaderBytes + frames * (_pageSize + kFrameHeaderBytes);
}

// SQLite syncs the log before it copies it into the file, and the file before the log may be written from its start
// again, so what was committed stays on disk. The log's file keeps its size, to be written over: making it shorter
// would cost the store's thread far longer than folding it. Waiting for a reader of another process, such as a
// backup, would hold up the store's thread too.
SqlConnection::Fold SqliteConnection::foldLog(bool mayPutOff)
{
    std::unique_lock<std::mutex> copying;
    if (_checkpointer) {
        copying = _checkpointer->holdBack(mayPutOff);
        if (!copying.owns_lock())
            return Fold::PutOff;
    }
    const auto letGo = [](Checkpointer* checkpointer) { checkpointer->letGo(); };
    const std::unique_ptr<Checkpointer, decltype(letGo)> lettingGo(_checkpointer.get(), letGo);
    sqlite3_busy_timeout(_database.get(), 0);
    const int status = sqlite3_wal_checkpoint_v2(_database.get(), nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    sqlite3_busy_timeout(_database.get(), kBusyTimeoutMs);
    if (status == SQLITE_BUSY || status == SQLITE_LOCKED)
        return Fold::Refused;
    if (status != SQLITE_OK)
        fail();
    // The next write begins it again.
    _logFrames = 0;
    return Fold::Done;
}

void SqliteConnection::letCopiesGoOn()
{
    if (_checkpointer)
        _checkpointer->letCopiesGoOn();
}

void SqliteConnection::onCopied(std::function<void()> copied)
{
    if (_checkpointer)
        _checkpointer->onCopied(std::move(copied));
}

void SqliteConnection::rollback() noexcept
{
    // After some errors the transaction is gone already, and this then fails harmlessly.
    sqlite3_exec(_database.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    _isWriting = false;
}

void SqliteConnection::fail() const
{
    switch (sqlite3_errcode(_database.get()) & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_NOMEM:
    case SQLITE_PROTOCOL: throw StoreError(_file + ": " + sqlite3_errmsg(_database.get()), false, true);
    default: throw StoreError(_file + ": " + sqlite3_errmsg(_database.get()));
    }
}

} // namespace service
