#pragma once

#include "framework/io/StreamUser.h"

namespace IO {

// The base of every reader: Create, SetStream, Open, read, Close.
class StreamReader : public StreamUser {
    DECLARE_CLASS(StreamReader)

    StreamReader() : StreamUser(Stream::ReadAccess) {}

    bool Eof() const { return !HasStream() || GetStream()->Eof(); }
};

} // namespace IO
