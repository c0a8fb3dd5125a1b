/*
 * Opens a WebSocket to a server without the client's own code, and helps a test that goes below
 * the WebSocket layer. openWireLink connects the TCP socket and then upgrades it; frameHead and
 * isClosedByServer serve tests that write and read the raw socket themselves.
 */
#include "service/support/WireLink.h"

#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/WebSocketChannel.h"

#include <boost/asio/connect.hpp>

#include <sys/socket.h>

#include <cerrno>

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;

void openWireLink(WireLink& link, const cloud::ServerAddress& server, const std::string& localAddress)
{
    tcp::socket& socket = link.next_layer();
    const tcp::resolver::results_type endpoints = tcp::resolver(link.get_executor()).resolve(server.host, server.port);
    if (localAddress.empty()) {
        asio::connect(socket, endpoints);
    } else {
        // Bound to one address, the socket has that address's family: it tries the server's first address alone.
        const tcp::endpoint to = *endpoints.begin();
        socket.open(to.protocol());
        // Port 0 lets the system pick a free one. The bind must come between open and connect, or
        // the connection would leave from an address of the system's choice.
        socket.bind({asio::ip::make_address(localAddress), 0});
        socket.connect(to);
    }
    // Set before the handshake, because it adds the subprotocol to the upgrade request that the
    // handshake sends.
    link.set_option(beast::websocket::stream_base::decorator([](beast::websocket::request_type& request) {
        request.set(beast::http::field::sec_websocket_protocol, protocol::kSubprotocol);
    }));
    link.handshake(server.authority(), "/");
    link.binary(true);
}

std::string frameHead(size_t length)
{
    std::string head = "\x82";
    if (length < 126) {
        head += static_cast<char>(0x80 | length);
    } else if (length <= 0xffff) {
        // 126 announces a two-byte length, highest byte first: 300 bytes give 82 fe 01 2c, then
        // the four key bytes.
        head += static_cast<char>(0x80 | 126);
        for (int shift = 8; shift >= 0; shift -= 8)
            head += static_cast<char>((length >> shift) & 0xff);
    } else {
        head += static_cast<char>(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            head += static_cast<char>((length >> shift) & 0xff);
    }
    return head + std::string(4, '\0');
}

bool isClosedByServer(WireLink& link)
{
    char bytes[4096];
    for (;;) {
        const ssize_t got = recv(link.next_layer().native_handle(), bytes, sizeof bytes, MSG_DONTWAIT);
        if (got > 0)
            continue;
        // Zero is an orderly end. EAGAIN means only that nothing is waiting on an open link;
        // another error, such as a reset, counts as closed.
        return got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}
