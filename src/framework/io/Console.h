#pragma once

#include "framework/core/CurrentInstance.h"
#include "framework/io/ConsoleHandler.h"

namespace IO {

// Formats the framework's reports and hands them to its handlers. The game makes none, so those reports are dropped;
// to see them, create a console and open it.
class Console final : public Core::RefCount, public Core::CurrentInstance<Console> {
    DECLARE_CLASS(Console)

    Console() : CurrentInstance(this) {}
    ~Console() override { Close(); }

    // Attaches a handler for the system log.
    void Open();
    void Close();
    bool IsOpen() const { return m_open; }

    // The handler attached last is served first. Removing one that is not attached does nothing.
    void AttachHandler(const std::shared_ptr<ConsoleHandler>& handler);
    void RemoveHandler(const std::shared_ptr<ConsoleHandler>& handler);
    void Update();
    bool HasInput() const;
    Util::String GetInput();

    // Only an error gets a line feed added.
    void Print(const Util::String& text);
    [[gnu::format(printf, 2, 3)]] void Print(const char* format, ...);
    [[gnu::format(printf, 2, 3)]] void Error(const char* format, ...);
    [[gnu::format(printf, 2, 3)]] void Warning(const char* format, ...);
    [[gnu::format(printf, 2, 3)]] void Confirm(const char* format, ...);
    [[gnu::format(printf, 2, 3)]] void DebugOut(const char* format, ...);
    [[gnu::format(printf, 2, 3)]] void Network(const char* format, ...);
    void Print(const char* format, va_list arguments);
    void Error(const char* format, va_list arguments);
    void Warning(const char* format, va_list arguments);
    void Confirm(const char* format, va_list arguments);
    void DebugOut(const char* format, va_list arguments);
    void Network(const char* format, va_list arguments);

private:
    void broadcast(void (ConsoleHandler::*output)(const Util::String&), const Util::String& text);

    Util::Array<std::shared_ptr<ConsoleHandler>> m_handlers;
    bool m_open = false;
};

} // namespace IO
