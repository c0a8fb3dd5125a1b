/*
 * Defines the writers' class with Core::RefCount as parent, passing over StreamUser.
 */
#include "framework/io/StreamWriter.h"

namespace IO {

DEFINE_CLASS(StreamWriter, "IO::StreamWriter", Core::RefCount);

} // namespace IO
