#pragma once

#include <memory>
#include <string>

namespace protocol {

// Hears what happens on one link. It may be called on any thread, also from inside Transport::connect and
// Link::send, so it does nothing but take note.
class LinkObserver {
public:
    virtual ~LinkObserver() = default;

    virtual void onOpened() = 0;
    virtual void onMessage(std::string bytes) = 0;
    // The link could not be opened, or is gone. Nothing follows.
    virtual void onClosed(const std::string& reason) = 0;
};

// One connection to the service, which carries whole messages in order. Destroying it hangs up.
class Link {
public:
    virtual ~Link() = default;

    // Only after onOpened. Never waits.
    virtual void send(std::string bytes) = 0;
};

// A way to reach the service: inside the process, or over a socket.
class Transport {
public:
    virtual ~Transport() = default;

    // Makes one attempt, and does not wait for it. The link must not outlive the transport.
    virtual std::unique_ptr<Link> connect(std::shared_ptr<LinkObserver> observer) = 0;
};

} // namespace protocol
