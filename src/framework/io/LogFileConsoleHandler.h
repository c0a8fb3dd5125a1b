#pragma once

#include "framework/io/ConsoleHandler.h"

// The local time as the head of a log line: "2024-03-05 07:08:09 | ".
Util::String getTimeString();

namespace IO {

class TextWriter;

// Writes the console's lines, all but confirmations, to "logfiles.txt" with the time. Each Open starts the file anew.
class LogFileConsoleHandler final : public ConsoleHandler {
    DECLARE_CLASS(LogFileConsoleHandler)

    void Open() override;
    void Close() override;

    void Print(const Util::String& text) override { write("", text, Flush::Now); }
    void Error(const Util::String& text) override { write("[ERROR] ", text, Flush::Now); }
    void Warning(const Util::String& text) override { write("[WARNING] ", text, Flush::Later); }
    void DebugOut(const Util::String& text) override { write("[DEBUGOUT] ", text, Flush::Later); }
    void Network(const Util::String& text) override { write("[NETWORK] ", text, Flush::Later); }

private:
    enum class Flush { Now, Later };

    void write(const char* tag, const Util::String& text, Flush flush);

    std::shared_ptr<TextWriter> m_writer;
};

} // namespace IO
