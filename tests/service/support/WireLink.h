#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/websocket.hpp>

#include <string>

namespace cloud {
struct ServerAddress;
}

// A link to a server past the client: a test writes and reads on it what it likes, also what the client would never
// send, in frames of its own if it wants.
using WireLink = boost::beast::websocket::stream<boost::asio::ip::tcp::socket>;

// Connects the link to the server, from `localAddress` when one is given, and shakes hands in the game's own
// subprotocol; its messages are binary. Throws boost::system::system_error when the connection or the handshake fails.
void openWireLink(WireLink& link, const cloud::ServerAddress& server, const std::string& localAddress = {});

// The head of a masked binary frame of `length` bytes as a client sends it, with a key of zeros, for a test that writes
// its frames itself.
std::string frameHead(size_t length);

// Whether the server has closed the link; what it sends meanwhile is dropped unread.
bool isClosedByServer(WireLink& link);
