#include "service/net/Server.h"

#include "platform/protocol/WebSocketChannel.h"
#include "service/Session.h"

#include <boost/asio/redirect_error.hpp>
#include <sys/resource.h>

#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

namespace service {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;
using protocol::WebSocketChannel;

namespace {

using Clock = std::chrono::steady_clock;

class SendLedger;

// A link of the network, which counts what it has not sent yet in one sum for all.
class NetworkPeer : public Peer {};

// All that waits to be sent, on every link. Past the budget the links that have read nothing for longest are closed
// until the rest fits: they hold the most for the longest, and the others go on.
class SendLedger {
public:
    explicit SendLedger(size_t budget) : _budget(budget) {}

    const std::shared_ptr<std::atomic<size_t>> queuedBytes = std::make_shared<std::atomic<size_t>>(0);

    void enter(const std::shared_ptr<NetworkPeer>& peer)
    {
        const std::lock_guard lock(_mutex);
        _peers[peer.get()] = peer;
    }

    void leave(NetworkPeer* peer)
    {
        const std::lock_guard lock(_mutex);
        _peers.erase(peer);
        _shed.erase(peer);
    }

    void shedIfOver()
    {
        if (*queuedBytes <= _budget)
            return;
        const std::lock_guard lock(_mutex);
        const Clock::time_point now = Clock::now();
        std::vector<std::pair<Clock::time_point, std::shared_ptr<NetworkPeer>>> waiting;
        size_t freed = 0;
        for (const auto& [key, weak] : _peers) {
            const auto peer = weak.lock();
            if (!peer)
                continue;
            if (_shed.contains(key))
                freed += peer->queuedBytes();
            else if (peer->queuedBytes() > 0) {
                // A link that has just been sent its first message has not started to wait yet: it is the newest, not
                // the oldest. It is most often the very link that the send in hand has put over the budget.
                const Clock::time_point since = peer->waitingSince();
                waiting.emplace_back(since == Clock::time_point{} ? now : since, peer);
            }
        }
        std::sort(waiting.begin(), waiting.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [since, peer] : waiting) {
            if (*queuedBytes <= _budget + freed)
                break;
            freed += peer->queuedBytes();
            _shed.insert(peer.get());
            peer->hangUp("it reads the slowest while the server has more than its send budget of " +
                         std::to_string(_budget >> 20) + " MB to send");
        }
    }

private:
    const size_t _budget;
    std::mutex _mutex;
    std::map<NetworkPeer*, std::weak_ptr<NetworkPeer>> _peers;
    std::set<NetworkPeer*> _shed;
};

template <bool IsSecure>
class SocketPeer final : public NetworkPeer {
public:
    template <class... Arguments>
    explicit SocketPeer(SendLedger& ledger, Arguments&&... arguments)
        : channel(std::make_shared<WebSocketChannel<IsSecure>>(std::forward<Arguments>(arguments)...)), _ledger(ledger)
    {
        channel->shareQueuedBytes(ledger.queuedBytes);
    }

    void send(std::string bytes) override
    {
        channel->send(std::move(bytes));
        _ledger.shedIfOver();
    }
    void hangUp(const std::string& reason) override { channel->abort(reason); }
    size_t queuedBytes() const override { return channel->queuedBytes(); }
    size_t partialBytes() const override { return channel->partialBytes(); }
    Clock::time_point waitingSince() const override { return channel->waitingSince(); }

    const std::shared_ptr<WebSocketChannel<IsSecure>> channel;

private:
    SendLedger& _ledger;
};

template <bool IsSecure>
asio::awaitable<void> shakeHands(WebSocketChannel<IsSecure>& channel)
{
    channel.tcp().expires_after(protocol::kHandshakeTimeout);
    if constexpr (IsSecure)
        co_await channel.stream().next_layer().async_handshake(asio::ssl::stream_base::server, asio::use_awaitable);

    beast::flat_buffer buffer;
    beast::http::request<beast::http::empty_body> request;
    co_await beast::http::async_read(channel.stream().next_layer(), buffer, request, asio::use_awaitable);
    if (request[beast::http::field::sec_websocket_protocol] != protocol::kSubprotocol)
        throw boost::system::system_error(make_error_code(boost::system::errc::protocol_not_supported));

    channel.configure(protocol::kMaxRequestBytes);
    channel.stream().set_option(beast::websocket::stream_base::decorator([](beast::websocket::response_type& response) {
        response.set(beast::http::field::sec_websocket_protocol, protocol::kSubprotocol);
        response.set(beast::http::field::server, "vexlo-server");
    }));
    co_await channel.stream().async_accept(request, asio::use_awaitable);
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

// Counts the links open from each network address, from the moment they are accepted until they end. Safe on any
// thread.
class AddressBook {
public:
    // Holds one link's place in the count.
    class Ticket {
    public:
        Ticket(AddressBook* book, std::string address, std::string network)
            : _book(book), _address(std::move(address)), _network(std::move(network))
        {
        }
        Ticket(Ticket&& other) noexcept
            : _book(std::exchange(other._book, nullptr)), _address(std::move(other._address)),
              _network(std::move(other._network))
        {
        }
        Ticket& operator=(Ticket&&) = delete;
        ~Ticket()
        {
            if (_book)
                _book->release(_address, _network);
        }

    private:
        AddressBook* _book;
        std::string _address;
        std::string _network;
    };

    // A network, whose name differs from every address's, may have `allowedForNetwork` open in all.
    AddressBook(int allowed, int allowedForNetwork) : _allowed(allowed), _allowedForNetwork(allowedForNetwork) {}
    int allowed() const { return _allowed; }

    // None when the address, or its network, has as many links open as it may.
    std::optional<Ticket> take(const std::string& address, const std::string& network)
    {
        const std::lock_guard lock(_mutex);
        int& open = _open[address];
        int& openInNetwork = _open[network];
        if (open >= _allowed || openInNetwork >= _allowedForNetwork) {
            forgetIfNone(address);
            forgetIfNone(network);
            return std::nullopt;
        }
        ++open;
        ++openInNetwork;
        return Ticket(this, address, network);
    }

private:
    void release(const std::string& address, const std::string& network)
    {
        const std::lock_guard lock(_mutex);
        for (const std::string& key : {address, network}) {
            if (const auto entry = _open.find(key); entry != _open.end())
                --entry->second;
            forgetIfNone(key);
        }
    }

    void forgetIfNone(const std::string& key)
    {
        if (const auto entry = _open.find(key); entry != _open.end() && entry->second <= 0)
            _open.erase(entry);
    }

    const int _allowed;
    const int _allowedForNetwork;
    std::mutex _mutex;
    std::unordered_map<std::string, int> _open;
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
                                             std::shared_ptr<WebSocketChannel<IsSecure>> channel, SessionPtr session)
{
    using Clock = std::chrono::steady_clock;
    for (;;) {
        const Clock::time_point since = channel->messageSince();
        timer->expires_at((since == Clock::time_point{} ? Clock::now() : since) + protocol::kMessageDeadline);
        boost::system::error_code error;
        co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, error));
        if (error || session->isClosed())
            co_return;
        if (const Clock::time_point still = channel->messageSince();
            still != Clock::time_point{} && still + protocol::kMessageDeadline <= Clock::now())
            co_return session->hangUp("a message did not arrive whole within " +
                                      std::to_string(protocol::kMessageDeadline.count()) + " seconds");
    }
}

// One network thread and the links that it serves.
class Lane {
public:
    asio::io_context& context() { return _context; }

    void start(Service& service, SendLedger& ledger)
    {
        _service = &service;
        _ledger = &ledger;
        _thread = std::thread([this] {
            const auto keepRunning = asio::make_work_guard(_context);
            _context.run();
        });
    }

    // From any thread.
    template <bool IsSecure>
    void admit(std::shared_ptr<SocketPeer<IsSecure>> peer, const std::string& address, AddressBook::Ticket ticket)
    {
        asio::co_spawn(_context, serve(peer, _service->open(peer, address), std::move(ticket)), asio::detached);
    }

    // Hangs up on everyone, and waits until they are gone.
    void stop()
    {
        asio::post(_context, [this] {
            _isStopping = true;
            for (Peer* peer : _peers)
                peer->hangUp("the server is stopping");
            stopIfDone();
        });
        _thread.join();
    }

private:
    template <bool IsSecure>
    asio::awaitable<void> serve(std::shared_ptr<SocketPeer<IsSecure>> peer, SessionPtr session, AddressBook::Ticket)
    {
        if (_isStopping)
            co_return;
        _peers.insert(peer.get());
        _ledger->enter(peer);
        WebSocketChannel<IsSecure>& channel = *peer->channel;
        const auto deadline = std::make_shared<asio::steady_timer>(_context);
        asio::co_spawn(_context, enforceSignIn(deadline, session), asio::detached);
        const auto messageDeadline = std::make_shared<asio::steady_timer>(_context);
        asio::co_spawn(_context, enforceMessageDeadline(messageDeadline, peer->channel, session), asio::detached);
        std::string reason;
        try {
            co_await shakeHands(channel);
            co_await channel.receiveAll([&](std::string_view bytes) { _service->receive(session, bytes); });
        } catch (const boost::system::system_error& error) {
            reason = channel.explain(error);
        } catch (const std::exception& error) {
            reason = error.what();
        }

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
    Service* _service = nullptr;
    SendLedger* _ledger = nullptr;
    std::set<Peer*> _peers;
    bool _isStopping = false;
    std::thread _thread;
};

// The other cores are left to the store and to password hashes.
size_t laneCount()
{
    constexpr unsigned kMaxLanes = 8;
    return std::clamp(std::thread::hardware_concurrency() / 2, 1u, kMaxLanes);
}

} // namespace

// Accepts connections, on the first lane, and deals them out to all.
class Server::Front {
public:
    explicit Front(Options options)
        : _ledger(options.sendBudgetBytes),
          _addresses(options.service.environment.linksPerAddress,
                     options.service.environment.linksPerAddress * options.service.environment.addressesPerNetwork),
          _service(std::move(options.service))
    {
        if (!options.tlsCertificate.empty())
            setUp("use the TLS certificate and key", [&] { loadCertificate(options); });
        setUp("listen on " + options.host + ':' + std::to_string(options.port), [&] { listen(options); });
        for (Lane& lane : _lanes)
            lane.start(_service, _ledger);
        asio::co_spawn(_acceptor.get_executor(), acceptAll(), asio::detached);
    }

    ~Front()
    {
        asio::post(_acceptor.get_executor(), [this] { _acceptor.close(); });
        for (Lane& lane : _lanes)
            lane.stop();
    }

    uint16_t port() const { return _port; }
    Service& service() { return _service; }

private:
    void loadCertificate(const Options& options)
    {
        _tls.emplace(asio::ssl::context::tls_server);
        SSL_CTX_set_min_proto_version(_tls->native_handle(), TLS1_2_VERSION);
        _tls->use_certificate_chain_file(options.tlsCertificate);
        _tls->use_private_key_file(options.tlsKey, asio::ssl::context::pem);
    }

    void listen(const Options& options)
    {
        tcp::resolver resolver(_acceptor.get_executor());
        const tcp::endpoint endpoint = *resolver.resolve(options.host, std::to_string(options.port));
        _acceptor = tcp::acceptor(_acceptor.get_executor(), endpoint);
        _port = _acceptor.local_endpoint().port();
    }

    asio::awaitable<void> acceptAll()
    {
        constexpr std::chrono::milliseconds kPauseAfterFailure{250};
        for (size_t turn = 0; _acceptor.is_open(); ++turn) {
            boost::system::error_code error;
            tcp::socket socket = co_await _acceptor.async_accept(asio::redirect_error(asio::use_awaitable, error));
            if (!_acceptor.is_open())
                break;
            if (!error) {
                handOver(std::move(socket), _lanes[turn % _lanes.size()]);
                continue;
            }
            // Most likely out of file descriptors, and only time helps.
            _service.environment().error("cannot accept a connection: " + error.message());
            asio::steady_timer pause(_acceptor.get_executor(), kPauseAfterFailure);
            co_await pause.async_wait(asio::use_awaitable);
        }
    }

    void handOver(tcp::socket accepted, Lane& lane)
    {
        boost::system::error_code error;
        const tcp::endpoint remote = accepted.remote_endpoint(error);
        tcp::socket socket(lane.context());
        if (error || socket.assign(remote.protocol(), accepted.release(), error))
            return;

        const std::string address = remote.address().to_string();
        std::optional<AddressBook::Ticket> ticket = _addresses.take(address, _service.environment().networkOf(address));
        if (!ticket)
            return refuse(socket, address);
        if (_tls)
            lane.admit(std::make_shared<SocketPeer<true>>(_ledger, std::move(socket), *_tls), address,
                       std::move(*ticket));
        else
            lane.admit(std::make_shared<SocketPeer<false>>(_ledger, std::move(socket)), address, std::move(*ticket));
    }

    // Without waiting for the handshakes, which would hold the very resources that the limit is there to save. A plain
    // client is told why; one over TLS only sees the link close.
    void refuse(tcp::socket& socket, const std::string& address)
    {
        const std::string why =
            "more than " + std::to_string(_addresses.allowed()) + " links from one address, or its network's share";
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
    // of the address book until their lanes end.
    SendLedger _ledger;
    AddressBook _addresses;
    std::optional<asio::ssl::context> _tls;
    std::vector<Lane> _lanes{laneCount()};
    tcp::acceptor _acceptor{_lanes.front().context()};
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
