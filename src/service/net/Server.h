#pragma once

#include "platform/protocol/Limits.h"
#include "service/Service.h"

#include <cstdint>
#include <memory>
#include <string>

namespace service {

// A service behind one WebSocket port. A few threads move the bytes of all links, and the messages and TLS handshakes
// of the links of each thread take its turns by network, address and link; large messages are decoded on a thread of
// their own, in turns taken so too, and the slow work (the store, password hashes) is on the service's own threads.
class Server {
public:
    struct Options {
        Service::Options service;
        std::string host = "127.0.0.1";
        // 0 takes any free port.
        uint16_t port = 0;
        // PEM files. With them the port speaks TLS only.
        std::string tlsCertificate = {};
        std::string tlsKey = {};
        // What all links together may hold: what waits to be sent, what their buffers hold, what their requests that
        // wait for the store hold and what each costs of its own.
        size_t sendBudgetBytes = protocol::kMaxLinkMemoryOfAllLinks;
        // What all links may cost the server of their own, which the send budget counts too: it caps the links, at
        // what each costs over the transport that the port speaks.
        size_t linkOwnBytesInAll = protocol::kMaxOwnBytesOfAllLinks;
    };

    // Starts serving. Throws std::runtime_error when the database, the port or the certificate cannot be used.
    explicit Server(Options options);
    // Hangs up on everyone, and finishes the writes that it has taken in.
    ~Server();

    // Lets the process open as many files as it may: every player takes one, and the usual limit is 1024.
    static void raiseFileLimit();

    uint16_t port() const;
    Service& service();

private:
    class Front;

    std::unique_ptr<Front> _front;
};

} // namespace service
