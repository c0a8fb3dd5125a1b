/*
 * Keeps a stream's bytes in one heap buffer with a size, a capacity and a position. The rule 0 <=
 * position <= size <= capacity holds between calls, and Read, Write and Seek rely on it.
 */
#include "framework/io/MemoryStream.h"

#include <algorithm>
#include <cstdint>

namespace IO {
namespace {

constexpr int kSmallestCapacity = 16;

} // namespace

DEFINE_CLASS(MemoryStream, "IO::MemoryStream", Stream);

std::shared_ptr<MemoryStream> MemoryStream::Create(std::string_view content)
{
    auto stream = Create();
    // Write does not ask whether the stream is open. It leaves the position at the end; Open
    // rewinds it for reading.
    stream->Write(content.data(), static_cast<int>(content.size()));
    return stream;
}

bool MemoryStream::Open()
{
    // Write mode forgets the content but keeps the buffer for reuse.
    if (GetAccessMode() == WriteAccess)
        m_size = 0;
    m_position = GetAccessMode() == AppendAccess ? m_size : 0;
    return Stream::Open();
}

void MemoryStream::Close()
{
    Unmap();
    Stream::Close();
}

void MemoryStream::SetSize(int size)
{
    if (size > m_capacity)
        Realloc(size);
    m_size = std::max(size, 0);
    m_position = std::min(m_position, m_size);
}

void MemoryStream::Write(const void* data, int count)
{
    if (count < 1)
        return;
    if (!HasRoom(count))
        MakeRoom(count);
    std::copy_n(static_cast<const char*>(data), count, m_buffer.get() + m_position);
    m_position += count;
    // Overwriting inside the content does not shorten it: with size 10 and position 4, writing 3
    // bytes leaves size 10.
    m_size = std::max(m_size, m_position);
}

int MemoryStream::Read(void* data, int count)
{
    const int delivered = std::clamp(count, 0, m_size - m_position);
    std::copy_n(m_buffer.get() + m_position, delivered, static_cast<char*>(data));
    m_position += delivered;
    return delivered;
}

void MemoryStream::Seek(int offset, ENUM_SEEK_ORIGIN origin)
{
    // The sum is made in 64 bits so that it cannot overflow before being clamped to the content.
    std::int64_t target = offset;
    switch (origin) {
    case Begin: break;
    case Current: target += m_position; break;
    case End: target += m_size; break;
    default: return;
    }
    m_position = static_cast<int>(std::clamp<std::int64_t>(target, 0, m_size));
}

void* MemoryStream::Map()
{
    // The pointer is the live buffer, so a later Realloc, even one caused by Write, makes it
    // stale.
    Stream::Map();
    return m_buffer.get();
}

void MemoryStream::MakeRoom(int count)
{
    // Grows by half, or more if needed: a full 16 becomes 24 for one more byte, while size 10 plus
    // 100 bytes gives 110.
    Realloc(std::max({m_capacity + m_capacity / 2, m_size + count, kSmallestCapacity}));
}

void MemoryStream::Realloc(int capacity)
{
    m_capacity = std::max(capacity, 0);
    // Size and position are cut before the copy, which would otherwise overrun a smaller buffer.
    m_size = std::min(m_size, m_capacity);
    m_position = std::min(m_position, m_size);
    auto buffer = std::make_unique<char[]>(m_capacity);
    std::copy_n(m_buffer.get(), m_size, buffer.get());
    m_buffer = std::move(buffer);
}

} // namespace IO
