#pragma once

#include "framework/messaging/Message.h"

namespace Messaging {

// Receives the messages that are sent to the port it is attached to. It is open while it is attached.
class Handler : public Core::RefCount {
    DECLARE_CLASS(Handler)

    virtual void Open() { m_open = true; }
    virtual void Close() { m_open = false; }
    bool IsOpen() const { return m_open; }

    virtual bool HandleMessage(const std::shared_ptr<Message>&) { return false; }
    virtual void DoWork() {}

private:
    bool m_open = false;
};

} // namespace Messaging
