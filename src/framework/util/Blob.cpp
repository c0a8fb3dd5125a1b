/*
 * Copies, moves and compares owned bytes, with Set as the one place that allocates.
 */
#include "framework/util/Blob.h"

#include <cstring>
#include <utility>

namespace Util {

Blob& Blob::operator=(const Blob& other)
{
    Set(other.GetPtr(), other.m_size);
    return *this;
}

Blob& Blob::operator=(Blob&& other) noexcept
{
    m_data = std::move(other.m_data);
    // The source's sizes drop to zero along with its pointer, so it can be filled again.
    m_size = std::exchange(other.m_size, 0);
    m_allocatedSize = std::exchange(other.m_allocatedSize, 0);
    return *this;
}

void Blob::Set(const void* data, int size)
{
    if (!data || size < 0)
        return;
    // A block of 100 given 40 bytes stays at 100, with a size of 40.
    if (!m_data || m_allocatedSize < size) {
        m_data = std::make_unique<char[]>(size);
        m_allocatedSize = size;
    }
    // The source may be this very block, as in self-assignment, which memcpy does not allow.
    std::memmove(m_data.get(), data, size);
    m_size = size;
}

int Blob::BinaryCompare(const Blob& other) const
{
    if (m_size != other.m_size)
        return m_size > other.m_size ? 1 : -1;
    return m_size == 0 ? 0 : std::memcmp(GetPtr(), other.GetPtr(), m_size);
}

} // namespace Util
