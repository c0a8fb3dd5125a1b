#pragma once

#include "framework/io/StreamWriter.h"

namespace IO {

// Writes plain text to a stream, byte for byte. Lines end with a line feed.
class TextWriter final : public StreamWriter {
    DECLARE_CLASS(TextWriter)

    void WriteChar(unsigned char character);
    void WriteString(const Util::String& text);
    [[gnu::format(printf, 2, 3)]] void WriteFormatted(const char* format, ...);
    void WriteLine(const Util::String& line);
    void WriteLines(const Util::Array<Util::String>& lines);
};

} // namespace IO
