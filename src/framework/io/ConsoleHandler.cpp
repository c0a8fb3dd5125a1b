/*
 * Holds the class definition of the handler base; its do-nothing defaults are inline.
 */
#include "framework/io/ConsoleHandler.h"

namespace IO {

DEFINE_CLASS(ConsoleHandler, "IO::ConsoleHandler", Core::RefCount);

} // namespace IO
