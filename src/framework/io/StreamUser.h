#pragma once

#include "framework/io/Stream.h"

namespace IO {

// What readers and writers share: they hold a stream, open it unless it is open already, and close it only if they
// were the ones to open it. So a caller can hand over a stream that is open and positioned, and keep it afterwards.
class StreamUser : public Core::RefCount {
public:
    StreamUser(const StreamUser&) = delete;
    StreamUser& operator=(const StreamUser&) = delete;
    ~StreamUser() override;

    void SetStream(const std::shared_ptr<Stream>& stream) { m_stream = stream; }
    const std::shared_ptr<Stream>& GetStream() const { return m_stream; }
    bool HasStream() const { return m_stream != nullptr; }

    virtual bool Open();
    virtual void Close();
    bool IsOpen() const { return m_open; }

protected:
    explicit StreamUser(Stream::ENUM_ACCESS_MODE mode) : m_mode(mode) {}

    void closeStreamIfOpenedHere();

private:
    Stream::ENUM_ACCESS_MODE m_mode;
    std::shared_ptr<Stream> m_stream;
    bool m_open = false;
    bool m_streamOpenedHere = false;
};

} // namespace IO
