/*
 * Reads characters, lines or the whole text straight from the stream, which must be set
 * beforehand.
 */
#include "framework/io/TextReader.h"

namespace IO {

DEFINE_CLASS(TextReader, "IO::TextReader", StreamReader);

unsigned char TextReader::ReadChar()
{
    unsigned char character = 0;
    GetStream()->Read(&character, 1);
    return character;
}

Util::String TextReader::ReadLine()
{
    Util::String line;
    char character = 0;
    // The line feed is consumed but not kept, and zero bytes are skipped.
    while (!Eof() && GetStream()->Read(&character, 1) == 1 && character != '\n')
        if (character != '\0')
            line.AppendRange(&character, 1);
    return line;
}

Util::String TextReader::ReadAll()
{
    const int size = GetStream()->GetSize();
    if (size <= 0)
        return {};
    std::string text(size, '\0');
    // Afterwards the position is at the end, so a following ReadLine finds nothing.
    GetStream()->Seek(0, Stream::Begin);
    GetStream()->Read(text.data(), size);
    return text;
}

Util::Array<Util::String> TextReader::ReadAllLines()
{
    Util::Array<Util::String> lines;
    while (!Eof()) {
        // A file learns of its end only from a read that delivers nothing, and that is no line.
        const int start = GetStream()->GetPosition();
        const Util::String line = ReadLine();
        // Comparing positions rather than testing for an empty line keeps blank lines: "a\n\n"
        // gives "a" and "".
        if (GetStream()->GetPosition() == start)
            break;
        lines.Append(line);
    }
    return lines;
}

} // namespace IO
