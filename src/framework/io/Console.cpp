/*
 * Passes console output on to every attached handler and gathers input from them. The variadic
 * methods wrap their va_list twins, which format the text once and hand it to broadcast together
 * with the handler method to call. New handlers go to the front of the list, so the latest is the
 * first to be asked for input. With no handler attached, output goes nowhere.
 */
#include "framework/io/Console.h"

#include "framework/io/AndroidConsoleHandler.h"

#include <algorithm>

namespace IO {
namespace {

// Formatting uses up the argument list, so it happens once, before the text goes round the
// handlers.
Util::String formatted(const char* format, va_list arguments)
{
    Util::String text;
    text.FormatArgList(format, arguments);
    return text;
}

} // namespace

DEFINE_CLASS(Console, "IO::Console", Core::RefCount);

// Each call attaches a further handler, so a second Open without a Close prints everything twice.
void Console::Open()
{
    AttachHandler(ANDROID_OS::AndroidConsoleHandler::Create());
    m_open = true;
}

// Ends because each round takes the front handler out of the list.
void Console::Close()
{
    while (!m_handlers.IsEmpty())
        RemoveHandler(m_handlers.Front());
    m_open = false;
}

// The handler is opened before it joins the list, so output does not reach one that is still
// closed. It must not be null.
void Console::AttachHandler(const std::shared_ptr<ConsoleHandler>& handler)
{
    handler->Open();
    m_handlers.Insert(0, handler);
}

void Console::RemoveHandler(const std::shared_ptr<ConsoleHandler>& handler)
{
    const int index = m_handlers.FindIndex(handler);
    if (index == -1)
        return;
    // The argument may refer to the list's own element, so it is used for the last time before the
    // erase. A handler that is not in the list is not closed either.
    handler->Close();
    m_handlers.EraseIndex(index);
}

void Console::Update()
{
    for (const auto& handler : m_handlers)
        handler->Update();
}

bool Console::HasInput() const
{
    return std::any_of(m_handlers.begin(), m_handlers.end(), [](const auto& handler) { return handler->HasInput(); });
}

// Takes input from the first handler that has some and leaves the others for later calls. Without
// input the text is empty.
Util::String Console::GetInput()
{
    for (const auto& handler : m_handlers)
        if (handler->HasInput())
            return handler->GetInput();
    return {};
}

// The call through the member pointer is still virtual, so each handler's own override runs.
void Console::broadcast(void (ConsoleHandler::*output)(const Util::String&), const Util::String& text)
{
    for (const auto& handler : m_handlers)
        ((*handler).*output)(text);
}

// The text is not treated as a format, so percent signs stay as they are. A plain string literal
// selects the variadic overload instead, where they do count.
void Console::Print(const Util::String& text)
{
    broadcast(&ConsoleHandler::Print, text);
}

void Console::Print(const char* format, va_list arguments)
{
    broadcast(&ConsoleHandler::Print, formatted(format, arguments));
}

// Errors alone get a line end here. AndroidConsoleHandler adds one only to text that lacks it, so
// it does not add a second.
void Console::Error(const char* format, va_list arguments)
{
    broadcast(&ConsoleHandler::Error, formatted(format, arguments) + "\n");
}

void Console::Warning(const char* format, va_list arguments)
{
    broadcast(&ConsoleHandler::Warning, formatted(format, arguments));
}

void Console::Confirm(const char* format, va_list arguments)
{
    broadcast(&ConsoleHandler::Confirm, formatted(format, arguments));
}

void Console::DebugOut(const char* format, va_list arguments)
{
    broadcast(&ConsoleHandler::DebugOut, formatted(format, arguments));
}

void Console::Network(const char* format, va_list arguments)
{
    broadcast(&ConsoleHandler::Network, formatted(format, arguments));
}

// The inner call selects the va_list overload, as an exact match beats the ellipsis. After it the
// list is spent, and va_end is all that may follow.
void Console::Print(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Print(format, arguments);
    va_end(arguments);
}

void Console::Error(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Error(format, arguments);
    va_end(arguments);
}

void Console::Warning(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Warning(format, arguments);
    va_end(arguments);
}

void Console::Confirm(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Confirm(format, arguments);
    va_end(arguments);
}

void Console::DebugOut(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    DebugOut(format, arguments);
    va_end(arguments);
}

void Console::Network(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Network(format, arguments);
    va_end(arguments);
}

} // namespace IO
