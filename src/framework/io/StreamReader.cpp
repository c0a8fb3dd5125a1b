/*
 * Defines the readers' class with Core::RefCount as parent, passing over StreamUser.
 */
#include "framework/io/StreamReader.h"

namespace IO {

DEFINE_CLASS(StreamReader, "IO::StreamReader", Core::RefCount);

} // namespace IO
