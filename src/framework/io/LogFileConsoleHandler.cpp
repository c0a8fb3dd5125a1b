/*
 * Puts the console's lines into a log file through a TextWriter. Lines that arrive while the
 * writer is absent or failed to open are dropped.
 */
#include "framework/io/LogFileConsoleHandler.h"

#include "framework/io/FileStream.h"
#include "framework/io/TextWriter.h"
#include "framework/util/UsefulFunction.h"

Util::String getTimeString()
{
    return __UsefulFunction::getCurrentTimeString(true) + " | ";
}

namespace IO {

DEFINE_CLASS(LogFileConsoleHandler, "IO::LogFileConsoleHandler", ConsoleHandler);

void LogFileConsoleHandler::Open()
{
    ConsoleHandler::Open();
    const auto file = FileStream::Create();
    file->SetFileName("logfiles.txt");
    // The writer opens the closed file itself, in write mode, and therefore also closes it when
    // reset in Close.
    m_writer = TextWriter::Create();
    m_writer->SetStream(file);
    m_writer->Open();
}

void LogFileConsoleHandler::Close()
{
    m_writer.reset();
    ConsoleHandler::Close();
}

void LogFileConsoleHandler::write(const char* tag, const Util::String& text, Flush flush)
{
    if (!m_writer || !m_writer->IsOpen())
        return;
    // No line feed is added here; the text must bring its own.
    m_writer->WriteString(getTimeString().str() + tag + text.str());
    if (flush == Flush::Now)
        m_writer->GetStream()->Flush();
}

} // namespace IO
