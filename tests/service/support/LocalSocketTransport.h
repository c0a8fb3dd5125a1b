#pragma once

#include "platform/protocol/Transport.h"

#include <memory>
#include <string>

// Reaches a server over a plain WebSocket from a loopback address of its own, as the game's socket transport does
// from 127.0.0.1, so that the real client can speak for a player of another address or network: the server counts its
// turns and shares by where a link comes from. One thread serves all of its links.
class LocalSocketTransport final : public protocol::Transport {
public:
    LocalSocketTransport(const std::string& url, const std::string& localAddress);
    ~LocalSocketTransport() override;

    std::unique_ptr<protocol::Link> connect(std::shared_ptr<protocol::LinkObserver> observer) override;

private:
    struct Network;

    std::unique_ptr<Network> _network;
};
