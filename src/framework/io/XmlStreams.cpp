/*
 * Reads a stream whole into memory and parses it there, and prints a document to memory before
 * writing it out through a TextWriter.
 */
#include "framework/io/XmlStreams.h"

#include "framework/io/TextWriter.h"

namespace IO {

tinyxml2::XMLError LoadStream(tinyxml2::XMLDocument& document, const std::shared_ptr<Stream>& stream)
{
    // Cleared first, so that an early return leaves no earlier content behind.
    document.Clear();
    const int size = stream->GetSize();
    if (size <= 0)
        return tinyxml2::XML_ERROR_EMPTY_DOCUMENT;
    std::string text(size, '\0');
    // A short read stops here, so a cut-off text is not parsed.
    if (stream->Read(text.data(), size) < size)
        return tinyxml2::XML_ERROR_FILE_READ_ERROR;
    // The parser itself passes over leading white space and a byte-order mark.
    return document.Parse(text.data(), text.size());
}

bool SaveStream(const TiXmlDocument& document, const std::shared_ptr<Stream>& stream, bool withByteOrderMark)
{
    TextWriter writer;
    writer.SetStream(stream);
    if (!writer.Open())
        return false;
    TiXmlPrinter printer;
    document.Accept(&printer);
    if (withByteOrderMark)
        writer.WriteString("\xef\xbb\xbf");
    writer.WriteString(printer.CStr());
    return true;
}

} // namespace IO
