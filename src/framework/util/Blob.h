#pragma once

#include <memory>

namespace Util {

// An owned block of raw bytes. The block is reused for any content that fits into it.
class Blob {
public:
    Blob() = default;
    Blob(const void* data, int size) { Set(data, size); }
    Blob(const Blob& other) { Set(other.GetPtr(), other.m_size); }
    Blob(Blob&& other) noexcept { *this = std::move(other); }
    // Copying a blob that has no data changes nothing; moving one does.
    Blob& operator=(const Blob& other);
    Blob& operator=(Blob&& other) noexcept;

    // Null data leaves the blob as it was.
    void Set(const void* data, int size);
    const void* GetPtr() const { return m_data.get(); }
    int Size() const { return m_size; }
    int AllocatedSize() const { return m_allocatedSize; }

    // Orders by size first, then by bytes: negative, zero or positive.
    int BinaryCompare(const Blob& other) const;
    bool operator==(const Blob& other) const { return BinaryCompare(other) == 0; }
    bool operator<(const Blob& other) const { return BinaryCompare(other) < 0; }

private:
    std::unique_ptr<char[]> m_data;
    int m_size = 0;
    int m_allocatedSize = 0;
};

} // namespace Util
