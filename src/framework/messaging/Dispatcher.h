#pragma once

#include "framework/messaging/Port.h"

#include <map>
#include <vector>

namespace Messaging {

// A port that routes each message to the ports that accept its class, in the order in which they were attached.
// It does not keep those ports alive.
class Dispatcher : public Port {
    DECLARE_CLASS(Dispatcher)

    void AttachPort(const std::shared_ptr<Port>& port);
    void HandleMessage(const std::shared_ptr<Message>& message) override;

private:
    std::map<const Id*, std::vector<std::weak_ptr<Port>>> m_routes;
};

} // namespace Messaging
