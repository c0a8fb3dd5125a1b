/*
 * Opens and closes a shared stream on behalf of readers and writers, remembering who opened it.
 */
#include "framework/io/StreamUser.h"

namespace IO {

StreamUser::~StreamUser()
{
    closeStreamIfOpenedHere();
}

bool StreamUser::Open()
{
    if (!m_stream)
        return false;
    if (!m_stream->IsOpen()) {
        m_stream->SetAccessMode(m_mode);
        m_streamOpenedHere = m_stream->Open();
    }
    m_open = m_stream->IsOpen();
    return m_open;
}

void StreamUser::Close()
{
    closeStreamIfOpenedHere();
    m_open = false;
}

void StreamUser::closeStreamIfOpenedHere()
{
    // The flag is cleared as it is read, so the stream is closed at most once per opening.
    if (std::exchange(m_streamOpenedHere, false) && m_stream && m_stream->IsOpen())
        m_stream->Close();
}

} // namespace IO
