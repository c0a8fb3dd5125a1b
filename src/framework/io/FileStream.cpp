/*
 * Implements a stream over a C file handle, with file access going through AndroidFSWrapper. Open
 * takes name, mode and pattern from the base class, and m_file stays null while no file is open,
 * which is what the other methods test. Scrambling happens on the way through Write and Read, so
 * Map, which fills its copy with Read, yields plain bytes.
 */
#include "framework/io/FileStream.h"

#include "framework/io/AndroidFSWrapper.h"

using FileSystem = ANDROID_OS::AndroidFSWrapper;

namespace IO {

void encryptDecrypt(void* buffer, int length)
{
    constexpr unsigned char kScrambleByte = 0xa7;
    // XOR with a fixed byte undoes itself, so one routine serves both ways: 0x41 becomes 0xe6, and
    // 0xe6 becomes 0x41 again.
    for (int i = 0; i < length; ++i)
        static_cast<unsigned char*>(buffer)[i] ^= kScrambleByte;
}

DEFINE_CLASS(FileStream, "IO::FileStream", Stream);

FileStream::~FileStream()
{
    Close();
}

int FileStream::GetSize() const
{
    return m_file ? FileSystem::GetFileSize(m_file) : 0;
}

int FileStream::GetPosition() const
{
    return m_file ? FileSystem::Tell(m_file) : 0;
}

bool FileStream::Open()
{
    // Reopening must first give back the old handle and mapped copy, or the assignment below would
    // lose the handle.
    Close();
    m_file = FileSystem::OpenFile(GetFileName(), GetAccessMode(), GetAccessPattern());
    return m_file && Stream::Open();
}

void FileStream::Close()
{
    Unmap();
    // The exchange clears m_file as it closes, so a second Close, such as the destructor's, finds
    // nothing to do.
    if (m_file)
        FileSystem::CloseFile(std::exchange(m_file, nullptr));
    Stream::Close();
}

void FileStream::Write(const void* data, int count)
{
    if (!m_file || count < 1)
        return;
    if (!isScrambled()) {
        FileSystem::Write(m_file, data, count);
        return;
    }
    // The caller's data is const, so a copy is scrambled.
    std::string scrambled(static_cast<const char*>(data), count);
    encryptDecrypt(scrambled.data(), count);
    FileSystem::Write(m_file, scrambled.data(), count);
}

int FileStream::Read(void* data, int count)
{
    const int delivered = m_file ? FileSystem::Read(m_file, data, count) : 0;
    if (isScrambled())
        encryptDecrypt(data, delivered);
    return delivered;
}

void FileStream::Seek(int offset, ENUM_SEEK_ORIGIN origin)
{
    if (m_file)
        FileSystem::Seek(m_file, offset, origin);
}

void FileStream::Flush()
{
    if (m_file)
        FileSystem::Flush(m_file);
}

bool FileStream::Eof() const
{
    return !m_file || FileSystem::Eof(m_file);
}

void* FileStream::Map()
{
    const int size = GetSize();
    m_mappedCopy.assign(size, '\0');
    // Mapping moves the file position: it ends after the bytes read, not where it was.
    Seek(0, Begin);
    Read(m_mappedCopy.data(), size);
    Stream::Map();
    return m_mappedCopy.data();
}

void FileStream::Unmap()
{
    // Assigning a fresh vector gives up the memory, which clear() would keep reserved.
    m_mappedCopy = std::vector<char>();
    Stream::Unmap();
}

} // namespace IO
