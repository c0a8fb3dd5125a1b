#include "service/support/LocalSocketTransport.h"

#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/WebSocketChannel.h"

#include <thread>

namespace asio = boost::asio;
namespace beast = boost::beast;
using Channel = protocol::WebSocketChannel<false>;
using protocol::LinkObserver;

namespace {

class LocalLink final : public protocol::Link {
public:
    explicit LocalLink(std::shared_ptr<Channel> channel) : _channel(std::move(channel)) {}
    ~LocalLink() override { _channel->abort("hung up"); }

    void send(std::string bytes) override { _channel->send(std::move(bytes)); }

private:
    std::shared_ptr<Channel> _channel;
};

} // namespace

struct LocalSocketTransport::Network {
    cloud::ServerAddress server;
    asio::ip::address local;
    asio::io_context context{1};
    asio::executor_work_guard<asio::io_context::executor_type> keepRunning{context.get_executor()};
    std::thread thread;

    // The socket is bound before it connects, to one endpoint: connecting to a list of them would open it anew.
    asio::awaitable<void> open(Channel& channel)
    {
        asio::ip::tcp::resolver resolver(context);
        const auto endpoints = co_await resolver.async_resolve(server.host, server.port, asio::use_awaitable);
        const asio::ip::tcp::endpoint endpoint = *endpoints.begin();
        channel.tcp().socket().open(endpoint.protocol());
        channel.tcp().socket().bind({local, 0});
        channel.tcp().expires_after(protocol::kHandshakeTimeout);
        co_await channel.tcp().async_connect(endpoint, asio::use_awaitable);
        if (channel.isAborted())
            throw boost::system::system_error(asio::error::operation_aborted);
        channel.configure(protocol::kMaxReplyBytes);
        channel.stream().set_option(beast::websocket::stream_base::decorator([](beast::websocket::request_type& r) {
            r.set(beast::http::field::sec_websocket_protocol, protocol::kSubprotocol);
        }));
        co_await channel.stream().async_handshake(server.authority(), server.path, asio::use_awaitable);
    }

    asio::awaitable<void> run(std::shared_ptr<Channel> channel, std::shared_ptr<LinkObserver> observer)
    {
        try {
            co_await open(*channel);
            observer->onOpened();
            co_await channel->receiveAll([&](std::string_view bytes) { observer->onMessage(std::string(bytes)); });
        } catch (const boost::system::system_error& error) {
            channel->tcp().close();
            observer->onClosed(channel->explain(error));
        }
    }
};

LocalSocketTransport::LocalSocketTransport(const std::string& url, const std::string& localAddress)
    : _network(std::make_unique<Network>())
{
    _network->server = cloud::ServerAddress::parse(url);
    if (_network->server.isSecure)
        throw std::invalid_argument("a local address is given only for plain links: " + url);
    _network->local = asio::ip::make_address(localAddress);
    _network->thread = std::thread([&context = _network->context] { context.run(); });
}

LocalSocketTransport::~LocalSocketTransport()
{
    _network->context.stop();
    _network->thread.join();
}

std::unique_ptr<protocol::Link> LocalSocketTransport::connect(std::shared_ptr<LinkObserver> observer)
{
    auto channel = std::make_shared<Channel>(_network->context);
    asio::co_spawn(_network->context, _network->run(channel, std::move(observer)), asio::detached);
    return std::make_unique<LocalLink>(std::move(channel));
}
