#pragma once

#include <tinyxml.h>
#include <tinyxml2.h>

#include <memory>

// Joins the two XML libraries to framework streams.
namespace IO {

class Stream;

// Parses the whole content of an open stream into the document.
tinyxml2::XMLError LoadStream(tinyxml2::XMLDocument& document, const std::shared_ptr<Stream>& stream);
// Prints the document, indented, into the stream; false when the stream does not open.
bool SaveStream(const TiXmlDocument& document, const std::shared_ptr<Stream>& stream, bool withByteOrderMark = false);

} // namespace IO
