#pragma once

#include "framework/io/StreamReader.h"

namespace IO {

// Reads plain text from a stream. Lines end with a line feed; a carriage return before it stays in the line.
class TextReader final : public StreamReader {
    DECLARE_CLASS(TextReader)

    // 0 at the end of the stream.
    unsigned char ReadChar();
    Util::String ReadLine();
    // From the start of the stream, wherever the position was.
    Util::String ReadAll();
    Util::Array<Util::String> ReadAllLines();
};

} // namespace IO
