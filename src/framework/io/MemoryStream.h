#pragma once

#include "framework/io/Stream.h"

namespace IO {

// A stream over a growing buffer. The content survives Close, so it can be written and then opened again for reading.
class MemoryStream final : public Stream {
    DECLARE_CLASS(MemoryStream)

    // A closed stream that holds the bytes, ready for a reader.
    static std::shared_ptr<MemoryStream> Create(std::string_view content);
    std::string_view GetContent() const { return {m_buffer.get(), static_cast<std::size_t>(m_size)}; }

    bool CanRead() const override { return true; }
    bool CanWrite() const override { return true; }
    bool CanSeek() const override { return true; }
    bool CanBeMapped() const override { return true; }
    void SetSize(int size) override;
    int GetSize() const override { return m_size; }
    int GetPosition() const override { return m_position; }
    bool Open() override;
    void Close() override;
    void Write(const void* data, int count) override;
    int Read(void* data, int count) override;
    void Seek(int offset, ENUM_SEEK_ORIGIN origin) override;
    bool Eof() const override { return m_position == m_size; }
    void* Map() override;

    void* GetRawPointer() const { return m_buffer.get(); }
    int GetCapacity() const { return m_capacity; }
    bool HasRoom(int count) const { return count <= m_capacity - m_position; }
    void MakeRoom(int count);
    // Moves to a buffer of exactly that size, cutting the content if need be.
    void Realloc(int capacity);

private:
    int m_capacity = 0;
    int m_size = 0;
    int m_position = 0;
    std::unique_ptr<char[]> m_buffer;
};

} // namespace IO
