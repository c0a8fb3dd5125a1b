#pragma once

#include <bit>

namespace IO {

class Stream;

// How the binary reader and writer reach their bytes: through the stream, or through its mapped memory, whose end
// they never pass. It also knows the byte order of the data.
struct BinaryChannel {
    // The steps in which a normalised float is stored: [-1, 1] and [0, 1] both span 16 bits.
    static constexpr float kSignedNormalScale = 32767.5f;
    static constexpr float kUnsignedNormalScale = 65535.0f;

    void attach(Stream& stream);
    void detach();
    // Both answer the number of bytes moved.
    int read(void* buffer, int size);
    int write(const void* data, int size);
    // Turns one value from the host's byte order to the stream's, or back.
    void reorder(void* value, int size) const;

    bool mappingEnabled = false;
    std::endian byteOrder = std::endian::native;

private:
    int copyable(int size) const;

    Stream* m_stream = nullptr;
    bool m_mapped = false;
    char* m_cursor = nullptr;
    char* m_end = nullptr;
};

} // namespace IO
