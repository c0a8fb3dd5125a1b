#pragma once

#include "platform/protocol/Limits.h"
#include "platform/protocol/Messages.h"
#include "service/store/StoreWorker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace service {

// The far end of one link, as a transport presents it to the service. Called on any thread; never waits.
class Peer {
public:
    virtual ~Peer() = default;

    virtual void send(std::string bytes) = 0;
    // A message of its own head and a body that other messages may share; sent as one.
    virtual void send(std::string head, std::shared_ptr<const std::string> body)
    {
        if (body)
            head += *body;
        send(std::move(head));
    }
    virtual void hangUp(const std::string& reason) = 0;
    // Of what it was sent, how much it has not taken in yet, and since when it has taken in nothing (the epoch while
    // it has nothing to take in).
    virtual size_t queuedBytes() const { return 0; }
    // Of a message that is coming in, what has come so far.
    virtual size_t partialBytes() const { return 0; }
    virtual std::chrono::steady_clock::time_point waitingSince() const { return {}; }
};

// A thread that encodes large answers and lets go of them, so that the thread that tells the store's outcomes is not
// kept from the small ones meanwhile. The networks that tasks come from take turns, a task each, and within a network
// its addresses, and within an address the owners: so neither one account's many large values nor the many free
// accounts of one address or network keep another's waiting for more than a task of each network.
class AnswerEncoder {
public:
    // Where a task comes from: the far end's network address and its network. An owner that names neither stands
    // alone, as a network of its own.
    struct Source {
        std::string address;
        std::string network;
    };

    AnswerEncoder();
    ~AnswerEncoder() { stop(); }

    // Once stopped, a task runs where it is posted. Tasks of one owner run in the order of posting.
    void post(std::function<void()> task, const std::string& owner = {}, const Source& from = {});
    // Runs the tasks that wait, and ends the thread.
    void stop();

private:
    using Task = std::function<void()>;
    // Each holds only those below it that have tasks, and names them in the order of their turns.
    struct Address {
        std::unordered_map<std::string, std::deque<Task>> owners;
        std::deque<std::string> turns;
        bool empty() const { return turns.empty(); }
    };
    struct Network {
        std::unordered_map<std::string, Address> addresses;
        std::deque<std::string> turns;
        bool empty() const { return turns.empty(); }
    };

    using Clock = std::chrono::steady_clock;

    // Under the lock, with a task waiting.
    Task takeNext();
    // Gives the free pages of the allocator's pools back to the system.
    static void giveBackFreeMemory();
    // Gives them back where the pools keep more of them than kMaxFreeMemoryKept, whatever freed them; at most once in
    // kFreeMemoryLookInterval. Only on the encoder's thread.
    void lookAtFreeMemory();

    std::mutex _mutex;
    std::condition_variable _wakeUp;
    std::unordered_map<std::string, Network> _networks;
    // The networks with tasks, in the order of their turns.
    std::deque<std::string> _turns;
    bool _isStopping = false;
    // Whether tasks have run since the free memory was last given back, and when the last ended.
    bool _hasFreedSinceGiveBack = false;
    Clock::time_point _lastTaskEnded{};
    // The encoder's thread's own: when the pools are next looked at, and what they kept as they were last given back
    // or, since then, at the least (see lookAtFreeMemory).
    Clock::time_point _nextLook{};
    size_t _freeKeptSince = 0;
    std::thread _thread;
};

class Session;

// What the links hold of one whole with the requests that wait for the store: what waits to be sent on them, what
// their buffers hold of what comes in, and what each costs the server of its own. The transport keeps it; a service
// with no transport of its own has none.
class LinkMemory {
public:
    virtual ~LinkMemory() = default;
    // The whole, the requests that wait among it.
    virtual size_t whole() const = 0;
    // What all links hold of it besides their requests.
    virtual size_t heldByAll() const = 0;
    // The same of the links of one network, as its links keep it.
    virtual size_t heldByNetwork(const std::string& network) = 0;
};

// What the links of each account, and of each network, and of all networks together hold of answers on their way:
// read and not yet told, being encoded, or sent and not yet taken in; not the requests that wait for the store, which
// have wholes of their own (see refusesRequest) and which only running them gives back. Past its share an account's
// links wait; past a network's, those of the accounts in it that hold more than an even share of it wait, the one
// holding most among them, never a newcomer; past the whole of all links, those of the networks that hold more than an
// even share of it among the networks with links wait, so that a network that holds little never does. An encoded copy
// that many links hold, as the listeners of one value and the readers of one record do, counts once for each account
// and each network whose links hold it and once for all, for the server keeps it once; each link still counts it whole
// for itself, as it has it all to send. Safe on any thread.
class HeldAnswers : public std::enable_shared_from_this<HeldAnswers> {
public:
    HeldAnswers(size_t perAccount, size_t perNetwork, int addressesPerNetwork = 1,
                size_t ofAllLinks = protocol::kMaxAnswerBytesOfAllLinks)
        : _perAccount(perAccount), _perNetwork(perNetwork), _addressesPerNetwork(std::max(addressesPerNetwork, 1)),
          _ofAllLinks(ofAllLinks)
    {
    }

    void enter(const Session& session);
    void leave(const Session& session);
    void changeAccount(const Session& session, const std::string& before, const std::string& after);

    // What one read that is held for a value still to be cut from it counts of a link's, its account's, its network's
    // and all links' counts, which that value is weighed without: the read is let go of as its values are encoded, so
    // that with it counted its own values would find no room that it does not give back itself.
    struct Beside {
        size_t link = 0;
        size_t account = 0;
        size_t network = 0;
        size_t all = 0;
    };
    // Whether the links of the session's account, or of its network, hold more than they may, such that it waits.
    // `ownBytes` is what the session holds, as just counted; what `beside` names is not counted.
    bool isOver(const Session& session, size_t ownBytes);
    bool isOver(const Session& session, size_t ownBytes, const Beside& beside);
    // A large read's place in the line of those that found no room in the whole, from the first time that it found
    // none until it begins or is let go of. Safe on any thread.
    class ReadInLine {
    public:
        explicit ReadInLine(std::weak_ptr<HeldAnswers> held) : _held(std::move(held)) {}
        ReadInLine(const ReadInLine&) = delete;
        ReadInLine& operator=(const ReadInLine&) = delete;
        ~ReadInLine() { leave(); }
        // Out of the line, as a read that gives its place back to wait for its link's room is.
        void leave();

    private:
        friend class HeldAnswers;
        const std::weak_ptr<HeldAnswers> _held;
        // Under the lock of the whole; 0 while it is not in the line.
        uint64_t _serial = 0;
    };
    // Whether all links together have room for a large read of about `bytes` that is about to begin, which is counted
    // from then on as held where `isBegun`: such a read begins only while the whole has room for it, however little its
    // own network holds, so that many networks each under its share cannot together take the whole many times over.
    // One larger than half the whole is weighed as half of it. A read that finds no room takes its place in `line`,
    // and while the oldest read in the line waits, another begins only where the whole keeps room for that one beside
    // it: so the oldest begins once those that began before it have given back what it needs, however many others
    // come meanwhile, and the whole is never taken past by a read beginning. A read in the line that what links
    // which have taken in nothing for a while hold leaves no room for (see kSilentLinkAfter) waits on them, and may
    // wait until they are closed: none is kept for it, but for the oldest behind it that they do leave room for.
    bool hasRoomForRead(size_t bytes, bool isBegun, ReadInLine* line = nullptr);
    // Whether all links together have room for `bytes` more of a large read that has begun, as last counted: such a
    // read goes on part by part only while they do, or while it holds the least of those that go on (see
    // DatabaseDesk::BegunReads).
    bool hasRoomToGoOn(size_t bytes);
    // What one link of the account may hold and still go on while its account holds more than its share: an even part
    // of the share among the account's links. The whole share for a link of no account.
    size_t evenPartOfAccount(const Session& session);
    // In bytes, counted afresh.
    size_t heldByAccount(const std::string& uid);
    size_t heldByNetwork(const std::string& network);
    size_t heldByAll();
    // The same copy of an encoded body, for the session to hold on its way to its link: while any message of the
    // session's account, network or of all links holds it, it counts once for that account, network or whole. A small
    // copy is handed back as it is, to count whole for each message, as its share would cost more than it saves.
    std::shared_ptr<const std::string> holdCopy(const Session& session, std::shared_ptr<const std::string> body);
    // Why a request that the session has just admitted may not wait for the store beside those of its account, its
    // address, its network and all links (see kMaxOpenRequestBytesPerAccount); none if it may.
    std::optional<std::string> refusesRequest(const Session& session);
    // Counts what a request that is open on the session's link holds once decoded, or no longer counts it. What the
    // link still counts when it leaves is no longer counted then. One counted as begun where `isBegun` is counted so
    // in the same step, so that the network is never weighed meanwhile as though closing its link would give it back.
    // A request that already weighed `grownFrom` and now holds `bytes` more, as a write that the store copies does, is
    // weighed from then on as one request of both together.
    void countOpenRequests(const Session& session, size_t bytes, bool isBegun = false, size_t grownFrom = 0);
    void uncountOpenRequests(const Session& session, size_t bytes, bool wasBegun = false);
    // Counts what an open request holds as taken up by the store, which goes on with it however its link goes, or as
    // its link's oldest, which the store takes up next.
    void countBegunRequest(const Session& session, size_t bytes);
    // The accounts and networks whose counts it keeps, which are only those that have links: for tests.
    size_t countsKept();
    // What the requests that wait hold, of all links as last counted; and of each network with any, counted afresh,
    // those that wait behind another of their link's and that the store has not taken up, which closing the
    // network's links would give back: the store drops the jobs of a closed link that it has not begun.
    size_t openBytesOfAll() const { return _openBytesOfAll; }
    std::unordered_map<std::string, size_t> openBytesFreedByClosing();
    // Before any link comes: requests are weighed then against the whole of the links' memory too.
    void shareLinkMemory(LinkMemory& memory) { _linkMemory = &memory; }

private:
    using Clock = std::chrono::steady_clock;

    struct Verdict {
        Clock::time_point counted{};
        size_t held = 0;
        // Of all links: what those that have taken in nothing for a while hold of it, a copy once however many of
        // them hold it, which is not counted on to come back soon.
        size_t silent = 0;
        // For a network: the accounts in it that hold more than their share.
        std::set<std::string> over;
    };

    // The copies that a group of links holds, each counted once however many of them hold it and however often.
    struct Copies {
        struct Held {
            size_t holders = 0;
            size_t bytes = 0;
        };
        std::unordered_map<const std::string*, Held> held;
        size_t bytes = 0;
        // Answers whether it is the first holder, or the last that let go.
        bool add(const std::string* copy, size_t bytes);
        bool remove(const std::string* copy);
    };
    struct CopiesOfLink {
        std::string uid;
        std::string network;
        Copies copies;
        // As the link counts them, once for each time that it holds one.
        size_t counted = 0;
    };
    // What a link is handed in place of a copy, which lets go of it as the last message that holds it goes.
    struct HeldCopy;
    void letGoOfCopy(uint64_t link, const std::string* copy);
    // Under _copiesMutex.
    void addCopyTo(const std::string& uid, const std::string& network, const std::string* copy, size_t bytes);
    void removeCopyFrom(const std::string& uid, const std::string& network, const std::string* copy);
    // What an account whose one link is the session's holds: what the link holds but for the copies, which its groups
    // count apart, and the account's copies; and for each of the links, into `held`, what it holds but for the copies,
    // with one look at them. Each takes _copiesMutex once.
    size_t heldAlone(const Session& session, size_t inFlight, const std::string& uid);
    const std::vector<size_t>& countApart(const std::vector<const Session*>& sessions, std::vector<size_t>& held);
    size_t copiesOfAccount(const std::string& uid);
    size_t copiesOfNetwork(const std::string& network);

    const Verdict& countAccount(const std::string& uid, Clock::time_point now);
    const Verdict& countNetwork(const std::string& network, Clock::time_point now);
    // What all links hold, and in `over` the networks that hold more than an even share of the whole.
    const Verdict& countAll(Clock::time_point now);

    // What the requests that wait hold, kept as links admit and answer them, so that a request is weighed against
    // those of its account, its address and its network without a look at each of their links.
    struct OpenOfAccount {
        size_t links = 0;
        size_t bytes = 0;
    };
    struct OpenOfAddress {
        size_t links = 0;
        size_t bytes = 0;
    };
    struct OpenOfNetwork {
        size_t links = 0;
        size_t bytes = 0;
        // Of them, those that the store has taken up.
        size_t begunBytes = 0;
        // Only the addresses that have links.
        std::unordered_map<std::string, OpenOfAddress> byAddress;
        // How many of its requests that wait hold each weight, for the largest of them. Requests of one weight share
        // one entry, so that counting a request takes no memory of its own while others of its weight wait.
        std::map<size_t, size_t> weights;
    };
    // A link's counts are kept beside those of its account, its network and its address, which stay in place while it
    // has them, so that a request is counted with no look-up of any of them.
    struct OpenOfLink {
        // The account that they are counted for.
        std::string uid;
        size_t bytes = 0;
        size_t begunBytes = 0;
        // How many of its requests that wait hold each weight, as its network's weights have them; a link has few
        // requests open, and the list keeps its room between them.
        std::vector<std::pair<size_t, size_t>> weights;
        // None while it is signed in as nobody.
        OpenOfAccount* account = nullptr;
        OpenOfNetwork* network = nullptr;
        OpenOfAddress* address = nullptr;
    };
    // Under _openMutex.
    void countOpen(OpenOfLink& link, size_t bytes, bool isCounted);
    void countBegun(OpenOfLink& link, size_t bytes, bool isCounted);
    // One request of the link that weighed `before` weighs `after` now, either 0 where it was not counted or no longer
    // is.
    static void reweigh(OpenOfLink& link, size_t before, size_t after);
    void moveOpen(OpenOfLink& link, const std::string& uid);

    const size_t _perAccount;
    const size_t _perNetwork;
    const int _addressesPerNetwork;
    const size_t _ofAllLinks;
    std::mutex _mutex;
    // Taken last, with no other lock taken under it: a link counts its requests under its own lock.
    std::mutex _openMutex;
    std::unordered_map<const Session*, OpenOfLink> _openOfLink;
    std::unordered_map<std::string, OpenOfAccount> _openOfAccount;
    std::unordered_map<std::string, OpenOfNetwork> _openOfNetwork;
    // Of all links, and the same for a look without the lock.
    size_t _openRequestBytes = 0;
    std::atomic<size_t> _openBytesOfAll = 0;
    // The networks of _openOfNetwork whose bytes are not 0.
    size_t _networksWaiting = 0;
    LinkMemory* _linkMemory = nullptr;
    std::unordered_map<std::string, std::vector<const Session*>> _byAccount;
    std::unordered_map<std::string, std::vector<const Session*>> _byNetwork;
    // The account that each link is counted for, and its links, as the lists above have them.
    struct AccountOf {
        std::string uid;
        const std::vector<const Session*>* links;
    };
    std::unordered_map<const Session*, AccountOf> _accountOf;
    // Counting is cheap but not free, and every job of a waiting link asks: a count holds for a moment.
    std::unordered_map<std::string, Verdict> _accountVerdicts;
    std::unordered_map<std::string, Verdict> _networkVerdicts;
    Verdict _allVerdict;
    // What each link of the group being counted holds, kept between counts for its room.
    std::vector<size_t> _heldBySession;
    // The links found silent as all are counted, and the copies that they hold, kept between counts for their room.
    std::vector<uint64_t> _silentLinks;
    std::unordered_map<const std::string*, size_t> _silentCopies;
    // What each read in the line weighs, in the order that they first found no room.
    std::map<uint64_t, size_t> _readsInLine;
    uint64_t _lastInLine = 0;
    // Taken under _mutex or a link's own locks, and with no other lock taken under it: a copy is let go of wherever its
    // last message is sent.
    std::mutex _copiesMutex;
    // By the links' serials, for a copy may be let go of after its link has gone.
    std::unordered_map<uint64_t, CopiesOfLink> _copiesOfLink;
    std::unordered_map<std::string, Copies> _copiesOfAccount;
    std::unordered_map<std::string, Copies> _copiesOfNetwork;
    Copies _copiesOfAll;
};

// What the service knows about one link: who is signed in on it, and how much it has asked for and not yet taken in.
// Safe on any thread.
class Session final : public JobSource, public std::enable_shared_from_this<Session> {
public:
    // Without an encoder, every answer is encoded where it is given.
    // What it holds counts for its account and `network` in `held`, if given.
    Session(std::weak_ptr<Peer> peer, std::string address, std::shared_ptr<AnswerEncoder> encoder = {},
            std::shared_ptr<HeldAnswers> held = {}, std::string network = {});
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // An encoded answer but for its id, which many messages may share.
    using Body = std::shared_ptr<const std::string>;

    // A place in the order of what is sent on the link, kept for a message that is being encoded elsewhere.
    struct Slot {
        std::string bytes;
        Body body;
        bool isFilled = false;
        bool isTaken = false;
        size_t heldBytes = 0;
        // What it holds to be sent, once filled.
        size_t filledBytes = 0;
    };
    using SlotPtr = std::shared_ptr<Slot>;

    const std::string& address() const { return _address; }
    const std::string& network() const { return _network; }
    // One for each link, never given again.
    uint64_t serial() const { return _serial; }

    // Empty before sign-in.
    std::string uid() const;
    std::string tokenDigest() const;
    void setUser(std::string uid, std::string tokenDigest);
    // Since when nobody has been signed in on the link; none while someone is.
    std::optional<std::chrono::steady_clock::time_point> strangerSince() const;
    // When a message last came in on the link or an answer to one went out, which tells the device that a player is
    // using from one that only stays signed in; a listener's later values are not its player's doing.
    std::chrono::steady_clock::time_point lastActiveAt() const
    {
        return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(_lastActiveAt.load()));
    }
    void noteActivity() { _lastActiveAt = std::chrono::steady_clock::now().time_since_epoch().count(); }

    // Counts a request that will be answered, of `bytes` as it came and `heldBytes` once decoded (its bytes, if
    // fewer). False when the client has more of them open than it may.
    bool admit(uint64_t id, size_t bytes, size_t heldBytes = 0);
    // Answers an admitted request. `heldBytes`, which were held for it with holdAnswers, stay held until it is sent.
    void answer(uint64_t id, protocol::Answer answer, size_t heldBytes = 0);
    // Counts the admitted request of `id` as answered, where its answer is sent as a listener's value. Answers come in
    // any order, some at once and some after the store: what is given back is what that request held, and where the
    // client gave several the same id, what the least of them held, so that a request answered at once never gives
    // back what one that still waits holds.
    void forgetOpenRequest(uint64_t id);
    // Counts the admitted request of `id` as taken up by the store, from the store's thread: what it holds is no
    // longer given back by closing the link, for the store goes on with it. A write that the store copies to make in
    // slices holds what it held once decoded again beside it, the copy and the count of its paths, until it is
    // answered; one whose copy `countCopy` counted already is not counted again.
    void beginOpenRequest(uint64_t id, bool isCopied = false);
    // Counts the copy that the store will make of the write of `id` that the session has just admitted, to make it in
    // slices, from the moment it is admitted rather than from when the store begins it: writes of many networks may be
    // begun at once, and their copies would otherwise come past what the links may hold unweighed. Why it may not wait
    // beside the rest, as `HeldAnswers::refusesRequest` says; none if it may.
    std::optional<std::string> countCopy(uint64_t id);
    // Answers the request that was just admitted, at once and before those that wait for the store: what it gives
    // back is its own. One that was not admitted gives back nothing.
    void refuse(uint64_t id, protocol::Answer answer, bool wasAdmitted = true);
    // Sends an answer that was not counted: a listener's later values.
    void notify(uint64_t id, protocol::Answer answer);
    // An answer but for its id, so that one value goes to many listeners but is encoded once.
    static std::string encodeWithoutId(protocol::Answer answer);
    // Whether an answer is large enough to be encoded by the encoder: in values, or in the bytes of its texts.
    static bool isLarge(const protocol::Answer& answer);
    const std::shared_ptr<AnswerEncoder>& encoder() const { return _encoder; }

    // What is sent after `reserve` waits until its slot is filled, with the bytes of a message or with nothing.
    // `heldBytes` count as on their way to the link until then.
    SlotPtr reserve(size_t heldBytes);
    // The same for an admitted request, which it counts as answered; `heldBytes`, which were held for it with
    // holdAnswers, are then held by the slot until it is sent.
    SlotPtr reserveAnswer(uint64_t id, size_t heldBytes = 0);
    // Has the encoder fill `slot`, in the account's turn, while the bytes that the store read for it stay held.
    void encodeLater(const SlotPtr& slot, std::function<void()> fill);
    void fill(const SlotPtr& slot, std::string bytes);
    // The same for a message that nothing else bounds while it waits behind the slots before it, as sendEncoded's:
    // past what the link may have queued the slot is filled with nothing and the link is hung up on.
    void fillWithinQueue(const SlotPtr& slot, std::string bytes);
    void fillWithAnswer(const SlotPtr& slot, uint64_t id, Body withoutId);
    void send(const protocol::Reply& reply);
    void sendEncoded(std::string bytes);

    void hangUp(const std::string& reason);
    void markClosed() { _isClosed = true; }
    bool isClosed() const { return _isClosed; }

    // Requests waiting, answers not yet told, and answers not yet taken in, in bytes: what the link's own budget
    // weighs (kMaxLinkBytesInFlight), which its requests alone never reach, as a link with more of them is closed.
    size_t bytesInFlight() const;
    // Of them, the requests.
    size_t openRequestBytes() const { return _openBytes; }
    // Of them, the answers alone: what its account's, its network's and all links' shares of answers on their way
    // weigh. The requests that wait have wholes of their own, and only running them gives back what they hold, so
    // that counted there they would keep themselves waiting.
    size_t answerBytesInFlight() const;
    // What all the links of its account hold of answers, a copy that several of them hold counting once, as the
    // account's share counts it; its own alone when it is counted for no account.
    size_t accountBytesInFlight() const;
    // Both without what a read held for a value names of them.
    size_t bytesInFlight(const HeldAnswers::Beside& beside) const;
    size_t accountBytesInFlight(const HeldAnswers::Beside& beside) const;
    // What this link may hold and still go on while its account is past its share (see HeldAnswers::isOver).
    size_t evenPartOfAccount(size_t share) const;
    bool isGone() const override { return _isClosed; }
    // Whether it has had something to take in, and has taken in nothing of it, for longer than `quiet`.
    bool hasTakenInNothingFor(std::chrono::steady_clock::duration quiet) const;
    // Past its budget. Then a link that has taken in nothing for a while is closed.
    bool isFull() override { return isFull({}); }
    // See HeldAnswers::hasRoomForRead; a link that nobody counts always has room.
    bool hasRoomForRead(size_t bytes, bool isBegun, HeldAnswers::ReadInLine* line = nullptr)
    {
        return !_held || _held->hasRoomForRead(bytes, isBegun, line);
    }
    // See HeldAnswers::hasRoomToGoOn.
    bool hasRoomToGoOn(size_t bytes) { return !_held || _held->hasRoomToGoOn(bytes); }
    // A place in the line of the reads that wait for the whole's room, of the whole that counts this link.
    std::shared_ptr<HeldAnswers::ReadInLine> lineForRead() const
    {
        return std::make_shared<HeldAnswers::ReadInLine>(_held);
    }
    // The same, for a value cut from a read held for it, which is weighed without it.
    bool isFull(const HeldAnswers::Beside& beside);
    void holdAnswers(size_t bytes) override { _heldAnswerBytes += bytes; }
    // Bytes of an answer that was handed to the encoder meanwhile stay held until it is sent.
    void releaseAnswers(size_t bytes) override;
    // Bytes held with holdAnswers for what was read and is let go of, unsent.
    void letGoOfAnswers(size_t bytes) { _heldAnswerBytes -= bytes; }

    // One sign-in at a time: false while another is under way.
    bool beginSignIn() { return !_isSigningIn.exchange(true); }
    // Answers how many sign-ins have failed on this link.
    int endSignIn(bool hasFailed);

private:
    void markFilled(Slot& slot);
    void sendReady(std::unique_lock<std::mutex>& lock);
    // Under _sendMutex: whether `bytes` more, waiting behind what is queued, would pass what the link may have queued.
    bool isPastQueue(size_t bytes) const;
    void hangUpPastQueue();

    const std::weak_ptr<Peer> _peer;
    const uint64_t _serial;
    const std::string _address;
    const std::string _network;
    const std::shared_ptr<HeldAnswers> _held;

    mutable std::mutex _mutex;
    std::string _uid;
    std::string _tokenDigest;
    std::optional<std::chrono::steady_clock::time_point> _strangerSince = std::chrono::steady_clock::now();
    struct OpenRequest {
        uint64_t id = 0;
        size_t bytes = 0;
        size_t heldBytes = 0;
        // Taken up by the store, or the link's oldest, which the store takes up next: closing the link would give
        // back nothing of it, or little sooner than the store would.
        bool isTakenUp = false;
        // Copied by the store to be made in slices, which `heldBytes` counts.
        bool isCopied = false;
    };
    // Under _mutex: no longer counts the open request at `at`; counts a request as taken up.
    void uncountOpenRequest(std::vector<OpenRequest>::iterator at);
    void markTakenUp(OpenRequest& request);
    std::vector<OpenRequest> _openRequests;
    // The sum of their bytes, which is read without the lock.
    std::atomic<size_t> _openBytes = 0;

    const std::shared_ptr<AnswerEncoder> _encoder;
    std::mutex _sendMutex;
    std::deque<SlotPtr> _slots;
    // What the filled slots among them hold: what waits behind one that is being encoded is held to what a link may
    // have queued, as what waits in the link is.
    size_t _bytesWaiting = 0;
    bool _isSending = false;
    // The slot of the answer that was last handed to the encoder, until the bytes read for it are handed over.
    SlotPtr _encodingSlot;

    std::atomic<size_t> _heldAnswerBytes = 0;
    std::atomic<std::chrono::steady_clock::rep> _lastActiveAt =
        std::chrono::steady_clock::now().time_since_epoch().count();
    std::atomic<bool> _isClosed = false;
    std::atomic<bool> _isSigningIn = false;
    std::atomic<int> _failedSignIns = 0;
};

using SessionPtr = std::shared_ptr<Session>;

} // namespace service
