#pragma once

#include "framework/core/RefCount.h"

namespace IO {

// Takes the console's lines somewhere, and may supply input. The base drops every line.
class ConsoleHandler : public Core::RefCount {
    DECLARE_CLASS(ConsoleHandler)

    virtual void Open() { m_open = true; }
    virtual void Close() { m_open = false; }
    bool IsOpen() const { return m_open; }
    virtual void Update() {}

    virtual void Print(const Util::String&) {}
    virtual void Error(const Util::String&) {}
    virtual void Warning(const Util::String&) {}
    virtual void Confirm(const Util::String&) {}
    virtual void DebugOut(const Util::String&) {}
    virtual void Network(const Util::String&) {}

    virtual bool HasInput() const { return false; }
    virtual Util::String GetInput() { return {}; }

private:
    bool m_open = false;
};

} // namespace IO
