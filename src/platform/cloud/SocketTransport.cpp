/*
 * Carries protocol messages over WebSockets on a network thread of its own. connect() returns a
 * link at once, while a coroutine resolves the host, connects, shakes hands and then reads until
 * an error ends it. The observer is called on the network thread, not on the one that called
 * connect(). Link and coroutine share the channel, so either may go first.
 */
#include "platform/cloud/SocketTransport.h"

#include "platform/protocol/WebSocketChannel.h"

#include <thread>

namespace cloud {

namespace asio = boost::asio;
namespace beast = boost::beast;
using protocol::LinkObserver;
using protocol::WebSocketChannel;

namespace {

template <bool IsSecure>
using ChannelPtr = std::shared_ptr<WebSocketChannel<IsSecure>>;

template <bool IsSecure>
class SocketLink final : public protocol::Link {
public:
    explicit SocketLink(ChannelPtr<IsSecure> channel) : _channel(std::move(channel)) {}
    // The coroutine keeps its own share of the channel, so merely letting go of it here would not
    // end the connection.
    ~SocketLink() override { _channel->abort("hung up"); }

    void send(std::string bytes) override { _channel->send(std::move(bytes)); }

private:
    ChannelPtr<IsSecure> _channel;
};

// Makes the handshake fail unless the certificate is for this host.
void expectHost(SSL* tls, const std::string& host)
{
    X509_VERIFY_PARAM* check = SSL_get0_param(tls);
    // Succeeds only if the host is a numeric address, which is then matched against the addresses
    // in the certificate. A name is matched as a name and also sent to the server, so that it can
    // pick the right certificate; that extension does not allow addresses.
    const bool isAddress = X509_VERIFY_PARAM_set1_ip_asc(check, host.c_str()) == 1;
    if (!isAddress && (SSL_set1_host(tls, host.c_str()) != 1 || SSL_set_tlsext_host_name(tls, host.c_str()) != 1))
        throw boost::system::system_error(asio::error::invalid_argument);
}

template <bool IsSecure>
asio::awaitable<void> open(WebSocketChannel<IsSecure>& channel, const ServerAddress& address)
{
    asio::ip::tcp::resolver resolver(channel.tcp().get_executor());
    const auto endpoints = co_await resolver.async_resolve(address.host, address.port, asio::use_awaitable);
    // The time counts from here, so looking up the name is not covered.
    channel.tcp().expires_after(protocol::kHandshakeTimeout);
    co_await channel.tcp().async_connect(endpoints, asio::use_awaitable);
    // Connecting opens the socket anew, and so would outlive a hang-up that came before.
    if (channel.isAborted())
        throw boost::system::system_error(asio::error::operation_aborted);

    if constexpr (IsSecure) {
        // Has to come before the handshake, which does the checking, and takes effect because the
        // constructor asks for peer verification.
        expectHost(channel.lower().native_handle(), address.host);
        co_await channel.lower().async_handshake(asio::ssl::stream_base::client, asio::use_awaitable);
    }

    channel.configure(protocol::kMaxReplyBytes);
    // Names the subprotocol in the upgrade request, so it must be set before the WebSocket
    // handshake sends that.
    channel.stream().set_option(beast::websocket::stream_base::decorator([](beast::websocket::request_type& request) {
        request.set(beast::http::field::sec_websocket_protocol, protocol::kSubprotocol);
    }));
    const std::string authority = address.authority();
    co_await channel.stream().async_handshake(authority, address.path, asio::use_awaitable);
}

template <bool IsSecure>
asio::awaitable<void> run(ChannelPtr<IsSecure> channel, ServerAddress address, std::shared_ptr<LinkObserver> observer)
{
    try {
        co_await open(*channel, address);
        observer->onOpened();
        co_await channel->receiveAll([&](std::string_view bytes) { observer->onMessage(std::string(bytes)); });
    } catch (const boost::system::system_error& error) {
        // Reached from a failed attempt as well as from a lost connection, so onClosed() may come
        // without an onOpened() before it.
        channel->tcp().close();
        observer->onClosed(channel->explain(error));
    }
}

template <bool IsSecure>
std::unique_ptr<protocol::Link> start(ChannelPtr<IsSecure> channel, const ServerAddress& address,
                                      std::shared_ptr<LinkObserver> observer)
{
    // Failures show up only through the observer, since nothing waits for the coroutine.
    asio::co_spawn(channel->tcp().get_executor(), run(channel, address, std::move(observer)), asio::detached);
    return std::make_unique<SocketLink<IsSecure>>(channel);
}

} // namespace

// Members are destroyed in reverse order: coroutines that are still suspended go with the context,
// while the TLS settings they use still exist. The thread must have been joined by then.
struct SocketTransport::Network {
    asio::ssl::context tls{asio::ssl::context::tls_client};
    asio::io_context context{1};
    // Without it run() would return as soon as there was nothing to do, even before the first
    // connect(), and later coroutines would never run.
    asio::executor_work_guard<asio::io_context::executor_type> keepRunning{context.get_executor()};
    std::thread thread;
};

SocketTransport::SocketTransport(ServerAddress address, const std::string& trustedCertificates)
    : _address(std::move(address)), _network(std::make_unique<Network>())
{
    if (_address.isSecure) {
        SSL_CTX_set_min_proto_version(_network->tls.native_handle(), TLS1_2_VERSION);
        _network->tls.set_verify_mode(asio::ssl::verify_peer);
        // With a file given, the system's own authorities are not loaded.
        if (trustedCertificates.empty())
            _network->tls.set_default_verify_paths();
        else
            _network->tls.load_verify_file(trustedCertificates);
    }
    // Started last, because loading certificates can throw, and destroying a thread that was not
    // joined ends the program.
    _network->thread = std::thread([&context = _network->context] { context.run(); });
}

SocketTransport::~SocketTransport()
{
    // Ends run() without waiting for open connections, whose observers then get no onClosed().
    // Joining comes next, as the thread still uses the context.
    _network->context.stop();
    _network->thread.join();
}

std::unique_ptr<protocol::Link> SocketTransport::connect(std::shared_ptr<LinkObserver> observer)
{
    // Encryption is a compile-time choice of the channel, so the run-time flag picks one of two
    // types here, and the Link interface hides which.
    if (_address.isSecure)
        return start(std::make_shared<WebSocketChannel<true>>(_network->context, _network->tls), _address, observer);
    return start(std::make_shared<WebSocketChannel<false>>(_network->context), _address, observer);
}

} // namespace cloud
