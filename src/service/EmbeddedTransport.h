#pragma once

#include "platform/protocol/Transport.h"

namespace service {

class Service;

// Reaches a service in the same process. The messages are the same bytes that a socket would carry.
class EmbeddedTransport final : public protocol::Transport {
public:
    // The service must outlive every link.
    explicit EmbeddedTransport(Service& service) : _service(service) {}

    std::unique_ptr<protocol::Link> connect(std::shared_ptr<protocol::LinkObserver> observer) override;

private:
    Service& _service;
};

} // namespace service
