/*
 * Turns text, formatted text and lines into stream writes, which all end in WriteChar or
 * WriteString. A stream must be set first, as neither checks for one.
 */
#include "framework/io/TextWriter.h"

namespace IO {

DEFINE_CLASS(TextWriter, "IO::TextWriter", StreamWriter);

void TextWriter::WriteChar(unsigned char character)
{
    GetStream()->Write(&character, 1);
}

void TextWriter::WriteString(const Util::String& text)
{
    // The length is passed on, so no terminating zero is written.
    GetStream()->Write(text.c_str(), text.Length());
}

void TextWriter::WriteFormatted(const char* format, ...)
{
    Util::String text;
    va_list arguments;
    va_start(arguments, format);
    text.FormatArgList(format, arguments);
    va_end(arguments);
    WriteString(text);
}

void TextWriter::WriteLine(const Util::String& line)
{
    WriteString(line);
    WriteChar('\n');
}

void TextWriter::WriteLines(const Util::Array<Util::String>& lines)
{
    // The last line gets its line feed too.
    for (const Util::String& line : lines)
        WriteLine(line);
}

} // namespace IO
