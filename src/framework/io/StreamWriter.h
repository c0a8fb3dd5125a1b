#pragma once

#include "framework/io/StreamUser.h"

namespace IO {

// The base of every writer: Create, SetStream, Open, write, Close.
class StreamWriter : public StreamUser {
    DECLARE_CLASS(StreamWriter)

    StreamWriter() : StreamUser(Stream::WriteAccess) {}
};

} // namespace IO
