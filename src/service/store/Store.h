#pragma once

#include "service/store/SqlConnection.h"
#include "service/store/Tree.h"

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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

// What the record quota keeps of a record where servers share the store: never less than the bytes that the record
// holds, whether it follows them exactly, and whether this server made the last write that was counted in it.
struct RecordUsage {
    int64_t bytes = 0;
    bool isFollowed = false;
    bool isOwn = false;
};

// What the record quota keeps of a record where servers share the store, if anything; and, in any store, the bytes that
// all the accounts of an address and of a network have put into their own records.
struct RecordUsages {
    std::optional<RecordUsage> record;
    int64_t address = 0;
    int64_t network = 0;
};

// The bytes put outside the writers' own records by an account, and by all the accounts of an address and of a
// network.
struct OutsideUsage {
    int64_t account = 0;
    int64_t address = 0;
    int64_t network = 0;
};

// What the accounts of all addresses hold in the database together, in their records and outside them, and how many
// networks hold any there, as the quotas count them.
struct DatabaseWhole {
    int64_t bytes = 0;
    int64_t networks = 0;
};

// All that the service keeps: the tree, the e-mail accounts, the digests of tokens, and the receipts of writes.
// Everything is used inside `transact`, by one thread at a time, and throws StoreError when the database fails.
class Store {
public:
    static constexpr int64_t kSchemaVersion = 1;

    // Makes and seeds a new database, and refuses one of another schema version. `now` is in seconds. What goes
    // wrong while it finishes the writes that it was making when it last closed, or later while it folds its log of
    // writes back, is told to `onTrouble`.
    Store(const std::string& location, int64_t now, const std::function<void(const std::string&)>& onTrouble = {});
    ~Store();

    // Commits all of `work`, or none of it if it throws, and returns once that is on disk.
    void transact(SqlConnection::Access access, const std::function<void()>& work)
    {
        transact(access, {}, work);
        waitForDisk();
    }
    // The same, but it may return before what it wrote is on disk, while the next transaction goes on: `waitForDisk`
    // waits for it. `whileCommitting`, if given, runs on a thread of the store's own while the calling thread commits.
    // It must not touch the store.
    void transact(SqlConnection::Access access, const std::function<void()>& whileCommitting,
                  const std::function<void()>& work);
    bool isShared() const { return _sql->isShared(); }
    // From any thread: returns once all that was committed is on disk, and throws StoreError if the disk failed.
    void waitForDisk() { _sql->waitForDisk(); }
    // What has been committed so far, and a wait for that alone to be on disk (see SqlConnection::waitForDisk).
    uint64_t commitMark() const { return _sql->commitMark(); }
    void waitForDisk(uint64_t mark) { _sql->waitForDisk(mark); }

    // The claim that a writer takes on a path before it changes anything there or below, exclusively, and on each of
    // the path's ancestors, shared: so writers of two paths wait for each other only where one lies within the other.
    static int64_t claimKey(std::string_view path);
    // Inside a write transaction; see SqlConnection::claim.
    std::vector<bool> claim(std::span<const int64_t> exclusive, std::span<const int64_t> shared)
    {
        return _sql->claim(exclusive, shared);
    }
    // See SqlConnection::keepClaim.
    void keepClaim(int64_t key) { _sql->keepClaim(key); }
    void endKeptClaim(int64_t key) { _sql->endKeptClaim(key); }

    Tree& tree() { return _tree; }
    // Gives up a write in slices (see Tree::end), and tells its writer's receipt that it failed.
    void endWrite(int64_t write);

    // A read that goes on over many turns sees the store as it stood at its first: it reads in a transaction of its
    // own, on a connection of its own, which the commits of this process and of others leave as it was. Taken and read
    // on the thread that uses the store, inside `transact`, and let go of on any thread; its transaction ends as the
    // `transact` that let go of it ends, or else as the next one begins. A connection is opened for the most snapshots
    // ever held at once, and kept; foldSourceUsage borrows one that none holds.
    class Snapshot;
    std::unique_ptr<Snapshot> takeSnapshot();
    // From any thread: whether new snapshots should wait, as the log of writes has grown past its bound while
    // snapshots were open. A transaction that ends with none of them held folds the log back, and they may go on.
    bool isLogFull() const { return _isLogFull; }
    // Folds the log back if it is past its bound and no snapshot reads from before its end, or where a copy of it is
    // under way beside the commits, if it `mayPutOff`, leaves that to a call once the copy has ended, which
    // `onFoldDue` tells of. Answers whether it folded the log, or gave up on a fold that failed. Each transaction
    // that commits calls it as it ends, unless its caller `leaveFoldsToCaller`, to tell what the transaction did
    // before the fold.
    bool foldLogIfFull(bool mayPutOff = true);
    // Marks the log full if it has grown past its bound, as the fold would, without folding it: a caller that tells
    // what a transaction did before its fold has those told find the log full, and wait for the fold.
    void weighLog();
    // Where a fold waits for the copy under way: a snapshot taken now would hold the full log until it ends.
    bool isFoldPutOff() const { return _isFoldPutOff; }
    void leaveFoldsToCaller();
    // Told from another thread, to have the store's thread fold the log; an empty function stops it.
    void onFoldDue(std::function<void()> due);

private:
    struct Readers;
    struct Reader;

public:
    class Snapshot {
    public:
        Snapshot(std::shared_ptr<Readers> readers, Reader& reader);
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;
        ~Snapshot();

        Tree& tree();

    private:
        std::shared_ptr<Readers> _readers;
        Reader& _reader;
    };

    std::optional<Account> findAccount(const std::string& email);
    // False when the address is taken.
    bool addAccount(const std::string& email, const Account& account);
    // The network addresses from which the owner of the account of an e-mail address has signed in with its password
    // or made it, so that every server of the database, and each after a restart, knows the owner's tries from them
    // from their network's guesses. Each is kept as a mark that recognises the address and does not tell it, and an
    // account keeps its newest `kMaxOwnerAddressesKeptPerAccount`. `now` in milliseconds.
    void keepOwnerAddress(const std::string& email, const std::string& address, int64_t now);
    // The user id of the account, if its owner has signed in from the address.
    std::optional<std::string> ownerOfAddress(const std::string& email, const std::string& address);

    // `issued` is in milliseconds, and is stored as at least one after the account's newest token, so that it orders
    // them; files of before hold seconds, which are older.
    void addToken(const std::string& digest, const std::string& uid, int64_t issued);
    std::optional<std::string> findTokenOwner(const std::string& digest);
    // Whether the account has signed in and kept a sign-in, as a device account that exists has.
    bool hasTokens(const std::string& uid);
    // The account that held such a token, if there was one.
    std::optional<std::string> removeToken(const std::string& digest);
    // The account's tokens but `except`, with when each was issued, the newest first.
    struct IssuedToken {
        std::string digest;
        int64_t issued = 0;
    };
    std::vector<IssuedToken> tokensOf(const std::string& uid, const std::string& except);
    // Moves each token's `issued` on to the time given, where it is earlier, as a token that a link uses: past the
    // sign-ins that an account keeps, those used least lately end. In one statement however many.
    void markTokensUsed(std::span<const IssuedToken> uses);
    // Those of `digests` whose tokens an account still holds, in one statement however many.
    std::vector<std::string> tokensStillHeld(std::span<const std::string> digests);
    // Where servers share the store: tells the others that the token of the digest has ended, and removes this
    // server's own such rows that are older than they need be kept (`kSignOutRowLife`), by the database's clock.
    void addSignOut(const std::string& digest);
    // The same for all the tokens of an account that have ended lately, in one row however many: the others check
    // their links of the account against the tokens that it still holds.
    void addSignOutOfAccount(const std::string& uid);
    // Where the looks at what the other servers have told have come to: the snapshot of the last look that read all
    // that it saw (`kNoSignOutsSeen` before any), and, while one reads in pages, the snapshot of that look and the
    // last row that it has read, by its transaction and digest.
    static constexpr const char* kNoSignOutsSeen = "1:1:";
    struct SignOutsSeen {
        std::string seenIn = kNoSignOutsSeen;
        std::string upTo = {};
        std::string afterTransaction = "0";
        std::string afterDigest = {};
    };
    // What the other servers have told since `seen`, `rows` at most: the tokens that they ended, and where the next
    // look goes on. Each server's row is read once that it has committed, however late or by whatever clock, and by
    // one look only; an account's row is read again each time that it is written again. A look that reads fewer than
    // `rows` has read all that had committed in its snapshot; one that reads them all goes on in the next, in the same
    // snapshot, so that however many rows the others write, a look costs the store's thread no more than its page.
    struct SignOuts {
        SignOutsSeen next;
        bool isWhole = true;
        std::vector<std::string> digests;
        std::vector<std::string> accounts;
    };
    SignOuts signOutsAfter(const SignOutsSeen& seen, size_t rows);

    // A writer is a user id, a space and a client's id. An account keeps the receipts of its newest writers only.
    std::optional<Receipt> findReceipt(const std::string& writer);
    // Looks up the receipts of many writers at once, for findReceipt to answer from in this transaction.
    void findReceipts(std::span<const std::string_view> writers);
    void keepReceipt(const std::string& writer, const Receipt& receipt, int64_t now);

    // What an account has put outside its own record, in bytes, and what all the accounts have put there from an
    // address and from a network (none for an empty one), in one look.
    OutsideUsage outsideUsage(const std::string& uid, const std::string& address, const std::string& network);
    // Sets the account's figure, and adds to this server's own share of the address's and the network's.
    void keepOutsideUsage(const std::string& uid, int64_t accountBytes, const std::string& address,
                          int64_t addressAdded, const std::string& network, int64_t networkAdded);

    // What the record quota keeps for a record, /users/<uid>, where other processes write too (nothing is looked for
    // an empty one), and for an address and a network (none for an empty one), in one look.
    RecordUsages recordUsages(const std::string& record, const std::string& address, const std::string& network)
    {
        return recordUsages(record, address, network, [] {});
    }
    // The same, while `alongside` looks at the store too: where the database is another process, all in one round
    // trip.
    RecordUsages recordUsages(const std::string& record, const std::string& address, const std::string& network,
                              const std::function<void()>& alongside);
    // `isWritten` tells that this server writes the record in the transaction, and makes the figure its own; else
    // the figure alone changes, and whoever wrote the record last stays so.
    void keepRecordUsage(const std::string& record, const RecordUsage& usage, bool isWritten);
    // That of every record when `record` is empty.
    void forgetRecordUsage(const std::string& record);
    // Adds to this server's own share of what the accounts of the address and of the network hold in their records.
    // What a transaction adds is written once for each address and network, as it ends: the rows of one address are
    // taken by every write that comes from it.
    void keepRecordSourceUsage(const std::string& address, int64_t addressAdded, const std::string& network,
                               int64_t networkAdded);
    // That of every address and network, once every record is gone.
    void forgetRecordSourceUsage();

    // What all addresses hold in the database together, for all the servers of one database: read once in a
    // transaction, from the rows of no address in which the quotas add it up, with what the transaction has added.
    DatabaseWhole databaseWhole();
    // Adds to this server's own share of that, in records or outside them: their bytes, and the networks that came to
    // hold some there or came to hold none. Written as the transaction ends.
    void keepDatabaseWhole(bool isInRecords, int64_t bytesAdded, int64_t networksAdded);
    // What the accounts of an address or a network hold in and outside their records, as of this transaction.
    int64_t sourceHeld(const std::string& source);

    // Folds a window of the rows in which the servers count what the accounts of an address or a network hold, in and
    // outside their records, into one row for all servers, and removes those at nothing, without changing any figure:
    // a pass over both tables, `kSourceUsageFoldRows` rows a call, begun again by `isNewPass` once the last has ended.
    // Inside a write transaction, in which it is made where no other process writes; where others do, it is made and
    // committed in a transaction of its own meanwhile, unless every connection beside the store's own is held by a
    // snapshot, or the one that it would use fails or cannot be opened. Whether the pass has more to fold, which it has
    // too where another server is folding or every record is being made anew.
    bool foldSourceUsage(bool isNewPass);

    // Events that the servers of a shared store count together, such as the accounts that an address has made. Each
    // server counts in rows of its own, so that none waits for another's. Counts one more `event` of this server's in
    // the window of time that began at `since`, in seconds, and answers how many all servers have counted there.
    int64_t countEvent(const std::string& event, int64_t since);
    // The same for two events at once, in one look at the counts: how many of each all servers have counted.
    std::pair<int64_t, int64_t> countEvents(const std::string& first, const std::string& second, int64_t since);
    // Counts one more, without looking at how many there are.
    void addEvent(const std::string& event, int64_t since);
    // How many of each of two events all servers have counted in the window, counting none.
    std::pair<int64_t, int64_t> eventCounts(const std::string& first, const std::string& second, int64_t since);
    // Takes back one that this server counted.
    void uncountEvent(const std::string& event, int64_t since);
    // Has this server's counts of the events whose names begin with `prefix` in windows that began before `before`
    // removed, for events counted in windows far shorter than the longest: in the turns of removeOldRows, a page of
    // the kind's names at a time, rather than in the transaction under way.
    void forgetEventCounts(const std::string& prefix, int64_t before);

    // One turn of the removal of rows that no longer serve: receipts unheard of for a month, counts of events in
    // windows long past, and a page of each kind whose counts are to be forgotten, `kOldRowsPerTurn` rows of each
    // at most. Inside a write transaction. Whether more are left, which `hasOldRows` then tells too.
    bool removeOldRows(int64_t now);
    bool hasOldRows() const { return _hasOldRows || !_forgets.empty(); }

private:
    struct Beside;

    void prepareSchema(int64_t now);
    std::string ownerMark(const std::string& email, const std::string& address) const;
    void finishWrites(const std::function<void(const std::string&)>& onTrouble);
    void commitBeside(const std::function<void()>& work);
    void writeRecordSourceUsage();
    bool foldSourceUsageWindow(SqlConnection& sql);
    // Whether the log, of so many bytes, is full, which it stays until folded.
    bool weighLog(int64_t bytes);
    bool passOnFromWindow();
    Reader* borrowReader();
    Reader* takeReader(bool mayAddOne);
    void connect(Reader& reader);

    void endSnapshotsLetGo();

    const std::string _location;
    const std::function<void(const std::string&)> _onTrouble;
    std::unique_ptr<SqlConnection> _sql;
    Tree _tree;
    // Shared with the snapshots, which may be let go of after the store.
    std::shared_ptr<Readers> _readers;
    // Names this process's counts of events.
    const std::string _serverId;
    // What the marks of owners' addresses are made with, the database's own.
    std::string _ownerAddressKey;
    // The kinds of events whose old counts are being forgotten, and how far along their names each has come.
    struct Forget {
        std::string prefix;
        std::string past;
        int64_t before = 0;
        std::string event;
        int64_t since = 0;
        std::string server;
    };
    std::vector<Forget> _forgets;
    // Removes the old counts of a page of the kind's names, and whether it has come to the end of them.
    bool forgetPage(Forget& forget);
    bool _hasOldRows = true;
    // The writers whose receipts were found in the transaction under way, whose receipts are then only replaced.
    std::unordered_set<std::string> _receiptsFound;
    // What findReceipts found, or did not, for the transaction under way.
    std::unordered_map<std::string, std::optional<Receipt>> _receiptsLookedUp;
    void replaceFoundReceipt(const std::string& writer, const Receipt& receipt, int64_t now);
    // What the accounts of an address or a network hold in their records, for the transaction under way: what the store
    // held when the transaction first looked, and what its writes have added since, which is written as it ends.
    struct SourceFigure {
        std::optional<int64_t> held;
        int64_t added = 0;
    };
    std::unordered_map<std::string, SourceFigure> _recordSources;
    // The whole of what all addresses hold, in records and outside them, for the transaction under way.
    struct WholeFigure {
        std::optional<std::array<int64_t, 4>> held;
        std::array<int64_t, 4> added{};
    };
    WholeFigure _whole;
    void writeDatabaseWhole();
    void seedDatabaseWhole();
    // How far the pass of foldSourceUsage has come: the table, the key of the last row that it took, and how many it
    // took in the window under way.
    struct SourceFold {
        size_t table = 0;
        std::string source;
        std::string server;
        size_t rows = 0;
    };
    SourceFold _sourceFold;
    // Made for the first commit that has work beside it.
    std::unique_ptr<Beside> _beside;
    std::atomic<bool> _isLogFull = false;
    // A fold that found a copy of the log under way, which the copier holds back its next copy for.
    bool _isFoldPutOff = false;
    bool _foldsInTransact = true;
    // What the log held after the last fold, which is more than nothing only where someone outside still read from
    // before its end: the bound counts from there, so that a reader that is not ours keeps none of ours waiting.
    int64_t _logAfterFold = 0;
};

} // namespace service
