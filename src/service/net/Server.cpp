#include "service/net/Server.h"

#include "platform/protocol/WebSocketChannel.h"
#include "service/Session.h"

#include <boost/asio/redirect_error.hpp>

#include <set>
#include <thread>

namespace service {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;
using protocol::WebSocketChannel;

namespace {

template <bool IsSecure>
class SocketPeer final : public Peer {
public:
    template <class... Arguments>
    explicit SocketPeer(Arguments&&... arguments)
        : channel(std::make_shared<WebSocketChannel<IsSecure>>(std::forward<Arguments>(arguments)...))
    {
    }

    void send(std::string bytes) override { channel->send(std::move(bytes)); }
    void hangUp(const std::string& reason) override { channel->abort(reason); }

    const std::shared_ptr<WebSocketChannel<IsSecure>> channel;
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

} // namespace

class Server::Front {
public:
    explicit Front(Options options) : _service(std::move(options.service))
    {
        if (!options.tlsCertificate.empty())
            setUp("use the TLS certificate and key", [&] { loadCertificate(options); });
        setUp("listen on " + options.host + ':' + std::to_string(options.port), [&] { listen(options); });
        asio::co_spawn(_context, acceptAll(), asio::detached);
        _thread = std::thread([this] { _context.run(); });
    }

    ~Front()
    {
        asio::post(_context, [this] {
            _acceptor.close();
            for (Peer* peer : _peers)
                peer->hangUp("the server is stopping");
            stopIfDone();
        });
        _thread.join();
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
        const tcp::endpoint endpoint = *tcp::resolver(_context).resolve(options.host, std::to_string(options.port));
        _acceptor = tcp::acceptor(_context, endpoint);
        _port = _acceptor.local_endpoint().port();
    }

    asio::awaitable<void> acceptAll()
    {
        constexpr std::chrono::milliseconds kPauseAfterFailure{250};
        while (_acceptor.is_open()) {
            boost::system::error_code error;
            tcp::socket socket = co_await _acceptor.async_accept(asio::redirect_error(asio::use_awaitable, error));
            if (!_acceptor.is_open())
                break;
            if (!error) {
                admit(std::move(socket));
                continue;
            }
            // Most likely out of file descriptors, and only time helps.
            _service.environment().error("cannot accept a connection: " + error.message());
            asio::steady_timer pause(_context, kPauseAfterFailure);
            co_await pause.async_wait(asio::use_awaitable);
        }
    }

    void admit(tcp::socket socket)
    {
        boost::system::error_code ignored;
        const std::string address = socket.remote_endpoint(ignored).address().to_string();
        if (_tls)
            start(std::make_shared<SocketPeer<true>>(std::move(socket), *_tls), address);
        else
            start(std::make_shared<SocketPeer<false>>(std::move(socket)), address);
    }

    template <bool IsSecure>
    void start(std::shared_ptr<SocketPeer<IsSecure>> peer, const std::string& address)
    {
        _peers.insert(peer.get());
        asio::co_spawn(_context, serve(peer, _service.open(peer, address)), asio::detached);
    }

    template <bool IsSecure>
    asio::awaitable<void> serve(std::shared_ptr<SocketPeer<IsSecure>> peer, SessionPtr session)
    {
        WebSocketChannel<IsSecure>& channel = *peer->channel;
        std::string reason;
        try {
            co_await shakeHands(channel);
            co_await channel.receiveAll([&](std::string_view bytes) { _service.receive(session, bytes); });
        } catch (const boost::system::system_error& error) {
            reason = channel.explain(error);
        } catch (const std::exception& error) {
            reason = error.what();
        }

        channel.tcp().close();
        _service.close(*session);
        const std::string uid = session->uid();
        _service.environment().notice(session->address() + (uid.empty() ? "" : " (" + uid + ')') + " left: " + reason);
        _peers.erase(peer.get());
        stopIfDone();
    }

    // The timers of closed sockets would otherwise keep the thread for a while.
    void stopIfDone()
    {
        if (!_acceptor.is_open() && _peers.empty())
            _context.stop();
    }

    // The service's threads post to the context, so the service is declared last and ends first.
    std::optional<asio::ssl::context> _tls;
    asio::io_context _context{1};
    tcp::acceptor _acceptor{_context};
    uint16_t _port = 0;
    std::set<Peer*> _peers;
    std::thread _thread;
    Service _service;
};

Server::Server(Options options) : _front(std::make_unique<Front>(std::move(options))) {}

Server::~Server() = default;

uint16_t Server::port() const
{
    return _front->port();
}

Service& Server::service()
{
    return _front->service();
}

} // namespace service
