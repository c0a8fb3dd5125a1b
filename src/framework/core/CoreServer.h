#pragma once

#include "framework/core/CurrentInstance.h"
#include "framework/core/RefCount.h"

namespace Core {

// The server of the core layer, which is open or closed.
class CoreServer final : public RefCount, public CurrentInstance<CoreServer> {
    DECLARE_CLASS(CoreServer)

    CoreServer() : CurrentInstance(this) {}

    void Open() { m_open = true; }
    void Close() { m_open = false; }
    bool IsOpen() const { return m_open; }
    // The core layer has no work of its own to do each frame.
    void Trigger() {}

private:
    bool m_open = false;
};

} // namespace Core
