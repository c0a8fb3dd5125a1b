#include "framework/messaging/Dispatcher.h"

namespace Messaging {

DEFINE_CLASS(Dispatcher, "Messaging::Dispatcher", Port);

void Dispatcher::AttachPort(const std::shared_ptr<Port>& port)
{
    for (const Id* id : port->GetAcceptedMessages()) {
        RegisterMessage(*id);
        m_routes[id].push_back(port);
    }
}

void Dispatcher::HandleMessage(const std::shared_ptr<Message>& message)
{
    const auto route = m_routes.find(message->GetId());
    if (route == m_routes.end())
        return;
    // A copy, so that a port attached during the delivery does not get this message.
    for (const auto& target : std::vector(route->second))
        if (const auto port = target.lock())
            port->HandleMessage(message);
}

} // namespace Messaging
