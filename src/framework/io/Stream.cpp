/*
 * Keeps the open and mapped flags; overriding streams call these methods beside their own work.
 */
#include "framework/io/Stream.h"

namespace IO {

DEFINE_CLASS(Stream, "IO::Stream", Core::RefCount);

bool Stream::Open()
{
    m_open = true;
    return true;
}

void Stream::Close()
{
    m_open = false;
}

void* Stream::Map()
{
    m_mapped = true;
    return nullptr;
}

void Stream::Unmap()
{
    m_mapped = false;
}

} // namespace IO
