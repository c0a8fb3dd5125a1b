#pragma once

#include "framework/io/Stream.h"

#include <cstdio>
#include <vector>

namespace IO {

// Scrambles or unscrambles the bytes in place. It keeps casual eyes off a file and is no protection.
void encryptDecrypt(void* buffer, int length);

// A stream over the file that SetFileName names. While it is closed it reads as empty and drops what is written.
class FileStream final : public Stream {
    DECLARE_CLASS(FileStream)

    ~FileStream() override;

    bool CanRead() const override { return true; }
    bool CanWrite() const override { return true; }
    bool CanSeek() const override { return true; }
    bool CanBeMapped() const override { return true; }
    int GetSize() const override;
    int GetPosition() const override;
    bool Open() override;
    void Close() override;
    void Write(const void* data, int count) override;
    int Read(void* data, int count) override;
    void Seek(int offset, ENUM_SEEK_ORIGIN origin) override;
    void Flush() override;
    // True only once a read has run into the end.
    bool Eof() const override;
    // A copy of the file: writing to it does not reach the file.
    void* Map() override;
    void Unmap() override;

private:
    std::FILE* m_file = nullptr;
    std::vector<char> m_mappedCopy;
};

} // namespace IO
