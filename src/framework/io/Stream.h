#pragma once

#include "framework/core/RefCount.h"
#include "framework/io/URI.h"

namespace IO {

// A sequence of bytes that is opened, read, written, positioned and closed. Only Open looks at the access mode.
// The base class is a stream with nothing in it.
class Stream : public Core::RefCount {
    DECLARE_CLASS(Stream)

    enum ENUM_ACCESS_MODE : int { ReadAccess = 0, WriteAccess = 1, AppendAccess = 2, ReadWriteAccess = 3 };
    enum ENUM_ACCESS_PATTERN : int { Random = 0, Sequential = 1 };
    enum ENUM_SEEK_ORIGIN : int { Begin = 0, Current = 1, End = 2 };

    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void SetFileName(const Util::String& fileName) { m_fileName = fileName; }
    const Util::String& GetFileName() const { return m_fileName; }
    void SetURI(const URI& uri) { m_uri = uri; }
    const URI& GetURI() const { return m_uri; }
    void SetAccessMode(ENUM_ACCESS_MODE mode) { m_accessMode = mode; }
    ENUM_ACCESS_MODE GetAccessMode() const { return m_accessMode; }
    void SetAccessPattern(ENUM_ACCESS_PATTERN pattern) { m_accessPattern = pattern; }
    ENUM_ACCESS_PATTERN GetAccessPattern() const { return m_accessPattern; }
    // Makes a file stream scramble what it writes and unscramble what it reads.
    void SetEncrtpyDecrypt(bool scrambled) { m_scrambled = scrambled; }
    bool IsOpen() const { return m_open; }
    bool IsMapped() const { return m_mapped; }

    virtual bool CanRead() const { return false; }
    virtual bool CanWrite() const { return false; }
    virtual bool CanSeek() const { return false; }
    virtual bool CanBeMapped() const { return false; }
    virtual void SetSize(int /*size*/) {}
    virtual int GetSize() const { return 0; }
    virtual int GetPosition() const { return 0; }
    virtual bool Open();
    virtual void Close();
    virtual void Write(const void* /*data*/, int /*count*/) {}
    // Answers the number of bytes delivered.
    virtual int Read(void* /*data*/, int /*count*/) { return 0; }
    virtual void Seek(int /*offset*/, ENUM_SEEK_ORIGIN /*origin*/) {}
    virtual void Flush() {}
    virtual bool Eof() const { return true; }
    // The whole content as memory, valid until Unmap or Close.
    virtual void* Map();
    virtual void Unmap();

protected:
    bool isScrambled() const { return m_scrambled; }

private:
    ENUM_ACCESS_MODE m_accessMode = ReadAccess;
    ENUM_ACCESS_PATTERN m_accessPattern = Sequential;
    bool m_open = false;
    bool m_mapped = false;
    Util::String m_fileName;
    URI m_uri;
    bool m_scrambled = false;
};

} // namespace IO
