#pragma once

#include "platform/cloud/ServerAddress.h"
#include "platform/protocol/Transport.h"

namespace cloud {

// Reaches a shared server over a WebSocket, on a thread of its own that serves all of its links. Over TLS the
// server's certificate must be trusted and must name the host. A server that falls silent is given up on.
class SocketTransport final : public protocol::Transport {
public:
    // `trustedCertificates` is a PEM file that takes the place of the system's authorities.
    explicit SocketTransport(ServerAddress address, const std::string& trustedCertificates = {});
    ~SocketTransport() override;

    std::unique_ptr<protocol::Link> connect(std::shared_ptr<protocol::LinkObserver> observer) override;

private:
    struct Network;

    ServerAddress _address;
    std::unique_ptr<Network> _network;
};

} // namespace cloud
