#include "service/net/Server.h"

#include "platform/protocol/WebSocketChannel.h"
#include "service/Session.h"
#include "service/net/LinkTurns.h"
#include "service/net/MessageDecoder.h"

#include <boost/asio/redirect_error.hpp>
#include <openssl/ssl.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace service {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;
using protocol::WebSocketChannel;

namespace {

using Clock = std::chrono::steady_clock;

// The links of one network as the links' memory counts them: what their queues and buffers hold, each link's own count
// of it added in as it changes, so that the network is weighed without a look at each of its links.
class NetworkPeer;
struct NetworkLinks {
    // Each shared body whole for each message, as each link's own count has it.
    std::atomic<size_t> bytes = 0;
    // Under the ledger's lock: the links that have come in, and how many of them were told to go.
    std::unordered_map<NetworkPeer*, std::weak_ptr<NetworkPeer>> links;
    size_t shedLinks = 0;
};

// A link of the network, which counts what it has not sent yet in one sum for all, and in one for its network.
class NetworkPeer : public Peer {
public:
    explicit NetworkPeer(std::shared_ptr<NetworkLinks> network) : network(std::move(network)) {}

    const std::shared_ptr<NetworkLinks> network;
    // Once it is told to go, one more than what it holds as the links' memory last counted it in what the links told
    // to go hold in all; 0 before, and again once it has closed.
    std::atomic<size_t> shedCounted = 0;
};

// The links' memory in one whole: all that waits to be sent on every link, all that the links' buffers hold of what
// comes in, a message that has begun to come in as its buffer holds it, what each link costs of its own, and what the
// requests that wait for the store hold, which the service counts. Past the whole, the network that holds the most
// gives up its link that holds the most, and is weighed again without it, and so on, each time by the network that then
// holds the most, until the rest fits within seven eighths of it, so that a flood of links is not looked over again for
// each of its links, and a network that holds a little more than the others gives up about what it holds past them, not
// the whole eighth: the others go on. No network gives up links once each holds no more than an even share of the
// seven eighths, for what is then over is held by requests that the store has begun. A network is weighed so by what
// its links hold and cost, and by what its requests hold that wait behind another of their link's, whose jobs the store
// drops once their link has gone; not by a request that the store has begun, which it goes on with however its link
// goes, nor by a link's oldest, which it takes up next, so that a household's one large save does not have its link go
// before any of many stalled links, while links that send write after write still go first. Each network's links keep
// what they hold in a total of its own, so that weighing it walks none of them. A link told to go still weighs for its
// network until it has closed, as the server holds its buffers till then: a network that opens links as fast as they
// are let go is not lighter than one of a few quiet players for having most of its links closing. What the links told
// to go hold counts as given back towards the seven eighths, not their requests, which the store lets go of only as it
// comes to them: their own costs, which the cap of links bounds, and their queues and buffers up to a sixty-fourth of
// the whole. What these hold past that counts within the whole, so that the links told to go do not hold another
// whole's worth besides while they close, and it is the network that holds the most that gives up more of its links
// meanwhile, its new ones among them. Their own costs are not counted so: links told to go in the midst of their TLS
// handshakes close only as their busy thread comes to them, and a flood of handshakes, whose links' own costs alone
// take the whole, would otherwise have two or three times as many of its links told to go in their place, each new
// one among them, and the thread busy with little but their coming and going.
class SendLedger final : public LinkMemory {
public:
    // A pass sheds until the rest fits within the whole less this part of it.
    static constexpr size_t kShedPart = 8;
    // While what is over is held by begun requests, the links may grow by this part of the whole before they are
    // weighed again.
    static constexpr size_t kRegrowthPart = 64;
    // The queues and buffers of the links told to go may hold this part of the whole past it while they close; what
    // they hold past that counts within the whole.
    static constexpr size_t kClosingPart = 64;

    SendLedger(size_t budget, size_t linkOwnBytes)
        : _budget(budget), _shedTo(budget - budget / kShedPart), _linkOwnBytes(linkOwnBytes)
    {
    }

    // A body that the messages of many links share, such as a listened value's, counts once in it, as the server holds
    // it once; each link's own count, by which the one that holds the most is found, counts it whole.
    const std::shared_ptr<std::atomic<size_t>> queuedBytes = std::make_shared<std::atomic<size_t>>(0);
    const std::shared_ptr<protocol::SharedBodies> bodies = std::make_shared<protocol::SharedBodies>();

    // Before any link comes.
    void countRequests(std::shared_ptr<HeldAnswers> held) { _held = std::move(held); }

    // The count of a network for a link of it that is being made, which holds it for as long as it is.
    std::shared_ptr<NetworkLinks> networkOf(const std::string& network)
    {
        const std::lock_guard lock(_mutex);
        std::weak_ptr<NetworkLinks>& kept = _networks[network];
        std::shared_ptr<NetworkLinks> links = kept.lock();
        if (!links) {
            links = std::make_shared<NetworkLinks>();
            kept = links;
        }
        // Those of networks whose links have all gone, once there are as many again as when last looked.
        if (_networks.size() > 2 * _networksAfterSweep) {
            std::erase_if(_networks, [](const auto& entry) { return entry.second.expired(); });
            _networksAfterSweep = std::max<size_t>(_networks.size(), 64);
        }
        return links;
    }

    size_t whole() const override { return _budget; }
    size_t heldByAll() const override { return *queuedBytes + _links * _linkOwnBytes; }
    size_t heldByNetwork(const std::string& network) override
    {
        const std::lock_guard lock(_mutex);
        const auto kept = _networks.find(network);
        if (kept == _networks.end())
            return 0;
        const auto links = kept->second.lock();
        return links ? links->bytes + links->links.size() * _linkOwnBytes : 0;
    }

    void enter(const std::shared_ptr<NetworkPeer>& peer)
    {
        {
            const std::lock_guard lock(_mutex);
            peer->network->links.emplace(peer.get(), peer);
            _links = ++_linkCount;
        }
        shedIfOver();
    }

    void leave(NetworkPeer* peer)
    {
        const std::lock_guard lock(_mutex);
        if (peer->network->links.erase(peer) == 0)
            return;
        _links = --_linkCount;
        if (const auto shed = _shed.find(peer); shed != _shed.end()) {
            _shed.erase(shed);
            _shedLinkCount = _shed.size();
            --peer->network->shedLinks;
            if (const size_t counted = peer->shedCounted.exchange(0); counted != 0)
                _shedHeld -= static_cast<std::ptrdiff_t>(counted - 1);
        }
    }

    // Called each time that what a link holds may have changed: a link told to go brings what it counts for in what
    // the links told to go hold up to date, so that a pass need not look at each of them.
    void recount(NetworkPeer& peer)
    {
        size_t counted = peer.shedCounted.load();
        if (counted == 0)
            return;
        const size_t now = bytesOf(peer) + 1;
        while (counted != 0 && !peer.shedCounted.compare_exchange_weak(counted, now)) {
        }
        if (counted != 0)
            _shedHeld += static_cast<std::ptrdiff_t>(now) - static_cast<std::ptrdiff_t>(counted);
    }

    // Called each time that what a link holds grows: while what is over the budget is held by links already told to
    // go, which are closing, it looks no further than that.
    void shedIfOver()
    {
        if (!isOverForShedding())
            return;
        // One pass at a time: a thread that finds one under way leaves this growth to it, which passes again once it
        // is done if any came meanwhile, rather than queueing on the lock behind it while links grow on every thread.
        _isPassAsked = true;
        while (!_isPassing.exchange(true)) {
            _isPassAsked = false;
            if (isOverForShedding()) {
                const std::lock_guard lock(_mutex);
                if (isOverForShedding())
                    shed();
            }
            _isPassing = false;
            if (!_isPassAsked)
                break;
        }
    }

private:
    // Under the lock.
    void shed()
    {
        // What the links told to go hold now, as far as they may hold it past the whole: they give it back as they
        // close. Past that, what they hold is shed again from the links not yet told to go.
        size_t freed = closingAllowance();
        // Each network is weighed by all that its links hold, those told to go among them until they have given it
        // back, so that a network whose links are closing as fast as it opens them still weighs what it holds.
        struct Going {
            std::shared_ptr<NetworkPeer> peer;
            size_t bytes;
        };
        struct Candidate {
            std::shared_ptr<NetworkLinks> network;
            size_t bytes;
            std::string name;
            // Its links not yet told to go, the one that holds the most first, once it is chosen.
            std::vector<Going> order;
            size_t next = 0;
            bool isOrdered = false;
        };
        std::vector<Candidate> candidates;
        // The networks with links, those whose links have all been told to go among them, as they still hold what
        // their links hold until these have closed.
        size_t withLinks = 0;
        for (const auto& [name, kept] : _networks) {
            auto network = kept.lock();
            if (!network || network->links.empty())
                continue;
            ++withLinks;
            if (network->links.size() <= network->shedLinks)
                continue;
            const size_t bytes = network->links.size() * _linkOwnBytes + network->bytes;
            candidates.push_back({std::move(network), bytes, name, {}, 0, false});
        }
        if (_held) {
            const auto waiting = _held->openBytesFreedByClosing();
            for (Candidate& candidate : candidates)
                if (const auto bytes = waiting.find(candidate.name); bytes != waiting.end())
                    candidate.bytes += bytes->second;
        }
        // The network that holds the most gives up one link, and is weighed again without it, so that each gives up
        // no more than brings it level with the next: a network of many quiet players that holds a little more than
        // the others loses about its excess, not the whole eighth. Each network's links are put in the order in which
        // they go once, as it is first chosen, and the networks are kept in a heap by what they hold.
        const auto lighter = [&candidates](size_t left, size_t right) {
            return candidates[left].bytes < candidates[right].bytes;
        };
        std::vector<size_t> heaviest(candidates.size());
        for (size_t index = 0; index < heaviest.size(); ++index)
            heaviest[index] = index;
        std::ranges::make_heap(heaviest, lighter);
        // No network gives up links once it holds no more than an even share of the seven eighths: all then hold no
        // more than the seven eighths together, and what is left over is held by requests that the store has begun,
        // which closing links would not give back, so that the lightest networks' links would go for nothing. The
        // networks are not weighed again, for that or for having no link left to give up, until what the links
        // themselves hold grows a sixty-fourth of the whole past the least they held since.
        const size_t evenShare = _shedTo / std::max<size_t>(withLinks, 1);
        while (held() > _shedTo + freed && !heaviest.empty()) {
            if (candidates[heaviest.front()].bytes <= evenShare)
                break;
            std::ranges::pop_heap(heaviest, lighter);
            Candidate& most = candidates[heaviest.back()];
            if (!most.isOrdered) {
                most.isOrdered = true;
                for (const auto& [key, weak] : most.network->links) {
                    if (_shed.contains(key))
                        continue;
                    if (auto peer = weak.lock()) {
                        const size_t bytes = bytesOf(*peer);
                        most.order.push_back({std::move(peer), bytes});
                    }
                }
                // The link that holds the most goes first.
                std::ranges::stable_sort(most.order, std::ranges::greater{}, &Going::bytes);
            }
            if (most.next == most.order.size()) {
                heaviest.pop_back();
                continue;
            }
            const Going going = std::move(most.order[most.next++]);
            // It still holds what it holds until it has closed: its network goes on weighing it in later passes, while
            // in this one the network is weighed as it will be once it has.
            freed += going.bytes;
            most.bytes -= std::min(most.bytes, going.bytes);
            _shed.insert(going.peer.get());
            _shedLinkCount = _shed.size();
            going.peer->shedCounted = going.bytes + 1;
            _shedHeld += static_cast<std::ptrdiff_t>(going.bytes);
            ++most.network->shedLinks;
            going.peer->hangUp("it holds the most of the network that holds the most, while all links hold more than "
                               "the " +
                               std::to_string(_budget >> 20) + " MB of links' memory in all (--send-budget)");
            if (most.next == most.order.size())
                heaviest.pop_back();
            else
                std::ranges::push_heap(heaviest, lighter);
        }
        _heldWhenLevel = held() > _shedTo + freed ? std::max<size_t>(heldByAll(), 1) : 0;
    }

    // What the link would give back if it went: its queue, each shared body whole, its buffers and its own cost.
    size_t bytesOf(const NetworkPeer& peer) const { return peer.queuedBytes() + peer.partialBytes() + _linkOwnBytes; }

    size_t held() const { return heldByAll() + (_held ? _held->openBytesOfAll() : 0); }

    // What the links told to go hold while they close, counted past the whole: their own costs, and what their queues
    // and buffers hold up to a sixty-fourth of it. What these hold past that counts within the whole, so that links of
    // the network that holds the most are shed in their place, its new ones among them, however slowly they close.
    size_t closingAllowance() const
    {
        const size_t heldByThem = static_cast<size_t>(std::max<std::ptrdiff_t>(_shedHeld.load(), 0));
        const size_t ownCosts = _shedLinkCount.load(std::memory_order_relaxed) * _linkOwnBytes;
        const size_t ofBuffers = heldByThem > ownCosts ? heldByThem - ownCosts : 0;
        return std::min(heldByThem, ownCosts + std::min(ofBuffers, _budget / kClosingPart));
    }

    // Whether what is held is past the whole and past what the links told to go may hold besides, and, where the last
    // pass found every network within its even share, whether the links' queues, buffers and own costs have grown a
    // sixty-fourth of the whole past the least they held since, so that links cannot grow into what begun requests give
    // back.
    bool isOverForShedding()
    {
        const size_t now = held();
        const size_t level = _heldWhenLevel.load(std::memory_order_relaxed);
        if (now <= _budget + closingAllowance()) {
            if (level != 0)
                _heldWhenLevel.store(0, std::memory_order_relaxed);
            return false;
        }
        if (level == 0)
            return true;
        const size_t ofLinks = heldByAll();
        if (ofLinks < level)
            _heldWhenLevel.store(std::max<size_t>(ofLinks, 1), std::memory_order_relaxed);
        return ofLinks > level + _budget / kRegrowthPart;
    }

    const size_t _budget;
    const size_t _shedTo;
    const size_t _linkOwnBytes;
    std::shared_ptr<HeldAnswers> _held;
    std::mutex _mutex;
    // Each network's links, for as long as any of them is.
    std::unordered_map<std::string, std::weak_ptr<NetworkLinks>> _networks;
    size_t _networksAfterSweep = 64;
    size_t _linkCount = 0;
    std::atomic<size_t> _links = 0;
    // The links told to go, and how many.
    std::unordered_set<NetworkPeer*> _shed;
    std::atomic<size_t> _shedLinkCount = 0;
    // What the links told to go hold now, as each last counted itself in it: for a while below 0 where one that
    // closes takes out what it counted before what it grew by meanwhile has come in.
    std::atomic<std::ptrdiff_t> _shedHeld = 0;
    std::atomic<bool> _isPassing = false;
    std::atomic<bool> _isPassAsked = false;
    // The least that the links themselves held since the last pass found every network within its even share, until
    // what is held falls within the whole again; 0 otherwise.
    std::atomic<size_t> _heldWhenLevel = 0;
};

template <bool IsSecure>
class SocketPeer final : public NetworkPeer {
public:
    template <class... Arguments>
    explicit SocketPeer(SendLedger& ledger, const std::string& network, Arguments&&... arguments)
        : NetworkPeer(ledger.networkOf(network)),
          channel(std::make_shared<WebSocketChannel<IsSecure>>(std::forward<Arguments>(arguments)...)), _ledger(ledger)
    {
        // Called on the link's own thread as what has come of a message grows, before the next read: a link told to go
        // reads no more from then on, but closes at once, so that it lets go of its buffer, rather than go on reading
        // until the close that it was sent comes up behind the reads of every other link of its thread.
        channel->shareQueuedBytes(
            ledger.queuedBytes,
            [this] {
                _ledger.recount(*this);
                if (shedCounted != 0)
                    return channel->tcp().close();
                _ledger.shedIfOver();
            },
            ledger.bodies, std::shared_ptr<std::atomic<size_t>>(this->network, &this->network->bytes));
    }

    void send(std::string bytes) override
    {
        channel->send(std::move(bytes));
        _ledger.recount(*this);
        _ledger.shedIfOver();
    }
    void send(std::string head, std::shared_ptr<const std::string> body) override
    {
        channel->send(std::move(head), std::move(body));
        _ledger.recount(*this);
        _ledger.shedIfOver();
    }
    void hangUp(const std::string& reason) override
    {
        _isHungUp = true;
        channel->abort(reason);
        if (_onHangUp)
            _onHangUp();
    }
    // Before anyone else may hang up on it.
    void whenHungUp(std::function<void()> onHangUp) { _onHangUp = std::move(onHangUp); }
    bool isHungUp() const { return _isHungUp; }
    size_t queuedBytes() const override { return channel->queuedBytes(); }
    // A message that has come whole and waits to be decoded apart still counts as coming in.
    size_t partialBytes() const override { return channel->partialBytes() + _decodingBytes; }
    void holdDecoding(size_t bytes)
    {
        _decodingBytes += bytes;
        network->bytes += bytes;
        *_ledger.queuedBytes += bytes;
        _ledger.recount(*this);
        _ledger.shedIfOver();
    }
    void releaseDecoding(size_t bytes)
    {
        _decodingBytes -= bytes;
        network->bytes -= bytes;
        *_ledger.queuedBytes -= bytes;
        _ledger.recount(*this);
    }
    Clock::time_point waitingSince() const override { return channel->waitingSince(); }

    const std::shared_ptr<WebSocketChannel<IsSecure>> channel;

private:
    SendLedger& _ledger;
    std::function<void()> _onHangUp;
    std::atomic<bool> _isHungUp = false;
    std::atomic<size_t> _decodingBytes = 0;
};

// How often each link over TLS has asked for new keys, counted from the records that it sends as OpenSSL reads them,
// on the link's own thread. A link past `kMaxTlsKeyUpdatesPerMinute` is marked as having ended what it sends, so that
// OpenSSL drops the records that follow unread, however many have come in one read, and the link is closed.
class KeyUpdates {
public:
    static void watch(SSL_CTX* context) { SSL_CTX_set_msg_callback(context, &onMessage); }

    // Why the link was read no further, where it was for asking for new keys too often.
    static std::optional<std::string> refusal(SSL* ssl)
    {
        const auto* count = static_cast<const Count*>(SSL_get_ex_data(ssl, index()));
        if (!count || !count->isRefused)
            return std::nullopt;
        return "it asked for new TLS keys more than " + std::to_string(protocol::kMaxTlsKeyUpdatesPerMinute) +
               " times in a minute (kMaxTlsKeyUpdatesPerMinute)";
    }

private:
    struct Count {
        Clock::time_point since;
        int count = 0;
        bool isRefused = false;
    };

    // Made as the first request comes, so that links that never ask hold nothing, and freed with the link's TLS.
    static int index()
    {
        static const int index = SSL_get_ex_new_index(
            0, nullptr, nullptr, nullptr,
            [](void*, void* count, CRYPTO_EX_DATA*, int, long, void*) { delete static_cast<Count*>(count); });
        return index;
    }

    static void onMessage(int isWritten, int, int contentType, const void* bytes, size_t size, SSL* ssl, void*)
    {
        constexpr unsigned char kKeyUpdate = 24;
        if (isWritten || contentType != SSL3_RT_HANDSHAKE || size == 0 ||
            *static_cast<const unsigned char*>(bytes) != kKeyUpdate)
            return;
        auto* count = static_cast<Count*>(SSL_get_ex_data(ssl, index()));
        if (!count) {
            count = new Count{Clock::now()};
            SSL_set_ex_data(ssl, index(), count);
        }
        if (const Clock::time_point now = Clock::now(); now - count->since >= std::chrono::minutes(1)) {
            count->since = now;
            count->count = 0;
        }
        if (++count->count > protocol::kMaxTlsKeyUpdatesPerMinute && !count->isRefused) {
            count->isRefused = true;
            SSL_set_shutdown(ssl, SSL_get_shutdown(ssl) | SSL_RECEIVED_SHUTDOWN);
        }
    }
};

// Ends a link's turn when it goes out of scope, also by an exception.
class TurnEnd {
public:
    TurnEnd(LinkTurns& turns, const LinkTurns::Place& place) : _turns(turns), _place(place) {}
    TurnEnd(const TurnEnd&) = delete;
    TurnEnd& operator=(const TurnEnd&) = delete;
    ~TurnEnd() { _turns.end(_place); }

private:
    LinkTurns& _turns;
    const LinkTurns::Place& _place;
};

// Waits until the TLS record that comes next from the client has come whole to the socket, unread, or the socket has
// ended or holds as much as a record may: the kernel is told to wake the thread only once there is that much. The
// record watch says how much of it has come already, above the socket. What has come is looked at before each wait,
// for a wait is woken only by what comes after it. Says the record is not whole when the socket has ended, or failed,
// before the record came whole, for which the handshake need not wait for a turn, and answers an error once the
// handshake's deadline has passed or the wait failed: a flood's handshakes end this way by the thousand, and none of it
// is exceptional.
struct RecordWait {
    bool isWhole = false;
    boost::system::error_code error;
};

template <class Watch>
asio::awaitable<RecordWait> awaitWholeRecord(tcp::socket& socket, const Watch& watch, Clock::time_point deadline)
{
    // A record's header of 5 bytes, and a body of up to 16 KiB and what its protection adds.
    constexpr size_t kHeaderBytes = 5;
    constexpr size_t kMaxRecordBytes = kHeaderBytes + 16 * 1024 + 2048;
    asio::steady_timer timer(socket.get_executor(), deadline);
    // Wakes the wait at the deadline. It keeps nothing of this frame, for once it is due it runs even if the timer is
    // cancelled, and the record may have come whole and this frame gone meanwhile.
    timer.async_wait([&socket](boost::system::error_code error) {
        if (!error)
            socket.cancel(error);
    });
    bool isWhole = false;
    bool isEnded = false;
    for (;;) {
        std::array<unsigned char, kHeaderBytes> ahead{};
        const ssize_t peeked = recv(socket.native_handle(), ahead.data(), ahead.size(), MSG_PEEK | MSG_DONTWAIT);
        if (peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
            break;
        int queued = 0;
        ioctl(socket.native_handle(), FIONREAD, &queued);
        // As whole as it will be: the handshake itself says what is wrong with it.
        isWhole = static_cast<size_t>(queued) >= kMaxRecordBytes;
        if (isWhole)
            break;
        const size_t wanted = std::min(
            watch.bytesToWholeRecord(ahead.data(), static_cast<size_t>(std::max<ssize_t>(peeked, 0))), kMaxRecordBytes);
        // A whole record takes its turn even when the client has ended what it sends after it, for its costly step
        // is the same.
        isWhole = queued > 0 && static_cast<size_t>(queued) >= wanted;
        if (isWhole)
            break;
        // Ended after a part of a record: the socket would wake every wait at once, and nothing more will come. What
        // came before the end is looked at once more, for it may have come since it was counted.
        if (isEnded)
            break;
        if (pollfd hangUp{socket.native_handle(), POLLRDHUP, 0};
            poll(&hangUp, 1, 0) > 0 && (hangUp.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
            isEnded = true;
            continue;
        }
        const int lowest = static_cast<int>(wanted);
        setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVLOWAT, &lowest, sizeof lowest);
        boost::system::error_code error;
        co_await socket.async_wait(tcp::socket::wait_read, asio::redirect_error(asio::use_awaitable, error));
        if (Clock::now() >= deadline)
            co_return RecordWait{false, make_error_code(asio::error::timed_out)};
        if (error)
            co_return RecordWait{false, error};
    }
    const int one = 1;
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVLOWAT, &one, sizeof one);
    timer.cancel();
    co_return RecordWait{isWhole, {}};
}

// A TLS handshake takes the turns of its thread's handshakes for each record that it reads, once that record has come
// whole, be it the client's hello, a part of it or its key exchange: the costly step that a record begins comes at the
// start of a turn, and the turn ends as the handshake asks for more, or once it has waited a while for the client to
// take in what it is sent. A record that never comes whole has no turn and is closed at the handshake's deadline, and
// so is one that is still waiting for its turn then: the socket's expiry acts only on what is done with the socket.
// Answers how the handshake or the request for a WebSocket failed, if it did.
template <bool IsSecure>
asio::awaitable<boost::system::error_code> shakeHands(WebSocketChannel<IsSecure>& channel, LinkTurns& turns,
                                                      const LinkTurns::Place& place)
{
    channel.tcp().expires_after(protocol::kHandshakeTimeout);
    if constexpr (IsSecure) {
        const TurnEnd turnEnd(turns, place);
        const Clock::time_point deadline = Clock::now() + protocol::kHandshakeTimeout;
        asio::steady_timer late(channel.tcp().get_executor(), deadline);
        late.async_wait([&turns, place](boost::system::error_code error) {
            if (!error)
                turns.excuse(place);
        });
        asio::steady_timer longest(channel.tcp().get_executor());
        auto& records = channel.lower().next_layer();
        records.waitBeforeEachRead([&]() -> asio::awaitable<boost::system::error_code> {
            turns.end(place);
            const RecordWait record = co_await awaitWholeRecord(channel.tcp().socket(), records, deadline);
            if (record.error || !record.isWhole)
                co_return record.error;
            if (Clock::now() < deadline)
                co_await turns.take(place, asio::use_awaitable);
            if (Clock::now() >= deadline) {
                turns.end(place);
                co_return make_error_code(asio::error::timed_out);
            }
            longest.expires_after(protocol::kMaxHandshakeTurn);
            longest.async_wait([&turns, place](boost::system::error_code error) {
                if (!error)
                    turns.end(place);
            });
            co_return boost::system::error_code();
        });
        boost::system::error_code handshakeError;
        try {
            co_await channel.lower().async_handshake(asio::ssl::stream_base::server,
                                                     asio::redirect_error(asio::use_awaitable, handshakeError));
        } catch (...) {
            // What still throws, such as a lack of memory, leaves no wait behind that refers to this frame.
            records.waitBeforeEachRead({});
            throw;
        }
        records.waitBeforeEachRead({});
        if (handshakeError)
            co_return handshakeError;
    }

    // The buffer never grows past what the request may be, however long it goes on.
    beast::flat_buffer buffer(protocol::kMaxUpgradeRequestBytes);
    beast::http::request_parser<beast::http::empty_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(protocol::kMaxUpgradeRequestBytes));
    boost::system::error_code readError;
    co_await beast::http::async_read(channel.lower(), buffer, parser,
                                     asio::redirect_error(asio::use_awaitable, readError));
    if (readError == beast::http::error::header_limit || readError == beast::http::error::buffer_overflow)
        throw std::runtime_error("its request for a WebSocket was longer than " +
                                 std::to_string(protocol::kMaxUpgradeRequestBytes) +
                                 " bytes (kMaxUpgradeRequestBytes)");
    if (readError)
        co_return readError;
    const beast::http::request<beast::http::empty_body> request = parser.release();
    if (request[beast::http::field::sec_websocket_protocol] != protocol::kSubprotocol)
        co_return make_error_code(boost::system::errc::protocol_not_supported);

    channel.configure(protocol::kMaxRequestBytes);
    channel.stream().set_option(beast::websocket::stream_base::decorator([](beast::websocket::response_type& response) {
        response.set(beast::http::field::sec_websocket_protocol, protocol::kSubprotocol);
        response.set(beast::http::field::server, "vexlo-server");
    }));
    boost::system::error_code acceptError;
    co_await channel.stream().async_accept(request, asio::redirect_error(asio::use_awaitable, acceptError));
    if (acceptError)
        co_return acceptError;
    channel.watchFrames();
    co_return boost::system::error_code();
}

// Runs a step of the set-up, and says in its error what it was about.
template <class Step>
void setUp(const std::string& what, Step step)
{
    try {
        step();
    } catch (const boost::system::system_error& error) {
        throw std::runtime_error("cannot " + what + ": " + error.code().message());
    }
}

// The links open from each network address and network, from the moment they are accepted until they end, and in
// all. An address past its share is refused, and so is one of a network that holds its share, unless another address
// of the network holds more than one more than it: then it is let in and that address gives one up, so that a few
// addresses cannot keep the rest of their network out. When all that the server may hold are open, a new link is
// still let in, and the network that holds the most gives one up: of its addresses that hold the most (all of them,
// where several hold as many), the link that has gone longest without a sign-in, else the oldest. While those told to
// go close, more may be open, and the last part of that room takes only newcomers of networks that have no link closing
// that gave way to one of theirs. Of the links over TLS it also counts those whose handshakes are under way, of which
// an address and a network have shares of their own: past them, the newest is refused, so that a network that begins
// handshakes faster than it ends them is held back and a newcomer of another is not; within its network, a newcomer's
// address that has at least two fewer under way than another is let in as for the links, and the oldest handshake of
// the addresses with the most ends. Safe on any thread.
//
// Counts by key, and the keys in the order of their counts; a key whose count comes to none is forgotten.
class RankedCounts {
public:
    void count(const std::string& key, int change)
    {
        int& counted = _counts[key];
        _byCount.erase({counted, key});
        counted += change;
        if (counted > 0)
            _byCount.insert({counted, key});
        else
            _counts.erase(key);
    }
    int of(const std::string& key) const
    {
        const auto counted = _counts.find(key);
        return counted == _counts.end() ? 0 : counted->second;
    }
    bool isEmpty() const { return _byCount.empty(); }
    // Of the keys that count the most, the last in their order.
    const std::string& most() const { return _byCount.rbegin()->second; }
    // The keys that count the most, all of them where several count as many, and that most.
    std::pair<std::unordered_set<std::string>, int> fullest() const
    {
        std::pair<std::unordered_set<std::string>, int> fullest{{}, 0};
        for (auto key = _byCount.rbegin(); key != _byCount.rend() && key->first == _byCount.rbegin()->first; ++key) {
            fullest.second = key->first;
            fullest.first.insert(key->second);
        }
        return fullest;
    }

private:
    std::unordered_map<std::string, int> _counts;
    std::set<std::pair<int, std::string>> _byCount;
};

class LinkBook {
public:
    // Holds one link's place in the count.
    class Ticket {
    public:
        Ticket(LinkBook* book, uint64_t id) : _book(book), _id(id) {}
        Ticket(Ticket&& other) noexcept : _book(std::exchange(other._book, nullptr)), _id(other._id) {}
        Ticket& operator=(Ticket&&) = delete;
        ~Ticket()
        {
            if (_book)
                _book->release(_id);
        }

        // Once the link has them: what is hung up on when it gives way, and who is signed in on it.
        void bind(std::weak_ptr<Peer> peer, std::weak_ptr<Session> session)
        {
            _book->bind(_id, std::move(peer), std::move(session));
        }
        // Once its handshakes have ended.
        void shookHands() { _book->shookHands(_id); }

    private:
        LinkBook* _book;
        uint64_t _id;
    };

    // A network, whose name differs from every address's, may have `allowedForNetwork` open in all, and TLS handshakes
    // `handshakesForNetwork` at once. Past `allowedInAll`, `closingRoom` more may be open while those told to go close;
    // of those, the last part (kClosingRoomPartOfQuietNetworks) is for networks none of whose newcomers has a link that
    // gave way to it still closing, so that networks that open links as fast as theirs are told to go cannot keep the
    // newcomers of others out. Each such network holds one place of that part at most.
    LinkBook(int allowed, int allowedForNetwork, std::pair<size_t, size_t> allowedInAll, int handshakesForNetwork)
        : _allowed(allowed), _allowedForNetwork(allowedForNetwork), _allowedInAll(allowedInAll.first),
          _closingRoom(allowedInAll.second), _handshakesForNetwork(handshakesForNetwork)
    {
    }
    size_t allowedInAll() const { return _allowedInAll; }
    size_t closingRoom() const { return _closingRoom; }

    // None, and why in `refusal`, when the address, or its network, has as many links open as it may, or as many TLS
    // handshakes under way where `isSecure`, or when the links that have been told to give way have not closed yet and
    // no descriptor is left for another, or none but those kept for networks whose newcomers have none still closing.
    std::optional<Ticket> take(const std::string& address, const std::string& network, bool isSecure,
                               std::string& refusal)
    {
        std::vector<std::pair<std::shared_ptr<Peer>, std::string>> shed;
        std::optional<Ticket> ticket;
        {
            const std::lock_guard lock(_mutex);
            // Where the network holds its share, an address of it that holds fewer than another is let in, and that
            // other gives one up, so that a few addresses of a network cannot keep its other addresses out.
            Link* neighbour = nullptr;
            Link* handshakingNeighbour = nullptr;
            if (_open[address] >= _allowed ||
                (_open[network] >= _allowedForNetwork && !(neighbour = neighbourToShed(network, address, false))))
                refusal = "more than " + std::to_string(_allowed) + " links from one address, or its network's share";
            else if (isSecure && (_handshaking[address] >= protocol::kMaxHandshakesPerAddress ||
                                  (_handshaking[network] >= _handshakesForNetwork &&
                                   !(handshakingNeighbour = neighbourToShed(network, address, true)))))
                refusal = "more than " + std::to_string(protocol::kMaxHandshakesPerAddress) +
                          " TLS handshakes at once from one address, or its network's share";
            else if (_links.size() >= _allowedInAll + _closingRoom)
                refusal = "the server holds all the links that it may, and those told to give way are still closing";
            else if (_links.size() >=
                         _allowedInAll + _closingRoom - _closingRoom / protocol::kClosingRoomPartOfQuietNetworks &&
                     _closingFor.contains(network))
                refusal = "the server holds all the links that it may, and those told to give way to this one's "
                          "network are still closing";
            if (!refusal.empty()) {
                forgetIfNone(_open, address);
                forgetIfNone(_open, network);
                forgetIfNone(_handshaking, address);
                forgetIfNone(_handshaking, network);
                return std::nullopt;
            }
            if (neighbour)
                shed.emplace_back(markShed(*neighbour, network),
                                  "its network holds all the links that its addresses may (--links-per-address, "
                                  "--addresses-per-network), and this one's address holds the most of them");
            if (handshakingNeighbour && !handshakingNeighbour->isShed)
                shed.emplace_back(markShed(*handshakingNeighbour, network),
                                  "its network has its share of TLS handshakes under way (kMaxHandshakesPerAddress for "
                                  "each of --addresses-per-network), and this one's address the most of them");
            if (_links.size() - _shedCount >= _allowedInAll)
                shed.emplace_back(pickToShed(network), "the server holds all the " + std::to_string(_allowedInAll) +
                                                           " links that it may, and this one's network holds the most");
            const uint64_t id = ++_lastId;
            _links.emplace(id, Link{address, network, Clock::now(), isSecure});
            _byNetwork[network].insert(id);
            countOpen(address, +1);
            countOpen(network, +1);
            if (isSecure)
                countHandshakes(address, network, +1);
            countLeft(address, network, false, +1);
            if (isSecure)
                countLeft(address, network, true, +1);
            ticket.emplace(this, id);
        }
        for (const auto& [peer, reason] : shed) {
            if (peer)
                peer->hangUp(reason);
        }
        return ticket;
    }

private:
    struct Link {
        std::string address;
        std::string network;
        Clock::time_point opened;
        bool isShakingHands = false;
        std::weak_ptr<Peer> peer = {};
        std::weak_ptr<Session> session = {};
        bool isShed = false;
        // Where it was told to go to let a newcomer in, the newcomer's network.
        std::string shedFor = {};
    };

    void bind(uint64_t id, std::weak_ptr<Peer> peer, std::weak_ptr<Session> session)
    {
        const std::lock_guard lock(_mutex);
        if (const auto link = _links.find(id); link != _links.end()) {
            link->second.peer = std::move(peer);
            link->second.session = std::move(session);
        }
    }

    void shookHands(uint64_t id)
    {
        const std::lock_guard lock(_mutex);
        if (const auto link = _links.find(id); link != _links.end() && link->second.isShakingHands) {
            link->second.isShakingHands = false;
            countHandshakes(link->second.address, link->second.network, -1);
            if (!link->second.isShed)
                countLeft(link->second.address, link->second.network, true, -1);
        }
    }

    void release(uint64_t id)
    {
        const std::lock_guard lock(_mutex);
        const auto link = _links.find(id);
        if (link == _links.end())
            return;
        const Link& gone = link->second;
        countOpen(gone.address, -1);
        countOpen(gone.network, -1);
        if (gone.isShakingHands)
            countHandshakes(gone.address, gone.network, -1);
        if (!gone.isShed) {
            countLeft(gone.address, gone.network, false, -1);
            if (gone.isShakingHands)
                countLeft(gone.address, gone.network, true, -1);
        }
        if (const auto network = _byNetwork.find(gone.network); network != _byNetwork.end()) {
            network->second.erase(id);
            if (network->second.empty())
                _byNetwork.erase(network);
        }
        _shedCount -= gone.isShed ? 1 : 0;
        if (gone.isShed && !gone.shedFor.empty())
            countOpen(_closingFor, gone.shedFor, -1);
        _links.erase(link);
    }

    // Under the lock. Of the links of the network that holds the most and have not been told to go yet, one that gives
    // way to a newcomer of `forNetwork`.
    std::shared_ptr<Peer> pickToShed(const std::string& forNetwork)
    {
        if (_leftByNetwork.isEmpty())
            return nullptr;
        const std::string network = _leftByNetwork.most();
        Link* chosen = firstToGo(network, _leftByAddress.at(network).fullest().first, false);
        return chosen ? markShed(*chosen, forNetwork) : nullptr;
    }

    // Under the lock. Where the network's addresses that hold the most of its links (or, where `isHandshake`, of its
    // TLS handshakes under way) hold more than one more than `address`, the one of their links that gives way to a
    // link of `address`; else none.
    Link* neighbourToShed(const std::string& network, const std::string& address, bool isHandshake)
    {
        const auto& byNetwork = isHandshake ? _handshakingByAddress : _leftByAddress;
        const auto byAddress = byNetwork.find(network);
        if (byAddress == byNetwork.end())
            return nullptr;
        const auto [addresses, most] = byAddress->second.fullest();
        if (addresses.empty() || most <= byAddress->second.of(address) + 1)
            return nullptr;
        return firstToGo(network, addresses, isHandshake);
    }

    // Under the lock. Of the links of these addresses that have not been told to go (those whose handshakes are under
    // way, where `isHandshake`), the one without a sign-in for the longest, else the oldest: where several addresses
    // hold as many, one whose links are all signed in keeps them while another's have none.
    Link* firstToGo(const std::string& network, const std::unordered_set<std::string>& addresses, bool isHandshake)
    {
        const auto rank = [](const Link& link) {
            const auto session = link.session.lock();
            const auto strangerSince = session ? session->strangerSince() : std::optional(link.opened);
            return std::pair(!strangerSince.has_value(), strangerSince ? *strangerSince : link.opened);
        };
        Link* chosen = nullptr;
        std::pair<bool, Clock::time_point> chosenRank;
        for (const uint64_t id : _byNetwork[network]) {
            Link& link = _links.at(id);
            if (link.isShed || !addresses.contains(link.address) || link.peer.expired() ||
                (isHandshake && !link.isShakingHands))
                continue;
            if (const auto linkRank = rank(link); !chosen || linkRank < chosenRank) {
                chosen = &link;
                chosenRank = linkRank;
            }
        }
        return chosen;
    }

    // Under the lock. Tells the link to go, to let in a newcomer of `forNetwork`, and answers what to hang up on.
    std::shared_ptr<Peer> markShed(Link& link, const std::string& forNetwork)
    {
        link.isShed = true;
        link.shedFor = forNetwork;
        countOpen(_closingFor, forNetwork, +1);
        ++_shedCount;
        countLeft(link.address, link.network, false, -1);
        if (link.isShakingHands)
            countLeft(link.address, link.network, true, -1);
        return link.peer.lock();
    }

    // Counts a link in or out of an address's or a network's links open, or of `counts`.
    void countOpen(const std::string& key, int change) { countOpen(_open, key, change); }
    static void countOpen(std::unordered_map<std::string, int>& counts, const std::string& key, int change)
    {
        counts[key] += change;
        forgetIfNone(counts, key);
    }

    void countHandshakes(const std::string& address, const std::string& network, int change)
    {
        for (const std::string* key : {&address, &network}) {
            _handshaking[*key] += change;
            forgetIfNone(_handshaking, *key);
        }
    }

    // Counts a link in or out of its network's links that have not been told to go, and of its address's among them,
    // kept as they change rather than counted again at each newcomer (about 30 us for a network of 512 links); or,
    // where `isHandshake`, of its address's links among them whose TLS handshakes are under way.
    void countLeft(const std::string& address, const std::string& network, bool isHandshake, int change)
    {
        auto& byNetwork = isHandshake ? _handshakingByAddress : _leftByAddress;
        RankedCounts& byAddress = byNetwork[network];
        byAddress.count(address, change);
        if (byAddress.isEmpty())
            byNetwork.erase(network);
        if (!isHandshake)
            _leftByNetwork.count(network, change);
    }

    static void forgetIfNone(std::unordered_map<std::string, int>& counts, const std::string& key)
    {
        if (const auto entry = counts.find(key); entry != counts.end() && entry->second <= 0)
            counts.erase(entry);
    }

    const int _allowed;
    const int _allowedForNetwork;
    const size_t _allowedInAll;
    const size_t _closingRoom;
    const int _handshakesForNetwork;
    std::mutex _mutex;
    std::unordered_map<std::string, int> _open;
    // Of each address and network, the TLS handshakes under way.
    std::unordered_map<std::string, int> _handshaking;
    std::unordered_map<uint64_t, Link> _links;
    std::unordered_map<std::string, std::set<uint64_t>> _byNetwork;
    // Of each network, the links that have not been told to go, and of each of its addresses, those and those of
    // them whose TLS handshakes are under way.
    RankedCounts _leftByNetwork;
    std::unordered_map<std::string, RankedCounts> _leftByAddress;
    std::unordered_map<std::string, RankedCounts> _handshakingByAddress;
    size_t _shedCount = 0;
    // Of each network, the links still closing that were told to go to let its newcomers in.
    std::unordered_map<std::string, int> _closingFor;
    uint64_t _lastId = 0;
};

// Closes the link once nobody has been signed in on it for the deadline, counted again from each sign-out.
asio::awaitable<void> enforceSignIn(std::shared_ptr<asio::steady_timer> timer, SessionPtr session)
{
    using Clock = std::chrono::steady_clock;
    for (;;) {
        const auto since = session->strangerSince();
        timer->expires_at((since ? *since : Clock::now()) + protocol::kSignInDeadline);
        boost::system::error_code error;
        co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, error));
        if (error || session->isClosed())
            co_return;
        if (const auto still = session->strangerSince(); still && *still + protocol::kSignInDeadline <= Clock::now())
            co_return session->hangUp("nobody signed in on it within " +
                                      std::to_string(protocol::kSignInDeadline.count()) + " seconds");
    }
}

// Closes the link once a message has been coming in for longer than its deadline: whatever is sent a byte at a time,
// before sign-in or after, arrives whole in time or not at all.
template <bool IsSecure>
asio::awaitable<void> enforceMessageDeadline(std::shared_ptr<asio::steady_timer> timer,
                                             std::shared_ptr<WebSocketChannel<IsSecure>> channel, SessionPtr session,
                                             std::chrono::seconds deadline)
{
    using Clock = std::chrono::steady_clock;
    for (;;) {
        const Clock::time_point since = channel->messageSince();
        timer->expires_at((since == Clock::time_point{} ? Clock::now() : since) + deadline);
        boost::system::error_code error;
        co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, error));
        if (error || session->isClosed())
            co_return;
        if (const Clock::time_point still = channel->messageSince();
            still != Clock::time_point{} && still + deadline <= Clock::now())
            co_return session->hangUp("a message did not arrive whole within " + std::to_string(deadline.count()) +
                                      " seconds");
    }
}

// One network thread and the links that it serves. What their messages ask of it, and their TLS handshakes, take
// turns by network, address and link.
class Lane {
public:
    asio::io_context& context() { return _context; }

    void start(Service& service, SendLedger& ledger, MessageDecoder& decoder)
    {
        _service = &service;
        _ledger = &ledger;
        _decoder = &decoder;
        _thread = std::thread([this] {
            const auto keepRunning = asio::make_work_guard(_context);
            _context.run();
        });
    }

    // From any thread.
    template <bool IsSecure>
    void admit(std::shared_ptr<SocketPeer<IsSecure>> peer, const std::string& address, LinkBook::Ticket ticket)
    {
        const LinkTurns::Place place{_service->environment().networkOf(address), address, _decoder->nameLink()};
        // A link that waits for a turn when it is hung up on need not wait for it to end.
        peer->whenHungUp([this, place] {
            asio::post(_context, [this, place] {
                _handshakeTurns.excuse(place);
                _messageTurns.excuse(place);
            });
            _decoder->excuse(place);
        });
        SessionPtr session = _service->open(peer, address);
        ticket.bind(peer, session);
        asio::co_spawn(_context, serve(peer, std::move(session), std::move(ticket), place), asio::detached);
    }

    // From any thread: hangs up on everyone, and ends once they are gone. Every lane is told before any is waited for,
    // so that the links of all of them end together.
    void stop()
    {
        asio::post(_context, [this] {
            _isStopping = true;
            for (Peer* peer : _peers)
                peer->hangUp("the server is stopping");
            stopIfDone();
        });
    }

    void join() { _thread.join(); }

private:
    // A link's large message while it is decoded apart. The link's next message waits for it, so that its requests are
    // handled in the order in which they came.
    struct Decoding {
        explicit Decoding(asio::io_context& context) : done(context) {}

        bool isUnderWay = false;
        asio::steady_timer done;
    };

    asio::awaitable<void> awaitDecoded(Decoding& decoding)
    {
        while (decoding.isUnderWay) {
            decoding.done.expires_at(asio::steady_timer::time_point::max());
            boost::system::error_code error;
            co_await decoding.done.async_wait(asio::redirect_error(asio::use_awaitable, error));
        }
    }

    // A large message on its way through the decoder's thread, which gives it back to its link as it is let go,
    // however the work ended: what it held is taken out of the link's count, and its next message may go on. One that
    // was neither decoded nor dropped for its link's hang-up closes the link, which would otherwise go on without it.
    template <bool IsSecure>
    struct HandedOver {
        ~HandedOver()
        {
            if (!isDone)
                peer->hangUp("its message could not be handled");
            peer->releaseDecoding(bytes.size());
            asio::post(lane, [decoding = std::move(decoding)] {
                decoding->isUnderWay = false;
                decoding->done.cancel();
            });
        }

        std::shared_ptr<SocketPeer<IsSecure>> peer;
        SessionPtr session;
        std::shared_ptr<Decoding> decoding;
        asio::io_context& lane;
        std::string bytes;
        bool isDone = false;
    };

    // Hands a message too large to be decoded in a turn of this thread to the decoder's, where it takes a turn of the
    // link's there; until it has been decoded and handed on, it counts in what the link has coming in.
    template <bool IsSecure>
    void decodeApart(const std::shared_ptr<SocketPeer<IsSecure>>& peer, const SessionPtr& session,
                     const LinkTurns::Place& place, const std::shared_ptr<Decoding>& decoding, std::string_view bytes)
    {
        peer->holdDecoding(bytes.size());
        decoding->isUnderWay = true;
        const auto message = std::shared_ptr<HandedOver<IsSecure>>(
            new HandedOver<IsSecure>{peer, session, decoding, _context, std::string(bytes)});
        _decoder->post(
            place, [peer] { return peer->isHungUp(); },
            [this, message] {
                if (!message->peer->isHungUp()) {
                    try {
                        _service->receive(message->session, message->bytes);
                    } catch (const std::exception& error) {
                        message->session->hangUp(error.what());
                    } catch (...) {
                        message->session->hangUp("its message could not be handled");
                    }
                }
                message->isDone = true;
            });
    }

    template <bool IsSecure>
    asio::awaitable<void> serve(std::shared_ptr<SocketPeer<IsSecure>> peer, SessionPtr session, LinkBook::Ticket ticket,
                                LinkTurns::Place place)
    {
        if (_isStopping)
            co_return;
        _peers.insert(peer.get());
        _ledger->enter(peer);
        _messageTurns.enter(place);
        _handshakeTurns.enter(place);
        WebSocketChannel<IsSecure>& channel = *peer->channel;
        const auto deadline = std::make_shared<asio::steady_timer>(_context);
        asio::co_spawn(_context, enforceSignIn(deadline, session), asio::detached);
        const auto messageDeadline = std::make_shared<asio::steady_timer>(_context);
        asio::co_spawn(_context,
                       enforceMessageDeadline(messageDeadline, peer->channel, session,
                                              std::chrono::seconds(_service->environment().messageDeadlineSeconds)),
                       asio::detached);
        const auto decoding = std::make_shared<Decoding>(_context);
        std::string reason;
        try {
            // A handshake that ends early says so without a throw, for a flood of them would cost the thread dear.
            if (const boost::system::error_code error = co_await shakeHands(channel, _handshakeTurns, place)) {
                reason = channel.explain(boost::system::system_error(error));
            } else {
                ticket.shookHands();
                co_await channel.receiveAll(
                    [&](std::string_view bytes) {
                        if (bytes.size() > protocol::kMaxMessageBytesDecodedInTurn)
                            decodeApart(peer, session, place, decoding, bytes);
                        else
                            _service->receive(session, bytes);
                        _messageTurns.end(place);
                    },
                    [&]() -> asio::awaitable<void> {
                        co_await awaitDecoded(*decoding);
                        co_await _messageTurns.take(place, asio::use_awaitable);
                    });
            }
        } catch (const boost::system::system_error& error) {
            reason = channel.explain(error);
        } catch (const std::exception& error) {
            reason = error.what();
        }
        if constexpr (IsSecure) {
            if (const auto refusal = KeyUpdates::refusal(channel.lower().native_handle()))
                reason = *refusal;
        }
        // What it sent before it ended is handled, and the session is closed after.
        co_await awaitDecoded(*decoding);

        _messageTurns.leave(place);
        _handshakeTurns.leave(place);
        deadline->cancel();
        messageDeadline->cancel();
        channel.tcp().close();
        _service->close(*session);
        const std::string uid = session->uid();
        _service->environment().noticeFrom(
            session->address(), session->address() + (uid.empty() ? "" : " (" + uid + ')') + " left: " + reason);
        _peers.erase(peer.get());
        _ledger->leave(peer.get());
        stopIfDone();
    }

    // The timers of closed sockets would otherwise keep the thread for a while.
    void stopIfDone()
    {
        if (_isStopping && _peers.empty())
            _context.stop();
    }

    asio::io_context _context{1};
    LinkTurns _messageTurns{_context.get_executor()};
    // A flood's hellos that come whole together would otherwise each go ahead of a newcomer's. A handshake's turn holds
    // its costly step: each begins in a handler of its own, so that the thread's other work never waits for a run.
    LinkTurns _handshakeTurns{_context.get_executor(), true, 1};
    Service* _service = nullptr;
    SendLedger* _ledger = nullptr;
    MessageDecoder* _decoder = nullptr;
    std::set<Peer*> _peers;
    bool _isStopping = false;
    std::thread _thread;
};

// The links that the server may hold in all, and how many more may be open while those told to go are closing: as many
// as it is set to, no more than the process may open files, less those kept for the store, the log and accepting, and
// no more than cost the server `ownBytesInAll` of their own over the transport that it serves. Of the files kept, half
// are for the links that close; where the process may open 512 or fewer, the links take half of them, those that close
// among them, a quarter of those. Says in `bound` which of these it is.
std::pair<size_t, size_t> linksAllowedInAll(int setting, size_t ownBytesInAll, bool isSecure, std::string& bound)
{
    size_t allowed = static_cast<size_t>(std::max(setting, 1));
    size_t closingRoom = protocol::kReservedFileDescriptors / 2;
    bound = "--max-links";
    if (rlimit limit{}; getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const size_t files = limit.rlim_cur;
        const size_t reserved = protocol::kReservedFileDescriptors;
        if (files <= 2 * reserved)
            closingRoom = files / 2 / 4;
        if (const size_t fit = files > 2 * reserved ? files - reserved : std::max<size_t>(files / 2 - closingRoom, 1);
            fit < allowed) {
            allowed = fit;
            bound = "the files that the process may open";
        }
    }
    const size_t cost = isSecure ? protocol::kTlsLinkOwnBytes : protocol::kLinkOwnBytes;
    if (const size_t fit = std::max<size_t>(ownBytesInAll / cost, 1); fit < allowed) {
        allowed = fit;
        bound = "the " + std::to_string(ownBytesInAll >> 20) +
                " MB that links may cost of their own (--link-own-memory), at " + std::to_string(cost >> 10) +
                " KiB for each" + (isSecure ? " over TLS" : "");
    }
    return {allowed, closingRoom};
}

// The other cores are left to the store and to password hashes. The cores are those that the server may run on, not
// all the machine's: one held to a few of them (by its container, say) would otherwise start threads that only take
// turns on those, each turn of a link then lasting as many times as long.
size_t laneCount()
{
    unsigned cores = std::thread::hardware_concurrency();
    if (cpu_set_t allowed; sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        cores = static_cast<unsigned>(CPU_COUNT(&allowed));
    return std::clamp(cores / 2, 1u, protocol::kMaxNetworkThreads);
}

} // namespace

// Accepts connections, on the first lanes, and deals them out to all.
class Server::Front {
public:
    explicit Front(Options options)
        : _ledger(options.sendBudgetBytes,
                  options.tlsCertificate.empty() ? protocol::kLinkOwnBytes : protocol::kTlsLinkOwnBytes),
          _links(options.service.environment.linksPerAddress,
                 options.service.environment.linksPerAddress * options.service.environment.addressesPerNetwork,
                 linksAllowedInAll(options.service.environment.maxLinks, options.linkOwnBytesInAll,
                                   !options.tlsCertificate.empty(), _linksBound),
                 protocol::kMaxHandshakesPerAddress * options.service.environment.addressesPerNetwork),
          _service(std::move(options.service))
    {
        _ledger.countRequests(_service.shareLinkMemory(_ledger));
        if (!options.tlsCertificate.empty())
            setUp("use the TLS certificate and key", [&] { loadCertificate(options); });
        setUp("listen on " + options.host + ':' + std::to_string(options.port), [&] { listen(options); });
        _service.environment().notice("takes " + std::to_string(_links.allowedInAll()) + " links at most, within " +
                                      _linksBound + ", and " + std::to_string(_links.closingRoom()) +
                                      " more while those told to go are closing");
        if (const int setting = _service.environment().maxLinks;
            _links.allowedInAll() < static_cast<size_t>(std::max(setting, 1)))
            _service.environment().notice("--max-links " + std::to_string(setting) + " is more than the server takes");
        for (Lane& lane : _lanes)
            lane.start(_service, _ledger, _decoder);
        for (tcp::acceptor& acceptor : _acceptors)
            asio::co_spawn(acceptor.get_executor(), acceptAll(acceptor), asio::detached);
    }

    ~Front()
    {
        for (tcp::acceptor& acceptor : _acceptors)
            asio::post(acceptor.get_executor(), [&acceptor] { acceptor.close(); });
        for (Lane& lane : _lanes)
            lane.stop();
        // Each link waits for its message that is being decoded before it ends; hung up on, it waits for no turn.
        for (Lane& lane : _lanes)
            lane.join();
        _decoder.stop();
    }

    uint16_t port() const { return _port; }
    Service& service() { return _service; }

private:
    void loadCertificate(const Options& options)
    {
        _tls.emplace(asio::ssl::context::tls_server);
        SSL_CTX_set_min_proto_version(_tls->native_handle(), TLS1_2_VERSION);
        // An idle link gives OpenSSL's record buffers back, and takes them again for its next record.
        SSL_CTX_set_mode(_tls->native_handle(), SSL_MODE_RELEASE_BUFFERS);
        KeyUpdates::watch(_tls->native_handle());
        _tls->use_certificate_chain_file(options.tlsCertificate);
        _tls->use_private_key_file(options.tlsKey, asio::ssl::context::pem);
    }

    // The first lanes accept from the same listening socket, each with a descriptor of its own for it.
    void listen(const Options& options)
    {
        tcp::resolver resolver(_lanes.front().context());
        const tcp::endpoint endpoint = *resolver.resolve(options.host, std::to_string(options.port));
        _acceptors.reserve(_lanes.size());
        tcp::acceptor& first = _acceptors.emplace_back(_lanes.front().context(), endpoint.protocol());
        first.set_option(tcp::acceptor::reuse_address(true));
        first.bind(endpoint);
        first.listen(protocol::kListenBacklog);
        for (size_t lane = 1; lane < std::min<size_t>(_lanes.size(), protocol::kAcceptingNetworkThreads); ++lane) {
            const int copy = dup(first.native_handle());
            if (copy < 0)
                throw boost::system::system_error(errno, boost::system::system_category());
            _acceptors.emplace_back(_lanes[lane].context()).assign(endpoint.protocol(), copy);
        }
        // Those that wait are taken in without waiting for more.
        for (tcp::acceptor& acceptor : _acceptors)
            acceptor.non_blocking(true);
        _port = first.local_endpoint().port();
    }

    // Each time that its lane comes to it, it takes in every connection that waits, up to a bound: the lane may be
    // busy with others' turns, and a newcomer waits for one of them at most, not for one of them for each connection
    // that came before it. The links are dealt out to all lanes in turn.
    asio::awaitable<void> acceptAll(tcp::acceptor& acceptor)
    {
        constexpr std::chrono::milliseconds kPauseAfterFailure{250};
        bool mayWait = false;
        while (acceptor.is_open()) {
            boost::system::error_code error;
            if (mayWait)
                co_await acceptor.async_wait(tcp::acceptor::wait_read,
                                             asio::redirect_error(asio::use_awaitable, error));
            else
                co_await asio::post(acceptor.get_executor(), asio::redirect_error(asio::use_awaitable, error));
            if (!acceptor.is_open())
                break;
            // Waits only once none is left: the socket tells of those that come after the wait, not of those before.
            // A batch that ends full, or on a connection that failed as it was taken in, comes back without waiting.
            mayWait = false;
            for (int taken = 0; !error && taken < protocol::kMaxAcceptedAtOnce; ++taken) {
                tcp::endpoint remote;
                auto length = static_cast<socklen_t>(remote.capacity());
                const int accepted =
                    accept4(acceptor.native_handle(), remote.data(), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (accepted >= 0) {
                    remote.resize(length);
                    handOver(accepted, remote, nextLane());
                } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    mayWait = true;
                    break;
                } else if (errno != ECONNABORTED && errno != EINTR && errno != EPROTO) {
                    error.assign(errno, boost::system::system_category());
                }
            }
            if (!error)
                continue;
            // Most likely out of file descriptors, and only time helps.
            _service.environment().error("cannot accept a connection: " + error.message());
            asio::steady_timer pause(acceptor.get_executor(), kPauseAfterFailure);
            co_await pause.async_wait(asio::use_awaitable);
            mayWait = false;
        }
    }

    Lane& nextLane() { return _lanes[_turn.fetch_add(1, std::memory_order_relaxed) % _lanes.size()]; }

    // Whether the client has ended what it sends, or the connection has failed, before it sent anything: such a link
    // can never ask for anything. It is closed as it is taken in, with a reset, which ends it at once on both sides:
    // a flood of them then costs no more than one of connections reset before they are taken in.
    static bool closedIfEndedUnheard(int accepted)
    {
        char first = 0;
        const ssize_t peeked = recv(accepted, &first, 1, MSG_PEEK | MSG_DONTWAIT);
        if (peeked > 0 || (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)))
            return false;
        const linger reset{1, 0};
        setsockopt(accepted, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        close(accepted);
        return true;
    }

    // Takes over the descriptor of a connection just accepted.
    void handOver(int accepted, const tcp::endpoint& remote, Lane& lane)
    {
        if (closedIfEndedUnheard(accepted))
            return;
        boost::system::error_code error;
        tcp::socket socket(lane.context());
        if (socket.assign(remote.protocol(), accepted, error)) {
            close(accepted);
            return;
        }

        const std::string address = remote.address().to_string();
        std::string refusal;
        const std::string network = _service.environment().networkOf(address);
        std::optional<LinkBook::Ticket> ticket = _links.take(address, network, _tls.has_value(), refusal);
        if (!ticket)
            return refuse(socket, address, refusal);
        if (_tls)
            lane.admit(std::make_shared<SocketPeer<true>>(_ledger, network, std::move(socket), *_tls), address,
                       std::move(*ticket));
        else
            lane.admit(std::make_shared<SocketPeer<false>>(_ledger, network, std::move(socket)), address,
                       std::move(*ticket));
    }

    // Without waiting for the handshakes, which would hold the very resources that the limit is there to save. A plain
    // client is told why; one over TLS only sees the link close.
    void refuse(tcp::socket& socket, const std::string& address, const std::string& why)
    {
        _service.environment().noticeFrom(address, address + " may not open a link: " + why);
        if (!_tls) {
            const std::string response =
                "HTTP/1.1 429 Too Many Requests\r\nConnection: close\r\nContent-Length: " + std::to_string(why.size()) +
                "\r\n\r\n" + why;
            boost::system::error_code error;
            socket.non_blocking(true, error);
            socket.write_some(asio::buffer(response), error);
        }
        boost::system::error_code error;
        socket.close(error);
    }

    // The service's threads post to the lanes, so the service is declared last and ends first. The links hold tickets
    // of the link book until their lanes end.
    SendLedger _ledger;
    // Which bound sets the links that the server takes in all.
    std::string _linksBound;
    LinkBook _links;
    MessageDecoder _decoder;
    std::optional<asio::ssl::context> _tls;
    std::vector<Lane> _lanes{laneCount()};
    // One for each lane that accepts, in their order.
    std::vector<tcp::acceptor> _acceptors;
    std::atomic<size_t> _turn = 0;
    uint16_t _port = 0;
    Service _service;
};

Server::Server(Options options) : _front(std::make_unique<Front>(std::move(options))) {}

Server::~Server() = default;

void Server::raiseFileLimit()
{
    if (rlimit limit{}; getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

uint16_t Server::port() const
{
    return _front->port();
}

Service& Server::service()
{
    return _front->service();
}

} // namespace service
