/*
 * Joins a client to the service by direct calls: what the link sends is handled by the service
 * within the call, on the caller's thread, and what goes to the peer is passed on to the observer.
 */
#include "service/EmbeddedTransport.h"

#include "service/Service.h"
#include "service/Session.h"

namespace service {

namespace {

class EmbeddedPeer final : public Peer {
public:
    explicit EmbeddedPeer(std::shared_ptr<protocol::LinkObserver> observer) : _observer(std::move(observer)) {}

    void send(std::string bytes) override { _observer->onMessage(std::move(bytes)); }
    void hangUp(const std::string& reason) override { _observer->onClosed(reason); }

private:
    std::shared_ptr<protocol::LinkObserver> _observer;
};

class EmbeddedLink final : public protocol::Link {
public:
    EmbeddedLink(Service& service, std::shared_ptr<protocol::LinkObserver> observer)
        : _service(service), _peer(std::make_shared<EmbeddedPeer>(std::move(observer))),
          _session(service.open(_peer, "this process"))
    {
    }

    ~EmbeddedLink() override { _service.close(*_session); }

    void send(std::string bytes) override { _service.receive(_session, bytes); }

private:
    Service& _service;
    // The service takes the peer as a weak pointer, so this one keeps it alive. It stays declared
    // before `_session`, whose initializer passes it on.
    std::shared_ptr<Peer> _peer;
    SessionPtr _session;
};

} // namespace

std::unique_ptr<protocol::Link> EmbeddedTransport::connect(std::shared_ptr<protocol::LinkObserver> observer)
{
    auto link = std::make_unique<EmbeddedLink>(_service, observer);
    // Runs before the caller has the link, so the observer cannot send on it from here.
    observer->onOpened();
    return link;
}

} // namespace service
