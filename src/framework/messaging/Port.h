#pragma once

#include "framework/messaging/Handler.h"

#include <set>

namespace Messaging {

// A place that messages are sent to. It passes them to its handlers, and tells a dispatcher which classes it wants.
class Port : public Core::RefCount {
    DECLARE_CLASS(Port)

    // Where a subclass calls RegisterMessage. The port's owner runs it before attaching the port to a dispatcher.
    virtual void SetupAcceptedMessages() {}
    const std::set<const Id*>& GetAcceptedMessages() const { return m_acceptedMessages; }

    void AttachHandler(const std::shared_ptr<Handler>& handler);
    // Closes the handler even if it was not attached.
    void RemoveHandler(const std::shared_ptr<Handler>& handler);
    void RemoveAllHandlers();

    // Gives the message to every handler, whatever they answer.
    virtual void Send(const std::shared_ptr<Message>& message);
    // What a dispatcher calls.
    virtual void HandleMessage(const std::shared_ptr<Message>&) {}

protected:
    void RegisterMessage(const Id& id) { m_acceptedMessages.insert(&id); }

private:
    Util::Array<std::shared_ptr<Handler>> m_handlers;
    std::set<const Id*> m_acceptedMessages;
};

} // namespace Messaging
