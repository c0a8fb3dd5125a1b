/*
 * Keeps a port's handlers in the order of attachment, opens and closes them as they come and go,
 * and delivers messages to them.
 */
#include "framework/messaging/Port.h"

namespace Messaging {

DEFINE_CLASS(Port, "Messaging::Port", Core::RefCount);

void Port::AttachHandler(const std::shared_ptr<Handler>& handler)
{
    m_handlers.Append(handler);
    handler->Open();
}

void Port::RemoveHandler(const std::shared_ptr<Handler>& handler)
{
    handler->Close();
    if (const int index = m_handlers.FindIndex(handler); index != -1)
        m_handlers.EraseIndex(index);
}

void Port::RemoveAllHandlers()
{
    // The test spares a handler that is already closed a second Close.
    for (const auto& handler : m_handlers)
        if (handler->IsOpen())
            handler->Close();
    m_handlers.Clear();
}

// IsOpen is not asked, so a handler removed during the delivery can still get this message.
void Port::Send(const std::shared_ptr<Message>& message)
{
    // A copy, since a handler may attach or remove handlers.
    for (const auto& handler : Util::Array(m_handlers))
        handler->HandleMessage(message);
}

} // namespace Messaging
