/*
 * Moves bytes to or from a stream, or its mapped memory, as decided once in attach. A mapped
 * channel advances its own cursor, and nothing moves while no stream is attached.
 */
#include "framework/io/BinaryChannel.h"

#include "framework/io/Stream.h"

#include <algorithm>

namespace IO {

// The mapping switch is read only here, so changing it later has no effect until the next attach.
void BinaryChannel::attach(Stream& stream)
{
    detach();
    m_stream = &stream;
    m_mapped = mappingEnabled && stream.CanBeMapped();
    if (m_mapped) {
        m_cursor = static_cast<char*>(stream.Map());
        m_end = m_cursor + stream.GetSize();
    }
}

void BinaryChannel::detach()
{
    m_stream = nullptr;
    m_mapped = false;
    m_cursor = m_end = nullptr;
}

// With 3 bytes left, a request for 8 gives 3, and a negative size gives 0.
int BinaryChannel::copyable(int size) const
{
    return std::clamp(size, 0, static_cast<int>(m_end - m_cursor));
}

int BinaryChannel::read(void* buffer, int size)
{
    if (!m_mapped)
        return m_stream && size > 0 ? m_stream->Read(buffer, size) : 0;
    const int count = copyable(size);
    std::copy_n(m_cursor, count, static_cast<char*>(buffer));
    m_cursor += count;
    return count;
}

int BinaryChannel::write(const void* data, int size)
{
    if (!m_stream || size < 1)
        return 0;
    if (!m_mapped) {
        m_stream->Write(data, size);
        return size;
    }
    const int count = copyable(size);
    m_cursor = std::copy_n(static_cast<const char*>(data), count, m_cursor);
    return count;
}

// Reversing twice restores the value, so reading and writing share this step.
void BinaryChannel::reorder(void* value, int size) const
{
    if (byteOrder != std::endian::native)
        std::reverse(static_cast<char*>(value), static_cast<char*>(value) + size);
}

} // namespace IO
