#pragma once

#include "platform/relay/Object.h"

namespace ExitGames::Common {

// Each level lets through its own lines and those of the levels before it.
namespace DebugLevel {
enum : int { Off = 0, Errors = 1, Warnings = 2, Info = 3, All = 4 };
}

// Takes the relay client's log lines.
class BaseListener {
public:
    virtual ~BaseListener() = default;

    virtual void debugReturn(int level, const JString& text) = 0;
};

// Something that can describe itself in a log line.
class ToString {
public:
    virtual ~ToString() = default;

    // Appends the description to `text`, and answers `text`.
    virtual JString& toString(JString& text, bool withTypes = false) const = 0;
};

// Hands the lines that its level lets through to a listener, which it does not own.
class Logger {
public:
    void setListener(BaseListener& listener) { _listener = &listener; }
    void setDebugOutputLevel(int level) { _level = level; }

    void log(int level, const JString& text) const
    {
        if (_listener && level <= _level)
            _listener->debugReturn(level, text);
    }

private:
    BaseListener* _listener = nullptr;
    int _level = DebugLevel::Warnings;
};

} // namespace ExitGames::Common
